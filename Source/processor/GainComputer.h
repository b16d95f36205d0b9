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

// The level a follower pair stands for: primary and secondary blended in dB.
inline float blendedDecibels (const FollowerPair& followers, float release2Weight) noexcept
{
    return (float) ((1.0 - release2Weight) * followers.primary.decibels + release2Weight * followers.secondary.decibels);
}

// The blended level as an amplitude, as the editor shows it.
inline float blendedLevel (const FollowerPair& followers, float release2Weight) noexcept
{
    const auto db = blendedDecibels (followers, release2Weight);
    return db <= -100.0f ? 0.0f : std::pow (10.0f, db / 20.0f);
}

struct Gain
{
    float factor = 1.0f;
    float decibels = 0.0f; // at least -100
};

// Gain for one follower pair through a curve: the curve maps the blended level to an output
// level and the gain is the difference.
inline Gain curveGain (const FollowerPair& followers, const TransferCurve& curve, float release2Weight) noexcept
{
    const auto level = blendedDecibels (followers, release2Weight);
    const auto gainDb = std::min (curve.evaluate (level) - level, maximumGainDb);
    if (gainDb <= -100.0f)
        return { 0.0f, -100.0f };
    return { std::pow (10.0f, gainDb / 20.0f), gainDb };
}
} // namespace tessival
