#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

namespace tessival
{
/*  The unprocessed input, delayed by the processing latency, for the bypass crossfade.
    Audio thread; resize allocates and happens at prepare or when a block outgrows the line.
*/
class DryDelay
{
public:
    // Sizes the line for blocks up to blockLength and delays up to maxDelay; always clears it.
    void resize (int numChannels, int blockLength, int maxDelay);
    void clear() noexcept;

    // Writes the block into the line; when dry is given, fills it with the input delayed by
    // delay samples (as far as the line allows).
    void push (const juce::AudioBuffer<float>& input, int numSamples, juce::AudioBuffer<float>* dry, int delay) noexcept;

    int numChannels() const noexcept { return line.getNumChannels(); }
    int length() const noexcept { return line.getNumSamples(); }

private:
    juce::AudioBuffer<float> line;
    int writePosition = 0;
    bool isClear = true;
};
} // namespace tessival
