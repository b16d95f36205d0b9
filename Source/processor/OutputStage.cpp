/*
 * The output's last stage. It runs a 20 Hz Butterworth high-pass that fades in and out over 10 ms,
 * then blends processed and dry audio for bypass along a linear 8 ms ramp. prepare and growFor
 * size the filtered copy and the shares. crossHighPass filters in place, or crossfades while the
 * switch ramps. crossfade applies the bypass weight sample by sample, and advance carries
 * bypassMix on to the next block.
 */
#include "processor/OutputStage.h"

#include <cmath>

#include "processor/SampleKernels.h"

namespace tessival
{
void OutputStage::prepare (double hostRate, int maxBlockSize, int numOutputChannels, bool bypassed)
{
    highPasses.prepare (numOutputChannels, HighPassCoefficients::butterworth (hostRate, 20.0));
    highPassShare.setLength ((int) std::lround (hostRate * 0.01));
    filtered.setSize (std::max (numOutputChannels, 1), std::max (maxBlockSize, 1));
    shares.assign ((std::size_t) std::max (maxBlockSize, 1), 0.0f);

    bypassMix = bypassed ? 0.0f : 1.0f;
    // At 48 kHz the full 0-to-1 travel takes 384 samples, a step of about 0.0026; the floor of 1
    // caps the step at a full jump.
    rampStep = 1.0f / (float) std::max (hostRate * 8.0 * 0.001, 1.0);
}

void OutputStage::growFor (int numSamples)
{
    if (numSamples <= filtered.getNumSamples())
        return;
    filtered.setSize (filtered.getNumChannels(), numSamples);
    shares.resize ((std::size_t) numSamples);
}

void OutputStage::crossHighPass (juce::AudioBuffer<float>& output, int numSamples, bool on, bool settle) noexcept
{
    const auto target = on ? 1.0f : 0.0f;
    if (settle)
        highPassShare.settle (target);
    highPassShare.setTarget (target, 1);
    // Once settled, a high-pass that is off is skipped altogether and its state stays as it was.
    if (! highPassShare.ramping())
    {
        if (on)
            highPasses.process (output.getArrayOfWritePointers(), output.getNumChannels(), numSamples);
        return;
    }

    // Crossing out, the filter runs only while it is heard, so that the state it keeps does not
    // depend on where the block ends.
    const auto channels = std::min (output.getNumChannels(), filtered.getNumChannels());
    const auto n = std::min (numSamples, filtered.getNumSamples());
    // For example, with 100 ramp samples left in a 256-sample block, only 100 samples are filtered
    // and the other 156 stay as copied.
    const auto heard = on ? n : (int) std::min<std::int64_t> (n, highPassShare.samplesLeft());
    for (int ch = 0; ch < channels; ++ch)
        filtered.copyFrom (ch, 0, output, ch, 0, n);
    highPasses.process (filtered.getArrayOfWritePointers(), channels, heard);
    highPassShare.fill (shares.data(), n);
    for (int ch = 0; ch < channels; ++ch)
    {
        // The blended result is built in filtered and then copied back, because output is still
        // read during the blend.
        samples::crossfade (filtered.getWritePointer (ch), output.getReadPointer (ch), shares.data(), n);
        output.copyFrom (ch, 0, filtered, ch, 0, n);
    }
}

void OutputStage::crossfade (juce::AudioBuffer<float>& output, int numSamples, const juce::AudioBuffer<float>& dry,
                             bool bypassed) noexcept
{
    const auto target = bypassed ? 0.0f : 1.0f;
    const auto start = bypassMix;

    // Without a usable dry block the output is left processed, but the ramp still moves on.
    if (dry.getNumChannels() > 0 && dry.getNumSamples() >= numSamples)
    {
        for (int ch = 0; ch < output.getNumChannels(); ++ch)
        {
            auto* samples = output.getWritePointer (ch);
            // Output channels beyond the dry block's reuse its last channel, so a mono dry feeds
            // every output channel.
            const auto* drySamples = dry.getReadPointer (std::min (ch, dry.getNumChannels() - 1));
            for (int i = 0; i < numSamples; ++i)
            {
                const auto travelled = (float) (i + 1) * rampStep;
                // A weight of 1 gives the processed sample and 0 gives the dry one. Going from 1
                // to 0 with a step of 0.0026, the first sample gets 0.9974.
                const auto weight = start > target ? std::max (start - travelled, target)
                                  : start < target ? std::min (start + travelled, target)
                                                   : target;
                samples[i] = (samples[i] - drySamples[i]) * weight + drySamples[i];
            }
        }
    }

    // The weight reached at the block's last sample, start plus numSamples times the step, becomes
    // the next block's start.
    advance (numSamples, bypassed);
}

void OutputStage::advance (int numSamples, bool bypassed) noexcept
{
    const auto target = bypassed ? 0.0f : 1.0f;
    const auto travelled = (float) numSamples * rampStep;
    // An empty block jumps straight to the target, because it has no samples to ramp across.
    if (numSamples == 0)
        bypassMix = target;
    else if (bypassMix < target)
        bypassMix = std::min (bypassMix + travelled, target);
    else if (bypassMix > target)
        bypassMix = std::max (bypassMix - travelled, target);
}
} // namespace tessival
