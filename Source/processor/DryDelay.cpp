/*
 * Keeps the incoming audio in a ring buffer per channel and reads it back some samples late into a
 * dry buffer. resize sizes the ring for one block plus the largest delay plus a margin of 8, then
 * clears it. push first copies the block in at writePosition, then reads from behind the new write
 * point, so a block is written before any of it is read. isClear lets clear skip the wipe when
 * nothing has been written since the last one.
 */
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
        // setSize makes no promise that the new storage is zeroed, so the flag is dropped to force
        // the wipe in clear below.
        isClear = false;
    }
    clear();
}

void DryDelay::clear() noexcept
{
    if (! isClear)
        line.clear();
    isClear = true;
    // Restarting at 0 after a clear is harmless, since every sample of the ring is then silent.
    writePosition = 0;
}

namespace
{
// A run of `count` samples that starts at ring position `start` (anywhere from -size to
// 2 * size) and may wrap: its part up to the end of the ring and its part from the start.
struct RingRuns
{
    int position, first, second;
};

RingRuns ringRuns (int start, int count, int size) noexcept
{
    // Wraps the start at most once, which the stated range allows; for example size 100 and start
    // 90 with count 32 give position 90, first 10 and second 22.
    const auto position = start < 0 ? start + size : (start >= size ? start - size : start);
    const auto first = std::min (count, size - position);
    return { position, first, count - first };
}
} // namespace

void DryDelay::push (const juce::AudioBuffer<float>& input, int numSamples, juce::AudioBuffer<float>* dry, int delay) noexcept
{
    const auto size = line.getNumSamples();
    // The line always holds a block and its delay; anything longer would overwrite itself.
    jassert (numSamples < size || size == 0);
    if (size == 0 || numSamples <= 0)
        return;
    // Copying more than the ring holds would overwrite the block's own start.
    numSamples = std::min (numSamples, size);

    const auto write = ringRuns (writePosition, numSamples, size);
    float* const* ring = line.getArrayOfWritePointers();
    const auto numInputs = input.getNumChannels();
    for (int ch = 0; ch < line.getNumChannels(); ++ch)
    {
        auto* destination = ring[ch];
        if (numInputs == 0)
        {
            std::fill_n (destination + write.position, write.first, 0.0f);
            std::fill_n (destination, write.second, 0.0f);
            continue;
        }
        // Line channels beyond the input's channel count repeat the input's last channel.
        const auto* source = input.getReadPointer (std::min (ch, numInputs - 1));
        std::copy_n (source, write.first, destination + write.position);
        std::copy_n (source + write.first, write.second, destination);
    }
    isClear = false;
    // In the example of 90 with 10 and 22, the next write starts at 22; a run that ends exactly at
    // the ring's end comes back to 0.
    writePosition = write.second > 0 ? write.second : write.position + write.first;
    if (writePosition == size)
        writePosition = 0;

    if (dry == nullptr)
        return;

    dry->clear();
    // Capping the delay at size - numSamples - 1 keeps the read behind the samples just written.
    // With size 100 and 32 samples the cap is 67; from writePosition 22 with delay 10, the read
    // starts at 22 - 32 - 10 = -20, which ringRuns turns into position 80.
    const auto effectiveDelay = std::min (delay, std::max (size - numSamples - 1, 0));
    const auto read = ringRuns (writePosition - numSamples - effectiveDelay, std::min (numSamples, dry->getNumSamples()), size);
    for (int ch = 0; ch < dry->getNumChannels(); ++ch)
    {
        // Dry channels beyond the line's channel count read the line's last channel.
        const auto* source = line.getReadPointer (std::min (ch, line.getNumChannels() - 1));
        auto* destination = dry->getWritePointer (ch);
        std::copy_n (source + read.position, read.first, destination);
        std::copy_n (source, read.second, destination + read.first);
    }
}
} // namespace tessival
