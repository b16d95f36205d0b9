#pragma once

#include <juce_graphics/juce_graphics.h>

namespace tessival::shot
{
// The screen's pixels under an area (screen coordinates of the default X display); invalid when
// the screen cannot be read. Without a compositor that is what the user sees, GL child windows
// included.
juce::Image grabScreenArea (juce::Rectangle<int> area);
} // namespace tessival::shot
