#include "processor/GainMatchMeter.h"

#include <array>
#include <bit>
#include <cstdint>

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
    energyCoefficient = std::exp (-1.0 / std::max (hostRate, 1.0));
    holdSamples = (int) std::lround (5.0 * hostRate);
    peakDelta = 0.0f;
    energyDelta = 0.0f;
}

void GainMatchMeter::Side::measure (const juce::AudioBuffer<float>& buffer, int numSamples, double coefficient) noexcept
{
    const auto channels = buffer.getNumChannels();
    const float* const* samples = buffer.getArrayOfReadPointers();

    // Squares and peaks a stretch at a time, channel by channel, where they vectorise; only the
    // energy's one-pole runs sample by sample. A broken sample must not blind the meter for good,
    // so it counts as silence. The peak is taken on the magnitudes' bit patterns, which order
    // like the values and, unlike floats, make a maximum the compiler can vectorise.
    constexpr std::int32_t infinityBits = 0x7f800000;
    auto magnitudeBits = [] (float x) { return std::bit_cast<std::int32_t> (x) & 0x7fffffff; };
    std::int32_t peakBits = 0;

    constexpr int stretch = 64;
    std::array<double, stretch> sumOfSquares;
    for (int start = 0; channels > 0 && start < numSamples; start += stretch)
    {
        const auto length = std::min (stretch, numSamples - start);
        std::fill_n (sumOfSquares.begin(), length, 0.0);
        for (int ch = 0; ch < channels; ++ch)
        {
            const auto* x = samples[ch] + start;
            for (int i = 0; i < length; ++i)
            {
                const auto bits = magnitudeBits (x[i]);
                peakBits = std::max (peakBits, bits < infinityBits ? bits : 0);
            }
            for (int i = 0; i < length; ++i)
                sumOfSquares[(std::size_t) i] += magnitudeBits (x[i]) < infinityBits ? (double) x[i] * x[i] : 0.0;
        }

        for (int i = 0; i < length; ++i)
            energy = (1.0 - coefficient) * (sumOfSquares[(std::size_t) i] / channels) + coefficient * energy;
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
    in.measure (input, numSamples, energyCoefficient);
}

void GainMatchMeter::measureOutput (const juce::AudioBuffer<float>& output, int numSamples, bool bypassed) noexcept
{
    out.measure (output, numSamples, energyCoefficient);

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
