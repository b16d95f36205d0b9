/*
 * Implements the per-sample loops declared in SampleKernels.h. Each pair of StageMix and
 * VaryingMix overloads forwards to one inline template, so fixed and ramping mixes run the same
 * arithmetic through StageMix::wetDry. The mid/side loop picks its solo mode once per call through
 * a template argument.
 */
#include "processor/SampleKernels.h"

#include <bit>
#include <cstdint>

#include "VectorClones.h"

namespace tessival::samples
{
TESSIVAL_VECTOR_CLONES
void silenceNonFinite (float* x, int n) noexcept
{
    for (int i = 0; i < n; ++i)
        x[i] = (std::bit_cast<std::uint32_t> (x[i]) & 0x7fffffffu) < 0x7f800000u ? x[i] : 0.0f;
}

namespace
{
// Mix is StageMix (the same for every sample) or VaryingMix.
template <typename Mix>
[[gnu::always_inline]] inline void mixInGainsWith (float* __restrict x, const float* __restrict gain, int n, const Mix& m) noexcept
{
    for (int i = 0; i < n; ++i)
        x[i] = m.at (i).mixed (x[i], gain[i]);
}

template <typename Mix>
[[gnu::always_inline]] inline void mixInHalfWaveGainsWith (float* __restrict x, const float* __restrict positive,
                                                           const float* __restrict negative, int n, const Mix& m) noexcept
{
    for (int i = 0; i < n; ++i)
        x[i] = m.at (i).mixed (x[i], x[i] >= 0.0f ? positive[i] : negative[i]);
}

template <int soloMode, typename Mix>
[[gnu::always_inline]] inline void mixMidSideAs (float* __restrict left, float* __restrict right, const float* __restrict midGain,
                                                 const float* __restrict sideGain, int n, const Mix& mix) noexcept
{
    for (int i = 0; i < n; ++i)
    {
        const auto m = mix.at (i);
        // Halving both sums makes left = mid + side and right = mid - side exact inverses.
        // Example: left 1 and right 0.5 give mid 0.75 and side 0.25, and with unity gains the
        // default branch rebuilds 1 and 0.5.
        const auto mid = (left[i] + right[i]) * 0.5f, side = (left[i] - right[i]) * 0.5f;
        const auto midWet = m.wetDry (mid, midGain[i]), sideWet = m.wetDry (side, sideGain[i]);
        if constexpr (soloMode == 2)
        {
            left[i] = sideWet * m.outputGain;
            right[i] = -sideWet * m.outputGain;
        }
        else if constexpr (soloMode == 1)
            left[i] = right[i] = midWet * m.outputGain;
        else
        {
            // outputGain is applied after wetDry, once per output sample, the same order
            // StageMix::mixed uses.
            left[i] = (midWet + sideWet) * m.outputGain;
            right[i] = (midWet - sideWet) * m.outputGain;
        }
    }
}

template <typename Mix>
[[gnu::always_inline]] inline void mixMidSideWith (float* left, float* right, const float* midGain, const float* sideGain, int n,
                                                   const Mix& m, int soloMode) noexcept
{
    // Any soloMode other than 1 or 2 gives the full stereo rebuild. Branching here keeps the
    // choice out of the per-sample loop.
    switch (soloMode)
    {
        case 1: mixMidSideAs<1> (left, right, midGain, sideGain, n, m); break;
        case 2: mixMidSideAs<2> (left, right, midGain, sideGain, n, m); break;
        default: mixMidSideAs<0> (left, right, midGain, sideGain, n, m); break;
    }
}
} // namespace

TESSIVAL_VECTOR_CLONES
void mixInGains (float* x, const float* gain, int n, const StageMix& mix) noexcept
{
    // A local copy cannot alias x, so the loop can keep the three factors in registers instead of
    // reloading them after each store.
    const auto m = mix;
    mixInGainsWith (x, gain, n, m);
}

TESSIVAL_VECTOR_CLONES
void mixInGains (float* x, const float* gain, int n, const VaryingMix& mix) noexcept
{
    mixInGainsWith (x, gain, n, mix);
}

TESSIVAL_VECTOR_CLONES
void mixInHalfWaveGains (float* x, const float* positive, const float* negative, int n, const StageMix& mix) noexcept
{
    const auto m = mix;
    mixInHalfWaveGainsWith (x, positive, negative, n, m);
}

TESSIVAL_VECTOR_CLONES
void mixInHalfWaveGains (float* x, const float* positive, const float* negative, int n, const VaryingMix& mix) noexcept
{
    mixInHalfWaveGainsWith (x, positive, negative, n, mix);
}

TESSIVAL_VECTOR_CLONES
void crossfade (float* __restrict x, const float* __restrict from, const float* __restrict share, int n) noexcept
{
    for (int i = 0; i < n; ++i)
        x[i] = from[i] + (x[i] - from[i]) * share[i];
}

TESSIVAL_VECTOR_CLONES
void applyGains (float* __restrict x, const float* __restrict gain, int n) noexcept
{
    for (int i = 0; i < n; ++i)
        x[i] *= gain[i];
}

TESSIVAL_VECTOR_CLONES
void average (const float* a, const float* b, float* average, int n) noexcept
{
    for (int i = 0; i < n; ++i)
        average[i] = (a[i] + b[i]) * 0.5f;
}

TESSIVAL_VECTOR_CLONES
void mixMidSide (float* left, float* right, const float* midGain, const float* sideGain, int n, const StageMix& mix,
                 int soloMode) noexcept
{
    const auto m = mix;
    mixMidSideWith (left, right, midGain, sideGain, n, m, soloMode);
}

TESSIVAL_VECTOR_CLONES
void mixMidSide (float* left, float* right, const float* midGain, const float* sideGain, int n, const VaryingMix& mix,
                 int soloMode) noexcept
{
    mixMidSideWith (left, right, midGain, sideGain, n, mix, soloMode);
}
} // namespace tessival::samples
