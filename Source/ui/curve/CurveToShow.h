#pragma once

#include <array>

#include "model/TransferCurve.h"

namespace tessival
{
struct CurveShape
{
    std::vector<CurveNode> nodes;
    SegmentKinds kinds;

    bool operator== (const CurveShape&) const = default;
};

// The stereo, mid and side curves.
using CurveShapes = std::array<CurveShape, 3>;

/*  Which curve the view shows after an undo or redo changed them from before to after: the
    shown one while it changed too or nothing did, else the first that changed, so the user sees
    what the step did. */
int curveToShow (const CurveShapes& before, const CurveShapes& after, int shown) noexcept;
} // namespace tessival
