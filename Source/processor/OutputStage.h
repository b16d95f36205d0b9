#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include "processor/HighPassBank.h"
#include "processor/SampleRamp.h"

namespace tessival
{
/*  What follows the gain stages at the host rate: the 20 Hz high-pass that asymmetric mode
    needs (half-wave gains can leave DC behind) and the 8 ms bypass crossfade. Audio thread.
*/
class OutputStage
{
public:
    void prepare (double hostRate, int maxBlockSize, int numOutputChannels, bool bypassed);
    void growFor (int numSamples);

    // Runs the high-pass on every channel while it is on; its state is kept while it is off.
    // Switched on or off it crosses over from the unfiltered output or to it in 10 ms, at once
    // with `settle`.
    void highPass (juce::AudioBuffer<float>& output, int numSamples, bool on, bool settle) noexcept
    {
        if (settle || highPassShare.ramping() || highPassShare.target() != (on ? 1.0f : 0.0f))
            crossHighPass (output, numSamples, on, settle);
        else if (on)
            highPasses.process (output.getArrayOfWritePointers(), output.getNumChannels(), numSamples);
    }

    bool crossfadeNeeded (bool bypassed) const noexcept { return bypassed || bypassMix < 0.999999f; }
    // Ramps between processed and dry, and advances the ramp by the block length.
    void crossfade (juce::AudioBuffer<float>& output, int numSamples, const juce::AudioBuffer<float>& dry, bool bypassed) noexcept;
    // Advances the ramp without audio (blocks where no crossfade runs).
    void advance (int numSamples, bool bypassed) noexcept;

    float currentBypassMix() const noexcept { return bypassMix; }
    // Settles the crossfade at its target at once.
    void settle (bool bypassed) noexcept { bypassMix = bypassed ? 0.0f : 1.0f; }

private:
    void crossHighPass (juce::AudioBuffer<float>& output, int numSamples, bool on, bool settle) noexcept;

    HighPassBank highPasses;
    LinearRamp highPassShare;
    juce::AudioBuffer<float> filtered;
    std::vector<float> shares;
    float bypassMix = 1.0f;
    float rampStep = 1.0f;
};
} // namespace tessival
