#pragma once

#include <algorithm>
#include <cmath>

namespace tessival
{
// The display's floor: silence, and anything that is not a finite level, is drawn here.
inline constexpr float displayFloorDb = -120.0f;

// A linear amplitude from the analysis feed in dB for drawing, floored at -120.
inline float displayDb (float linear) noexcept
{
    if (! std::isfinite (linear) || linear <= 0.0f)
        return displayFloorDb;
    return std::max (displayFloorDb, 20.0f * std::log10 (linear));
}
} // namespace tessival
