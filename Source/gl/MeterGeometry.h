#pragma once

#include <array>

#include <juce_graphics/juce_graphics.h>

namespace tessival
{
// The eight gains the meter shows, in dB, negative for gain reduction.
enum MeterValue
{
    stereoGain0,
    stereoGain1,
    midGain,
    sideGain,
    positiveGain0,
    positiveGain1,
    negativeGain0,
    negativeGain1,
    numMeterValues
};

/*  Everything the render thread needs to draw the gain-change meter: a copy made on the
    message thread, in the meter component's own coordinates (logical px). */
struct MeterInfo
{
    bool stereo = false;
    bool asymmetric = false;
    float range = 12.0f; // dB at the top and bottom of a bar
    std::array<float, numMeterValues> values {};
    int barCount = 1;
    std::array<juce::Rectangle<int>, 4> bars {};
    juce::Rectangle<int> labelColumn;
};

// The meter's scale and layout: pure, so that they are tested without a window or GL.
namespace meterGeometry
{
inline constexpr float defaultRange = 12.0f;
inline constexpr float minimumRange = 0.5f;
inline constexpr float maximumRange = 48.0f;

// Fills bars, barCount and labelColumn for a meter of the given size.
void layOut (MeterInfo& info, int width, int height);

// Dragging up narrows the range, down widens it, exponentially with the distance.
float rangeAfterDrag (float rangeAtStart, float startY, float y) noexcept;

// Tick spacing in dB for a range, and the ticks' texts ("+6 dB", "0 dB", "-1.5 dB").
float tickStep (float range) noexcept;
int tickCount (float range) noexcept; // ticks on each side of 0 dB
// Whether the L/R/M/S letters sit at both ends of the bars.
inline bool hasLetters (const MeterInfo& info) noexcept { return info.stereo && info.barCount == 4; }
// How far the scale's ends lie inside the bars' full height, in physical px: the span of
// -range .. +range, for the bars and the tick labels alike. Past the letters where there are
// some, so that a full bar never runs through them.
inline int scaleInset (float renderScale, const MeterInfo& info) noexcept
{
    return juce::roundToInt ((hasLetters (info) ? 30.0f : 8.0f) * renderScale);
}
juce::String tickText (float valueDb, float step);
} // namespace meterGeometry
} // namespace tessival
