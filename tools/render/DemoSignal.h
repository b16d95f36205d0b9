#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

namespace tessival::render
{
inline constexpr double demoSampleRate = 48000.0;

// Ten seconds of synthesised drums and bass at 120 BPM, stereo, the same on every machine:
// loud transients and a steady low end, the material a bus compressor is bought for.
juce::AudioBuffer<float> makeDemoSignal();
} // namespace tessival::render
