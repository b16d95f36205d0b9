#include "processor/DryDelay.h"

namespace tessival
{
void DryDelay::resize (int numChannels, int blockLength, int maxDelay)
{
    numChannels = std::max (numChannels, 1);
    const auto size = std::max (blockLength, 1) + std::max (maxDelay, 0) + 8;

    if (size != line.getNumSamples() || numChannels != line.getNumChannels())
    {
        line.setSize (numChannels, size);
        isClear = false;
    }
    clear();
}

void DryDelay::clear() noexcept
{
    if (! isClear)
        line.clear();
    isClear = true;
    writePosition = 0;
}

void DryDelay::push (const juce::AudioBuffer<float>& input, int numSamples, juce::AudioBuffer<float>* dry, int delay) noexcept
{
    const auto size = line.getNumSamples();
    if (size == 0)
        return;

    if (dry != nullptr)
        dry->clear();

    // Copies count samples around the ring: from[ring position start ...] to to[...], split at the wrap.
    auto forEachRun = [size] (int start, int count, auto&& copy) {
        auto position = ((start % size) + size) % size;
        for (int done = 0; done < count;)
        {
            const auto run = std::min (count - done, size - position);
            copy (position, done, run);
            done += run;
            position = 0;
        }
    };

    for (int ch = 0; ch < line.getNumChannels(); ++ch)
    {
        auto* destination = line.getWritePointer (ch);
        const auto* source = input.getNumChannels() > 0 ? input.getReadPointer (std::min (ch, input.getNumChannels() - 1)) : nullptr;
        forEachRun (writePosition, numSamples, [&] (int position, int offset, int run) {
            if (source != nullptr)
                std::copy (source + offset, source + offset + run, destination + position);
            else
                std::fill (destination + position, destination + position + run, 0.0f);
        });
    }
    isClear = false;
    writePosition = (writePosition + numSamples) % size;

    if (dry == nullptr)
        return;

    const auto effectiveDelay = std::min (delay, std::max (size - numSamples - 1, 0));
    const auto count = std::min (numSamples, dry->getNumSamples());
    for (int ch = 0; ch < dry->getNumChannels(); ++ch)
    {
        const auto* source = line.getReadPointer (std::min (ch, line.getNumChannels() - 1));
        auto* destination = dry->getWritePointer (ch);
        forEachRun (writePosition - numSamples - effectiveDelay, count, [&] (int position, int offset, int run) {
            std::copy (source + position, source + position + run, destination + offset);
        });
    }
}
} // namespace tessival
