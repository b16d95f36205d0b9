/*
 * Shared look for the editor's segmented controls. The template sets colours, text colours, border
 * and font on any control that has those setters, and the picker version also adds a divider.
 */
#pragma once

#include "ui/controls/IOSPicker.h"
#include "ui/shell/Fonts.h"

namespace tessival
{
// The look every segmented control of the editor shares.
template <typename SegmentedControl> void applyEditorSegmentStyle (SegmentedControl& control)
{
    control.setColours (juce::Colour (0x33000000), juce::Colour (0x80ffffff));
    control.setTextColours (juce::Colour (0xd9ffffff), juce::Colour (0xe6000000));
    control.setBorder (1.0f, juce::Colour (0x2bffffff));
    control.setFont (makeFont (13.0f));
}

inline void applyEditorPickerStyle (IOSPicker& picker)
{
    applyEditorSegmentStyle (picker);
    picker.setDivider (1.0f, juce::Colour (0x33000000));
}
} // namespace tessival
