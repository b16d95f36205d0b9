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
constexpr float zeroDbNodeRadiusPx = 20.0f;

float clampedToUnit (float opacity) noexcept { return std::clamp (opacity, 0.0f, 1.0f); }

// Left and top are applied last, so they win when the rectangle is wider or taller than bounds.
juce::Rectangle<float> keptInside (juce::Rectangle<float> r, juce::Rectangle<float> bounds) noexcept
{
    return r.withPosition (std::max (bounds.getX(), std::min (r.getX(), bounds.getRight() - r.getWidth())),
                           std::max (bounds.getY(), std::min (r.getY(), bounds.getBottom() - r.getHeight())));
}

// Inside or on the edge. Written so that a coordinate that is not a number fails every comparison.
bool touches (juce::Rectangle<float> area, juce::Point<float> p) noexcept
{
    return p.x >= area.getX() && p.x <= area.getRight() && p.y >= area.getY() && p.y <= area.getBottom();
}

float withoutNoise (float db) noexcept { return std::abs (db) < neutralGainDb ? 0.0f : db; }
} // namespace

juce::Rectangle<float> toAreaPx (juce::Rectangle<float> logical, juce::Rectangle<float> area, float s) noexcept
{
    return (logical * s) + area.getPosition();
}

juce::uint32 withOpacity (juce::uint32 argb, float opacity) noexcept
{
    const auto alpha = (float) (argb >> 24) * std::max (opacity, 0.0f);
    return ((juce::uint32) std::min (255, juce::roundToInt (alpha)) << 24) | (argb & 0x00ffffffu);
}

juce::uint32 withAlpha (juce::uint32 rgb, float alpha) noexcept
{
    return ((juce::uint32) juce::roundToInt (255.0f * clampedToUnit (alpha)) << 24) | (rgb & 0x00ffffffu);
}

//==============================================================================
GridLines gridLinesIn (ViewWindow window)
{
    static const std::array<GridLine, 7> all {
        GridLine { 0.0f, false, "0 dB" },     GridLine { -12.0f, false, "-12 dB" },
        GridLine { -24.0f, false, "-24 dB" }, GridLine { -36.0f, false, "-36 dB" },
        GridLine { -48.0f, false, "-48 dB" }, GridLine { -60.0f, false, "-60 dB" },
        GridLine { -72.0f, false, "-72 dB" }
    };
    GridLines grid;
    for (const auto& line : all)
    {
        if (! window.contains (line.db))
            continue;
        auto& added = grid.lines[grid.count++];
        added = line;
        added.horizontal = line.db > window.minDb;
    }
    return grid;
}

void appendGridSegments (const AreaMapping& mapping, const GridLines& grid, std::vector<juce::Point<float>>& points)
{
    const auto& area = mapping.area;
    for (const auto& line : grid.items())
    {
        const auto x = mapping.x (line.db);
        points.push_back ({ x, area.getBottom() });
        points.push_back ({ x, area.getY() });
        if (line.horizontal)
        {
            const auto y = mapping.y (line.db);
            points.push_back ({ area.getX(), y });
            points.push_back ({ area.getRight(), y });
        }
    }
}

juce::Point<float> verticalLineLabel (const AreaMapping& mapping, float db, float s) noexcept
{
    return { mapping.x (db) + 5.0f * s, mapping.area.getBottom() - 26.0f * s };
}

juce::Point<float> horizontalLineLabel (const AreaMapping& mapping, float db, float s) noexcept
{
    return { mapping.area.getX() + 2.0f * s, mapping.y (db) + 6.0f * s };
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
    const auto p = mapping.point (mapping.window.clamped (inDb), mapping.window.clamped (outDb));
    if (touches (mapping.area, p))
        return p;
    return std::nullopt;
}

ReadoutLabels placeReadoutLabels (const ReadoutLabels& sizes, juce::Point<float> p, juce::Rectangle<float> area,
                                  float s) noexcept
{
    const auto bounds = area.reduced (labelMargin * s);
    const auto input = sizes.input.withPosition (p.x + inputLabelRightOfPoint * s, p.y + inputLabelBelowPoint * s);
    const auto output = sizes.output.withPosition (p.x - outputLabelLeftOfPoint * s - sizes.output.getWidth(),
                                                   p.y - sizes.output.getHeight() - outputLabelAbovePoint * s);
    ReadoutLabels placed { keptInside (input, bounds), keptInside (output, bounds) };
    if (placed.input.intersects (placed.output))
    {
        const auto beside = placed.output.getTopRight().translated (labelGap * s, 0.0f);
        placed.input = keptInside (placed.input.withPosition (beside), bounds);
    }
    return placed;
}

juce::uint32 outputLabelColour (float deltaDb) noexcept
{
    if (deltaDb > neutralGainDb)
        return 0xd178d296;
    if (deltaDb < -neutralGainDb)
        return 0xd1ff916e;
    return 0x73ffffff;
}

//==============================================================================
std::span<const CurveNode> drawnNodes (const std::vector<CurveNode>& nodes) noexcept
{
    if (nodes.size() < 2)
        return {};
    return std::span<const CurveNode> (nodes).subspan (1);
}

float nodeRadius (const CurveNode& node, float s) noexcept
{
    return (node.x == 0.0f ? zeroDbNodeRadiusPx : nodeRadiusPx) * s;
}

bool isNodeVisible (juce::Point<float> centre, float radius, float stroke, juce::Rectangle<float> area) noexcept
{
    return touches (area.expanded (radius + stroke + 2.0f), centre);
}

//==============================================================================
SoloBadgeColours soloBadgeColours (const SoloBadgeState& badge) noexcept
{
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
    if (slot.currentLinear)
        return { current, other (SegmentToggleState::curveOption) };
    return { other (SegmentToggleState::lineOption), current };
}
} // namespace tessival::overlayLayout
