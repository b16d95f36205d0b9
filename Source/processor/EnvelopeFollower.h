#pragma once

#include <algorithm>
#include <cmath>
#include <limits>

#include "FastMath.h"

namespace tessival
{
inline constexpr double detectorFloorLinear = 6.309574e-5; // -84 dB
inline constexpr double detectorFloorDb = -84.0;
// The floor amplitude is a rounded -84 dB: anything at or below its exact dB value is the floor.
inline const double detectorFloorAmplitudeDb = 20.0 * std::log10 (detectorFloorLinear);

// The floor amplitude must convert to exactly -84 so that silence settles on the floor instead
// of a hair above it.
inline double levelToDb (double level) noexcept
{
    const auto db = std::max (fastmath::gainToDb (level), detectorFloorDb);
    return level <= detectorFloorLinear ? detectorFloorDb : db;
}

/*  One smoothed detector level. The dB value is the state; the amplitude is worked out from it
    when someone looks (settle). State and coefficients are double precision: in float a
    one-pole with a 2.5 s release stalls short of a steady target.

    A follower rises when the input lies above it. Comparing in dB gives the same answer as
    comparing amplitudes except within a rounding error of equality, where both steps move the
    follower by the same vanishing amount.
*/
struct EnvelopeFollower
{
    double linear = detectorFloorLinear;
    double decibels = detectorFloorDb;

    void setToFloor() noexcept
    {
        linear = detectorFloorLinear;
        decibels = detectorFloorDb;
    }

    // The amplitude of the dB value; the floor amplitude for anything at or below the floor.
    double amplitude() const noexcept
    {
        return decibels <= detectorFloorAmplitudeDb ? detectorFloorLinear : fastmath::pow10 (decibels / 20.0);
    }

    void settle() noexcept { linear = amplitude(); }

    // One step with the maths written out: a one-pole on the amplitude or in dB.
    void step (double level, double levelDb, double coeff, bool inDb) noexcept
    {
        auto e = 0.0;
        if (inDb)
        {
            e = (1.0 - coeff) * levelDb + coeff * decibels;
            // Towards silence always move at least one representable step, so the floor is
            // reached even when the coefficient is so close to 1 that the step rounds away.
            if (levelDb <= detectorFloorDb && decibels > detectorFloorDb && e >= decibels)
                e = std::nextafter (decibels, -std::numeric_limits<double>::infinity());
        }
        else
        {
            const auto y = (1.0 - coeff) * level + coeff * amplitude();
            e = y <= detectorFloorLinear ? detectorFloorDb : fastmath::gainToDb (y);
        }
        decibels = e <= detectorFloorAmplitudeDb ? detectorFloorDb : e;
    }
};

// The time constants one block runs with, already chosen for its processing rate.
struct FollowerTiming
{
    double attack = 0.0, release = 0.0, release2 = 0.0;
    bool attackInDb = false, releaseInDb = true;
};

// A primary follower (released with "release") and a secondary one ("release2") fed the same
// level; they decide rising or falling independently.
struct FollowerPair
{
    EnvelopeFollower primary, secondary;

    void setToFloor() noexcept
    {
        primary.setToFloor();
        secondary.setToFloor();
    }

    void settle() noexcept
    {
        primary.settle();
        secondary.settle();
    }
};

// Settles two pairs with one vector power of ten: what settle does to each, four at once.
inline void settle (FollowerPair& a, FollowerPair& b) noexcept
{
    const simd::Doubles db { a.primary.decibels, a.secondary.decibels, b.primary.decibels, b.secondary.decibels };
    const auto amplitude = fastmath::pow10 (db / 20.0);
    const auto linear = db <= detectorFloorAmplitudeDb ? simd::splat<simd::Doubles> (detectorFloorLinear) : amplitude;
    a.primary.linear = linear[0];
    a.secondary.linear = linear[1];
    b.primary.linear = linear[2];
    b.secondary.linear = linear[3];
}
} // namespace tessival
