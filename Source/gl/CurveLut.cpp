/*
 * Fills a display table either with each entry's own input level, which gives the diagonal, or
 * with a curve evaluated at those levels.
 */
#include "gl/CurveLut.h"

#include <algorithm>
#include <cmath>

namespace tessival
{
CurveLut CurveLut::identity() noexcept
{
    CurveLut table;
    for (int i = 0; i < size; ++i)
        table.levels[(std::size_t) i] = inputAt (i);
    return table;
}

CurveLut CurveLut::of (const TransferCurve& curve) noexcept
{
    CurveLut table;
    for (int i = 0; i < size; ++i)
    {
        const auto out = curve.evaluate (inputAt (i));
        // An infinite or NaN output is stored as -90 dB, the silent floor.
        table.levels[(std::size_t) i] = std::isfinite (out) ? std::clamp (out, modelMinDb, 0.0f) : modelMinDb;
    }
    return table;
}
} // namespace tessival
