#pragma once

#include <vector>

#include <juce_graphics/juce_graphics.h>

#include "gl/CurveLut.h"
#include "gl/CurveViewWindow.h"

namespace tessival
{
/*  Where the curve shader can paint anything, as a few rectangles per draw, so that a software
    renderer shades the band, the line and the live glow instead of the whole view. Each list
    covers every fragment the shader would keep for that draw; outside them it would discard.
    Heights are sampled at every pixel column from the same table the shader reads. Pure code,
    render thread. */
class CurveDrawBounds
{
public:
    // Pixels either side of the live level that its glow reaches.
    static constexpr float liveReachPx = 100.0f;
    // Pixels beyond the curve that the live glow's edge term reaches.
    static constexpr float liveEdgePx = 8.0f;

    using Rects = std::vector<juce::Rectangle<float>>;

    // Samples the curve again when the table, the window or the area changed.
    void update (const CurveLut&, int tableVersion, ViewWindow, juce::Rectangle<int> areaPx);

    // The rectangles of each draw, in physical pixels of the viewport; cleared first.
    void lineRects (float thicknessPx, Rects&) const;
    void fillRects (Rects&) const;
    void liveRects (float levelDb, Rects&) const;

    // The curve's height in pixels at an input level, as the shader computes it (not clamped).
    float curveYAt (float inputDb) const noexcept;

private:
    using Range = std::pair<float, float>;
    // The band between curve and diagonal, or the curve alone, over columns [from, to).
    Range bandOver (int from, int to) const noexcept;
    Range curveOver (int from, int to) const noexcept;
    void addColumns (Rects&, int from, int to, float pad, bool curveOnly) const;

    static constexpr int columnWidth = 8;

    const CurveLut* table = nullptr;
    int version = -1;
    ViewWindow window;
    juce::Rectangle<int> area;
    std::vector<float> columnLow, columnHigh; // the curve's extent in y over each pixel column
    std::vector<float> diagonalY;             // at each pixel column's left edge, and the right edge
};
} // namespace tessival
