#pragma once

#include <juce_core/juce_core.h>

namespace tessival
{
// How the parameter panels print values; the unit suffix is added by the control.
namespace panelTexts
{
// Times: whole milliseconds above 10, one decimal below.
inline juce::String time (float ms) { return ms > 10.0f ? juce::String (juce::roundToInt (ms)) : juce::String (ms, 1); }

inline juce::String rmsTime (float ms) { return ms <= 0.0f ? juce::String ("0") : time (ms); }

// The lowest setting switches the low cut off.
inline juce::String lowCut (float hz) { return hz <= 9.5f ? juce::String ("Off") : juce::String ((int) hz); }
} // namespace panelTexts
} // namespace tessival
