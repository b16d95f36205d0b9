#include "processor/OutputStage.h"

namespace tessival
{
void OutputStage::prepare (double hostRate, int numOutputChannels, bool bypassed)
{
    highPasses.prepare (numOutputChannels, HighPassCoefficients::butterworth (hostRate, 20.0));

    bypassMix = bypassed ? 0.0f : 1.0f;
    rampStep = 1.0f / (float) std::max (hostRate * 8.0 * 0.001, 1.0);
}

void OutputStage::highPass (juce::AudioBuffer<float>& output, int numSamples) noexcept
{
    highPasses.process (output.getArrayOfWritePointers(), output.getNumChannels(), numSamples);
}

void OutputStage::crossfade (juce::AudioBuffer<float>& output, int numSamples, const juce::AudioBuffer<float>& dry,
                             bool bypassed) noexcept
{
    const auto target = bypassed ? 0.0f : 1.0f;
    const auto start = bypassMix;

    if (dry.getNumChannels() > 0 && dry.getNumSamples() >= numSamples)
    {
        for (int ch = 0; ch < output.getNumChannels(); ++ch)
        {
            auto* samples = output.getWritePointer (ch);
            const auto* drySamples = dry.getReadPointer (std::min (ch, dry.getNumChannels() - 1));
            for (int i = 0; i < numSamples; ++i)
            {
                const auto travelled = (float) (i + 1) * rampStep;
                const auto weight = start > target ? std::max (start - travelled, target)
                                  : start < target ? std::min (start + travelled, target)
                                                   : target;
                samples[i] = (samples[i] - drySamples[i]) * weight + drySamples[i];
            }
        }
    }

    advance (numSamples, bypassed);
}

void OutputStage::advance (int numSamples, bool bypassed) noexcept
{
    const auto target = bypassed ? 0.0f : 1.0f;
    const auto travelled = (float) numSamples * rampStep;
    if (numSamples == 0)
        bypassMix = target;
    else if (bypassMix < target)
        bypassMix = std::min (bypassMix + travelled, target);
    else if (bypassMix > target)
        bypassMix = std::max (bypassMix - travelled, target);
}
} // namespace tessival
