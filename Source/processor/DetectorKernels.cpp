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

TESSIVAL_VECTOR_CLONES
void meanSquares (const double* v0, const double* v1, double coeff, double& m0, double& m1, double* out0, double* out1,
                  int n) noexcept
{
    const auto share = 1.0 - coeff;
    auto a = m0, b = m1;
    for (int i = 0; i < n; ++i)
    {
        a = coeff * a + share * v0[i] * v0[i];
        b = coeff * b + share * v1[i] * v1[i];
        out0[i] = a;
        out1[i] = b;
    }
    m0 = a;
    m1 = b;
}

TESSIVAL_VECTOR_CLONES
void meanSquares (const double* v, double coeff, double& m, double* out, int n) noexcept
{
    const auto share = 1.0 - coeff;
    auto a = m;
    for (int i = 0; i < n; ++i)
    {
        a = coeff * a + share * v[i] * v[i];
        out[i] = a;
    }
    m = a;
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
using Doubles = double __attribute__ ((vector_size (32)));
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
    const auto result = above & (db > floorDb) ? db : floorDb;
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
