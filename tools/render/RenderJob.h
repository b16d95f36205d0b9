#pragma once

#include <memory>

#include "Loudness.h"
#include "RenderOptions.h"
#include "RenderSession.h"

namespace tessival::render
{
struct AudioFile
{
    juce::AudioBuffer<float> audio;
    double sampleRate = 0.0;
};

// Reads WAV, AIFF, FLAC or Ogg Vorbis; `what` names the file in the one-line error.
AudioFile readAudio (const juce::File& file, const char* what);

// The outGain that --match-loudness settled on.
struct LoudnessMatch
{
    double outGainDb = 0.0;
    int passes = 1;
    bool clamped = false; // the loudness wanted a gain outside the parameter's range
};

// One input rendered with the command line's settings, and what is known about it afterwards.
struct RenderedFile
{
    AudioFile input;
    juce::AudioChannelSet layout;
    std::unique_ptr<RenderSession> session; // as the last pass left it: settings, curves, state
    RenderResult result;
    LoudnessFigures inputLoudness, outputLoudness;
    std::optional<LoudnessMatch> match;
};

// Reads `input`, prepares a processor for its rate and layout, renders it (again, with another
// outGain, while --match-loudness is not yet met) and measures both sides. `progress` runs from
// 0 to 1 over the whole job. Throws UsageError/RenderError.
RenderedFile renderFile (const RenderOptions& options, const juce::File& input, const std::function<void (double)>& progress);
} // namespace tessival::render
