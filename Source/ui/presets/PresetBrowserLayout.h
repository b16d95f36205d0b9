#pragma once

#include <array>

#include <juce_graphics/juce_graphics.h>

namespace tessival
{
// Where the preset browser's children sit, top to bottom, for a panel size and UI scale.
struct PresetBrowserLayout
{
    juce::Rectangle<int> title, current, list, nameField;
    std::array<juce::Rectangle<int>, 4> buttons; // "Load", "Save", "Delete", "Reveal"
};

// The UI scale the browser works with: 1 when not finite, otherwise held to 0.75 .. 3.
float safePresetBrowserScale (float scale) noexcept;

// Each element takes what is left when the panel is too small, so nothing overlaps or goes
// negative. The scale is used as given (pass it through safePresetBrowserScale first).
PresetBrowserLayout layoutPresetBrowser (int width, int height, float scale) noexcept;
} // namespace tessival
