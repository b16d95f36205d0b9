#pragma once

#include "model/TransferCurve.h"
#include "FastMath.h"

namespace tessival
{
// A blended level as an amplitude, as the editor shows it.
inline float amplitudeOf (float db) noexcept
{
    return (float) fastmath::dbToGain (db);
}

struct Gain
{
    float factor = 1.0f;
    float level = 0.0f; // the blended follower level the gain was read for, in dB
    const TransferCurve* curve = nullptr;

    // For displays only, 60 times a second: the exact gain in dB (0 when no curve applied).
    float decibels() const noexcept { return curve != nullptr ? curve->gainDecibels (level) : 0.0f; }
};
} // namespace tessival
