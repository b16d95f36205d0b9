#pragma once

#include <array>
#include <atomic>
#include <memory>

#include "processor/HalfBandOversampler.h"

namespace tessival
{
/*  The oversamplers of the main path and the sidechain path for 2x, 4x and 8x (half-band
    polyphase IIR, maximum quality, fractional latency). Built in prepare, grown by longer
    blocks, reset at the block boundary where the factor switches. Audio thread.
*/
class OversamplingPath
{
public:
    void prepare (int mainChannels, int sidechainChannels, int maxBlockSize);

    // The latency a factor adds, in whole host-rate samples (fraction dropped); 0 for 1x.
    int latencyFor (int rateIndex) const noexcept;
    int maxLatency() const noexcept;

    // Grows the oversamplers for a longer block; true when the main path had to grow.
    bool growFor (int numSamples);

    void reset() noexcept;

    bool isAvailable (int rateIndex) const noexcept { return rateIndex > 0 && main[(std::size_t) rateIndex - 1] != nullptr; }

    juce::dsp::AudioBlock<float> upsampleMain (int rateIndex, const juce::dsp::AudioBlock<const float>& block) noexcept;
    juce::dsp::AudioBlock<float> upsampleSidechain (int rateIndex, const juce::dsp::AudioBlock<const float>& block) noexcept;
    void downsampleMain (int rateIndex, juce::dsp::AudioBlock<float>& block) noexcept;

private:
    static std::unique_ptr<HalfBandOversampler> make (int channels, int rateIndex, int maxBlockSize);

    std::array<std::unique_ptr<HalfBandOversampler>, 3> main, sidechain;
    int mainChannelCount = 0, sidechainChannelCount = 0;
    int mainPreparedLength = 0, sidechainPreparedLength = 0;
};
} // namespace tessival
