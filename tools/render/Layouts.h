#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

namespace tessival::render
{
// The layout for a file's channel count (the framework's canonical set, plus 7.1.4 for 12);
// invalid when there is none.
juce::AudioChannelSet layoutForChannelCount (int channels);

// A layout by the name users type ("5.1", "7.1.4", "lcr", ...); invalid when unknown.
juce::AudioChannelSet layoutNamed (const juce::String& name);
juce::String knownLayoutNames();
} // namespace tessival::render
