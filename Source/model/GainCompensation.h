#pragma once

#include <array>

#include "model/TransferCurve.h"

namespace tessival
{
// Weighted mean gain reduction of a curve in dB (positive when it lowers the level), weighted
// by a Gaussian around -24 dB where most programme material sits.
double estimateGainOffsetDb (const TransferCurve& curve) noexcept;

struct GainCompensationEstimate
{
    std::array<float, 3> curveGainOffsetsDb {}; // main, mid, side (0 while mid/side unused)
    float gainCompensationDb = 0.0f;            // clamped to -24 .. 24
    float gainCompensation = 1.0f;              // linear
};

GainCompensationEstimate estimateGainCompensation (const TransferCurve& main, const TransferCurve& mid,
                                                   const TransferCurve& side) noexcept;
} // namespace tessival
