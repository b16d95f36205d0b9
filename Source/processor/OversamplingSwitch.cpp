#include "processor/OversamplingSwitch.h"

#include <algorithm>
#include <cmath>

#include "processor/SampleKernels.h"

namespace tessival
{
void OversamplingSwitch::prepare (double hostRate, int maxBlockSize, int rateIndex)
{
    length = std::max ((int) std::lround (hostRate * fadeSeconds), 1);
    position = length;
    running = wantedIndex = rateIndex;
    gains.assign ((std::size_t) std::max (maxBlockSize, 1), 1.0f);
}

void OversamplingSwitch::growFor (int numSamples)
{
    if ((std::size_t) numSamples > gains.size())
        gains.resize ((std::size_t) numSamples, 1.0f);
}

int OversamplingSwitch::rateFor (int wanted, bool settle, bool& switched) noexcept
{
    wantedIndex = wanted;
    switched = wanted != running && (settle || position == 0);
    if (switched)
        running = wanted;
    if (settle)
        position = length;
    return running;
}

float OversamplingSwitch::gainAt (int p) const noexcept
{
    return 0.5f - 0.5f * (float) std::cos (juce::MathConstants<double>::pi * (double) p / (double) length);
}

void OversamplingSwitch::applyFade (juce::AudioBuffer<float>& output, int numSamples) noexcept
{
    const auto fadingOut = wantedIndex != running;

    // A fade out is timed to end with a block, where the factor can switch: with more samples in
    // the block than the fade has left, the gain holds first. So the output is never silent for
    // longer than the switch itself.
    const auto n = std::min (numSamples, (int) gains.size());
    const auto hold = fadingOut ? std::max (n - position, 0) : 0;
    for (int i = 0; i < n; ++i)
    {
        if (i >= hold)
            position = std::clamp (position + (fadingOut ? -1 : 1), 0, length);
        gains[(std::size_t) i] = gainAt (position);
    }
    for (int ch = 0; ch < output.getNumChannels(); ++ch)
        samples::applyGains (output.getWritePointer (ch), gains.data(), n);
}
} // namespace tessival
