#pragma once

#include <atomic>

#include <juce_audio_processors/juce_audio_processors.h>

#include "processor/CachedParameters.h"

namespace tessival
{
/*  One instance per plug-in slot in the host.

    Threads:
    - audio thread: prepareToPlay, processBlock, releaseResources, and parameterChanged for host
      automation. It takes no lock and allocates nothing in the steady state.
    - message thread: construction, destruction, state save/load, createEditor, and
      parameterChanged for editor gestures.
    Hand-offs are atomics read once per block.
*/
class TessivalAudioProcessor final : public juce::AudioProcessor,
                                     private juce::AudioProcessorValueTreeState::Listener,
                                     public juce::ChangeBroadcaster
{
public:
    TessivalAudioProcessor();
    ~TessivalAudioProcessor() override;

    // Audio thread (or the host's setup thread while not processing).
    void prepareToPlay (double sampleRate, int maximumExpectedSamplesPerBlock) override;
    void releaseResources() override;
    void processBlock (juce::AudioBuffer<float>&, juce::MidiBuffer&) override;
    using juce::AudioProcessor::processBlock;

    // Fixed answers to the host; any thread.
    const juce::String getName() const override;
    double getTailLengthSeconds() const override { return 0.0; }
    bool acceptsMidi() const override { return false; }
    bool producesMidi() const override { return false; }
    bool isMidiEffect() const override { return false; }

    // Message thread.
    juce::AudioProcessorEditor* createEditor() override;
    bool hasEditor() const override { return true; }

    int getNumPrograms() override { return 1; }
    int getCurrentProgram() override { return 0; }
    void setCurrentProgram (int) override {}
    const juce::String getProgramName (int) override { return {}; }
    void changeProgramName (int, const juce::String&) override {}

    void getStateInformation (juce::MemoryBlock& destData) override;
    void setStateInformation (const void* data, int sizeInBytes) override;

    bool isBusesLayoutSupported (const BusesLayout& layouts) const override;

    juce::AudioProcessorValueTreeState parameters;

    const CachedParameters& cachedParameters() const noexcept { return cached; }
    double currentSampleRate() const noexcept { return sampleRate; }

private:
    void parameterChanged (const juce::String& parameterID, float newValue) override;

    bool isOn (const std::atomic<float>* rawValue) const noexcept { return rawValue->load (std::memory_order_relaxed) > 0.5f; }
    void reportLatencyIfDirty();
    static void copyInputToOutput (const juce::AudioBuffer<float>& input, juce::AudioBuffer<float>& output);

    CachedParameters cached;
    std::atomic<float>* bypassValue = nullptr;

    double sampleRate = 44100.0;
    int latencySamples = 0;
    std::atomic<bool> latencyDirty { true };
    float bypassMix = 1.0f;
    bool suppressChangeTracking = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TessivalAudioProcessor)
};
} // namespace tessival
