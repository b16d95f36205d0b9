#pragma once

#include "ProcessorHarness.h"

namespace tessival::test
{
// What a host gets from a prepared processor fed a whole file in blocks: the file's last block as
// long as what is left of it, then the latency flushed with silence; the output aligned with the
// input when asked, and the analysis frames taken while the input played.
struct HostRender
{
    juce::AudioBuffer<float> output;
    std::vector<AnalysisFrame> frames;
    int latency = 0;
};

inline HostRender renderLikeAHost (ProcessorHarness& h, const juce::AudioBuffer<float>& input, double rate, int blockSize, bool alignToInput)
{
    h.processor.setRateAndBufferSizeDetails (rate, blockSize);
    h.prepare (rate, blockSize);

    HostRender result;
    std::vector<AnalysisFrame> drained (AnalysisRing::capacity);
    juce::AudioBuffer<float> processed (input.getNumChannels(), input.getNumSamples());
    for (int start = 0; start < input.getNumSamples(); start += blockSize)
    {
        const auto n = std::min (blockSize, input.getNumSamples() - start);
        juce::AudioBuffer<float> block (input.getNumChannels(), n);
        for (int ch = 0; ch < input.getNumChannels(); ++ch)
            block.copyFrom (ch, 0, input, ch, start, n);
        const auto out = h.run (block, n);
        for (int ch = 0; ch < input.getNumChannels(); ++ch)
            processed.copyFrom (ch, start, out, ch, 0, n);
        const auto count = h.processor.analysisFeed().ring().drain (drained.data(), (int) drained.size());
        result.frames.insert (result.frames.end(), drained.begin(), drained.begin() + count);
    }

    result.latency = h.processor.getLatencySamples();
    const auto offset = alignToInput ? result.latency : 0;
    juce::AudioBuffer<float> silence (input.getNumChannels(), offset);
    silence.clear();
    const auto flushed = h.run (silence, blockSize);

    const auto length = input.getNumSamples();
    result.output.setSize (input.getNumChannels(), length);
    for (int ch = 0; ch < input.getNumChannels(); ++ch)
        for (int i = 0; i < length; ++i)
        {
            const auto at = i + offset;
            result.output.setSample (ch, i, at < length ? processed.getSample (ch, at) : flushed.getSample (ch, at - length));
        }
    return result;
}
} // namespace tessival::test
