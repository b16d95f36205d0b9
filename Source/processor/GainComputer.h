#pragma once

#include "model/TransferCurve.h"
#include "processor/FastMath.h"

namespace tessival
{
// A blended level as an amplitude, as the editor shows it.
inline float amplitudeOf (float db) noexcept
{
    return db <= -100.0f ? 0.0f : (float) fastmath::pow10 (db / 20.0);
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
