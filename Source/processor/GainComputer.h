#pragma once

#include <cmath>

#include "model/TransferCurve.h"
#include "processor/EnvelopeFollower.h"
#include "processor/FastMath.h"

namespace tessival
{
// The level a follower pair stands for: primary and secondary blended in dB.
inline float blendedDecibels (const FollowerPair& followers, float release2Weight) noexcept
{
    return (float) ((1.0 - release2Weight) * followers.primary.decibels + release2Weight * followers.secondary.decibels);
}

// A blended level as an amplitude, as the editor shows it.
inline float amplitudeOf (float db) noexcept
{
    return db <= -100.0f ? 0.0f : (float) fastmath::pow10 (db / 20.0);
}

inline float blendedLevel (const FollowerPair& followers, float release2Weight) noexcept
{
    return amplitudeOf (blendedDecibels (followers, release2Weight));
}

struct Gain
{
    float factor = 1.0f;
    float level = 0.0f; // the blended follower level the gain was read for, in dB
    const TransferCurve* curve = nullptr;

    // For displays only, 60 times a second: the exact gain in dB (0 when no curve applied).
    float decibels() const noexcept { return curve != nullptr ? curve->gainDecibels (level) : 0.0f; }
};

// Gain for one follower pair through a curve: the curve maps the blended level to an output
// level and the gain is the difference.
inline Gain curveGain (const FollowerPair& followers, const TransferCurve& curve, float release2Weight) noexcept
{
    const auto level = blendedDecibels (followers, release2Weight);
    return { curve.gainFactor (level), level, &curve };
}
} // namespace tessival
