#include "processor/GainMatchMeter.h"

#include <bit>
#include <cstdint>
#include <cstring>

#include "VectorClones.h"

TESSIVAL_VECTORS_STAY_INLINE

namespace tessival
{
namespace
{
double decibelsOf (double v) noexcept { return std::max (20.0 * std::log10 (std::max (v, 1e-9)), -180.0); }
const double silentRms = std::pow (10.0, -4.2); // -84 dB
} // namespace

void GainMatchMeter::prepare (double hostRate) noexcept
{
    in = {};
    out = {};
    decay.coefficient = std::exp (-1.0 / std::max (hostRate, 1.0));
    for (std::size_t n = 0; n < decay.power.size(); ++n)
        decay.power[n] = std::pow (decay.coefficient, (double) n);
    for (std::size_t i = 0; i < decay.weight.size(); ++i)
        decay.weight[i] = decay.power[(std::size_t) stretch - 1 - i];
    holdSamples = (int) std::lround (5.0 * hostRate);
    peakDelta = 0.0f;
    energyDelta = 0.0f;
}

namespace
{
using Floats = float __attribute__ ((vector_size (32)));
using Doubles = double __attribute__ ((vector_size (32)));
using Bits = std::int32_t __attribute__ ((vector_size (32)));

constexpr std::int32_t infinityBits = 0x7f800000;

// Peak and weighted sum of squares of one channel's stretch. A broken sample must not blind the
// meter for good, so it counts as silence. The peak is taken on the magnitudes' bit patterns,
// which order like the values.
struct StretchSums
{
    double weightedSquares = 0.0;
    std::int32_t peakBits = 0;
};

TESSIVAL_VECTOR_CLONES
StretchSums sumStretch (const float* x, int length, const double* weight) noexcept
{
    Doubles sums {};
    Bits peaks {};
    int i = 0;
    for (; i + 8 <= length; i += 8)
    {
        Floats v;
        std::memcpy (&v, x + i, sizeof (v));
        const auto bits = (Bits) v & 0x7fffffff;
        const auto finite = bits < infinityBits;
        peaks = peaks > bits ? peaks : (finite ? bits : peaks);
        v = finite ? v : Floats {};
        Doubles low, high, w0, w1;
        low = __builtin_convertvector (__builtin_shufflevector (v, v, 0, 1, 2, 3), Doubles);
        high = __builtin_convertvector (__builtin_shufflevector (v, v, 4, 5, 6, 7), Doubles);
        std::memcpy (&w0, weight + i, sizeof (w0));
        std::memcpy (&w1, weight + i + 4, sizeof (w1));
        sums += w0 * low * low + w1 * high * high;
    }

    StretchSums result { sums[0] + sums[1] + sums[2] + sums[3], 0 };
    for (int k = 0; k < 8; ++k)
        result.peakBits = std::max (result.peakBits, peaks[k]);
    for (; i < length; ++i)
    {
        const auto bits = std::bit_cast<std::int32_t> (x[i]) & 0x7fffffff;
        if (bits < infinityBits)
        {
            result.peakBits = std::max (result.peakBits, bits);
            result.weightedSquares += weight[i] * (double) x[i] * x[i];
        }
    }
    return result;
}
} // namespace

void GainMatchMeter::Side::measure (const juce::AudioBuffer<float>& buffer, int numSamples, const Decay& decay) noexcept
{
    const auto channels = buffer.getNumChannels();
    const float* const* samples = buffer.getArrayOfReadPointers();
    std::int32_t peakBits = 0;

    for (int start = 0; channels > 0 && start < numSamples; start += stretch)
    {
        const auto length = std::min (stretch, numSamples - start);
        // The last `length` weights: the stretch's final sample decays not at all.
        const auto* weight = decay.weight.data() + (stretch - length);
        auto weighted = 0.0;
        for (int ch = 0; ch < channels; ++ch)
        {
            const auto sums = sumStretch (samples[ch] + start, length, weight);
            weighted += sums.weightedSquares;
            peakBits = std::max (peakBits, sums.peakBits);
        }
        energy = decay.power[(std::size_t) length] * energy + (1.0 - decay.coefficient) * (weighted / channels);
    }
    peak = std::bit_cast<float> (peakBits);
    rms = std::sqrt (energy + 1e-20);
}

void GainMatchMeter::Side::hold (int holdLength, int numSamples) noexcept
{
    if (peak > peakHold || holdCountdown <= 0)
    {
        peakHold = peak;
        holdCountdown = holdLength;
    }
    else
        holdCountdown -= numSamples;
}

void GainMatchMeter::measureInput (const juce::AudioBuffer<float>& input, int numSamples) noexcept
{
    in.measure (input, numSamples, decay);
}

void GainMatchMeter::measureOutput (const juce::AudioBuffer<float>& output, int numSamples, bool bypassed) noexcept
{
    out.measure (output, numSamples, decay);

    if (peakResetRequested.exchange (false))
    {
        in.peakHold = out.peakHold = 0.0f;
        in.holdCountdown = out.holdCountdown = 0;
    }

    if (bypassed)
    {
        in.peakHold = out.peakHold = in.peak;
        in.holdCountdown = out.holdCountdown = 0;
        peakDelta = 0.0f;
        energyDelta = 0.0f;
        return;
    }

    in.hold (holdSamples, numSamples);
    out.hold (holdSamples, numSamples);

    const auto peakDifference = decibelsOf (out.peakHold) - decibelsOf (in.peakHold);
    const auto bothSilent = in.rms < silentRms && out.rms < silentRms;
    const auto energyDifference = bothSilent ? 0.0 : decibelsOf (out.rms) - decibelsOf (in.rms);
    peakDelta = (float) std::clamp (peakDifference, -48.0, 48.0);
    energyDelta = (float) std::clamp (energyDifference, -48.0, 48.0);
}

void GainMatchMeter::resetPeakHolds() noexcept
{
    peakResetRequested = true;
    peakDelta = 0.0f;
}
} // namespace tessival
