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
using Floats = float __attribute__ ((vector_size (32)));
using Ints = std::int32_t __attribute__ ((vector_size (32)));
using Float4 = float __attribute__ ((vector_size (16)));

// log2 of positive, finite, normal floats, eight at a time: the atanh series of fastmath::log2
// with fewer terms, in single precision, as exponent and mantissa part (to be summed in double,
// where float rounding would cost most).
struct Log2Parts
{
    Floats exponent, series;
};

TESSIVAL_INLINE Log2Parts log2Of (Floats x) noexcept
{
    const auto bits = (Ints) x;
    const auto mantissa = bits & 0x007fffff;
    const auto high = mantissa > 0x3504f3; // -1 where the mantissa lies above sqrt (2): halve it
    const auto exponent = __builtin_convertvector ((bits >> 23) - 127 - high, Floats);
    const auto m = (Floats) (mantissa | (0x3f800000 + (high & (0x3f000000 - 0x3f800000))));
    const auto t = (m - 1.0f) / (m + 1.0f);
    const auto t2 = t * t;
    return { exponent, t * (2.0f + t2 * (2.0f / 3.0f + t2 * (2.0f / 5.0f + t2 * (2.0f / 7.0f)))) };
}

// Four floored levels in dB from their log2 parts; the floor itself reads as exactly -84.
TESSIVAL_INLINE Doubles decibelsOf (Doubles amplitude, Float4 exponent, Float4 series) noexcept
{
    const auto floorLevel = Doubles {} + detectorFloorLinear, floorDb = Doubles {} + detectorFloorDb;
    const auto db = 6.020599913279624
                  * (__builtin_convertvector (exponent, Doubles) + __builtin_convertvector (series, Doubles) * 1.4426950408889634);
    return (amplitude > floorLevel) & (db > floorDb) ? db : floorDb;
}

// Floors eight levels in place and writes them in dB. Levels beyond the float range read as its top.
TESSIVAL_INLINE void floorAndConvert (double* level, double* levelDb) noexcept
{
    const auto floorLevel = Doubles {} + detectorFloorLinear;
    Doubles low, high;
    std::memcpy (&low, level, sizeof (low));
    std::memcpy (&high, level + 4, sizeof (high));
    low = low > floorLevel ? low : floorLevel;
    high = high > floorLevel ? high : floorLevel;
    std::memcpy (level, &low, sizeof (low));
    std::memcpy (level + 4, &high, sizeof (high));

    const auto top = Doubles {} + 3e38;
    const auto lowFloats = __builtin_convertvector (low < top ? low : top, Float4);
    const auto highFloats = __builtin_convertvector (high < top ? high : top, Float4);
    const auto parts = log2Of (__builtin_shufflevector (lowFloats, highFloats, 0, 1, 2, 3, 4, 5, 6, 7));

    const auto lowDb = decibelsOf (low, __builtin_shufflevector (parts.exponent, parts.exponent, 0, 1, 2, 3),
                                   __builtin_shufflevector (parts.series, parts.series, 0, 1, 2, 3));
    const auto highDb = decibelsOf (high, __builtin_shufflevector (parts.exponent, parts.exponent, 4, 5, 6, 7),
                                    __builtin_shufflevector (parts.series, parts.series, 4, 5, 6, 7));
    std::memcpy (levelDb, &lowDb, sizeof (lowDb));
    std::memcpy (levelDb + 4, &highDb, sizeof (highDb));
}
} // namespace

TESSIVAL_VECTOR_CLONES
void finishLevels (double* level, const double* loudest, double link, double* levelDb, int n) noexcept
{
    constexpr double linkedShare = 0.8;
    if (loudest != nullptr)
        for (int i = 0; i < n; ++i)
            level[i] = (1.0 - link) * level[i] + link * linkedShare * loudest[i];

    // The dB value mostly in single precision, within about 1e-6 dB of the exact one: it feeds
    // followers whose output need only be within 0.01 dB, and it costs a fraction of the double one.
    auto i = 0;
    for (; i + 8 <= n; i += 8)
        floorAndConvert (level + i, levelDb + i);
    if (i < n)
    {
        std::array<double, 8> tailLevels {}, tailDb {};
        std::copy (level + i, level + n, tailLevels.begin());
        floorAndConvert (tailLevels.data(), tailDb.data());
        std::copy_n (tailLevels.begin(), n - i, level + i);
        std::copy_n (tailDb.begin(), n - i, levelDb + i);
    }
}

} // namespace tessival::detector
