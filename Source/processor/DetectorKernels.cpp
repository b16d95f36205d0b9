#include "processor/DetectorKernels.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "processor/EnvelopeFollower.h"
#include "VectorClones.h"

TESSIVAL_VECTORS_STAY_INLINE

namespace tessival::detector
{
TESSIVAL_VECTOR_CLONES
void scale (const float* x, double gain, double* v, int n) noexcept
{
    for (int i = 0; i < n; ++i)
    {
        const auto scaled = gain * (double) x[i];
        v[i] = scaled - scaled == 0.0 ? scaled : 0.0; // false only for Inf and NaN
    }
}

TESSIVAL_VECTOR_CLONES
void addWeighted (const double* v, double weight, double* sum, int n) noexcept
{
    for (int i = 0; i < n; ++i)
        sum[i] += weight * v[i];
}

namespace
{
using Doubles = double __attribute__ ((vector_size (32)));

struct Decay
{
    double coeff, share, squared, fourth;
    Doubles powers; // coeff^1..4
};

TESSIVAL_INLINE Decay decayFor (double coeff) noexcept
{
    const auto squared = coeff * coeff;
    return { coeff, 1.0 - coeff, squared, squared * squared, Doubles { coeff, squared, squared * coeff, squared * squared } };
}

// Lane k of a group: (1 - c) times the sum over j <= k of c^(k - j) v_j^2, by two shifted adds.
// No lane reads one above it, so lanes past the samples at hand may hold anything.
TESSIVAL_INLINE Doubles groupSums (Doubles v, const Decay& d) noexcept
{
    auto sums = d.share * v * v;
    sums += d.coeff * __builtin_shufflevector (sums, Doubles {}, 4, 0, 1, 2);
    sums += d.squared * __builtin_shufflevector (sums, Doubles {}, 4, 5, 0, 1);
    return sums;
}

// One signal's running mean square over a chunk; see MeanSquare.
struct MeanSquareRun
{
    const double* v;
    MeanSquare& state;
    double* out;
    double atGroupStart;
};

// A group that began before the chunk or ends after it: lanes [from, from + count) are the
// chunk's samples at offset `at`, the ones before come from the state.
TESSIVAL_INLINE void partialGroup (MeanSquareRun& r, const Decay& d, int at, int from, int count) noexcept
{
    std::array<double, 4> samples {};
    std::copy_n (r.state.groupSamples.begin(), from, samples.begin());
    std::copy_n (r.v + at, count, samples.begin() + from);
    Doubles v;
    std::memcpy (&v, samples.data(), sizeof (v));
    const auto sums = groupSums (v, d);
    const auto values = r.atGroupStart * d.powers + sums;
    for (int k = 0; k < count; ++k)
        r.out[at + k] = values[from + k];

    r.state.groupSamples = {};
    if (from + count == 4)
        r.atGroupStart = d.fourth * r.atGroupStart + sums[3];
    else
        std::copy_n (samples.begin(), from + count, r.state.groupSamples.begin());
}

// The signals side by side, so that their chains overlap.
template <std::size_t numSignals>
TESSIVAL_INLINE void runMeanSquares (std::array<MeanSquareRun, numSignals> runs, double coeff, int phase, int n) noexcept
{
    const auto d = decayFor (coeff);
    auto i = 0;
    if (phase != 0)
    {
        i = std::min (4 - phase, n);
        for (auto& r : runs)
            partialGroup (r, d, 0, phase, i);
    }
    for (; i + 4 <= n; i += 4)
        for (auto& r : runs)
        {
            Doubles v;
            std::memcpy (&v, r.v + i, sizeof (v));
            const auto sums = groupSums (v, d);
            const auto values = r.atGroupStart * d.powers + sums;
            std::memcpy (r.out + i, &values, sizeof (values));
            r.atGroupStart = d.fourth * r.atGroupStart + sums[3];
        }
    if (i < n)
        for (auto& r : runs)
            partialGroup (r, d, i, 0, n - i);
    for (auto& r : runs)
        r.state.atGroupStart = r.atGroupStart;
}
} // namespace

TESSIVAL_VECTOR_CLONES
void meanSquares (const double* v0, const double* v1, double coeff, int phase, MeanSquare& m0, MeanSquare& m1, double* out0,
                  double* out1, int n) noexcept
{
    runMeanSquares<2> ({ MeanSquareRun { v0, m0, out0, m0.atGroupStart }, MeanSquareRun { v1, m1, out1, m1.atGroupStart } },
                       coeff, phase, n);
}

TESSIVAL_VECTOR_CLONES
void meanSquares (const double* v, double coeff, int phase, MeanSquare& m, double* out, int n) noexcept
{
    runMeanSquares<1> ({ MeanSquareRun { v, m, out, m.atGroupStart } }, coeff, phase, n);
}

TESSIVAL_VECTOR_CLONES
void peakAndRms (const double* v, const double* meanSquare, double rmsShare, double* level, int n) noexcept
{
    if (rmsShare == 0.0)
    {
        for (int i = 0; i < n; ++i)
            level[i] = std::abs (v[i]);
        return;
    }

    // The root in single precision: a share of the level at most, its 1e-7 rounding is far below
    // anything a level shows, and it is several times cheaper. Mean squares beyond the float
    // range (levels some 770 dB up) are held at its top rather than read as infinite.
    for (int i = 0; i < n; ++i)
    {
        const auto meanSquareInRange = std::min (meanSquare[i] + 1e-20, 3e38);
        level[i] = (1.0 - rmsShare) * std::abs (v[i]) + rmsShare * (double) std::sqrt ((float) meanSquareInRange);
    }
}

TESSIVAL_VECTOR_CLONES
void raiseTo (const double* level, double* loudest, int n) noexcept
{
    for (int i = 0; i < n; ++i)
        loudest[i] = loudest[i] > level[i] ? loudest[i] : level[i];
}

namespace
{
using Bits = std::int64_t __attribute__ ((vector_size (32)));
using Unsigned = std::uint64_t __attribute__ ((vector_size (32)));

// log2 of four positive doubles: exponent plus the atanh series of the mantissa, taken into
// [sqrt (1/2), sqrt (2)) so that four terms leave under 3e-8. Every lane stays in its own
// place, so nothing is shuffled across the vector.
TESSIVAL_INLINE Doubles log2Of (Doubles x) noexcept
{
    constexpr std::int64_t mantissaBits = 0x000fffffffffffff, one = 0x3ff0000000000000, half = 0x3fe0000000000000;
    constexpr std::int64_t sqrt2Mantissa = 0x6a09e667f3bcd;
    // Exponent bits put into the mantissa of 2^52 read as 2^52 plus the biased exponent.
    constexpr std::int64_t twoTo52 = 0x4330000000000000;
    constexpr double unbias = 4503599627370496.0 + 1023.0;

    const auto bits = (Bits) x;
    const auto mantissa = bits & mantissaBits;
    const auto high = mantissa > sqrt2Mantissa; // -1 where the mantissa lies above sqrt (2): halve it
    const auto m = (Doubles) (mantissa | (high ? Bits {} + half : Bits {} + one));
    const auto biased = (Doubles) ((Bits) ((Unsigned) bits >> 52) | twoTo52) - unbias;
    const auto exponent = biased + (Doubles) (high & (Bits) (Doubles {} + 1.0));
    const auto t = (m - 1.0) / (m + 1.0);
    const auto t2 = t * t;
    const auto series = t * (2.0 + t2 * (2.0 / 3.0 + t2 * (2.0 / 5.0 + t2 * (2.0 / 7.0))));
    return exponent + series * 1.4426950408889634;
}

// Floors four levels in place and writes them in dB; the floor itself reads as exactly -84.
TESSIVAL_INLINE void floorAndConvert (double* level, double* levelDb) noexcept
{
    const auto floorLevel = Doubles {} + detectorFloorLinear, floorDb = Doubles {} + detectorFloorDb;
    Doubles x;
    std::memcpy (&x, level, sizeof (x));
    const auto above = x > floorLevel;
    x = above ? x : floorLevel;
    std::memcpy (level, &x, sizeof (x));
    const auto db = 6.020599913279624 * log2Of (x);
    const auto result = (above & (db > floorDb)) ? db : floorDb;
    std::memcpy (levelDb, &result, sizeof (result));
}
} // namespace

TESSIVAL_VECTOR_CLONES
void finishLevels (double* level, const double* loudest, double link, double* levelDb, int n) noexcept
{
    constexpr double linkedShare = 0.8;
    if (loudest != nullptr)
        for (int i = 0; i < n; ++i)
            level[i] = (1.0 - link) * level[i] + link * linkedShare * loudest[i];

    // The dB value from a short series rather than the library's log10, within 3e-7 dB of it.
    auto i = 0;
    for (; i + 4 <= n; i += 4)
        floorAndConvert (level + i, levelDb + i);
    if (i < n)
    {
        std::array<double, 4> tailLevels {}, tailDb {};
        std::copy (level + i, level + n, tailLevels.begin());
        floorAndConvert (tailLevels.data(), tailDb.data());
        std::copy_n (tailLevels.begin(), n - i, level + i);
        std::copy_n (tailDb.begin(), n - i, levelDb + i);
    }
}

} // namespace tessival::detector
