#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

namespace tessival::render
{
// What a loudness meter after EBU R 128 shows for a whole file. Silence has no integrated
// loudness and no peak: those read minus infinity (null in JSON).
struct LoudnessFigures
{
    double integratedLufs = 0.0;
    double rangeLu = 0.0;
    double truePeakDbtp = 0.0;
};

// Measures audio laid out as `layout`: each channel weighted by its loudspeaker position
// (surrounds louder, LFE left out), true peak over all channels. Throws RenderError.
LoudnessFigures measureLoudness (const juce::AudioBuffer<float>& audio, double sampleRate, const juce::AudioChannelSet& layout);
} // namespace tessival::render
