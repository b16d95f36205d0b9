/*
 * Pure arithmetic for the meter. It works out where the bars and label column go at a given size,
 * how a vertical drag changes the dB range, and how many ticks the scale shows and with what text.
 */
#include "gl/MeterGeometry.h"

#include <cmath>

namespace tessival::meterGeometry
{
void layOut (MeterInfo& info, int width, int height)
{
    // Integer arithmetic throughout, so bars land on whole pixels at every size.
    const auto column = std::min (juce::jlimit (48, 90, width / 3), width);
    const auto barArea = width - column;
    info.labelColumn = { width - column, 0, column, height };

    const auto pairGap = std::max (2, barArea / 30);
    const auto groupGap = std::max (6, barArea / 14);
    const auto margin = std::max (6, barArea / 12);
    const auto usable = std::max (10, barArea - 2 * margin);

    info.bars = {};
    if (! info.stereo)
    {
        const auto barWidth = juce::jlimit (18, 64, juce::roundToInt ((float) usable / 2.0f));
        info.barCount = 1;
        info.bars[0] = { (barArea - barWidth) / 2, 0, barWidth, height };
        return;
    }

    const auto gaps = 2 * pairGap + groupGap;
    // Four bars in two pairs, centred in usable. With usable 176, the width (176 - 29) / 4 = 36
    // clamps to 24, x0 is 42 and x1 is 112.
    const auto barWidth = juce::jlimit (6, 24, (usable - gaps) / 4);
    const auto x0 = margin + (usable - 4 * barWidth - gaps) / 2;
    const auto x1 = x0 + pairGap + 2 * barWidth + groupGap;
    info.barCount = 4;
    info.bars = { juce::Rectangle<int> { x0, 0, barWidth, height },
                  juce::Rectangle<int> { x0 + pairGap + barWidth, 0, barWidth, height },
                  juce::Rectangle<int> { x1, 0, barWidth, height },
                  juce::Rectangle<int> { x1 + pairGap + barWidth, 0, barWidth, height } };
}

float rangeAfterDrag (float rangeAtStart, float startY, float y) noexcept
{
    // Dragging 100 px up divides the range by e^0.75, about 2.1, so 12 dB becomes about 5.7. A
    // non-finite result goes to the limit on the drag's side.
    const auto range = rangeAtStart / std::exp ((startY - y) * 0.0075f);
    return std::isfinite (range) ? juce::jlimit (minimumRange, maximumRange, range)
                                 : (startY > y ? minimumRange : maximumRange);
}

float tickStep (float range) noexcept
{
    const auto r = std::max (range, minimumRange);
    if (r >= 30.0f)
        return 12.0f;
    if (r >= 18.0f)
        return 6.0f;
    if (r <= 3.0f)
        return 0.5f;
    if (r <= 6.0f)
        return 1.0f;
    return 3.0f;
}

int tickCount (float range) noexcept
{
    const auto r = std::max (range, minimumRange);
    // Range 12 has step 3, so 4 ticks lie on each side of 0 dB. Range 20 has step 6, giving 3
    // ticks.
    return (int) std::floor (r / tickStep (r));
}

juce::String tickText (float valueDb, float step)
{
    if (valueDb == 0.0f)
        return "0 dB";

    // Half-dB steps need one decimal. Zero is handled above so it never gets a sign.
    const auto magnitude = step < 1.0f ? juce::String (valueDb, 1) : juce::String (juce::roundToInt (valueDb));
    return (valueDb > 0.0f ? "+" : "") + magnitude + " dB";
}
} // namespace tessival::meterGeometry
