#include "processor/FollowerBank.h"

#include <cstdint>
#include <cstring>

#include "VectorClones.h"

TESSIVAL_VECTORS_STAY_INLINE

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
using Vec = double __attribute__ ((vector_size (32)));
using Mask = std::int64_t __attribute__ ((vector_size (32)));
using Floats = float __attribute__ ((vector_size (16)));
using Indices = std::int32_t __attribute__ ((vector_size (16)));
using Unsigned = std::uint32_t __attribute__ ((vector_size (16)));

// Everything below runs inside the one function compiled per instruction set, so it is inlined
// there, apart from restep, which takes vectors by reference.

constexpr int numLanes = 4; // primary and secondary of pair 0, then of pair 1
constexpr auto stretchLength = (std::size_t) FollowerBank::stretchLength;

TESSIVAL_INLINE constexpr Vec splat (double v) noexcept { return Vec { v, v, v, v }; }
constexpr int pairOf (int lane) noexcept { return lane / 2; }
constexpr bool isSecondary (int lane) noexcept { return lane % 2 == 1; }

TESSIVAL_INLINE bool anyLane (Mask m) noexcept { return (m[0] | m[1] | m[2] | m[3]) != 0; }

enum class Domain
{
    decibels,
    amplitude
};

// One direction of step at one sample, lane by lane: next = a + b x + c x^2 + d x^3 with
// x = r - follower, the distance of the step's u from the grid point chosen for it.
struct Cubic
{
    Vec r, a, b, c, d;
};

// A grid point as one vector: value, slope, curvature, twist.
TESSIVAL_INLINE Vec pointAt (const AmplitudeStepTable& table, std::uint32_t byteOffset) noexcept
{
    Vec v;
    std::memcpy (&v, reinterpret_cast<const char*> (table.pointData()) + byteOffset, sizeof (v));
    return v;
}

// Where on a table's grid a level falls is level * pointsPerDb + shift, rounded down; the shift
// holds each lane's reference level and the half step that turns rounding down into rounding
// to the nearest point.
TESSIVAL_INLINE Vec gridShiftFor (Vec reference, Vec firstDb) noexcept
{
    return 0.5 - (reference + firstDb) * AmplitudeStepTable::pointsPerDb;
}

// Each lane's cubic for a sample: the grid point nearest to where its step will be, judged from
// the lane's reference level. Points are loaded whole and transposed into lanes. This depends
// on no earlier step, so the processor works it out while the previous step is still running.
TESSIVAL_INLINE Cubic cubicFor (Vec levelDb, Vec gridShift, Vec firstDb,
                                 const std::array<const AmplitudeStepTable*, numLanes>& tables) noexcept
{
    static_assert (sizeof (AmplitudeStepTable::Point) == 32);
    // Positions off the grid are held at its ends, where they show as strays. They stay within a
    // few thousand, as levels stay within about -84..+820 dB.
    constexpr auto lastPoint = AmplitudeStepTable::numPoints - 1;
    auto index = __builtin_convertvector (levelDb * AmplitudeStepTable::pointsPerDb + gridShift, Indices);
    index = index < 0 ? Indices {} : index;
    index = index > lastPoint ? Indices {} + lastPoint : index;
    const auto gridDb = firstDb + __builtin_convertvector (index, Vec) * (1.0 / AmplitudeStepTable::pointsPerDb);
    const auto offsets = (Unsigned) index << 5;

    const auto p0 = pointAt (*tables[0], offsets[0]), p1 = pointAt (*tables[1], offsets[1]);
    const auto p2 = pointAt (*tables[2], offsets[2]), p3 = pointAt (*tables[3], offsets[3]);
    const auto t0 = __builtin_shufflevector (p0, p1, 0, 4, 2, 6), t1 = __builtin_shufflevector (p0, p1, 1, 5, 3, 7);
    const auto t2 = __builtin_shufflevector (p2, p3, 0, 4, 2, 6), t3 = __builtin_shufflevector (p2, p3, 1, 5, 3, 7);

    // The step lands at levelDb + H (u).
    return { levelDb - gridDb,
             levelDb + __builtin_shufflevector (t0, t2, 0, 1, 4, 5),
             __builtin_shufflevector (t1, t3, 0, 1, 4, 5),
             __builtin_shufflevector (t0, t2, 2, 3, 6, 7),
             __builtin_shufflevector (t1, t3, 2, 3, 6, 7) };
}

// Everything one block of followers runs with.
struct Run
{
    const FollowerBank::Block& block;
    const FollowerTiming& timing;
    std::array<const AmplitudeStepTable*, numLanes> attackTables, releaseTables;
    Vec attack, release, trustedUp, trustedDown;
    Vec attackFirstDb, releaseFirstDb; // where the tables' grids begin
    double release2Weight;
};

// A dB-domain step is next = level - coeff * (level - follower); an amplitude-domain one the cubic.
template <Domain domain>
TESSIVAL_INLINE Vec stepFrom (Vec follower, Vec levelDb, Vec gridShift, Vec coeff, Vec firstDb,
                              const std::array<const AmplitudeStepTable*, numLanes>& tables, Vec& distance) noexcept
{
    if constexpr (domain == Domain::decibels)
        return levelDb - coeff * (levelDb - follower);
    else
    {
        const auto cubic = cubicFor (levelDb, gridShift, firstDb, tables);
        const auto x = cubic.r - follower;
        distance = (Vec) ((Mask) x & 0x7fffffffffffffff); // |x|
        return cubic.a + cubic.b * x + x * x * (cubic.c + cubic.d * x);
    }
}

// Lanes whose step strayed too far from its grid point take the step with the maths written
// out, and become the reference their next cubics are chosen from.
// Called out of line from code built for either instruction set: vectors only by reference.
[[gnu::noinline]] void restep (const Run& run, std::size_t n, const Vec& previous, Vec& next, const Mask& strayed,
                               Vec& reference) noexcept
{
    const auto& t = run.timing;
    for (int lane = 0; lane < numLanes; ++lane)
    {
        if (strayed[lane] == 0)
            continue;

        const auto& input = run.block.input[(std::size_t) pairOf (lane)];
        EnvelopeFollower f;
        f.decibels = previous[lane];
        const auto rises = input.levelDb[n] > f.decibels;
        f.step (input.level[n], input.levelDb[n], rises ? t.attack : (isSecondary (lane) ? t.release2 : t.release),
                rises ? t.attackInDb : t.releaseInDb);
        next[lane] = f.decibels;
        reference[lane] = f.decibels;
    }
}

TESSIVAL_INLINE Mask gateAt (const FollowerBank::Block& block, std::size_t n) noexcept
{
    const auto positive = block.gate == FollowerBank::Gate::nonNegative;
    const auto b = block.signal[0][n], a = block.signal[1][n];
    const std::int64_t on0 = (positive ? b >= 0.0 : b <= 0.0) ? -1 : 0;
    const std::int64_t on1 = (positive ? a >= 0.0 : a <= 0.0) ? -1 : 0;
    return Mask { on0, on0, on1, on1 };
}

// Steps samples [start, end). Levels within 7.7e-7 dB above -84 are set onto the floor at the
// end of each stretch rather than at every step, which keeps that test off the path from one
// sample to the next; the steps in between differ from snapped ones by less than a millionth of
// a dB. For the same reason a dB step needs no guard against sticking above silence: the
// slowest coefficient at the highest rate still moves by about 1e-13 dB per sample towards -84,
// far above the rounding of values near it.
//
// The quick pass only notes whether any lane strayed from its cubics and returns false if so;
// the stretch is then stepped again carefully, with strays handled at the sample where they
// happen, which is what both passes would give.
template <Domain rising, Domain falling, bool gated, bool careful>
TESSIVAL_INLINE bool stepStretch (const Run& run, std::size_t start, std::size_t end, Vec& follower, Vec& reference) noexcept
{
    const auto& block = run.block;
    const auto w = run.release2Weight;
    Mask strayedAnywhere {};
    std::array<Vec, stretchLength + 1> steps; // each sample's result, and room for an odd length
    auto upShift = gridShiftFor (reference, run.attackFirstDb), downShift = gridShiftFor (reference, run.releaseFirstDb);

    for (auto n = start; n < end; ++n)
    {
        const auto level0 = block.input[0].levelDb[n], level1 = block.input[1].levelDb[n];
        const Vec levelDb { level0, level0, level1, level1 };
        const Mask rises = levelDb > follower;
        Vec upDistance {}, downDistance {};
        const auto upNext = stepFrom<rising> (follower, levelDb, upShift, run.attack, run.attackFirstDb, run.attackTables, upDistance);
        const auto downNext = stepFrom<falling> (follower, levelDb, downShift, run.release, run.releaseFirstDb, run.releaseTables,
                                                 downDistance);

        auto next = rises ? upNext : downNext;
        Mask updates { -1, -1, -1, -1 };
        if constexpr (gated)
        {
            updates = gateAt (block, n);
            next = updates ? next : follower;
        }

        Mask strayed {};
        if constexpr (rising == Domain::amplitude)
            strayed |= rises & (upDistance > run.trustedUp);
        if constexpr (falling == Domain::amplitude)
            strayed |= ~rises & (downDistance > run.trustedDown);
        if constexpr (gated)
            strayed &= updates;
        if constexpr (careful)
        {
            if (anyLane (strayed))
            {
                restep (run, n, follower, next, strayed, reference);
                upShift = gridShiftFor (reference, run.attackFirstDb);
                downShift = gridShiftFor (reference, run.releaseFirstDb);
            }
        }
        else
            strayedAnywhere |= strayed;

        follower = next;
        steps[n - start] = next;
    }

    // Each pair's blend of primary and secondary, two samples per vector.
    const auto keep = splat (1.0 - w), blend = splat (w);
    const auto length = end - start;
    steps[length] = steps[length - 1]; // a partner for an odd last sample, not written out
    for (std::size_t i = 0; i < length; i += 2)
    {
        const auto& a = steps[i];
        const auto& b = steps[i + 1];
        // Pair 0 at both samples, then pair 1: each half of the vector stays where it is.
        const auto primaries = __builtin_shufflevector (a, b, 0, 4, 2, 6);
        const auto secondaries = __builtin_shufflevector (a, b, 1, 5, 3, 7);
        const auto blended = __builtin_convertvector (keep * primaries + blend * secondaries, Floats);
        std::array<float, 4> values;
        std::memcpy (values.data(), &blended, sizeof (values));
        if (i + 1 < length)
        {
            std::memcpy (block.blended[0] + start + i, values.data(), 2 * sizeof (float));
            std::memcpy (block.blended[1] + start + i, values.data() + 2, 2 * sizeof (float));
        }
        else
        {
            block.blended[0][start + i] = values[0];
            block.blended[1][start + i] = values[2];
        }
    }
    return ! anyLane (strayedAnywhere);
}

template <Domain rising, Domain falling, bool gated>
TESSIVAL_INLINE void processIn (const FollowerBank::Block& block, const FollowerTiming& t, const AmplitudeStepTables& tables,
                                float release2Weight) noexcept
{
    const Run run { block,
                    t,
                    { &tables.attack, &tables.attack, &tables.attack, &tables.attack },
                    { &tables.release, &tables.release2, &tables.release, &tables.release2 },
                    splat (t.attack),
                    Vec { t.release, t.release2, t.release, t.release2 },
                    splat (tables.attack.trustedDistanceDb()),
                    Vec { tables.release.trustedDistanceDb(), tables.release2.trustedDistanceDb(),
                          tables.release.trustedDistanceDb(), tables.release2.trustedDistanceDb() },
                    splat (tables.attack.firstPointDb()),
                    splat (tables.release.firstPointDb()),
                    (double) release2Weight };

    auto& p0 = *block.pairs[0];
    auto& p1 = *block.pairs[1];
    Vec follower { p0.primary.decibels, p0.secondary.decibels, p1.primary.decibels, p1.secondary.decibels };
    auto& stored = *block.reference;
    Vec reference;
    std::memcpy (&reference, stored.data(), sizeof (reference));

    const auto length = (std::size_t) block.length;
    auto phase = (std::size_t) block.stretchPhase % stretchLength;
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
            follower = follower <= splat (detectorFloorAmplitudeDb) ? splat (detectorFloorDb) : follower;
    }

    std::memcpy (stored.data(), &reference, sizeof (reference));
    p0.primary.decibels = follower[0];
    p0.secondary.decibels = follower[1];
    p1.primary.decibels = follower[2];
    p1.secondary.decibels = follower[3];
}

template <bool gated>
TESSIVAL_INLINE void processGated (const FollowerBank::Block& block, const FollowerTiming& t, const AmplitudeStepTables& tables, float w) noexcept
{
    using enum Domain;
    if (t.attackInDb)
        t.releaseInDb ? processIn<decibels, decibels, gated> (block, t, tables, w) : processIn<decibels, amplitude, gated> (block, t, tables, w);
    else
        t.releaseInDb ? processIn<amplitude, decibels, gated> (block, t, tables, w) : processIn<amplitude, amplitude, gated> (block, t, tables, w);
}

TESSIVAL_VECTOR_CLONES
void processAnyDomains (const FollowerBank::Block& block, const FollowerTiming& t, const AmplitudeStepTables& tables, float w) noexcept
{
    if (block.gate == FollowerBank::Gate::always)
        processGated<false> (block, t, tables, w);
    else
        processGated<true> (block, t, tables, w);
}
} // namespace

void FollowerBank::process (const Block& block, const FollowerTiming& timing, const AmplitudeStepTables& tables,
                            float release2Weight) noexcept
{
    processAnyDomains (block, timing, tables, release2Weight);
}
} // namespace tessival
