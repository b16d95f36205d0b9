#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include "processor/TessivalAudioProcessor.h"

namespace tessival::resetMenu
{
// The menu's item ids; 0 is a dismissed menu.
enum Item
{
    thisCurve = 1,
    allCurves,
    parameters,
    activeSlot,
    plugin,
    windowSize
};

// The six items, all enabled and unticked, separated after the curve and the slot resets.
juce::PopupMenu build();

// Runs one of the model's resets as one undo step named after its item; false for any other
// id (a dismissed menu, "Reset window size"), which changes nothing. Message thread.
bool runModelReset (TessivalAudioProcessor&, int item, int selectedCurve);
} // namespace tessival::resetMenu
