#include "processor/FollowerBank.h"

#include <cstdint>

#include <juce_core/juce_core.h>

#include "Vectors.h"

namespace tessival
{
void AmplitudeStepTables::prepareFor (const FollowerTiming& timing) noexcept
{
    using Direction = AmplitudeStepTable::Direction;
    if (! timing.attackInDb)
        attack.build (timing.attack, Direction::rising);
    if (! timing.releaseInDb)
    {
        release.build (timing.release, Direction::falling);
        release2.build (timing.release2, Direction::falling);
    }
}

namespace
{
using simd::Doubles;
using simd::DoubleMask;
using simd::splat;

// Everything below runs inside the one function compiled per instruction set, so it is inlined
// there, apart from restep, which takes vectors by reference.

/*  The lane layout all of this depends on: one vector holds the four followers of a bank,
    (pair 0 primary, pair 0 secondary, pair 1 primary, pair 1 secondary). Pair 0 follows side 0
    (the mid in the mid/side stage), pair 1 side 1. Primary lanes release with `release`,
    secondary lanes with `release2`; all rise with `attack`.
*/
constexpr int numLanes = 4;
constexpr int pairOf (int lane) noexcept { return lane / 2; }
constexpr bool isSecondary (int lane) noexcept { return lane % 2 == 1; }
TESSIVAL_INLINE Doubles laneLevels (double side0, double side1) noexcept { return Doubles { side0, side0, side1, side1 }; }
TESSIVAL_INLINE Doubles byRelease (double release, double release2) noexcept { return Doubles { release, release2, release, release2 }; }
TESSIVAL_INLINE DoubleMask laneGates (bool side0, bool side1) noexcept
{
    const std::int64_t on0 = side0 ? -1 : 0, on1 = side1 ? -1 : 0;
    return DoubleMask { on0, on0, on1, on1 };
}

constexpr auto stretchLength = (std::size_t) FollowerBank::stretchLength;

enum class Domain
{
    decibels,
    amplitude
};

// One direction of step at one sample, lane by lane: next = a + b x + c x^2 + d x^3 with
// x = r - follower, the distance of the step's u from the grid point chosen for it.
struct Cubic
{
    Doubles r, a, b, c, d;
};

// A grid point as one vector: value, slope, curvature, twist.
TESSIVAL_INLINE Doubles pointAt (const AmplitudeStepTable& table, std::uint32_t byteOffset) noexcept
{
    return simd::load<Doubles> (reinterpret_cast<const double*> (reinterpret_cast<const char*> (table.pointData()) + byteOffset));
}

// Where on a table's grid a level falls is level * pointsPerDb + shift, rounded down; the shift
// holds each lane's reference level and the half step that turns rounding down into rounding
// to the nearest point.
TESSIVAL_INLINE Doubles gridShiftFor (Doubles reference, Doubles firstDb) noexcept
{
    return 0.5 - (reference + firstDb) * AmplitudeStepTable::pointsPerDb;
}

using LaneTables = std::array<const AmplitudeStepTable*, numLanes>;

// Each lane's cubic for a sample: the grid point nearest to where its step will be, judged from
// the lane's reference level. Points are loaded whole, one per lane, and transposed so that
// each coefficient has its own vector. This depends on no earlier step, so the processor works
// it out while the previous step is still running.
TESSIVAL_INLINE Cubic cubicFor (Doubles levelDb, Doubles gridShift, Doubles firstDb, const LaneTables& tables) noexcept
{
    static_assert (sizeof (AmplitudeStepTable::Point) == 32);
    // Positions off the grid are held at its ends, where they show as strays. They stay within a
    // few thousand, as levels stay within about -84..+820 dB.
    constexpr auto lastPoint = AmplitudeStepTable::numPoints - 1;
    auto index = __builtin_convertvector (levelDb * AmplitudeStepTable::pointsPerDb + gridShift, simd::Ints4);
    index = index < 0 ? simd::Ints4 {} : index;
    index = index > lastPoint ? splat<simd::Ints4> (lastPoint) : index;
    const auto gridDb = firstDb + __builtin_convertvector (index, Doubles) * (1.0 / AmplitudeStepTable::pointsPerDb);
    const auto offsets = (simd::UInts4) index << 5;

    const auto p0 = pointAt (*tables[0], offsets[0]), p1 = pointAt (*tables[1], offsets[1]);
    const auto p2 = pointAt (*tables[2], offsets[2]), p3 = pointAt (*tables[3], offsets[3]);
    // (value, slope) and (curvature, twist) of lanes 0 and 1 in t0 and t1, of lanes 2 and 3 in t2 and t3.
    const auto t0 = simd::evenLanesOf (p0, p1), t1 = simd::oddLanesOf (p0, p1);
    const auto t2 = simd::evenLanesOf (p2, p3), t3 = simd::oddLanesOf (p2, p3);

    // The step lands at levelDb + H (u).
    return { levelDb - gridDb, levelDb + simd::lowHalvesOf (t0, t2), simd::lowHalvesOf (t1, t3), simd::highHalvesOf (t0, t2),
             simd::highHalvesOf (t1, t3) };
}

// Everything one block of followers runs with: the banks share the input, the signal, the times
// and the tables, and differ in their followers and (half-waves) their gates.
template <std::size_t numBanks>
struct Run
{
    std::array<const FollowerBank::Block*, numBanks> banks;
    const FollowerTiming& timing;
    LaneTables attackTables, releaseTables;
    Doubles attack, release, trustedUp, trustedDown;
    Doubles attackFirstDb, releaseFirstDb; // where the tables' grids begin
    double release2Weight;

    const FollowerBank::Block& shared() const noexcept { return *banks[0]; }
};

template <std::size_t numBanks>
using Banks = std::array<Doubles, numBanks>;

// A dB-domain step is next = level - coeff * (level - follower); an amplitude-domain one the cubic.
template <Domain domain>
TESSIVAL_INLINE Doubles stepFrom (Doubles follower, Doubles levelDb, Doubles gridShift, Doubles coeff, Doubles firstDb,
                                  const LaneTables& tables, Doubles& distance) noexcept
{
    if constexpr (domain == Domain::decibels)
        return levelDb - coeff * (levelDb - follower);
    else
    {
        const auto cubic = cubicFor (levelDb, gridShift, firstDb, tables);
        const auto x = cubic.r - follower;
        distance = simd::magnitude (x);
        return cubic.a + cubic.b * x + x * x * (cubic.c + cubic.d * x);
    }
}

// Lanes whose step strayed too far from its grid point take the step with the maths written
// out, and become the reference their next cubics are chosen from.
// Called out of line from code built for either instruction set: vectors only by reference.
[[gnu::noinline]] void restep (const FollowerBank::Block& block, const FollowerTiming& t, std::size_t n, const Doubles& previous,
                               Doubles& next, const DoubleMask& strayed, Doubles& reference) noexcept
{
    for (int lane = 0; lane < numLanes; ++lane)
    {
        if (strayed[lane] == 0)
            continue;

        const auto& input = block.input[(std::size_t) pairOf (lane)];
        EnvelopeFollower f;
        f.decibels = previous[lane];
        const auto rises = input.levelDb[n] > f.decibels;
        f.step (input.level[n], input.levelDb[n], rises ? t.attack : (isSecondary (lane) ? t.release2 : t.release),
                rises ? t.attackInDb : t.releaseInDb);
        next[lane] = f.decibels;
        reference[lane] = f.decibels;
    }
}

TESSIVAL_INLINE DoubleMask gateAt (const FollowerBank::Block& block, std::size_t n) noexcept
{
    const auto b = block.signal[0][n], a = block.signal[1][n];
    switch (block.gate)
    {
        case FollowerBank::Gate::nonNegative: return laneGates (b >= 0.0, a >= 0.0);
        case FollowerBank::Gate::nonPositive: return laneGates (b <= 0.0, a <= 0.0);
        case FollowerBank::Gate::always: break;
    }
    return laneGates (true, true);
}

// Each pair's blend of primary and secondary for a stretch's steps, two samples per vector.
template <bool ramping>
TESSIVAL_INLINE void writeBlendedAs (const FollowerBank::Block& block, std::size_t start, std::size_t length, double w,
                                     std::array<Doubles, stretchLength + 1>& steps) noexcept
{
    auto keep = splat<Doubles> (1.0 - w), blend = splat<Doubles> (w);
    steps[length] = steps[length - 1]; // a partner for an odd last sample, not written out
    for (std::size_t i = 0; i < length; i += 2)
    {
        if constexpr (ramping)
        {
            const auto* const weights = block.release2Weights + start + i;
            const double now = weights[0], next = i + 1 < length ? weights[1] : weights[0];
            blend = Doubles { now, next, now, next };
            keep = splat<Doubles> (1.0) - blend;
        }
        const auto& a = steps[i];
        const auto& b = steps[i + 1];
        // Pair 0 at both samples, then pair 1: each half of the vector stays where it is.
        const auto primaries = simd::evenLanesOf (a, b);
        const auto secondaries = simd::oddLanesOf (a, b);
        const auto blended = __builtin_convertvector (keep * primaries + blend * secondaries, simd::Floats4);
        if (i + 1 < length)
        {
            simd::storePairs (block.blended[0] + start + i, block.blended[1] + start + i, blended);
        }
        else
        {
            block.blended[0][start + i] = blended[0];
            block.blended[1][start + i] = blended[2];
        }
    }
}

TESSIVAL_INLINE void writeBlended (const FollowerBank::Block& block, std::size_t start, std::size_t length, double w,
                                   std::array<Doubles, stretchLength + 1>& steps) noexcept
{
    if (block.release2Weights != nullptr)
        writeBlendedAs<true> (block, start, length, w, steps);
    else
        writeBlendedAs<false> (block, start, length, w, steps);
}

// One bank's lanes at sample n: the step from `follower`, its grid point chosen from the lanes'
// reference (held as the grid shifts). Gated, lanes outside `updates` keep their value and never
// stray. The quick pass only notes strays; the careful one steps them with the maths written out.
template <Domain rising, Domain falling, bool gated, bool careful, std::size_t numBanks>
TESSIVAL_INLINE Doubles stepLanes (const Run<numBanks>& run, std::size_t n, Doubles levelDb, Doubles follower, DoubleMask updates,
                                   Doubles& reference, Doubles& upShift, Doubles& downShift, DoubleMask& strayedAnywhere) noexcept
{
    const DoubleMask rises = levelDb > follower;
    Doubles upDistance {}, downDistance {};
    const auto upNext = stepFrom<rising> (follower, levelDb, upShift, run.attack, run.attackFirstDb, run.attackTables, upDistance);
    const auto downNext = stepFrom<falling> (follower, levelDb, downShift, run.release, run.releaseFirstDb, run.releaseTables,
                                             downDistance);
    auto next = rises ? upNext : downNext;
    if constexpr (gated)
        next = updates ? next : follower;

    DoubleMask strayed {};
    if constexpr (rising == Domain::amplitude)
        strayed |= rises & (upDistance > run.trustedUp);
    if constexpr (falling == Domain::amplitude)
        strayed |= ~rises & (downDistance > run.trustedDown);
    if constexpr (gated)
        strayed &= updates;
    if constexpr (careful)
    {
        if (simd::anyLane (strayed))
        {
            restep (run.shared(), run.timing, n, follower, next, strayed, reference);
            upShift = gridShiftFor (reference, run.attackFirstDb);
            downShift = gridShiftFor (reference, run.releaseFirstDb);
        }
    }
    else
        strayedAnywhere |= strayed;
    return next;
}

// Steps samples [start, end). Levels within 7.7e-7 dB above -84 are set onto the floor at the
// end of each stretch rather than at every step, which keeps that test off the path from one
// sample to the next; the steps in between differ from snapped ones by less than a millionth of
// a dB. For the same reason a dB step needs no guard against sticking above silence: the
// slowest coefficient at the highest rate still moves by about 1e-13 dB per sample towards -84,
// far above the rounding of values near it.
//
// Half-waves (two banks, gated nonNegative and nonPositive): wherever neither side's signal is
// exactly 0, each lane moves in one bank only, so the lanes that move are gathered from both
// banks into one vector and stepped once. Every lane does exactly the arithmetic the gated
// bank would have done for it.
//
// The quick pass only notes whether any lane strayed from its cubics and returns false if so;
// the stretch is then stepped again carefully, with strays handled at the sample where they
// happen, which is what both passes would give.
template <Domain rising, Domain falling, bool gated, bool careful, std::size_t numBanks>
TESSIVAL_INLINE bool stepStretch (const Run<numBanks>& run, std::size_t start, std::size_t end, Banks<numBanks>& follower,
                                  Banks<numBanks>& reference) noexcept
{
    static_assert (numBanks == 1 || gated, "two banks are the half-waves");
    const auto& shared = run.shared();
    const auto all = laneGates (true, true);
    DoubleMask strayedAnywhere {};
    std::array<std::array<Doubles, stretchLength + 1>, numBanks> steps; // each sample's result, and room for an odd length
    Banks<numBanks> upShift, downShift;
    for (std::size_t k = 0; k < numBanks; ++k)
    {
        upShift[k] = gridShiftFor (reference[k], run.attackFirstDb);
        downShift[k] = gridShiftFor (reference[k], run.releaseFirstDb);
    }

    for (auto n = start; n < end; ++n)
    {
        const auto levelDb = laneLevels (shared.input[0].levelDb[n], shared.input[1].levelDb[n]);
        if constexpr (numBanks == 2)
        {
            const auto b = shared.signal[0][n], a = shared.signal[1][n];
            if (b != 0.0 && a != 0.0)
            {
                const auto positive = laneGates (b > 0.0, a > 0.0);
                auto ref = positive ? reference[0] : reference[1];
                auto up = positive ? upShift[0] : upShift[1];
                auto down = positive ? downShift[0] : downShift[1];
                const auto next = stepLanes<rising, falling, false, careful> (run, n, levelDb, positive ? follower[0] : follower[1],
                                                                              all, ref, up, down, strayedAnywhere);
                follower[0] = positive ? next : follower[0];
                follower[1] = positive ? follower[1] : next;
                if constexpr (careful)
                {
                    reference[0] = positive ? ref : reference[0];
                    reference[1] = positive ? reference[1] : ref;
                    upShift[0] = positive ? up : upShift[0];
                    upShift[1] = positive ? upShift[1] : up;
                    downShift[0] = positive ? down : downShift[0];
                    downShift[1] = positive ? downShift[1] : down;
                }
                steps[0][n - start] = follower[0];
                steps[1][n - start] = follower[1];
                continue;
            }
        }

        for (std::size_t k = 0; k < numBanks; ++k)
        {
            follower[k] = stepLanes<rising, falling, gated, careful> (run, n, levelDb, follower[k],
                                                                      gated ? gateAt (*run.banks[k], n) : all, reference[k],
                                                                      upShift[k], downShift[k], strayedAnywhere);
            steps[k][n - start] = follower[k];
        }
    }

    for (std::size_t k = 0; k < numBanks; ++k)
        writeBlended (*run.banks[k], start, end - start, run.release2Weight, steps[k]);
    return ! simd::anyLane (strayedAnywhere);
}

template <Domain rising, Domain falling, bool gated, std::size_t numBanks>
TESSIVAL_INLINE void processIn (const Run<numBanks>& run) noexcept
{
    const auto& shared = run.shared();
    Banks<numBanks> follower, reference;
    for (std::size_t k = 0; k < numBanks; ++k)
    {
        const auto& p0 = *run.banks[k]->pairs[0];
        const auto& p1 = *run.banks[k]->pairs[1];
        follower[k] = Doubles { p0.primary.decibels, p0.secondary.decibels, p1.primary.decibels, p1.secondary.decibels };
        reference[k] = simd::load<Doubles> (run.banks[k]->reference->data());
    }

    const auto length = (std::size_t) shared.length;
    auto phase = (std::size_t) shared.stretchPhase % stretchLength;
    for (std::size_t start = 0, end = 0; start < length; start = end, phase = 0)
    {
        const auto stretchEnd = start + stretchLength - phase;
        end = std::min (stretchEnd, length);
        if (phase == 0)
            reference = follower;

        const auto stretchStart = follower, stretchReference = reference;
        if (! stepStretch<rising, falling, gated, false> (run, start, end, follower, reference))
        {
            follower = stretchStart;
            reference = stretchReference;
            stepStretch<rising, falling, gated, true> (run, start, end, follower, reference);
        }

        // Levels within 7.7e-7 dB above -84 go onto the floor when a stretch of playback ends,
        // which no choice of block size moves.
        if (end == stretchEnd)
            for (auto& f : follower)
                f = f <= splat<Doubles> (detectorFloorAmplitudeDb) ? splat<Doubles> (detectorFloorDb) : f;
    }

    for (std::size_t k = 0; k < numBanks; ++k)
    {
        simd::store (run.banks[k]->reference->data(), reference[k]);
        auto& p0 = *run.banks[k]->pairs[0];
        auto& p1 = *run.banks[k]->pairs[1];
        p0.primary.decibels = follower[k][0];
        p0.secondary.decibels = follower[k][1];
        p1.primary.decibels = follower[k][2];
        p1.secondary.decibels = follower[k][3];
    }
}

template <bool gated, std::size_t numBanks>
TESSIVAL_INLINE void processGated (const Run<numBanks>& run) noexcept
{
    using enum Domain;
    const auto& t = run.timing;
    if (t.attackInDb)
        t.releaseInDb ? processIn<decibels, decibels, gated> (run) : processIn<decibels, amplitude, gated> (run);
    else
        t.releaseInDb ? processIn<amplitude, decibels, gated> (run) : processIn<amplitude, amplitude, gated> (run);
}

template <std::size_t numBanks>
TESSIVAL_INLINE Run<numBanks> runFor (std::array<const FollowerBank::Block*, numBanks> banks, const FollowerTiming& t,
                                      const AmplitudeStepTables& tables, float release2Weight) noexcept
{
    return { banks,
             t,
             { &tables.attack, &tables.attack, &tables.attack, &tables.attack },
             { &tables.release, &tables.release2, &tables.release, &tables.release2 },
             splat<Doubles> (t.attack),
             byRelease (t.release, t.release2),
             splat<Doubles> (tables.attack.trustedDistanceDb()),
             byRelease (tables.release.trustedDistanceDb(), tables.release2.trustedDistanceDb()),
             splat<Doubles> (tables.attack.firstPointDb()),
             splat<Doubles> (tables.release.firstPointDb()),
             (double) release2Weight };
}

TESSIVAL_VECTOR_CLONES
void processOneBank (const FollowerBank::Block& block, const FollowerTiming& t, const AmplitudeStepTables& tables, float w) noexcept
{
    const auto run = runFor<1> ({ &block }, t, tables, w);
    if (block.gate == FollowerBank::Gate::always)
        processGated<false> (run);
    else
        processGated<true> (run);
}

TESSIVAL_VECTOR_CLONES
void processTwoBanks (const FollowerBank::Block& positive, const FollowerBank::Block& negative, const FollowerTiming& t,
                      const AmplitudeStepTables& tables, float w) noexcept
{
    processGated<true> (runFor<2> ({ &positive, &negative }, t, tables, w));
}
} // namespace

void FollowerBank::process (const Block& block, const FollowerTiming& timing, const AmplitudeStepTables& tables,
                            float release2Weight) noexcept
{
    processOneBank (block, timing, tables, release2Weight);
}

void FollowerBank::processHalfWaves (const Block& positive, const Block& negative, const FollowerTiming& timing,
                                     const AmplitudeStepTables& tables, float release2Weight) noexcept
{
    jassert (positive.gate == Gate::nonNegative && negative.gate == Gate::nonPositive);
    jassert (positive.length == negative.length && positive.stretchPhase == negative.stretchPhase);
    processTwoBanks (positive, negative, timing, tables, release2Weight);
}
} // namespace tessival
