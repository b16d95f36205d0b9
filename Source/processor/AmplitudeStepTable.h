#pragma once

#include <array>

namespace tessival
{
/*  A follower step taken on the amplitude, seen from the dB side.

    With u = input dB - follower dB, a one-pole step y = c * amplitude + (1 - c) * input moves
    the follower in dB by G(u) = 20 log10 (c + (1 - c) 10^(u/20)), a smooth function of u alone.
    The table holds G's value and first three derivatives at grid points of u, so that a step is
    a cubic in the small distance from a grid point chosen ahead of time: the sample-by-sample
    path then needs neither a logarithm nor a power of ten.
*/
class AmplitudeStepTable
{
public:
    // Taylor coefficients of G at one grid point: G, G', G''/2, G'''/6.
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

    // How far from its grid point a step's cubic may be used. A zero coefficient makes G(u) = u,
    // which the cubic gives exactly at any distance.
    double trustedDistanceDb() const noexcept { return heldCoefficient == 0.0 ? 1e300 : 0.75; }

private:
    // G(u), written so that neither small steps of slow coefficients nor large falls lose digits.
    static double stepDb (double coefficient, double u, Direction direction) noexcept;

    double heldCoefficient = -1.0;
    Direction heldDirection = Direction::rising;
    double firstDb = 0.0;
    std::array<Point, (std::size_t) numPoints> points {};
};
} // namespace tessival
