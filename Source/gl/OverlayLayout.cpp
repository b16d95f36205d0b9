/*
 * Works out, without GL calls, the positions, texts and colours the overlay draws. That covers
 * grid lines and their labels from the view window, line segments broken around a rectangle to
 * keep clear, the readout point and its two labels, node visibility, and colours and geometry for
 * the solo badge and the line/curve toggle. Positions are physical px inside an AreaMapping's
 * area, with s the scale from logical to physical px. Grid labels come from a table built once, so
 * per-frame calls never format them.
 */
#include "gl/OverlayLayout.h"

#include <algorithm>
#include <cmath>

namespace tessival::overlayLayout
{
namespace
{
constexpr float labelMargin = 5.0f;
constexpr float labelGap = 8.0f;
constexpr float outputLabelLeftOfPoint = 70.0f;
constexpr float outputLabelAbovePoint = 1.0f;
constexpr float inputLabelRightOfPoint = 3.0f;
constexpr float inputLabelBelowPoint = 70.0f;
constexpr float neutralGainDb = 0.05f;

constexpr float nodeRadiusPx = 4.0f;
constexpr float maximumGridSteps = 8.0f;

float clampedToUnit (float opacity) noexcept { return std::clamp (opacity, 0.0f, 1.0f); }

// Left and top are applied last, so they win when the rectangle is wider or taller than bounds.
juce::Rectangle<float> keptInside (juce::Rectangle<float> r, juce::Rectangle<float> bounds) noexcept
{
    // With bounds 0..100, a rectangle at x 90 and 20 wide moves to 80. At 120 wide, min gives -20
    // and max then gives 0.
    return r.withPosition (std::max (bounds.getX(), std::min (r.getX(), bounds.getRight() - r.getWidth())),
                           std::max (bounds.getY(), std::min (r.getY(), bounds.getBottom() - r.getHeight())));
}

// Inside or on the edge. Written so that a coordinate that is not a number fails every comparison.
bool touches (juce::Rectangle<float> area, juce::Point<float> p) noexcept
{
    return p.x >= area.getX() && p.x <= area.getRight() && p.y >= area.getY() && p.y <= area.getBottom();
}

// Values within 0.05 dB of 0 become exactly 0, so -0.04 and 0.04 format alike and get no sign.
float withoutNoise (float db) noexcept { return std::abs (db) < neutralGainDb ? 0.0f : db; }

// Labels for every grid value the view can show, made once: the render thread draws them each frame.
const juce::String& gridLabel (int db)
{
    static const auto labels = []
    {
        // 29 labels from 0 dB down to -84 dB in 3 dB steps. Lookup uses -db / 3 clamped to the
        // table, so -12 reads index 4.
        std::array<juce::String, 29> all;
        for (std::size_t i = 0; i < all.size(); ++i)
            all[i] = juce::String (-3 * (int) i) + " dB";
        return all;
    }();
    return labels[(std::size_t) std::clamp (-db / 3, 0, (int) labels.size() - 1)];
}

// The row where vertical-line labels sit, 26 px (scaled) above the area's bottom. Horizontal-line
// labels must stay above it.
float footLabelTop (juce::Rectangle<float> area, float s) noexcept { return area.getBottom() - 26.0f * s; }

// The segment a-b, horizontal or vertical, without the part inside clear.
void appendAround (std::vector<juce::Point<float>>& points, juce::Point<float> a, juce::Point<float> b,
                   juce::Rectangle<float> clear)
{
    // The comparisons are strict, so a line lying on clear's edge is kept whole, as is any line
    // when clear is empty.
    const auto vertical = a.x == b.x;
    const auto crosses = vertical ? (a.x > clear.getX() && a.x < clear.getRight())
                                  : (a.y > clear.getY() && a.y < clear.getBottom());
    if (clear.isEmpty() || ! crosses)
    {
        points.push_back (a);
        points.push_back (b);
        return;
    }
    // a lies at the bottom or the left, b at the top or the right.
    const auto nearEnd = vertical ? juce::Point<float> { a.x, clear.getBottom() } : juce::Point<float> { clear.getX(), a.y };
    const auto farEnd = vertical ? juce::Point<float> { a.x, clear.getY() } : juce::Point<float> { clear.getRight(), a.y };
    // A horizontal line at y 50 from x 0 to 200, with clear spanning x 80..120 and y 40..60, gives
    // segments 0..80 and 120..200. Each piece is pushed only if it reaches outside clear.
    if (vertical ? a.y > nearEnd.y : a.x < nearEnd.x)
    {
        points.push_back (a);
        points.push_back (nearEnd);
    }
    if (vertical ? b.y < farEnd.y : b.x > farEnd.x)
    {
        points.push_back (farEnd);
        points.push_back (b);
    }
}
} // namespace

juce::Rectangle<float> toAreaPx (juce::Rectangle<float> logical, juce::Rectangle<float> area, float s) noexcept
{
    return (logical * s) + area.getPosition();
}

juce::uint32 withOpacity (juce::uint32 argb, float opacity) noexcept
{
    // Scales the existing alpha and keeps it within 0..255: alpha 128 with opacity 0.5 gives 64.
    const auto alpha = (float) (argb >> 24) * std::max (opacity, 0.0f);
    return ((juce::uint32) std::min (255, juce::roundToInt (alpha)) << 24) | (argb & 0x00ffffffu);
}

juce::uint32 withAlpha (juce::uint32 rgb, float alpha) noexcept
{
    // Unlike withOpacity, this ignores rgb's own alpha and sets one from alpha clamped to 0..1.
    return ((juce::uint32) juce::roundToInt (255.0f * clampedToUnit (alpha)) << 24) | (rgb & 0x00ffffffu);
}

//==============================================================================
float gridStep (float spanDb) noexcept
{
    // The smallest step that keeps the span within 8 steps: a span of 20 gives 3, 40 gives 6 and
    // 60 gives 12.
    for (const auto step : { 3.0f, 6.0f })
        if (spanDb <= step * maximumGridSteps)
            return step;
    return 12.0f;
}

GridLines gridLinesIn (ViewWindow window)
{
    const auto step = gridStep (window.span());
    const auto axisFrom = [step] (float minDb, float maxDb, bool withMinimum)
    {
        GridAxis axis;
        // Starts at the highest multiple of step at or just below maxDb, with 0.001 absorbing
        // rounding. It walks down until the range, the floor or the axis capacity stops it.
        for (auto k = (int) std::floor (maxDb / step + 0.001f); axis.count < GridAxis::capacity; --k)
        {
            const auto db = (float) k * step;
            // The floor itself is the view's edge at every zoom.
            if (db < minDb - 0.001f || (! withMinimum && db < minDb + 0.001f) || db < ViewWindow::floorDb + 0.001f)
                break;
            axis.lines[axis.count++] = { db, gridLabel (k * (int) step) };
        }
        return axis;
    };
    // The first axis follows the input range and the second the output range.
    return { axisFrom (window.minDb, window.maxDb, true), axisFrom (window.outputMinDb(), window.outputMaxDb(), false) };
}

void appendGridSegments (const AreaMapping& mapping, const GridLines& grid, juce::Rectangle<float> keepClear,
                         std::vector<juce::Point<float>>& points)
{
    const auto& area = mapping.area;
    for (const auto& line : grid.vertical.items())
    {
        const auto x = mapping.x (line.db);
        // Vertical lines run bottom to top and horizontal ones left to right, the direction
        // appendAround expects.
        appendAround (points, { x, area.getBottom() }, { x, area.getY() }, keepClear);
    }
    for (const auto& line : grid.horizontal.items())
    {
        const auto y = mapping.y (line.db);
        appendAround (points, { area.getX(), y }, { area.getRight(), y }, keepClear);
    }
}

std::optional<juce::Rectangle<float>> verticalLineLabel (const AreaMapping& mapping, float db,
                                                         juce::Rectangle<float> size, float s) noexcept
{
    const auto placed = size.withPosition (mapping.x (db) + 5.0f * s, footLabelTop (mapping.area, s));
    // The label sits 5 px (scaled) right of its line on the foot row and is dropped if it would
    // pass the right margin.
    if (placed.getRight() > mapping.area.getRight() - labelMargin * s)
        return std::nullopt;
    return placed;
}

std::optional<juce::Rectangle<float>> horizontalLineLabel (const AreaMapping& mapping, float db,
                                                           juce::Rectangle<float> size, float s) noexcept
{
    const auto placed = size.withPosition (mapping.area.getX() + 2.0f * s, mapping.y (db) + 6.0f * s);
    // The label sits 6 px (scaled) below its line at the left and is dropped if it would come
    // within 2 px of the foot row.
    if (placed.getBottom() > footLabelTop (mapping.area, s) - 2.0f * s)
        return std::nullopt;
    return placed;
}

//==============================================================================
juce::String formatLevel (float db) { return juce::String (withoutNoise (db), 1) + " dB"; }

juce::String formatGain (float db)
{
    const auto shown = withoutNoise (db);
    return (shown > 0.0f ? "+" : "") + juce::String (shown, 1) + " dB";
}

juce::String inputLabelText (float inDb) { return "In: " + formatLevel (inDb); }

juce::String outputLabelText (float outDb, float deltaDb)
{
    return "Out: " + formatLevel (outDb) + "      (" + formatGain (deltaDb) + ")";
}

std::optional<juce::Point<float>> readoutPoint (const AreaMapping& mapping, float inDb, float outDb) noexcept
{
    // Both values are clamped to the window first. touches still rejects a point with a coordinate
    // that is not a number.
    const auto p = mapping.point (mapping.window.clamped (inDb), mapping.window.outputClamped (outDb));
    if (touches (mapping.area, p))
        return p;
    return std::nullopt;
}

ReadoutLabels placeReadoutLabels (const ReadoutLabels& sizes, juce::Point<float> p, juce::Rectangle<float> area,
                                  float s) noexcept
{
    const auto bounds = area.reduced (labelMargin * s);
    // The input label goes right of and below the point, and the output label left of and above
    // it. Both are then kept inside the area less the margin.
    const auto input = sizes.input.withPosition (p.x + inputLabelRightOfPoint * s, p.y + inputLabelBelowPoint * s);
    const auto output = sizes.output.withPosition (p.x - outputLabelLeftOfPoint * s - sizes.output.getWidth(),
                                                   p.y - sizes.output.getHeight() - outputLabelAbovePoint * s);
    ReadoutLabels placed { keptInside (input, bounds), keptInside (output, bounds) };
    // If keeping them inside made them overlap, the input label moves beside the output label's
    // right edge at the same top, then is kept inside again.
    if (placed.input.intersects (placed.output))
    {
        const auto beside = placed.output.getTopRight().translated (labelGap * s, 0.0f);
        placed.input = keptInside (placed.input.withPosition (beside), bounds);
    }
    return placed;
}

juce::uint32 outputLabelColour (float deltaDb) noexcept
{
    // The band 0.05 dB either side of 0 counts as neutral, the same threshold withoutNoise uses.
    if (deltaDb > neutralGainDb)
        return 0xd178d296;
    if (deltaDb < -neutralGainDb)
        return 0xd1ff916e;
    return 0x73ffffff;
}

//==============================================================================
std::span<const CurveNode> drawnNodes (const std::vector<CurveNode>& nodes) noexcept
{
    // The first node is never drawn, and fewer than two nodes give an empty span.
    if (nodes.size() < 2)
        return {};
    return std::span<const CurveNode> (nodes).subspan (1);
}

float nodeRadius (float s) noexcept { return nodeRadiusPx * s; }

bool isNodeVisible (juce::Point<float> centre, float radius, float stroke, juce::Rectangle<float> area) noexcept
{
    // The area grows by the radius, the stroke and 2 px, so a node whose centre lies just outside
    // still counts as visible while part of it shows.
    return touches (area.expanded (radius + stroke + 2.0f), centre);
}

//==============================================================================
SoloBadgeColours soloBadgeColours (const SoloBadgeState& badge) noexcept
{
    // opacity scales every alpha and hover raises them. An active badge takes the accent for its
    // first and third colours.
    const auto h = clampedToUnit (badge.opacity);
    const auto hovered = badge.hovered;
    constexpr juce::uint32 white = 0x00ffffff, black = 0;
    if (badge.active)
        return { { withAlpha (badge.accent, (hovered ? 0.34f : 0.26f) * h), withAlpha (white, 0.06f * h),
                   withAlpha (badge.accent, (hovered ? 0.78f : 0.56f) * h) },
                 withAlpha (white, 0.96f * h) };
    return { { withAlpha (black, (hovered ? 0.5f : 0.38f) * h), withAlpha (white, (hovered ? 0.05f : 0.03f) * h),
               withAlpha (white, (hovered ? 0.2f : 0.1f) * h) },
             withAlpha (white, (hovered ? 0.86f : 0.66f) * h) };
}

//==============================================================================
juce::Rectangle<float> lineIconBar (juce::Rectangle<float> option, float s) noexcept
{
    const auto width = option.getWidth();
    // A bar 60% of the option's width, centred, 2 px (scaled) tall and centred on its middle line.
    return { option.getX() + 0.2f * width, option.getCentreY() - s, 0.6f * width, 2.0f * s };
}

std::array<juce::Point<float>, curveIconSegments + 1> curveIconPoints (juce::Rectangle<float> option) noexcept
{
    const auto w = option.getWidth(), h = option.getHeight(), centreY = option.getCentreY();
    const juce::Point<float> p0 { option.getX() + 0.18f * w, centreY };
    const juce::Point<float> p1 { p0.x + 0.17f * w, centreY - 0.3f * h };
    const juce::Point<float> p3 { option.getRight() - 0.18f * w, centreY };
    const juce::Point<float> p2 { p3.x - 0.17f * w, centreY + 0.3f * h };

    std::array<juce::Point<float>, curveIconSegments + 1> points;
    for (std::size_t i = 0; i < points.size(); ++i)
    {
        // Samples the cubic Bezier evenly in t from 0 to 1, so the first point is p0 and the last
        // is p3. The inner control points lie 30% of the height above and below the centre, making
        // an S from 18% in on each side.
        const auto t = (float) i / (float) curveIconSegments, u = 1.0f - t;
        points[i] = p0 * (u * u * u) + p1 * (3.0f * u * u * t) + p2 * (3.0f * u * t * t) + p3 * (t * t * t);
    }
    return points;
}

ToggleIconColours toggleIconColours (const SegmentToggleSlot& slot, int hoveredOption) noexcept
{
    const auto c = clampedToUnit (slot.opacity);
    const auto current = withAlpha (0xffe146, c);
    const auto other = [c, hoveredOption] (int option)
    { return withAlpha (0xffffff, (hoveredOption == option ? 0.94f : 0.58f) * c); };
    // The current option is drawn in a fixed colour, while the other brightens when hovered. The
    // pair is ordered line first, curve second.
    if (slot.currentLinear)
        return { current, other (SegmentToggleState::curveOption) };
    return { other (SegmentToggleState::lineOption), current };
}
} // namespace tessival::overlayLayout
