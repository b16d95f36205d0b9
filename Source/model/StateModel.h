#pragma once

#include <array>

#include <juce_audio_processors/juce_audio_processors.h>

#include "model/CurveModel.h"
#include "model/PresetIdentity.h"
#include "model/SlotTree.h"

namespace tessival
{
/*  The instance's persistent state: the parameter tree with the editor properties, the A/B
    slots with their preset identities, and the curves, captured into and applied from one
    document. Message thread only.
*/
class StateModel
{
public:
    StateModel (juce::AudioProcessorValueTreeState& parameters, CurveModel& curves, juce::ChangeBroadcaster& changes);

    // While applying a state, slot or preset, changes are not user edits: presets are not
    // marked modified, the host is not notified and no undo step opens. Nests.
    class ScopedSuppressChangeTracking
    {
    public:
        explicit ScopedSuppressChangeTracking (StateModel& m) : model (m) { ++model.suppressionDepth; }
        ~ScopedSuppressChangeTracking() { --model.suppressionDepth; }

    private:
        StateModel& model;
        JUCE_DECLARE_NON_COPYABLE (ScopedSuppressChangeTracking)
    };
    bool suppressChangeTracking() const noexcept { return suppressionDepth > 0; }

    // The live state with fresh curves; without "Compare" and "compareActive" unless asked.
    juce::ValueTree captureState (bool includeCompare) const;
    // Applies a full document or a snapshot (which keeps the live A/B part); false when the
    // tree is not a state tree.
    bool applyState (const juce::ValueTree& tree);
    // Publishes the curves the tree holds; true if any was read.
    bool readCurves (const juce::ValueTree& tree);

    // The host chunk: the full document as binary XML.
    void getStateInformation (juce::MemoryBlock& destination);
    // False, with nothing changed, for anything that is not a chunk of ours.
    bool setStateInformation (const void* data, int sizeInBytes);

    int activeSlot() const;
    void ensureSlots();
    void storeSlot (int slot);
    bool loadSlot (int slot);
    void readSlotIdentity (int slot);
    void writeSlotIdentity (int slot);
    const PresetIdentity& slotIdentity (int slot) const { return slotIdentities[(std::size_t) SlotTree::clampSlot (slot)]; }

    // The active slot's settings now differ from its preset.
    void markPresetModified();
    // The active slot now stands for the preset file at path, unmodified.
    void setPresetIdentity (const juce::String& path, const juce::String& name);

    void setUiShowParams (bool show);
    bool getUiShowParams() const;
    void setUiPreset (int preset);
    int getUiPreset() const;

private:
    // A tree's parameter values that the engine must never see (NaN, Inf) give way to the live ones.
    void replaceNonFiniteParameterValues (juce::ValueTree& tree) const;

    juce::AudioProcessorValueTreeState& parameters;
    CurveModel& curves;
    juce::ChangeBroadcaster& changes;
    std::array<PresetIdentity, SlotTree::numSlots> slotIdentities;
    int suppressionDepth = 0;

    JUCE_DECLARE_NON_COPYABLE (StateModel)
};
} // namespace tessival
