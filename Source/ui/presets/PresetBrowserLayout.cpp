/*
 * Computes the preset browser's child rectangles from a panel size and a UI scale, without
 * touching any component. Every preferred size is scaled and rounded, then cut to the space still
 * left, working top to bottom for rows and left to right for buttons.
 */
#include "ui/presets/PresetBrowserLayout.h"

#include <cmath>

namespace tessival
{
float safePresetBrowserScale (float scale) noexcept
{
    // NaN or infinity gives 1, and other values are clamped: 5 becomes 3 and 0.5 becomes 0.75.
    return std::isfinite (scale) ? juce::jlimit (0.75f, 3.0f, scale) : 1.0f;
}

PresetBrowserLayout layoutPresetBrowser (int width, int height, float scale) noexcept
{
    const auto scaled = [scale] (float size) { return juce::roundToInt (size * scale); };

    PresetBrowserLayout layout;
    const auto pad = scaled (12.0f);
    const auto innerWidth = std::max (width - 2 * pad, 0);
    const auto innerHeight = std::max (height - 2 * pad, 0);

    // The title and the gap under it grow with the scale like their fonts do: a fixed 22 px
    // title would clip its 32 px font at scale 2.
    const auto header = std::min (innerHeight, scaled (44.0f));
    const auto titleHeight = std::min (header, scaled (22.0f));
    const auto titleGap = std::min (header - titleHeight, scaled (2.0f));
    layout.title = { pad, pad, innerWidth, titleHeight };
    layout.current = { pad, pad + titleHeight + titleGap, innerWidth, header - titleHeight - titleGap };

    auto remaining = innerHeight - header;
    auto y = pad + header;
    // Each row takes an 8 × scale gap and then up to its preferred height, both cut to what
    // remains. At scale 1 in a 400 px panel: inner 376, header 44, then list 220, field 26 and
    // buttons 26 after their gaps, leaving 36.
    const auto nextRow = [&] (float preferredHeight)
    {
        const auto gap = std::min (remaining, scaled (8.0f));
        remaining -= gap;
        y += gap;
        const auto rowHeight = std::min (remaining, scaled (preferredHeight));
        const juce::Rectangle<int> row { pad, y, innerWidth, rowHeight };
        remaining -= rowHeight;
        y += rowHeight;
        return row;
    };
    layout.list = nextRow (220.0f);
    layout.nameField = nextRow (26.0f);
    const auto buttonRow = nextRow (26.0f);

    auto x = pad;
    auto widthLeft = innerWidth;
    // Buttons are 86 × scale wide with 8 × scale gaps, and the last ones shrink as width runs out.
    // At scale 1 in a 300 px panel (inner 276) the widths are 86, 86, 86 and 0.
    for (auto& button : layout.buttons)
    {
        const auto buttonWidth = std::min (widthLeft, scaled (86.0f));
        button = buttonRow.withX (x).withWidth (buttonWidth);
        widthLeft -= buttonWidth;
        const auto gap = std::min (widthLeft, scaled (8.0f));
        widthLeft -= gap;
        x += buttonWidth + gap;
    }
    return layout;
}
} // namespace tessival
