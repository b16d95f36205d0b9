#include "model/TransferCurve.h"

#include <cmath>

namespace tessival
{
namespace
{
// PCHIP slopes (Fritsch-Butland weighted harmonic mean inside, the adjacent secant at the
// ends). Straight segments still lend their secant to their neighbours.
std::vector<float> pchipSlopes (const std::vector<CurveNode>& nodes)
{
    const auto n = nodes.size();
    std::vector<float> slopes (n, 0.0f);
    if (n < 2)
        return slopes;

    std::vector<double> widths (n - 1), secants (n - 1);
    for (std::size_t k = 0; k + 1 < n; ++k)
    {
        widths[k] = (double) nodes[k + 1].x - (double) nodes[k].x;
        secants[k] = ((double) nodes[k + 1].y - (double) nodes[k].y) / widths[k];
    }

    slopes.front() = (float) secants.front();
    slopes.back() = (float) secants.back();

    for (std::size_t k = 1; k + 1 < n; ++k)
    {
        const auto d0 = secants[k - 1], d1 = secants[k];
        if (d0 * d1 <= 0.0)
            continue; // local extremum or flat neighbour: keep the curve from overshooting

        const auto h0 = widths[k - 1], h1 = widths[k];
        slopes[k] = (float) (3.0 * (h0 + h1) / ((2.0 * h1 + h0) / d0 + (h1 + 2.0 * h0) / d1));
    }

    return slopes;
}
} // namespace

TransferCurve::TransferCurve (std::vector<CurveNode> nodes, SegmentKinds segmentKinds)
    : nodeList (std::move (nodes)),
      segLinear (std::move (segmentKinds))
{
    segLinear.resize (nodeList.size() > 1 ? nodeList.size() - 1 : 0, 0);
    tangentList = pchipSlopes (nodeList);
}

TransferCurve TransferCurve::makeDefault()
{
    return TransferCurve ({ { -90.0f, -90.0f }, { 0.0f, 0.0f } }, { 0 });
}

bool TransferCurve::canBeBuiltFrom (const std::vector<CurveNode>& nodes) noexcept
{
    if (nodes.size() < 2)
        return false;

    for (std::size_t k = 0; k < nodes.size(); ++k)
    {
        if (! std::isfinite (nodes[k].x) || ! std::isfinite (nodes[k].y))
            return false;
        if (k > 0 && ! (nodes[k].x > nodes[k - 1].x))
            return false;
    }

    // Neighbours a hair apart can still give a secant beyond float range.
    for (auto slope : pchipSlopes (nodes))
        if (! std::isfinite (slope))
            return false;

    return true;
}
} // namespace tessival
