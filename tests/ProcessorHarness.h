#pragma once

#include <functional>

#include "processor/TessivalAudioProcessor.h"

// Drives a processor the way a host does: layout, parameters by plain value, prepare, blocks.
namespace tessival::test
{
class ProcessorHarness
{
public:
    explicit ProcessorHarness (const juce::AudioChannelSet& layout = juce::AudioChannelSet::stereo(),
                               const juce::AudioChannelSet& sidechain = juce::AudioChannelSet::disabled())
    {
        juce::AudioProcessor::BusesLayout buses;
        buses.inputBuses = { layout, sidechain };
        buses.outputBuses = { layout };
        ok = processor.setBusesLayout (buses);
    }

    ProcessorHarness& set (const char* id, float plain)
    {
        auto* param = processor.parameters.getParameter (id);
        param->setValueNotifyingHost (param->convertTo0to1 (plain));
        return *this;
    }

    // Followers that jump to each detector value, peak only: their levels show what the detector heard.
    ProcessorHarness& instantPeakFollowers()
    {
        return set ("attack", 0.0f).set ("release", 0.0f).set ("release2", 0.0f).set ("rmsBlend", 0.0f);
    }

    // ... and fully wet: the output follows the curve sample by sample.
    ProcessorHarness& instantPeakDetector() { return instantPeakFollowers().set ("mix", 100.0f); }

    void prepare (double rate = 48000.0, int blockSize = 512) { processor.prepareToPlay (rate, blockSize); }

    int mainChannels() const { return processor.getMainBusNumOutputChannels(); }
    int totalChannels() const
    {
        return std::max (processor.getTotalNumInputChannels(), processor.getTotalNumOutputChannels());
    }

    // Processes main (and sidechain) audio in blocks of blockSize; returns the main output.
    juce::AudioBuffer<float> run (const juce::AudioBuffer<float>& main, int blockSize = 512,
                                  const juce::AudioBuffer<float>* sidechain = nullptr)
    {
        juce::AudioBuffer<float> output (main.getNumChannels(), main.getNumSamples());
        juce::MidiBuffer midi;
        const auto numInputs = processor.getTotalNumInputChannels();
        const auto mainIns = processor.getMainBusNumInputChannels();

        for (int start = 0; start < main.getNumSamples(); start += blockSize)
        {
            const auto n = std::min (blockSize, main.getNumSamples() - start);
            juce::AudioBuffer<float> block (totalChannels(), n);
            block.clear();
            for (int ch = 0; ch < main.getNumChannels(); ++ch)
                block.copyFrom (ch, 0, main, ch, start, n);
            if (sidechain != nullptr)
                for (int ch = 0; ch < numInputs - mainIns; ++ch)
                    block.copyFrom (mainIns + ch, 0, *sidechain, std::min (ch, sidechain->getNumChannels() - 1), start, n);

            processor.processBlock (block, midi);
            for (int ch = 0; ch < main.getNumChannels(); ++ch)
                output.copyFrom (ch, start, block, ch, 0, n);
        }
        return output;
    }

    TessivalAudioProcessor processor;
    bool ok = false;
};

// A buffer of channels x samples from a function of (channel, sample index).
inline juce::AudioBuffer<float> makeSignal (int channels, int samples, const std::function<float (int, int)>& f)
{
    juce::AudioBuffer<float> buffer (channels, samples);
    for (int ch = 0; ch < channels; ++ch)
        for (int i = 0; i < samples; ++i)
            buffer.setSample (ch, i, f (ch, i));
    return buffer;
}

inline float sine (float amplitude, double frequency, double rate, int i)
{
    return amplitude * (float) std::sin (2.0 * juce::MathConstants<double>::pi * frequency * i / rate);
}
} // namespace tessival::test
