/*
 * Keeps the editor's nodes and segment flags valid through every edit and mirrors them into a
 * TransferCurve for drawing. Each mutating method first edits nodeList and flagList, then
 * reapplies the anchor rule to node 0 where nodes changed, and calls rebuildShape last, so shape
 * never lags the lists. Flag i belongs to the span from node i to node i + 1, so each node insert
 * or erase also inserts or erases one flag.
 */
#include "ui/curve/CurveWorkingCopy.h"

#include <algorithm>
#include <cmath>

namespace tessival
{
namespace
{
// The unity diagonal from -90 to 0 dB, which the constructor pairs with one zero (spline) flag.
std::vector<CurveNode> defaultNodes() { return { { -90.0f, -90.0f }, { 0.0f, 0.0f } }; }

float clampToModel (float db) noexcept { return std::clamp (db, CurveWorkingCopy::modelMinDb, 0.0f); }

// Pushed neighbours keep their gain, but never leave the range a node can be dragged over.
constexpr float pushedFloorDb = -84.0f;
} // namespace

CurveWorkingCopy::CurveWorkingCopy() : nodeList (defaultNodes()), flagList (1, 0), shape (TransferCurve::shapeOnly (nodeList, flagList)) {}

void CurveWorkingCopy::assign (std::vector<CurveNode> nodes, SegmentKinds flags)
{
    std::vector<CurveNode> kept;
    SegmentKinds keptFlags;
    kept.reserve (nodes.size());
    for (std::size_t i = 0; i < nodes.size(); ++i)
    {
        const auto& node = nodes[i];
        if (! std::isfinite (node.x) || ! std::isfinite (node.y))
            continue;
        const CurveNode clamped { clampToModel (node.x), clampToModel (node.y) };
        // Rising is checked after clamping, so two inputs both above 0 dB collapse to x = 0 and
        // the second is dropped.
        if (! kept.empty() && clamped.x <= kept.back().x)
            continue;
        if (! kept.empty())
            keptFlags.push_back (i - 1 < flags.size() ? flags[i - 1] : 0);
        kept.push_back (clamped);
    }

    if (kept.size() < 2)
    {
        kept = defaultNodes();
        keptFlags.assign (1, 0);
    }

    nodeList = std::move (kept);
    flagList = std::move (keptFlags);
    applyAnchorRule (nodeList);
    rebuildShape();
}

bool CurveWorkingCopy::isLinear (int segment) const noexcept
{
    return segment >= 0 && segment < (int) flagList.size() && flagList[(std::size_t) segment] != 0;
}

float CurveWorkingCopy::valueAt (float x) const noexcept { return clampToModel (shape.evaluate (clampToModel (x))); }

int CurveWorkingCopy::insertOnCurve (float x)
{
    // x must lie strictly between the end nodes, so the index found below is at least 1 and index
    // - 1 names the split segment.
    if (! std::isfinite (x) || x <= nodeList.front().x || x >= nodeList.back().x)
        return -1;

    const auto at = std::find_if (nodeList.begin(), nodeList.end(), [x] (const CurveNode& n) { return n.x >= x; });
    if (at->x == x)
        return -1;

    const auto index = (int) std::distance (nodeList.begin(), at);
    const auto splitKind = flagList[(std::size_t) index - 1];
    // y is read from the shape before the insert, so the new node sits on the curve as drawn.
    const CurveNode added { x, valueAt (x) };
    nodeList.insert (at, added);
    // For flags [0, 1] and a node inserted into segment 1, the flags become [0, 1, 1].
    flagList.insert (flagList.begin() + (index - 1), splitKind);
    applyAnchorRule (nodeList);
    rebuildShape();
    return index;
}

float CurveWorkingCopy::allowedX (int index, float x) const noexcept
{
    if (! isInner (index) || ! std::isfinite (x))
        return index >= 0 && index < size() ? nodeList[(std::size_t) index].x : x;

    // With thousands of nodes the spacing rule leaves no room: the node then keeps its x.
    const auto n = size();
    // With five nodes from -90 to 0, node 2 may range over [-89.98, -0.02].
    const auto lo = nodeList.front().x + minimumSpacingDb * (float) index;
    const auto hi = nodeList.back().x - minimumSpacingDb * (float) (n - 1 - index);
    return lo <= hi ? std::clamp (x, lo, hi) : nodeList[(std::size_t) index].x;
}

void CurveWorkingCopy::moveNode (int index, float x, float y)
{
    const auto n = size();
    if (index < 0 || index >= n)
        return;

    auto& node = nodeList[(std::size_t) index];
    node.y = std::isfinite (y) ? clampToModel (y) : node.y;

    if (isInner (index))
    {
        node.x = allowedX (index, x);
        // Pushes stop before the last node, which never moves. A node at -30.005 after a drag to
        // -30 goes to -29.99, and its y rises by 0.015, so y - x holds until y meets the [-84, 0]
        // bounds.
        for (auto j = index + 1; j < n - 1; ++j)
        {
            auto& next = nodeList[(std::size_t) j];
            const auto least = nodeList[(std::size_t) j - 1].x + minimumSpacingDb;
            // A list too dense for the spacing rule is left as it is rather than pushed past its end.
            if (next.x >= least || least > nodeList.back().x - minimumSpacingDb * (float) (n - 1 - j))
                break;
            next.y = std::clamp (next.y + (least - next.x), pushedFloorDb, 0.0f);
            next.x = least;
        }
        // This mirrors the forward push and stops at node 1, leaving node 0 to the anchor rule.
        for (auto j = index - 1; j > 0; --j)
        {
            auto& previous = nodeList[(std::size_t) j];
            const auto most = nodeList[(std::size_t) j + 1].x - minimumSpacingDb;
            if (previous.x <= most || most < nodeList.front().x + minimumSpacingDb * (float) j)
                break;
            previous.y = std::clamp (previous.y - (previous.x - most), pushedFloorDb, 0.0f);
            previous.x = most;
        }
    }

    applyAnchorRule (nodeList);
    rebuildShape();
}

bool CurveWorkingCopy::removeInner (int index)
{
    if (! isInner (index))
        return false;

    const auto before = (std::size_t) index - 1;
    // Flags [1, 0] with node 1 removed become [0].
    flagList[before] = (flagList[before] != 0 && flagList[before + 1] != 0) ? 1 : 0;
    flagList.erase (flagList.begin() + index);
    nodeList.erase (nodeList.begin() + index);
    applyAnchorRule (nodeList);
    rebuildShape();
    return true;
}

void CurveWorkingCopy::setSegmentLinear (int segment, bool linear)
{
    if (segment < 0 || segment >= numSegments())
        return;
    flagList[(std::size_t) segment] = linear ? 1 : 0;
    rebuildShape();
}

void CurveWorkingCopy::applyAnchorRule (std::vector<CurveNode>& nodes) noexcept
{
    if (nodes.size() < 2)
        return;
    nodes.front().x = modelMinDb;
    // Keeps node 1's y - x at x = -90: node 1 at (-40, -30) puts node 0 at (-90, -80).
    nodes.front().y = std::min (nodes[1].y - nodes[1].x + modelMinDb, 0.0f);
}

void CurveWorkingCopy::rebuildShape() { shape = TransferCurve::shapeOnly (nodeList, flagList); }
} // namespace tessival
