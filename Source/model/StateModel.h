#pragma once

#include <array>
#include <functional>

#include <juce_audio_processors/juce_audio_processors.h>

#include "model/CurveModel.h"
#include "model/PresetIdentity.h"
#include "model/SlotTree.h"

namespace tessival
{
/*  The instance's persistent state: the parameter tree with the editor properties, the A/B
    slots with their preset identities, and the curves, captured into and applied from one
    document. Message thread only, except markPresetModified.
*/
class StateModel : private juce::Timer
{
public:
    // notifyCurveEdited tells the host that non-parameter state changed (the processor toggles a parameter).
    StateModel (juce::AudioProcessorValueTreeState& parameters, CurveModel& curves, juce::ChangeBroadcaster& changes,
                std::function<void()> notifyCurveEdited);
    ~StateModel() override;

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
    // How many host states have been restored; an editor that has shown fewer must reload all it shows.
    int restoreCount() const noexcept { return restores.load(); }

    int activeSlot() const;
    void ensureSlots();
    void storeSlot (int slot);
    bool loadSlot (int slot);
    void readSlotIdentity (int slot);
    void writeSlotIdentity (int slot);
    const PresetIdentity& slotIdentity (int slot) const { return slotIdentities[(std::size_t) SlotTree::clampSlot (slot)]; }

    // Makes the target slot active, keeping the live settings in the slot being left.
    void switchSlot (int target);
    // Replaces the destination's stored settings with the source's (identity untouched).
    void copySlot (int source, int destination);

    // The active slot's settings now differ from its preset. Any thread: off the message thread
    // (host automation) the request is recorded and carried out on the message thread, so the
    // audio thread never writes the tree or allocates.
    void markPresetModified();
    // The active slot now stands for the preset file at path, unmodified.
    void setPresetIdentity (const juce::String& path, const juce::String& name);
    void clearPresetIdentity (int slot);
    void setSlotIdentity (int slot, const PresetIdentity& identity);
    bool isPresetModified() const { return slotIdentity (activeSlot()).presetDirty; }
    // The active slot's preset name, or "(unsaved)".
    juce::String getPresetDisplayName() const;

    // Tells the editor that the curves were replaced wholesale (and the host that state changed).
    void bumpCurveRevision();
    int curveRevision() const noexcept { return revision.load(); }

    void setUiShowParams (bool show);
    bool getUiShowParams() const;
    void setUiPreset (int preset);
    int getUiPreset() const;

    // Runs a modification request recorded off the message thread (also polled by a timer).
    void applyPendingPresetModification();

private:
    // A tree's parameter values that the engine must never see (NaN, Inf) give way to the live ones.
    void replaceNonFiniteParameterValues (juce::ValueTree& tree) const;
    void markActivePresetModifiedNow();
    void timerCallback() override { applyPendingPresetModification(); }

    juce::AudioProcessorValueTreeState& parameters;
    CurveModel& curves;
    juce::ChangeBroadcaster& changes;
    std::function<void()> notifyCurveEdited;
    std::array<PresetIdentity, SlotTree::numSlots> slotIdentities;
    int suppressionDepth = 0;
    std::atomic<bool> presetModificationPending { false };
    std::atomic<int> revision { 0 }, restores { 0 };

    JUCE_DECLARE_NON_COPYABLE (StateModel)
};
} // namespace tessival
