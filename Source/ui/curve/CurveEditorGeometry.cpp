/*
 * Turns pointer positions in logical pixels into editing decisions through a CurveViewMapping:
 * node and curve hit tests, snap hysteresis, the view window a drag or wheel turn produces, and
 * the readout state. Each function depends only on its arguments, so callers may use them in any
 * order. Readouts read the pointer's x through the clamped xToDb, while distanceToCurve leaves it
 * unclamped.
 */
#include "ui/curve/CurveEditorGeometry.h"

#include <algorithm>
#include <cmath>

namespace tessival::curvegeometry
{
namespace
{
juce::Point<float> pixelOf (const CurveViewMapping& mapping, CurveNode node) noexcept
{
    return mapping.toPixel (node.x, node.y);
}

ReadoutState readoutOf (CurveNode point) noexcept
{
    ReadoutState readout;
    readout.inDb = point.x;
    readout.outDb = point.y;
    // Output minus input: a point at -20 dB in and -26 dB out reads -6 dB.
    readout.deltaDb = point.y - point.x;
    return readout;
}

CurveNode curvePointUnder (const CurveWorkingCopy& curve, const CurveViewMapping& mapping, float pointerX) noexcept
{
    // xToDb clamps, so a pointer past either edge reads the curve at the window's edge.
    const auto x = mapping.xToDb (pointerX);
    return { x, curve.valueAt (x) };
}

bool anyNodeNear (const CurveWorkingCopy& curve, const CurveViewMapping& mapping, juce::Point<float> point) noexcept
{
    // Tests every node, including nodes outside the window, so the ring is hidden wherever a node
    // sits.
    return std::any_of (curve.nodes().begin(), curve.nodes().end(), [&] (const CurveNode& node)
                        { return pixelOf (mapping, node).getDistanceFrom (point) <= nodeHitRadius; });
}
} // namespace

int nodeAt (const CurveWorkingCopy& curve, const CurveViewMapping& mapping, juce::Point<float> pointer)
{
    // The first match in list order wins where nodes overlap within the 20 px radius.
    for (int i = 0; i < curve.size(); ++i)
        if (pixelOf (mapping, curve.nodes()[(std::size_t) i]).getDistanceFrom (pointer) <= nodeHitRadius)
            return i;
    return -1;
}

float distanceToCurve (const CurveWorkingCopy& curve, const CurveViewMapping& mapping, juce::Point<float> pointer)
{
    // The fraction is not clamped, so a pointer left of the view measures against the curve beyond
    // the window's edge; zero width falls back to fraction 0.
    const auto x = mapping.window.dbAt (mapping.width > 0.0f ? pointer.x / mapping.width : 0.0f);
    return std::abs (mapping.yToPixel (curve.valueAt (x)) - pointer.y);
}

bool isEmptySpace (const CurveWorkingCopy& curve, const CurveViewMapping& mapping, juce::Point<float> pointer)
{
    // Exactly 20 px from a node or from the curve still counts as a hit, not empty space.
    return nodeAt (curve, mapping, pointer) < 0 && distanceToCurve (curve, mapping, pointer) > curveHitDistance;
}

bool canAddNodeAt (const CurveViewMapping& mapping, float pointerX) noexcept
{
    // Strict bounds: on a 300 px view, nodes are added only where 10 < x < 290.
    return pointerX > edgeMargin && pointerX < mapping.width - edgeMargin;
}

bool staysSnapped (bool wasSnapped, float pixels) noexcept
{
    // A node 63 px from the diagonal stays snapped if it already was, and stays free if it was
    // not.
    return wasSnapped ? pixels <= snapReleaseDistance : pixels <= snapEngageDistance;
}

float pixelsFromDiagonal (const CurveViewMapping& mapping, CurveNode node) noexcept
{
    // Measured vertically, between the node's output level and the unity line at the same input
    // level.
    return std::abs (mapping.yToPixel (node.y) - mapping.yToPixel (node.x));
}

ViewGestureStart beginViewGesture (const CurveViewMapping& mapping, juce::Point<float> press)
{
    ViewGestureStart start;
    start.press = press;
    start.window = mapping.window;
    start.anchorFraction = mapping.width > 0.0f ? std::clamp (press.x / mapping.width, 0.0f, 1.0f) : 0.0f;
    start.anchorDb = mapping.window.dbAt (start.anchorFraction);
    return start;
}

ViewWindow dragViewWindow (const ViewGestureStart& start, juce::Point<float> pointer, float width)
{
    const auto offset = pointer - start.press;
    // 100 px down divides a 48 dB span by exp(0.55), about 1.73, giving about 27.7 dB before the
    // clamp.
    const auto span = std::clamp ((start.window.maxDb - start.window.minDb) / std::exp (offset.y * zoomRatePerPixel),
                                  ViewWindow::minimumSpanDb, ViewWindow::maximumSpanDb);
    // Keeps the anchor level at its original fraction of the new span, then pans by the horizontal
    // drag as a share of the width: 50 px right on a 500 px view lowers the window by a tenth of
    // the span. The width is floored at 1 before dividing.
    const auto min = start.anchorDb - span * start.anchorFraction - offset.x / std::max (width, 1.0f) * span;
    return viewWindowThrough (span, min, 0.0f, min + start.window.outputShiftDb, 0.0f);
}

ViewWindow wheelViewWindow (const CurveViewMapping& mapping, juce::Point<float> pointer, const WheelTurn& turn)
{
    // The divisions by width and height below rely on this early return.
    if (mapping.isEmpty())
        return mapping.window;
    // With Shift held both deltas pan; without it only the sideways delta pans and the vertical
    // one zooms.
    const auto panDelta = turn.pan ? turn.deltaY + turn.deltaX : turn.deltaX;
    const auto zoomDelta = turn.pan ? 0.0f : turn.deltaY;

    auto window = mapping.window;
    if (zoomDelta != 0.0f)
    {
        const auto fx = std::clamp (pointer.x / mapping.width, 0.0f, 1.0f);
        // Flipped because pixels grow downward while output dB grows upward.
        const auto fy = 1.0f - std::clamp (pointer.y / mapping.height, 0.0f, 1.0f);
        window = zoomedAround (window, std::exp (zoomDelta * wheelZoomRate), fx, fy);
    }
    if (panDelta != 0.0f)
        window = pannedBy (window, panDelta * wheelPanRate * window.span());
    return window;
}

bool hasMovedBeyondThreshold (juce::Point<float> press, juce::Point<float> pointer, bool perAxis) noexcept
{
    const auto offset = pointer - press;
    // With perAxis a move of (5, 5) does not pass, though its straight-line distance of 7.07 px
    // would.
    if (perAxis)
        return std::abs (offset.x) >= dragThreshold || std::abs (offset.y) >= dragThreshold;
    return offset.getDistanceFromOrigin() >= dragThreshold;
}

ReadoutState readoutFor (const CurveWorkingCopy& curve, const CurveViewMapping& mapping, const ReadoutInput& input,
                         const ReadoutState& previous)
{
    if (curve.size() < 2 || mapping.isEmpty())
        return {};
    // A latched readout freezes during a view drag; an unlatched one is cleared.
    if (input.viewGesture)
        return input.latched ? previous : ReadoutState {};

    if (input.selectedNode >= 0 || input.dragging)
    {
        // A node that was just created shows no readout unless the readout is latched.
        if (input.selectedNode < 0 || input.selectedNode >= curve.size() || (input.nodeCreated && ! input.latched))
            return {};
        auto readout = readoutOf (curve.nodes()[(std::size_t) input.selectedNode]);
        readout.visible = true;
        readout.textShown = input.latched;
        // Unlatched, the readout is visible but at zero opacity with no text.
        readout.opacity = input.latched ? 1.0f : 0.0f;
        return readout;
    }

    const auto point = curvePointUnder (curve, mapping, input.pointer.x);
    const auto pixel = pixelOf (mapping, point);
    auto readout = readoutOf (point);
    // The ring needs the pointer within 20 px of the curve point, that point inside the edge
    // margins, and no node within 20 px of it.
    readout.ringShown = pixel.getDistanceFrom (input.pointer) <= curveHitDistance && pixel.x > edgeMargin &&
                        pixel.x < mapping.width - edgeMargin && ! anyNodeNear (curve, mapping, pixel);
    readout.visible = readout.ringShown || input.latched;
    readout.textShown = input.latched;
    readout.opacity = input.latched ? 1.0f : 0.0f;
    return readout;
}

ReadoutState latchedReadoutAt (const CurveWorkingCopy& curve, const CurveViewMapping& mapping, juce::Point<float> pointer)
{
    auto readout = readoutOf (curvePointUnder (curve, mapping, pointer.x));
    readout.visible = true;
    readout.textShown = true;
    readout.opacity = 1.0f;
    return readout;
}
} // namespace tessival::curvegeometry
