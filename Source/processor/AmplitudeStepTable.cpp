#include "processor/AmplitudeStepTable.h"

#include <cmath>

namespace tessival
{
namespace
{
constexpr double k = 0.11512925464970229; // ln(10) / 20: H works in dB, e^(k u) = 10^(u/20)

// H(u) = ln (1 + c (e^(-ku) - 1)) / k: neither small steps of slow coefficients nor falls of
// hundreds of dB lose digits in this form.
double landingDb (double coefficient, double u) noexcept
{
    return std::log1p (coefficient * std::expm1 (-k * u)) / k;
}
} // namespace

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
        // E = (1 - c) e^(ku) / (c + (1 - c) e^(ku)) is H' + 1; the higher derivatives follow from it.
        const auto grown = share * std::exp (k * u);
        const auto e = grown / (coefficient + grown);
        const auto rest = coefficient / (coefficient + grown); // 1 - E, without the cancellation
        auto& p = points[(std::size_t) i];
        p.value = landingDb (coefficient, u);
        p.slope = -rest;
        p.curvature = 0.5 * k * e * rest;
        p.twist = k * k * e * rest * (1.0 - 2.0 * e) / 6.0;
    }
}
} // namespace tessival
