#include "processor/DetectorKernels.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "processor/EnvelopeFollower.h"
#include "FastMath.h"
#include "Vectors.h"

namespace tessival::detector
{
namespace
{
TESSIVAL_INLINE double scaled (double gain, float x) noexcept
{
    const auto product = gain * (double) x;
    return product - product == 0.0 ? product : 0.0; // false only for Inf and NaN
}

struct MidAndSide
{
    double mid, side;
};

TESSIVAL_INLINE MidAndSide midAndSideFrom (double left, double right, bool sideIsMid) noexcept
{
    const auto mid = (left + right) * 0.5, side = (left - right) * 0.5;
    return { mid, sideIsMid ? mid : side };
}
} // namespace

TESSIVAL_VECTOR_CLONES
void scale (const float* x, double gain, double* v, int n) noexcept
{
    for (int i = 0; i < n; ++i)
        v[i] = scaled (gain, x[i]);
}

TESSIVAL_VECTOR_CLONES
void addWeighted (const double* v, double weight, double* sum, int n) noexcept
{
    for (int i = 0; i < n; ++i)
        sum[i] += weight * v[i];
}

TESSIVAL_VECTOR_CLONES
void midAndSide (double* __restrict left, double* __restrict right, bool sideIsMid, int n) noexcept
{
    for (int i = 0; i < n; ++i)
    {
        const auto ms = midAndSideFrom (left[i], right[i], sideIsMid);
        left[i] = ms.mid;
        right[i] = ms.side;
    }
}

TESSIVAL_VECTOR_CLONES
void midAndSideOf (const float* __restrict left, const float* __restrict right, double gain, bool sideIsMid, double* __restrict mid,
                   double* __restrict side, int n) noexcept
{
    for (int i = 0; i < n; ++i)
    {
        const auto ms = midAndSideFrom (scaled (gain, left[i]), scaled (gain, right[i]), sideIsMid);
        mid[i] = ms.mid;
        side[i] = ms.side;
    }
}

namespace
{
using simd::Doubles;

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
    sums += d.coeff * simd::shiftUpOne (sums);
    sums += d.squared * simd::shiftUpTwo (sums);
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
    const auto sums = groupSums (simd::load<Doubles> (samples.data()), d);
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
            const auto sums = groupSums (simd::load<Doubles> (r.v + i), d);
            simd::store (r.out + i, r.atGroupStart * d.powers + sums);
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
// Floors four levels in place and writes them in dB; the floor itself reads as exactly -84.
TESSIVAL_INLINE void floorAndConvert (double* level, double* levelDb) noexcept
{
    const auto floorLevel = simd::splat<Doubles> (detectorFloorLinear), floorDb = simd::splat<Doubles> (detectorFloorDb);
    auto x = simd::load<Doubles> (level);
    const auto above = x > floorLevel;
    x = above ? x : floorLevel;
    simd::store (level, x);
    // The same conversion as levelToDb, lane by lane.
    const auto db = fastmath::gainToDb (x);
    simd::store (levelDb, (above & (db > floorDb)) ? db : floorDb);
}
} // namespace

TESSIVAL_VECTOR_CLONES
void finishLevels (double* level, const double* loudest, double link, double* levelDb, int n) noexcept
{
    constexpr double linkedShare = 0.8;
    if (loudest != nullptr)
        for (int i = 0; i < n; ++i)
            level[i] = (1.0 - link) * level[i] + link * linkedShare * loudest[i];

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
