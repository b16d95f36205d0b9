/*
 * Estimates the make-up gain the curves need. Each curve's offset is the weighted mean of input
 * minus output over 256 levels from -84 to 0 dB. The three offsets are mixed into one clamped dB
 * value and its linear gain, and mid and side count only while in use.
 */
#include "model/GainCompensation.h"

#include <algorithm>
#include <cmath>

#include "model/PublishedCurves.h"

namespace tessival
{
double estimateGainOffsetDb (const TransferCurve& curve) noexcept
{
    constexpr double from = -84.0, to = 0.0, centre = -24.0, width = 24.0;
    constexpr int points = 256;

    double weightedSum = 0.0, weightTotal = 0.0;
    for (int i = 0; i < points; ++i)
    {
        const auto level = from + i * (to - from) / (points - 1);
        // A Gaussian of 24 dB width centred at -24 dB, scaled to 0.98 and raised by a 0.02 floor
        // so every level counts a little. The weight is 1.0 at -24 dB and about 0.61 at 0 dB.
        const auto weight = 0.98 * std::exp (-(level - centre) * (level - centre) / (2.0 * width * width)) + 0.02;
        weightedSum += ((double) curve.evaluate ((float) level) - level) * weight;
        weightTotal += weight;
    }

    // Negated so that a curve which lowers the level gives a positive offset.
    return weightTotal > 0.0 ? -weightedSum / weightTotal : 0.0;
}

GainCompensationEstimate estimateGainCompensation (const TransferCurve& main, const TransferCurve& mid,
                                                   const TransferCurve& side) noexcept
{
    GainCompensationEstimate result;
    result.curveGainOffsetsDb[0] = (float) estimateGainOffsetDb (main);
    result.curveGainOffsetsDb[1] = isMidSideCurveInUse (mid) ? (float) estimateGainOffsetDb (mid) : 0.0f;
    result.curveGainOffsetsDb[2] = isMidSideCurveInUse (side) ? (float) estimateGainOffsetDb (side) : 0.0f;

    // Offsets of 6, 0 and 0 dB combine to 5.4 dB; the clamp caps the result at 24 dB either way.
    const auto combined = 0.9f * result.curveGainOffsetsDb[0] + 0.7f * result.curveGainOffsetsDb[1]
                        + 0.3f * result.curveGainOffsetsDb[2];
    result.gainCompensationDb = std::clamp (combined, -24.0f, 24.0f);
    // Converts dB to linear as 10^(dB/20), so 6 dB gives about 1.995.
    result.gainCompensation = std::pow (10.0f, result.gainCompensationDb * 0.05f);
    return result;
}
} // namespace tessival
