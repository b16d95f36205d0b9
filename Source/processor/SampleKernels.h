#pragma once

namespace tessival::samples
{
// Loops over a channel's samples, each built for AVX2 too (see Source/VectorClones.h).

// A NaN or Inf becomes silence; a finite float has an exponent below all ones.
void silenceNonFinite (float* x, int n) noexcept;

// One gain stage's mix of a sample.
inline float mixed (float x, float gain, float compensation, float wet, float outputGain) noexcept
{
    return (wet * (gain * x * compensation) + (1.0f - wet) * x) * outputGain;
}

// x = mixed (x, gain, ...) for a run of samples.
void mixInGains (float* x, const float* gain, int n, float compensation, float wet, float outputGain) noexcept;

// average = (a + b) / 2
void average (const float* a, const float* b, float* average, int n) noexcept;
} // namespace tessival::samples
