#pragma once

#include <juce_data_structures/juce_data_structures.h>

#include "model/PresetIdentity.h"

// Where the A/B slots live in the state document: "Compare" / "Slot" (index, identity) /
// "State" / snapshot, plus the root's "compareActive".
namespace tessival::SlotTree
{
inline constexpr int numSlots = 2;
inline int clampSlot (int slot) noexcept { return juce::jlimit (0, numSlots - 1, slot); }

extern const juce::Identifier compareType, slotType, stateType, compareActiveId;

// A slot of the first "Compare" whose "index" matches, or an invalid tree.
juce::ValueTree findSlot (const juce::ValueTree& root, int slot);
// The slot, created (with "Compare" when needed) if missing: looked up in the first
// "Compare", created in the last.
juce::ValueTree findOrCreateSlot (juce::ValueTree& root, int slot);
// The slot's stored snapshot: the first child of its last "State" that has one.
juce::ValueTree findSnapshot (const juce::ValueTree& slotTree);
void replaceSnapshot (juce::ValueTree& slotTree, const juce::ValueTree& snapshot);

PresetIdentity readIdentity (const juce::ValueTree& slotTree);
void writeIdentity (juce::ValueTree& slotTree, const PresetIdentity& identity);

// Removes every "Compare" child and "compareActive": what makes a full document a snapshot.
void stripCompare (juce::ValueTree& tree);
} // namespace tessival::SlotTree
