#include "processor/AmplitudeStepTable.h"

#include <cmath>

namespace tessival
{
namespace
{
constexpr double k = 0.11512925464970229; // ln(10) / 20: G works in dB, e^(k u) = 10^(u/20)
}

double AmplitudeStepTable::stepDb (double coefficient, double u, Direction direction) noexcept
{
    // c + (1 - c) e^(ku) is 1 + (1 - c) (e^(ku) - 1), or e^(ku) (1 + c (e^(-ku) - 1)) for a fall,
    // where the first form would take the logarithm of a difference of nearly equal numbers.
    if (direction == Direction::rising)
        return std::log1p ((1.0 - coefficient) * std::expm1 (k * u)) / k;
    return u + std::log1p (coefficient * std::expm1 (-k * u)) / k;
}

void AmplitudeStepTable::build (double coefficient, Direction direction) noexcept
{
    if (coefficient == heldCoefficient && direction == heldDirection)
        return;

    heldCoefficient = coefficient;
    heldDirection = direction;
    firstDb = direction == Direction::rising ? -overlapDb : -spanDb;

    const auto share = 1.0 - coefficient;
    for (int i = 0; i < numPoints; ++i)
    {
        const auto u = firstDb + i / pointsPerDb;
        // E = (1 - c) e^(ku) / (c + (1 - c) e^(ku)) is G'; the higher derivatives follow from it.
        const auto grown = share * std::exp (k * u);
        const auto e = grown / (coefficient + grown);
        auto& p = points[(std::size_t) i];
        p.value = stepDb (coefficient, u, direction);
        p.slope = e;
        p.curvature = 0.5 * k * e * (1.0 - e);
        p.twist = k * k * e * (1.0 - e) * (1.0 - 2.0 * e) / 6.0;
    }
}
} // namespace tessival
