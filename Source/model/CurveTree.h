#pragma once

#include <optional>

#include <juce_data_structures/juce_data_structures.h>

#include "model/TransferCurve.h"

// How curves are written into and read from the state document.
namespace tessival::CurveTree
{
// "Spline", "SplineMid", "SplineSide" by curve index.
juce::Identifier typeFor (int curveIndex);

// A "Spline…" child: one "P" (x, y) per node and "segLinear" with "1"/"0" per segment.
juce::ValueTree make (int curveIndex, const TransferCurve& curve);

struct CurveData
{
    std::vector<CurveNode> nodes;
    SegmentKinds segmentKinds;
};

// The curve stored under the last child of the curve's type, or nothing when that child is
// missing or has fewer than two nodes. Nodes are returned as stored (not validated).
std::optional<CurveData> read (const juce::ValueTree& root, int curveIndex);
} // namespace tessival::CurveTree
