#include "processor/DetectorKernels.h"

#include <algorithm>
#include <cmath>

#include "processor/EnvelopeFollower.h"
#include "processor/VectorClones.h"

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

TESSIVAL_VECTOR_CLONES
void finishLevels (double* level, const double* loudest, double link, double* levelDb, int n) noexcept
{
    constexpr double linkedShare = 0.8;
    if (loudest != nullptr)
        for (int i = 0; i < n; ++i)
            level[i] = (1.0 - link) * level[i] + link * linkedShare * loudest[i];

    for (int i = 0; i < n; ++i)
    {
        const auto floored = level[i] > detectorFloorLinear ? level[i] : detectorFloorLinear;
        level[i] = floored;
        levelDb[i] = levelToDb (floored);
    }
}
} // namespace tessival::detector
