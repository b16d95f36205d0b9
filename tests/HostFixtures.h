#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

// Loads the built plug-in bundles through JUCE's own hosting code, as a host would.
namespace tessival::test
{
enum class PluginFormat
{
    vst3,
    lv2
};

const char* formatName (PluginFormat);

struct HostedPlugin
{
    std::unique_ptr<juce::PluginDescription> description;
    std::unique_ptr<juce::AudioPluginInstance> instance;
};

// Scans the build's bundle of the given format and instantiates it; fails the test
// (returning null members) when the bundle is missing or does not load.
HostedPlugin loadBuiltPlugin (PluginFormat, double sampleRate = 44100.0, int blockSize = 512);

// One of our parameters as the host sees it, found by our parameter ID (null when missing).
juce::AudioProcessorParameter* findHostedParameter (juce::AudioPluginInstance&, PluginFormat, const juce::String& id);

// A file of tests/fixtures; empty (and a test failure) when it cannot be read.
juce::MemoryBlock loadFixture (const juce::String& name);

// Restores one of the product's own state chunks into a hosted instance, wrapped the way the
// format's host keeps it.
void setHostedState (juce::AudioPluginInstance&, PluginFormat, const juce::MemoryBlock& productChunk);
} // namespace tessival::test
