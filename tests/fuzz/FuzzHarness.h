#pragma once

#include <cstdlib>

#include "processor/TessivalAudioProcessor.h"

// What every fuzz target checks after feeding an input: the instance still processes audio to
// finite output and saves a chunk that loads again. Any failure aborts, which the fuzzer reports.
namespace tessival::fuzz
{
struct Instance
{
    Instance()
    {
        processor.prepareToPlay (48000.0, 256);
        processor.getStateInformation (pristine);
    }

    // Every input starts from the same state, so a finding reproduces from its input alone.
    void restart() { processor.setStateInformation (pristine.getData(), (int) pristine.getSize()); }

    void checkStillWorks()
    {
        juce::AudioBuffer<float> buffer (std::max (processor.getTotalNumInputChannels(), processor.getTotalNumOutputChannels()), 256);
        juce::MidiBuffer midi;
        for (int block = 0; block < 3; ++block)
        {
            for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
                for (int i = 0; i < buffer.getNumSamples(); ++i)
                    buffer.setSample (ch, i, 0.5f * (float) std::sin (0.05 * (i + 256 * block) + ch));
            processor.processBlock (buffer, midi);
            for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
                for (int i = 0; i < buffer.getNumSamples(); ++i)
                    if (! std::isfinite (buffer.getSample (ch, i)))
                        std::abort();
        }

        juce::MemoryBlock chunk;
        processor.getStateInformation (chunk);
        if (! second.state().setStateInformation (chunk.getData(), (int) chunk.getSize()))
            std::abort();
    }

    juce::ScopedJuceInitialiser_GUI juce;
    TessivalAudioProcessor processor, second;
    juce::MemoryBlock pristine;
};

inline Instance& instance()
{
    static Instance shared;
    return shared;
}
} // namespace tessival::fuzz
