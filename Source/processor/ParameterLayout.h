#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

namespace tessival
{
// The 22 host parameters in host order.
juce::AudioProcessorValueTreeState::ParameterLayout createParameterLayout();
} // namespace tessival
