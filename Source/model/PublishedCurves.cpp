#include "model/PublishedCurves.h"

#include <utility>

namespace tessival
{
void CurveSlot::store (CurvePtr next) noexcept
{
    // Freed here, after the lock, on the writer's thread.
    CurvePtr released[2];
    {
        Guard guard (busy);
        auto replaced = std::exchange (curve, std::move (next));
        latest.store (curve.get());
        // The audio thread can be using only the curve it announces: keep that one, if it is
        // one of the replaced ones, and free the rest.
        const auto* const inUse = announced.load();
        if (replaced.get() == inUse)
            released[0] = std::exchange (retired, std::move (replaced));
        else
            released[0] = std::move (replaced);
        if (retired.get() != inUse)
            released[1] = std::move (retired);
    }
}

PublishedCurves::PublishedCurves()
{
    for (auto& slot : slots)
        slot.store (std::make_shared<const TransferCurve> (TransferCurve::makeDefault()));
}
} // namespace tessival
