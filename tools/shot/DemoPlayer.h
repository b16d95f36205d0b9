/*
 * Drives a processor with the demo signal for the benchmarks. playUntil keeps a millisecond clock
 * and processes whole 512-sample blocks, copying each main input channel from the looping signal,
 * until the clock passes the requested time.
 */
#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include "processor/TessivalAudioProcessor.h"
#include "render/DemoSignal.h"

namespace tessival::shot
{
// Feeds the demo signal in real-time sized blocks, looping, as a host's audio thread would.
class DemoPlayer
{
public:
    explicit DemoPlayer (TessivalAudioProcessor& p)
        : processor (p),
          signal (render::makeDemoSignal()),
          block (std::max (p.getTotalNumInputChannels(), p.getTotalNumOutputChannels()), blockSize)
    {
    }

    void playUntil (double nowMs)
    {
        while (playedMs < nowMs)
        {
            block.clear();
            for (int ch = 0; ch < processor.getMainBusNumInputChannels(); ++ch)
                block.copyFrom (ch, 0, signal, ch % signal.getNumChannels(), position, blockSize);
            juce::MidiBuffer midi;
            processor.processBlock (block, midi);
            // Keeps position below the signal's length minus blockSize, so each copy of blockSize
            // samples stays inside the signal. This needs the signal to be longer than one block.
            position = (position + blockSize) % (signal.getNumSamples() - blockSize);
            // Each block moves the clock forward by 1000 × 512 / demoSampleRate milliseconds.
            playedMs += 1000.0 * blockSize / render::demoSampleRate;
        }
    }

    static constexpr int blockSize = 512;

private:
    TessivalAudioProcessor& processor;
    juce::AudioBuffer<float> signal;
    juce::AudioBuffer<float> block;
    int position = 0;
    double playedMs = 0.0;
};
} // namespace tessival::shot
