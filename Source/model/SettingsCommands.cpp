/*
 * Runs the A/B and reset commands against StateModel, the parameters and CurveModel. A switch goes
 * into UndoHistory as a slot switch, and a copy is wrapped in one undo transaction. Each reset
 * runs with change tracking suppressed, then bumps the curve revision and broadcasts once.
 */
#include "model/SettingsCommands.h"

namespace tessival
{
namespace
{
// Never reset: curveDirty only signals edits to the host, and a reset must not unbypass.
constexpr const char* resetList[] {
    "attack",  "release",   "release2",     "asymMode",      "release2Mix", "mix",      "outGain",
    "chLink",  "lowCut",    "scSource",     "midToSide",     "scTrim",      "attackDomain", "releaseDomain",
    "rmsTime", "rmsBlend",  "oversampling", "centerToSC",    "lfeToSC",     "gainCompEnable",
};
} // namespace

SettingsCommands::SettingsCommands (juce::AudioProcessorValueTreeState& p, CurveModel& c, StateModel& s, UndoHistory& u,
                                    juce::ChangeBroadcaster& ch)
    : parameters (p),
      curves (c),
      state (s),
      undo (u),
      changes (ch)
{
}

void SettingsCommands::switchAB (int target)
{
    // An out-of-range target is clamped, so 5 becomes 1.
    target = SlotTree::clampSlot (target);
    // Switching to the active slot records no undo step.
    if (target == state.activeSlot())
        return;

    // The switch is recorded before it happens, while the slot being left is still active.
    undo.recordSlotSwitch (state.activeSlot(), target);
    state.switchSlot (target);
}

void SettingsCommands::copyFromOtherSlot()
{
    undo.beginUndoTransaction ("Copy A/B");
    const auto active = state.activeSlot();
    // With two slots, 1 - active is the other one (0↔1). Only the snapshot is copied, not the
    // identity.
    state.copySlot (1 - active, active);
    // The copied snapshot is applied to the live parameters and curves.
    state.loadSlot (active);
    state.markPresetModified();
    changes.sendChangeMessage();
    undo.endUndoTransaction();
}

void SettingsCommands::resetParameters (bool withGestures)
{
    // An id with no matching parameter is skipped.
    for (auto* id : resetList)
        if (auto* param = parameters.getParameter (id))
        {
            if (withGestures)
                param->beginChangeGesture();
            param->setValueNotifyingHost (param->getDefaultValue());
            if (withGestures)
                param->endChangeGesture();
        }
}

void SettingsCommands::resetCurvesSilently()
{
    for (int index = 0; index < numCurves; ++index)
    {
        // Both callers run this inside a suppression scope, so on the message thread
        // markPresetModified changes no identity here.
        curves.publishDefault (index);
        state.markPresetModified();
    }
}

void SettingsCommands::resetActiveSlot()
{
    const auto slot = state.activeSlot();
    {
        StateModel::ScopedSuppressChangeTracking suppress (state);
        resetParameters (false);
        resetCurvesSilently();
        // The order matters: the slot first gets the defaults, loadSlot then re-applies them and
        // re-reads the slot's old identity from the tree, and only the clear that follows leaves
        // it empty.
        state.storeSlot (slot);
        state.loadSlot (slot);
        state.clearPresetIdentity (slot);
    }
    // This runs outside the scope because bumpCurveRevision does nothing while tracking is
    // suppressed.
    state.bumpCurveRevision();
    changes.sendChangeMessage();
}

void SettingsCommands::resetPlugin()
{
    {
        StateModel::ScopedSuppressChangeTracking suppress (state);
        state.clearPresetIdentity (0);
        state.clearPresetIdentity (1);
        resetParameters (false);
        resetCurvesSilently();
        // A is made active before both slots store the same default state.
        parameters.state.setProperty (SlotTree::compareActiveId, 0, nullptr);
        state.storeSlot (0);
        state.storeSlot (1);
        // Loading slot 0 reads back the empty identity just written.
        state.loadSlot (0);
    }
    state.bumpCurveRevision();
    changes.sendChangeMessage();
}
} // namespace tessival
