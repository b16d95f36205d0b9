#pragma once

#include "model/CurveModel.h"
#include "model/StateModel.h"
#include "model/UndoHistory.h"

namespace tessival
{
/*  The user-level settings commands: A/B switch and copy, and the resets. Each runs as one undo
    step where the user would expect one. Message thread.
*/
class SettingsCommands
{
public:
    SettingsCommands (juce::AudioProcessorValueTreeState& parameters, CurveModel& curves, StateModel& state,
                      UndoHistory& undo, juce::ChangeBroadcaster& changes);

    // "Switch A/B": recorded as a switch, the slot being left keeps the live settings.
    void switchAB (int target);
    // "Copy A/B": the other slot's settings into the active one, which keeps its preset name, now modified.
    void copyFromOtherSlot();

    // The 20 parameters other than curveDirty and bypass back to their defaults.
    void resetParameters (bool withGestures);
    // "Reset active A/B": defaults in the active slot, without preset; the other slot untouched.
    void resetActiveSlot();
    // "Reset plugin": both slots at the defaults without presets, A active.
    void resetPlugin();

private:
    void resetCurvesSilently();

    juce::AudioProcessorValueTreeState& parameters;
    CurveModel& curves;
    StateModel& state;
    UndoHistory& undo;
    juce::ChangeBroadcaster& changes;
};
} // namespace tessival
