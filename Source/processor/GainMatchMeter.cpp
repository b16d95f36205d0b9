#include "processor/GainMatchMeter.h"

#include <bit>
#include <cstdint>

#include "FastMath.h"
#include "Vectors.h"
#include "processor/RaisedFlag.h"

namespace tessival
{
namespace
{
// How many dB a is above b, both held at -180 dB or above: one logarithm per block and pair.
double decibelsAbove (double a, double b) noexcept { return fastmath::gainToDb (std::max (a, 1e-9) / std::max (b, 1e-9)); }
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
        decay.weight[i] = (float) decay.power[(std::size_t) stretch - 1 - i];
    holdSamples = (int) std::lround (5.0 * hostRate);
    restartSamples = (int) std::lround (restartSeconds * hostRate);
    restartCountdown = 0;
    deltaRefresh.prepare (hostRate, 100.0);
    peakDelta = 0.0f;
    energyDelta = 0.0f;
}

namespace
{
using simd::Floats;
using Bits = simd::Ints;

constexpr std::int32_t infinityBits = 0x7f800000;
// Magnitudes up to 2^60 (+361 dBFS): their squares, summed eight to a lane, stay inside the
// float range. Louder ones are held there.
constexpr std::int32_t loudestBits = 0x5d800000;

// Peak and weighted sum of squares of one channel's stretch. A broken sample must not blind the
// meter for good, so it counts as silence. Magnitudes are worked on as bit patterns, which order
// like the values. A stretch's sum in single precision is good to about 1e-6 dB, far below what
// the meter shows.
struct StretchSums
{
    double weightedSquares = 0.0;
    std::int32_t peakBits = 0;
};

TESSIVAL_INLINE std::int32_t magnitudeBits (float x) noexcept
{
    const auto bits = std::bit_cast<std::int32_t> (x) & 0x7fffffff;
    return bits < infinityBits ? bits : 0;
}

// The body is inlined into each clone below: clang refuses direct calls that pass 32-byte
// vectors between a clone and a helper built for the baseline.
TESSIVAL_INLINE StretchSums sumStretchInline (const float* x, int length, const float* weight) noexcept
{
    Floats sums {};
    Bits peaks {};
    int i = 0;
    for (; i + 8 <= length; i += 8)
    {
        auto bits = (Bits) simd::load<Floats> (x + i) & 0x7fffffff;
        bits = bits < infinityBits ? bits : Bits {};
        peaks = peaks > bits ? peaks : bits;
        const auto magnitude = (Floats) (bits < loudestBits ? bits : simd::splat<Bits> (loudestBits));
        sums += simd::load<Floats> (weight + i) * magnitude * magnitude;
    }

    StretchSums result;
    for (int k = 0; k < 8; ++k)
    {
        result.weightedSquares += sums[k];
        result.peakBits = std::max (result.peakBits, peaks[k]);
    }
    for (; i < length; ++i)
    {
        const auto bits = magnitudeBits (x[i]);
        const auto magnitude = (double) std::bit_cast<float> (std::min (bits, loudestBits));
        result.peakBits = std::max (result.peakBits, bits);
        result.weightedSquares += weight[i] * magnitude * magnitude;
    }
    return result;
}

TESSIVAL_VECTOR_CLONES
StretchSums sumStretch (const float* x, int length, const float* weight) noexcept
{
    return sumStretchInline (x, length, weight);
}
} // namespace

void GainMatchMeter::Side::measure (const juce::AudioBuffer<float>& buffer, int numSamples, const Decay& oneSecond) noexcept
{
    const auto channels = buffer.getNumChannels();
    const float* const* samples = buffer.getArrayOfReadPointers();
    std::int32_t peakBits = 0;

    for (int start = 0; channels > 0 && start < numSamples; start += stretch)
    {
        const auto length = std::min (stretch, numSamples - start);
        // The last `length` weights: the stretch's final sample decays not at all.
        const auto* weight = oneSecond.weight.data() + (stretch - length);
        auto weighted = 0.0;
        for (int ch = 0; ch < channels; ++ch)
        {
            const auto sums = sumStretch (samples[ch] + start, length, weight);
            weighted += sums.weightedSquares;
            peakBits = std::max (peakBits, sums.peakBits);
        }
        energy = oneSecond.power[(std::size_t) length] * energy + (1.0 - oneSecond.coefficient) * (weighted / channels);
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
    deltaRefresh.count (numSamples);
    // A plain load first, as for a raised flag.
    if (pendingOutputGainDb.load (std::memory_order_relaxed) != 0.0f)
    {
        out.energy *= fastmath::pow10 ((double) pendingOutputGainDb.exchange (0.0f) / 10.0);
        deltaRefresh.makeDue();
    }
    out.measure (output, numSamples, decay);

    if (takeRaisedFlag (peakResetRequested))
        restartCountdown = restartSamples;

    if (bypassed)
    {
        in.peakHold = out.peakHold = in.peak;
        in.holdCountdown = out.holdCountdown = 0;
        peakDelta.store (0.0f, std::memory_order_relaxed);
        energyDelta.store (0.0f, std::memory_order_relaxed);
        deltaRefresh.makeDue();
        return;
    }

    in.hold (holdSamples, numSamples);
    out.hold (holdSamples, numSamples);
    // After a match the output gain is still on its way: the holds start afresh only with the
    // first block wholly after it, or the old gain would be held for seconds.
    if (restartCountdown > 0)
    {
        restartCountdown -= numSamples;
        in.peakHold = out.peakHold = 0.0f;
        in.holdCountdown = out.holdCountdown = 0;
        deltaRefresh.makeDue();
        return;
    }
    if (deltaRefresh.takeDue())
        updateDeltas();
}

void GainMatchMeter::updateDeltas() noexcept
{
    const auto peakDifference = decibelsAbove (out.peakHold, in.peakHold);
    const auto bothSilent = in.rms < silentRms && out.rms < silentRms;
    const auto energyDifference = bothSilent ? 0.0 : decibelsAbove (out.rms, in.rms);
    peakDelta.store ((float) std::clamp (peakDifference, -48.0, 48.0), std::memory_order_relaxed);
    energyDelta.store ((float) std::clamp (energyDifference, -48.0, 48.0), std::memory_order_relaxed);
}

void GainMatchMeter::resetPeakHolds() noexcept
{
    peakResetRequested = true;
    peakDelta = 0.0f;
}

void GainMatchMeter::outputGainMoved (float gainDb) noexcept
{
    if (! std::isfinite (gainDb) || gainDb == 0.0f)
        return;
    pendingOutputGainDb.fetch_add (gainDb);
    energyDelta = std::clamp (energyDelta.load() + gainDb, -48.0f, 48.0f);
}
} // namespace tessival
