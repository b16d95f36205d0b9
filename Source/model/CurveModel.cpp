/*
 * Holds the three published curves and keeps the gain compensation derived from them in atomics.
 * Each publish swaps in a new immutable curve and then recomputes the per-curve offsets and the
 * combined compensation. Audio-thread readers therefore only load floats, with relaxed ordering.
 * Because the values are stored one by one, a reader can see offsets and compensation from
 * different updates.
 */
#include "model/CurveModel.h"

namespace tessival
{
CurveModel::CurveModel()
{
    // If any of the three curves is not yet published, updateGainCompensation returns early and
    // the atomics keep their initial values of 0 dB and linear 1.
    updateGainCompensation();
}

std::vector<CurveNode> CurveModel::getCurveNodes (int index) const
{
    const auto c = curve (clampCurveIndex (index));
    // An out-of-range index reads the nearest curve; a curve that is not published gives an empty
    // list.
    return c != nullptr ? c->nodes() : std::vector<CurveNode> {};
}

SegmentKinds CurveModel::getCurveSegmentKinds (int index) const
{
    const auto c = curve (clampCurveIndex (index));
    return c != nullptr ? c->segmentKinds() : SegmentKinds {};
}

bool CurveModel::publish (int index, std::vector<CurveNode> nodes, SegmentKinds segmentKinds)
{
    // Checking before building leaves the published curve untouched on refusal and skips
    // recomputing the compensation.
    if (! TransferCurve::canBeBuiltFrom (nodes))
        return false;

    published.publish (clampCurveIndex (index), std::make_shared<const TransferCurve> (std::move (nodes), std::move (segmentKinds)));
    updateGainCompensation();
    return true;
}

void CurveModel::publishDefault (int index)
{
    published.publish (clampCurveIndex (index), std::make_shared<const TransferCurve> (TransferCurve::makeDefault()));
    updateGainCompensation();
}

void CurveModel::updateGainCompensation()
{
    const auto main = curve (mainCurve), mid = curve (midCurve), side = curve (sideCurve);
    if (main == nullptr || mid == nullptr || side == nullptr)
        return;

    const auto estimate = estimateGainCompensation (*main, *mid, *side);
    // Index order is main, mid, side, matching both the estimate and curveGainOffsetsDb.
    for (std::size_t i = 0; i < offsetsDb.size(); ++i)
        offsetsDb[i].store (estimate.curveGainOffsetsDb[i], std::memory_order_relaxed);
    compensationDb.store (estimate.gainCompensationDb, std::memory_order_relaxed);
    linearCompensation.store (estimate.gainCompensation, std::memory_order_relaxed);
}

std::array<float, numCurves> CurveModel::curveGainOffsetsDb() const noexcept
{
    return { offsetsDb[0].load (std::memory_order_relaxed), offsetsDb[1].load (std::memory_order_relaxed),
             offsetsDb[2].load (std::memory_order_relaxed) };
}
} // namespace tessival
