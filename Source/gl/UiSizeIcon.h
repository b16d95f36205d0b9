#pragma once

#include <juce_graphics/juce_graphics.h>

namespace tessival
{
// The UI-size button's picture: four corner brackets around a small cross, white on transparent,
// side pixels square. Built on the CPU once per render scale and uploaded as a texture.
juce::Image makeUiSizeIcon (int side);

// Side in pixels of the icon for a button iconWidth logical pixels wide at render scale.
int uiSizeIconSide (float iconWidth, float renderScale);
} // namespace tessival
