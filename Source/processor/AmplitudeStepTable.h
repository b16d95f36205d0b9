#pragma once

#include <array>

namespace tessival
{
/*  A follower step taken on the amplitude, seen from the dB side.

    With u = input dB - follower dB, a one-pole step y = c * amplitude + (1 - c) * input lands
    at input dB + H(u), where H(u) = 20 log10 (c 10^(-u/20) + 1 - c) is a smooth function of u
    alone. The table holds H's value and first three derivatives at grid points of u, so that a
    step is a cubic in the small distance from a grid point chosen ahead of time: the
    sample-by-sample path then needs neither a logarithm nor a power of ten.
*/
class AmplitudeStepTable
{
public:
    // Taylor coefficients of H at one grid point: H, H', H''/2, H'''/6.
    struct alignas (32) Point
    {
        double value = 0.0, slope = 0.0, curvature = 0.0, twist = 0.0;
    };

    static constexpr double pointsPerDb = 2.0;
    // Steps towards the input only: rising steps need u > 0, falling ones u <= 0; the grid
    // reaches a little past 0 so that a grid point chosen from a slightly stale u still fits.
    static constexpr double spanDb = 302.0, overlapDb = 2.0;
    static constexpr int numPoints = (int) ((spanDb + overlapDb) * pointsPerDb) + 1;

    enum class Direction
    {
        rising,
        falling
    };

    // Recomputes the points for a coefficient; nothing happens when it is the one already held.
    void build (double coefficient, Direction direction) noexcept;

    double firstPointDb() const noexcept { return firstDb; }

    const Point* pointData() const noexcept { return points.data(); }

    // How far from its grid point a step's cubic may be used. A zero coefficient makes H(u) = 0,
    // which the cubic gives exactly at any distance.
    double trustedDistanceDb() const noexcept { return heldCoefficient == 0.0 ? 1e300 : 0.75; }

private:

    double heldCoefficient = -1.0;
    Direction heldDirection = Direction::rising;
    double firstDb = 0.0;
    std::array<Point, (std::size_t) numPoints> points {};
};
} // namespace tessival
