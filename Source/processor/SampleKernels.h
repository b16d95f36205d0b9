#pragma once

namespace tessival::samples
{
// Loops over a channel's samples, each built for AVX2 too (see Source/VectorClones.h).

// A NaN or Inf becomes silence; a finite float has an exponent below all ones.
void silenceNonFinite (float* x, int n) noexcept;

/*  How one gain stage mixes: wet and dry by `wet`, the gain and the compensation on the wet
    part. Every loop that applies a stage's gains goes through wetDry, in this one order of
    operations, so that the same gain gives the same rounding on every channel and in both stages.
*/
struct StageMix
{
    float wet = 1.0f, compensation = 1.0f, outputGain = 1.0f;

    float wetDry (float x, float gain) const noexcept { return wet * (gain * x * compensation) + (1.0f - wet) * x; }
    float mixed (float x, float gain) const noexcept { return wetDry (x, gain) * outputGain; }
    const StageMix& at (int) const noexcept { return *this; }
};

// A stage's mix sample by sample, while one of its values ramps: one value per sample each.
struct VaryingMix
{
    const float* wet = nullptr;
    const float* compensation = nullptr;
    const float* outputGain = nullptr;

    StageMix at (int i) const noexcept { return { wet[i], compensation[i], outputGain[i] }; }
    VaryingMix from (int offset) const noexcept { return { wet + offset, compensation + offset, outputGain + offset }; }
};

// x = mix.mixed (x, gain)
void mixInGains (float* x, const float* gain, int n, const StageMix& mix) noexcept;
void mixInGains (float* x, const float* gain, int n, const VaryingMix& mix) noexcept;
// The same with half-wave gains: `positive` where x >= 0, `negative` where x < 0.
void mixInHalfWaveGains (float* x, const float* positive, const float* negative, int n, const StageMix& mix) noexcept;
void mixInHalfWaveGains (float* x, const float* positive, const float* negative, int n, const VaryingMix& mix) noexcept;

// x = from + (x - from) * share: x's share of a crossfade from `from` to x.
void crossfade (float* x, const float* from, const float* share, int n) noexcept;
// x = x * gain
void applyGains (float* x, const float* gain, int n) noexcept;

// average = (a + b) / 2
void average (const float* a, const float* b, float* average, int n) noexcept;

// The mid/side stage on one left/right pair: mid and side each mixed with their own gains, then
// put back into left and right, or (soloMode 1 or 2) the mid or side alone.
void mixMidSide (float* left, float* right, const float* midGain, const float* sideGain, int n, const StageMix& mix,
                 int soloMode) noexcept;
void mixMidSide (float* left, float* right, const float* midGain, const float* sideGain, int n, const VaryingMix& mix,
                 int soloMode) noexcept;
} // namespace tessival::samples
