/*
 * Picks the curve index to show by comparing shapes; an out-of-range index comes back unchanged.
 */
#include "ui/curve/CurveToShow.h"

namespace tessival
{
int curveToShow (const CurveShapes& before, const CurveShapes& after, int shown) noexcept
{
    const auto changed = [&] (int index) { return before[(std::size_t) index] != after[(std::size_t) index]; };
    if (shown < 0 || shown >= (int) before.size() || changed (shown))
        return shown;
    // With shown 0 unchanged and curves 1 and 2 changed, this returns 1.
    for (int index = 0; index < (int) before.size(); ++index)
        if (changed (index))
            return index;
    return shown;
}
} // namespace tessival
