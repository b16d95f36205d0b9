#pragma once

#include <vector>

#include "model/TransferCurve.h"

namespace tessival
{
/*  A curve editor's own copy of its curve: nodes strictly rising in x within [-90, 0] dB, at
    least two, node 0 on the anchor rule, one segment flag per segment (non-zero straight). Every
    way in keeps those rules, so what is drawn, hit-tested and committed is always a valid curve.
    Message thread. */
class CurveWorkingCopy
{
public:
    static constexpr float modelMinDb = -90.0f;
    static constexpr float minimumSpacingDb = 0.01f;

    CurveWorkingCopy();

    // Replaces the copy with nodes and flags from anywhere (a chunk, a preset, the model): values
    // are clamped into [-90, 0], nodes that do not rise are dropped, and fewer than two nodes
    // fall back to the default diagonal.
    void assign (std::vector<CurveNode> nodes, SegmentKinds flags);

    const std::vector<CurveNode>& nodes() const noexcept { return nodeList; }
    const SegmentKinds& flags() const noexcept { return flagList; }
    int size() const noexcept { return (int) nodeList.size(); }
    int numSegments() const noexcept { return size() - 1; }
    bool isInner (int index) const noexcept { return index > 0 && index < size() - 1; }
    bool isLinear (int segment) const noexcept;

    // The copy as a curve, for drawing.
    const TransferCurve& curve() const noexcept { return shape; }

    // The curve's output at x (clamped to [-90, 0]), itself clamped to [-90, 0].
    float valueAt (float x) const noexcept;

    // Adds a node on the curve at x before the first node whose x is not smaller; the split
    // segment's kind goes to both halves. Returns its index, or -1 when x is taken or outside.
    int insertOnCurve (float x);
    // Where a drag may put node index's x: node 0 and the last node keep theirs.
    float allowedX (int index, float x) const noexcept;
    // Moves a node as a drag does: node 0 and the last node keep their x; inner nodes stay
    // within 0.01 dB per index step of both ends; neighbours in the way are pushed along with
    // their gain kept. y is clamped to [-90, 0].
    void moveNode (int index, float x, float y);
    // Inner nodes only: its two segments merge, straight only when both were.
    bool removeInner (int index);
    void setSegmentLinear (int segment, bool linear);

    // Node 0 sits at x = -90 on the unity-gain line through node 1, capped at 0 dB.
    static void applyAnchorRule (std::vector<CurveNode>& nodes) noexcept;

private:
    void rebuildShape();

    std::vector<CurveNode> nodeList;
    SegmentKinds flagList;
    TransferCurve shape;
};
} // namespace tessival
