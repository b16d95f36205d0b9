/*
 * Reads and edits the A/B part of a state ValueTree. A slot is found by its "index" property in
 * the first "Compare" child. Its snapshot is the child of a "State" node, and its identity is kept
 * as properties on the slot. Every edit passes a null UndoManager, so none of it is undoable.
 */
#include "model/SlotTree.h"

namespace tessival::SlotTree
{
const juce::Identifier compareType { "Compare" }, slotType { "Slot" }, stateType { "State" },
    compareActiveId { "compareActive" };

namespace
{
const juce::Identifier indexId { "index" }, presetIdId { "presetId" }, presetNameId { "presetName" },
    presetDirtyId { "presetDirty" };

juce::ValueTree findSlotIn (const juce::ValueTree& compare, int slot)
{
    // A slot without "index" reads as -1 and never matches a clamped slot. An invalid compare tree
    // has no children, so the result is invalid.
    for (const auto& child : compare)
        if (child.hasType (slotType) && (int) child.getProperty (indexId, -1) == slot)
            return child;
    return {};
}

void setOrRemove (juce::ValueTree& tree, const juce::Identifier& id, const juce::String& value)
{
    // An empty value is removed rather than stored, and readIdentity gives an empty string either
    // way.
    if (value.isNotEmpty())
        tree.setProperty (id, value, nullptr);
    else
        tree.removeProperty (id, nullptr);
}
} // namespace

juce::ValueTree findSlot (const juce::ValueTree& root, int slot)
{
    // getChildWithName returns the first "Compare"; without one, the lookup finds nothing.
    return findSlotIn (root.getChildWithName (compareType), slot);
}

juce::ValueTree findOrCreateSlot (juce::ValueTree& root, int slot)
{
    if (auto existing = findSlot (root, slot); existing.isValid())
        return existing;

    // The last "Compare" receives new slots while lookups use the first; with a single "Compare"
    // these are the same.
    juce::ValueTree lastCompare;
    for (const auto& child : root)
        if (child.hasType (compareType))
            lastCompare = child;

    if (! lastCompare.isValid())
    {
        lastCompare = juce::ValueTree (compareType);
        root.appendChild (lastCompare, nullptr);
    }

    juce::ValueTree created (slotType);
    // The new slot has no "State" yet, so findSnapshot returns invalid until replaceSnapshot runs.
    created.setProperty (indexId, slot, nullptr);
    lastCompare.appendChild (created, nullptr);
    return created;
}

juce::ValueTree findSnapshot (const juce::ValueTree& slotTree)
{
    juce::ValueTree lastState;
    // A "State" without children is skipped; the last one that has a child wins.
    for (const auto& child : slotTree)
        if (child.hasType (stateType) && child.getNumChildren() > 0)
            lastState = child;
    return lastState.isValid() ? lastState.getChild (0) : juce::ValueTree();
}

void replaceSnapshot (juce::ValueTree& slotTree, const juce::ValueTree& snapshot)
{
    // The loop goes backwards, so a removal never shifts a child not yet visited. Every "State"
    // goes, leaving exactly one after the append.
    for (int i = slotTree.getNumChildren(); --i >= 0;)
        if (slotTree.getChild (i).hasType (stateType))
            slotTree.removeChild (i, nullptr);

    juce::ValueTree state (stateType);
    // The snapshot is appended as given, not copied; copySlot passes a copy.
    state.appendChild (snapshot, nullptr);
    slotTree.appendChild (state, nullptr);
}

PresetIdentity readIdentity (const juce::ValueTree& slotTree)
{
    // Missing properties read as empty strings and as false.
    return { slotTree[presetIdId].toString(), slotTree[presetNameId].toString(),
             (bool) slotTree.getProperty (presetDirtyId, false) };
}

void writeIdentity (juce::ValueTree& slotTree, const PresetIdentity& identity)
{
    setOrRemove (slotTree, presetIdId, identity.presetId);
    setOrRemove (slotTree, presetNameId, identity.presetName);
    // presetDirty is written even when false, unlike the two strings.
    slotTree.setProperty (presetDirtyId, identity.presetDirty, nullptr);
}

void stripCompare (juce::ValueTree& tree)
{
    // The loop goes backwards for the same reason as in replaceSnapshot.
    for (int i = tree.getNumChildren(); --i >= 0;)
        if (tree.getChild (i).hasType (compareType))
            tree.removeChild (i, nullptr);
    tree.removeProperty (compareActiveId, nullptr);
}
} // namespace tessival::SlotTree
