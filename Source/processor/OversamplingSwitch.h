#pragma once

#include <vector>

#include <juce_audio_basics/juce_audio_basics.h>

namespace tessival
{
/*  A change of the oversampling factor changes the latency and starts the new filters from
    silence, so the output cannot run on through it. Instead it fades out over 4 ms, ending with
    a block, the factor switches at that block boundary, and the output fades back in over 4 ms.
    The fades are half cosines, which change a signal's slope by less than the signal itself does.
    Audio thread, except prepare.
*/
class OversamplingSwitch
{
public:
    static constexpr double fadeSeconds = 0.004;

    void prepare (double hostRate, int maxBlockSize, int rateIndex);
    void growFor (int numSamples);

    // The rate index for the block, given the one wanted: the running one until the output has
    // faded out, then the wanted one. True in `switched` when the factor changes with this block.
    // With `settle` it switches at once.
    int rateFor (int wanted, bool settle, bool& switched) noexcept;

    // Fades the block's output out (while a switch waits) or in (after one).
    void fade (juce::AudioBuffer<float>& output, int numSamples) noexcept
    {
        if (wantedIndex != running || position != length)
            applyFade (output, numSamples);
    }

private:
    void applyFade (juce::AudioBuffer<float>& output, int numSamples) noexcept;
    float gainAt (int position) const noexcept;

    int running = 0, wantedIndex = 0;
    int length = 1, position = 1; // host samples into the fade: `length` is fully in, 0 fully out
    std::vector<float> gains;
};
} // namespace tessival
