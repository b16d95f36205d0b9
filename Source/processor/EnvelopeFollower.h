#pragma once

#include <algorithm>
#include <cmath>
#include <limits>

#include "processor/FastMath.h"

namespace tessival
{
inline constexpr double detectorFloorLinear = 6.309574e-5; // -84 dB
inline constexpr double detectorFloorDb = -84.0;

// The floor amplitude is a rounded -84 dB; it must convert to exactly -84 so that silence
// settles on the floor instead of a hair above it.
inline double levelToDb (double level) noexcept
{
    return level <= detectorFloorLinear ? detectorFloorDb : std::max (20.0 * fastmath::log10 (level), detectorFloorDb);
}

/*  One smoothed detector level, kept both as amplitude and in dB. State and coefficients are
    double precision: in float a one-pole with a 2.5 s release stalls short of a steady target.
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

    // One-pole step on the amplitude.
    void stepLinear (double level, double coeff) noexcept
    {
        const auto y = (1.0 - coeff) * level + coeff * linear;
        linear = y;
        if (y <= detectorFloorLinear)
            return setToFloor();

        decibels = levelToDb (y);
        if (decibels <= detectorFloorDb)
            setToFloor();
    }

    // One-pole step in dB. Towards silence it always moves at least one representable step,
    // so the floor is reached even when the coefficient is so close to 1 that the step rounds away.
    void stepDecibels (double levelDb, double coeff) noexcept
    {
        auto e = (1.0 - coeff) * levelDb + coeff * decibels;
        if (levelDb <= detectorFloorDb && decibels > detectorFloorDb && e >= decibels)
            e = std::nextafter (decibels, -std::numeric_limits<double>::infinity());

        decibels = e;
        if (e <= detectorFloorDb)
            return setToFloor();

        linear = e <= -100.0 ? 0.0 : fastmath::pow10 (e / 20.0);
        if (linear <= detectorFloorLinear)
            setToFloor();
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

    void update (double level, const FollowerTiming& t) noexcept
    {
        const auto primaryRises = level > primary.linear;
        const auto secondaryRises = level > secondary.linear;
        const auto primaryInDb = primaryRises ? t.attackInDb : t.releaseInDb;
        const auto secondaryInDb = secondaryRises ? t.attackInDb : t.releaseInDb;
        const auto levelDb = (primaryInDb || secondaryInDb) ? levelToDb (level) : 0.0;

        step (primary, level, levelDb, primaryRises ? t.attack : t.release, primaryInDb);
        step (secondary, level, levelDb, secondaryRises ? t.attack : t.release2, secondaryInDb);
    }

private:
    static void step (EnvelopeFollower& f, double level, double levelDb, double coeff, bool inDb) noexcept
    {
        if (inDb)
            f.stepDecibels (levelDb, coeff);
        else
            f.stepLinear (level, coeff);
    }
};
} // namespace tessival
