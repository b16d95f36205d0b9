#pragma once

#include <vector>

#include <juce_dsp/juce_dsp.h>

namespace tessival
{
/*  Oversampling by 2, 4 or 8 in half-band stages: the framework's polyphase IIR filters at
    maximum quality with fractional latency (what juce::dsp::Oversampling builds for
    filterHalfBandPolyphaseIIR, isMaximumQuality = true, useIntegerLatency = false), with the
    same coefficients, structure and latency, computed faster. The framework runs one channel
    and one branch after another, each section a recurrence that waits three operations per
    sample; here two channels and both branches of a stage share a vector of doubles, and each
    section is rearranged so that it waits for one multiply-add. The output is the framework's
    up to the framework's own float rounding (below 1e-6 of full scale).

    The constructor and prepare allocate; the processing calls do not, and take blocks of up to
    the prepared length with up to numChannels channels.
*/
class HalfBandOversampler
{
public:
    HalfBandOversampler (int numChannels, int factorExponent);
    ~HalfBandOversampler();

    // Room for blocks of up to maxBlockSize samples, then reset.
    void prepare (int maxBlockSize);
    void reset() noexcept;

    int getFactor() const noexcept { return 1 << numStages; }
    // In host-rate samples, fraction included: the framework's own figure.
    float getLatencyInSamples() const noexcept { return latency; }

    // Upsamples the block into the last stage's buffer and returns that buffer's first
    // getFactor() * block-length samples, with all numChannels channels.
    juce::dsp::AudioBlock<float> processSamplesUp (const juce::dsp::AudioBlock<const float>& input) noexcept;

    // Filters the buffer processSamplesUp returned, as the caller left it, back down into the
    // block's channels.
    //
    // A block may have fewer channels than the oversampler. As in the framework, only the stage
    // at the host rate is limited to the block's channels, and the others' filters keep their
    // state; the later stages filter every channel, the others from what their buffers held.
    void processSamplesDown (juce::dsp::AudioBlock<float>& output) noexcept;

private:
    struct Stage; // the filters and output buffer of one doubling

    int numChannels, numStages;
    std::vector<Stage> stages;
    juce::AudioBuffer<float> scratch; // written in place of the missing partner of an odd channel
    float latency = 0.0f;
};
} // namespace tessival
