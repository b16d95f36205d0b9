#pragma once

#include "RenderJob.h"

namespace tessival::render
{
// Writes audio as WAV (32-bit float, or 16/24-bit integer) through a temporary file that only
// replaces the target once complete.
void writeWav (const juce::File& file, const juce::AudioBuffer<float>& audio, double sampleRate, int bits);

// The time a frame was taken, in seconds of input: the end of its sixtieth of a second.
double frameTimeSeconds (size_t frameIndex);

// One row per analysis frame: a header, then the frame's time and its 16 values in frame order,
// each written so that reading it back gives the same float.
void writeAnalysisCsv (const juce::File& file, const std::vector<AnalysisFrame>& frames);

// The gain change a frame shows: the lower side's gain of the active mode.
float frameGainDb (const AnalysisFrame& frame);

struct GainChange
{
    float lowestDb = 0.0f, highestDb = 0.0f;
    double meanDb = 0.0;
};

// The gain change over the whole render.
GainChange gainChangeOf (const std::vector<AnalysisFrame>& frames);

// The JSON report: levels and loudness in and out, gain change, latency, dropped frames, settings.
juce::var makeReport (const RenderedFile& file, int blockSize);

// Writes text through a temporary file, like the audio.
void writeTextFile (const juce::File& file, const juce::String& text);

// Curves with the detector-level histogram, input, output and gain change over time, and the
// loudness figures.
void writePlot (const juce::File& file, const RenderedFile& rendered);
} // namespace tessival::render
