/*
 * Holds two sets of three oversamplers, for rate indices 1 to 3, one set for the main signal and
 * one for the sidechain; index r lives in slot r - 1. prepare builds both sets, and growFor
 * re-prepares them for longer blocks. The up and down calls run a block through the set for an
 * index, cut to the channel count fixed in prepare. They index the arrays unchecked, so callers
 * check isAvailable first.
 */
#include "processor/OversamplingPath.h"

namespace tessival
{
std::unique_ptr<HalfBandOversampler> OversamplingPath::make (int channels, int rateIndex, int maxBlockSize)
{
    // The channel count and the block size are raised to at least 1, so a bus with no channels
    // still gets a working one-channel oversampler.
    auto oversampler = std::make_unique<HalfBandOversampler> (std::max (channels, 1), rateIndex);
    oversampler->prepare (std::max (maxBlockSize, 1));
    return oversampler;
}

void OversamplingPath::prepare (int mainChannels, int sidechainChannels, int maxBlockSize)
{
    // r runs 1..3 and lands in slot r - 1. Example: prepare (2, 0, 512) builds a one-channel
    // sidechain set, and both prepared lengths become 512.
    for (int r = 1; r < 4; ++r)
    {
        main[(std::size_t) r - 1] = make (mainChannels, r, maxBlockSize);
        sidechain[(std::size_t) r - 1] = make (std::max (sidechainChannels, 1), r, maxBlockSize);
    }
    mainChannelCount = std::max (mainChannels, 1);
    sidechainChannelCount = std::max (sidechainChannels, 1);
    mainPreparedLength = sidechainPreparedLength = std::max (maxBlockSize, 1);
}

int OversamplingPath::latencyFor (int rateIndex) const noexcept
{
    if (! isAvailable (rateIndex))
        return 0;
    return (int) main[(std::size_t) rateIndex - 1]->getLatencyInSamples(); // truncated, never rounded up
}

int OversamplingPath::maxLatency() const noexcept
{
    return std::max ({ latencyFor (1), latencyFor (2), latencyFor (3) });
}

bool OversamplingPath::growFor (int numSamples)
{
    auto grow = [numSamples] (auto& group, int& preparedLength) {
        // Growth only lengthens. After prepare at 512, growFor (1024) re-prepares every
        // oversampler in the set and returns true; a later growFor (256) changes nothing. A set
        // that prepare never built is skipped.
        if (numSamples <= preparedLength || group[0] == nullptr)
            return false;
        for (auto& oversampler : group)
            if (oversampler != nullptr)
                oversampler->prepare (numSamples);
        preparedLength = numSamples;
        return true;
    };

    // The sidechain path grows even without a sidechain bus: an external source then upsamples
    // the silent stand-in buffer, which is as long as the block.
    const auto grewMain = grow (main, mainPreparedLength);
    // The sidechain result is dropped, because only main growth is reported to the caller.
    grow (sidechain, sidechainPreparedLength);
    return grewMain;
}

void OversamplingPath::reset() noexcept
{
    for (auto* group : { &main, &sidechain })
        for (auto& oversampler : *group)
            if (oversampler != nullptr)
                oversampler->reset();
}

juce::dsp::AudioBlock<float> OversamplingPath::upsampleMain (int rateIndex, const juce::dsp::AudioBlock<const float>& block) noexcept
{
    // Extra channels are cut off: with 2 prepared main channels, only channels 0 and 1 of a
    // 6-channel block are upsampled.
    const auto channels = std::min ((int) block.getNumChannels(), mainChannelCount);
    return main[(std::size_t) rateIndex - 1]->processSamplesUp (block.getSubsetChannelBlock (0, (size_t) channels));
}

juce::dsp::AudioBlock<float> OversamplingPath::upsampleSidechain (int rateIndex, const juce::dsp::AudioBlock<const float>& block) noexcept
{
    const auto channels = std::min ((int) block.getNumChannels(), sidechainChannelCount);
    return sidechain[(std::size_t) rateIndex - 1]->processSamplesUp (block.getSubsetChannelBlock (0, (size_t) channels));
}

void OversamplingPath::downsampleMain (int rateIndex, juce::dsp::AudioBlock<float>& block) noexcept
{
    auto channels = block.getSubsetChannelBlock (0, std::min (block.getNumChannels(), (size_t) mainChannelCount));
    main[(std::size_t) rateIndex - 1]->processSamplesDown (channels);
}
} // namespace tessival
