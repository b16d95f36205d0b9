#pragma once

#include <algorithm>
#include <cmath>
#include <limits>
#include <type_traits>

#include <juce_core/juce_core.h>

#include "processor/FastMath.h"

namespace tessival
{
inline constexpr double detectorFloorLinear = 6.309574e-5; // -84 dB
inline constexpr double detectorFloorDb = -84.0;

// The floor amplitude is a rounded -84 dB; it must convert to exactly -84 so that silence
// settles on the floor instead of a hair above it.
inline double levelToDb (double level) noexcept
{
    const auto db = std::max (20.0 * fastmath::log10 (level), detectorFloorDb);
    return level <= detectorFloorLinear ? detectorFloorDb : db;
}

/*  One smoothed detector level, kept both as amplitude and in dB. State and coefficients are
    double precision: in float a one-pole with a 2.5 s release stalls short of a steady target.

    A run of dB steps needs no amplitude, so after one the amplitude is worked out only when
    something asks for it (settle); until then it is marked as lagging. Whoever exposes a
    follower settles it first.
*/
struct EnvelopeFollower
{
    double linear = detectorFloorLinear;
    double decibels = detectorFloorDb;
    bool linearLags = false;

    void setToFloor() noexcept
    {
        linear = detectorFloorLinear;
        decibels = detectorFloorDb;
        linearLags = false;
    }

    // The amplitude of the current dB value, floored as a dB step floors it.
    void settle() noexcept
    {
        if (! linearLags)
            return;

        linearLags = false;
        linear = decibels <= -100.0 ? 0.0 : fastmath::pow10 (decibels / 20.0);
        if (linear <= detectorFloorLinear)
            setToFloor();
    }

    // Whether an input level is above the amplitude. A lagging amplitude is compared in dB
    // when the two lie further apart than the conversions' error (about 1e-8 dB), which gives
    // the same answer without working the amplitude out.
    bool isBelow (double level, double levelDb) noexcept
    {
        if (linearLags)
        {
            constexpr double margin = 1e-5;
            const auto difference = levelDb - decibels;
            if (difference > margin)
                return true;
            if (difference < -margin)
                return false;
            settle();
        }
        return level > linear;
    }

    // One-pole step on the amplitude.
    void stepLinear (double level, double coeff) noexcept
    {
        settle();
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
        if (levelDb <= detectorFloorDb) [[unlikely]]
            if (decibels > detectorFloorDb && e >= decibels)
                e = std::nextafter (decibels, -std::numeric_limits<double>::infinity());

        decibels = e;
        if (e <= detectorFloorDb)
            return setToFloor();

        // Well above the floor the amplitude cannot fall onto it (the floor amplitude is
        // -83.99999923 dB), so it may lag; close to it the floor check needs it now.
        linearLags = true;
        if (e <= -83.9999)
            settle();
    }
};

// The time constants one block runs with, already chosen for its processing rate.
struct FollowerTiming
{
    double attack = 0.0, release = 0.0, release2 = 0.0;
    bool attackInDb = false, releaseInDb = true;

    bool anyInDb() const noexcept { return attackInDb || releaseInDb; }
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

    // levelDb is levelToDb (level); callers work it out for a whole block at once, where it
    // vectorises, and may skip it when neither domain setting is dB. The domain choices come
    // as compile-time constants (see withDomains), so a block's loop carries no test of them,
    // and the update is inlined into that loop, where the followers then stay in registers.
    template <bool attackInDb, bool releaseInDb>
    forcedinline void update (double level, double levelDb, const FollowerTiming& t) noexcept
    {
        const auto primaryRises = primary.isBelow (level, levelDb);
        const auto secondaryRises = secondary.isBelow (level, levelDb);
        step<attackInDb, releaseInDb> (primary, level, levelDb, primaryRises, t.attack, t.release);
        step<attackInDb, releaseInDb> (secondary, level, levelDb, secondaryRises, t.attack, t.release2);
    }

private:
    template <bool attackInDb, bool releaseInDb>
    static void step (EnvelopeFollower& f, double level, double levelDb, bool rises, double attack,
                      double release) noexcept
    {
        const auto coeff = rises ? attack : release;
        if (rises ? attackInDb : releaseInDb)
            f.stepDecibels (levelDb, coeff);
        else
            f.stepLinear (level, coeff);
    }
};

// Calls fn with the block's attack and release domains (true: dB) as std::bool_constant values.
template <typename Fn>
void withDomains (const FollowerTiming& t, Fn&& fn)
{
    using Db = std::true_type;
    using Lin = std::false_type;
    if (t.attackInDb)
        t.releaseInDb ? fn (Db {}, Db {}) : fn (Db {}, Lin {});
    else
        t.releaseInDb ? fn (Lin {}, Db {}) : fn (Lin {}, Lin {});
}
} // namespace tessival
