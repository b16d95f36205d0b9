#include "model/PublishedCurves.h"

#include <cassert>
#include <utility>

namespace tessival
{
void CurveSlot::store (CurvePtr next) noexcept
{
    // Freed here, after the lock, on the writer's thread.
    std::array<CurvePtr, 3> released;
    {
        Guard guard (busy);
        auto replaced = std::exchange (curve, std::move (next));
        latest.store (curve.get());
        // The audio thread can be using only the curves it announces or keeps: keep those
        // among the replaced ones, and free the rest. The audio thread keeps a curve before it
        // stops announcing it, so reading the announcement first never misses one in use.
        const auto* const inUse = announced.load();
        const auto* const alsoInUse = kept.load();
        std::array<CurvePtr, 3> candidates { std::move (replaced), std::move (retired[0]), std::move (retired[1]) };
        std::size_t numRetired = 0, numReleased = 0;
        for (auto& candidate : candidates)
        {
            const auto* const c = candidate.get();
            // Every publish is a new curve, so at most the two in use are retired at once.
            assert (! (c != nullptr && (c == inUse || c == alsoInUse)) || numRetired < retired.size());
            if (c != nullptr && (c == inUse || c == alsoInUse) && numRetired < retired.size())
                retired[numRetired++] = std::move (candidate);
            else
                released[numReleased++] = std::move (candidate);
        }
    }
}

PublishedCurves::PublishedCurves()
{
    for (auto& slot : slots)
        slot.store (std::make_shared<const TransferCurve> (TransferCurve::makeDefault()));
}
} // namespace tessival
