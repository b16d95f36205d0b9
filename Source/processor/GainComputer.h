#pragma once

#include <cmath>

#include "model/TransferCurve.h"
#include "processor/EnvelopeFollower.h"

namespace tessival
{
// Largest boost the engine applies. Curves drawn in the editor stay far below it (output at
// most 0 dB over a -84 dB detector floor); it only keeps a hand-edited document from pushing
// gains past float range, where silence times an infinite gain would become NaN.
inline constexpr float maximumGainDb = 120.0f;

// Gain for one follower pair through a curve: the curve maps the blended level to an output
// level and the gain is the difference, as an amplitude factor.
inline float curveGain (const FollowerPair& followers, const TransferCurve& curve, float release2Weight) noexcept
{
    const auto level = (float) ((1.0 - release2Weight) * followers.primary.decibels
                                + release2Weight * followers.secondary.decibels);
    const auto gainDb = curve.evaluate (level) - level;
    if (gainDb <= -100.0f)
        return 0.0f;
    return std::pow (10.0f, std::min (gainDb, maximumGainDb) / 20.0f);
}
} // namespace tessival
