#pragma once

#include <array>
#include <optional>
#include <span>
#include <vector>

#include <juce_graphics/juce_graphics.h>

#include "gl/CurveOverlayState.h"

namespace tessival
{
/*  Where the curve view's overlay puts things and in which colours: pure, so that it is tested
    without a window or GL. Positions are physical px of the viewport (top-left origin), s is the
    render scale and every logical length is multiplied by it.
*/
namespace overlayLayout
{
// A view window spread over a curve view's area: each axis's minimum at the left and bottom
// edges, its maximum at the right and top. Not clamped.
struct AreaMapping
{
    juce::Rectangle<float> area;
    ViewWindow window;

    float x (float db) const noexcept { return area.getX() + window.fractionOf (db) * area.getWidth(); }
    float y (float db) const noexcept { return area.getBottom() - window.outputFractionOf (db) * area.getHeight(); }
    juce::Point<float> point (float inDb, float outDb) const noexcept { return { x (inDb), y (outDb) }; }
};

// A rectangle in the curve view's logical px, placed in its area.
juce::Rectangle<float> toAreaPx (juce::Rectangle<float> logical, juce::Rectangle<float> area, float s) noexcept;

// ARGB with its alpha times opacity (at most 255); rgb with an alpha from 0..1.
juce::uint32 withOpacity (juce::uint32 argb, float opacity) noexcept;
juce::uint32 withAlpha (juce::uint32 rgb, float alpha) noexcept;

//==============================================================================
struct GridLine
{
    float db = 0.0f;
    juce::String label; // "-12 dB"
};

// The values of one axis inside its window, from the loudest down.
struct GridAxis
{
    static constexpr std::size_t capacity = 9;
    std::array<GridLine, capacity> lines;
    std::size_t count = 0;

    std::span<const GridLine> items() const noexcept { return { lines.data(), count }; }
};

/*  Vertical lines at the input axis's values, horizontal ones at the output axis's. The line
    along the bottom edge would only double the area's border, so the output window's minimum
    gets none. */
struct GridLines
{
    GridAxis vertical, horizontal;
};

// 12 dB over a wide window, 6 and then 3 dB as it narrows: never more than eight steps across.
float gridStep (float spanDb) noexcept;
// The multiples of the window's step that lie inside each axis's window.
GridLines gridLinesIn (ViewWindow window);
// Appends the grid as segments (pairs of points), each line broken where it would cross keepClear.
void appendGridSegments (const AreaMapping& mapping, const GridLines& grid, juce::Rectangle<float> keepClear,
                         std::vector<juce::Point<float>>& points);

/*  Where a value's label of the given size goes beside its vertical line (along the foot of the
    area) or its horizontal line (down the left edge); none where it would be cut by the area's
    edge or run into the labels along the foot. */
std::optional<juce::Rectangle<float>> verticalLineLabel (const AreaMapping& mapping, float db,
                                                         juce::Rectangle<float> size, float s) noexcept;
std::optional<juce::Rectangle<float>> horizontalLineLabel (const AreaMapping& mapping, float db,
                                                           juce::Rectangle<float> size, float s) noexcept;

//==============================================================================
// "-12.3 dB"; magnitudes below 0.05 read "0.0 dB" rather than "-0.0 dB".
juce::String formatLevel (float db);
// As formatLevel, with a "+" on gains above zero.
juce::String formatGain (float db);
juce::String inputLabelText (float inDb);
juce::String outputLabelText (float outDb, float deltaDb);

// The readout's point with both levels clamped to the window; none when it falls outside the
// area (edges included), which only levels that are not numbers can make happen.
std::optional<juce::Point<float>> readoutPoint (const AreaMapping& mapping, float inDb, float outDb) noexcept;

struct ReadoutLabels
{
    juce::Rectangle<float> input, output;
};

/*  Places the two labels, given with their sizes (positions ignored), around the point p: the
    input label below and to the right, the output label above and to the left, both kept inside
    the area's margins (the left and top margins win when a label does not fit). Labels that
    would overlap sit side by side on the output label's row instead.
*/
ReadoutLabels placeReadoutLabels (const ReadoutLabels& sizes, juce::Point<float> p, juce::Rectangle<float> area,
                                  float s) noexcept;

// Green for a gain, orange for a cut, grey within +-0.05 dB.
juce::uint32 outputLabelColour (float deltaDb) noexcept;

//==============================================================================
// The nodes drawn: all but the anchor (node 0), and none of a list with fewer than two.
std::span<const CurveNode> drawnNodes (const std::vector<CurveNode>& nodes) noexcept;
// Every node is drawn the same size; the last one is as easy to grab as the others.
float nodeRadius (float s) noexcept;
// False when the disc would lie more than its radius, stroke and 2 px outside the area.
bool isNodeVisible (juce::Point<float> centre, float radius, float stroke, juce::Rectangle<float> area) noexcept;

//==============================================================================
// Fill, inner sheen and top fill of the SOLO badge, then its text.
struct SoloBadgeColours
{
    std::array<juce::uint32, 3> layers {};
    juce::uint32 text = 0;
};

SoloBadgeColours soloBadgeColours (const SoloBadgeState& badge) noexcept;

//==============================================================================
// The straight-segment icon: a bar across the middle 60 % of the option, 2 s high.
juce::Rectangle<float> lineIconBar (juce::Rectangle<float> option, float s) noexcept;

// The curved-segment icon: an S-shaped cubic Bezier through the option, as a polyline.
inline constexpr int curveIconSegments = 17;
std::array<juce::Point<float>, curveIconSegments + 1> curveIconPoints (juce::Rectangle<float> option) noexcept;

struct ToggleIconColours
{
    juce::uint32 line = 0, curve = 0;
};

// The icon of the segment's current kind in yellow, the other white, brighter when hovered.
ToggleIconColours toggleIconColours (const SegmentToggleSlot& slot, int hoveredOption) noexcept;
} // namespace overlayLayout
} // namespace tessival
