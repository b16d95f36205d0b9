#pragma once

#include "RenderSession.h"

namespace tessival::render
{
// Writes audio as WAV (32-bit float, or 16/24-bit integer) through a temporary file that only
// replaces the target once complete.
void writeWav (const juce::File& file, const juce::AudioBuffer<float>& audio, double sampleRate, int bits);

// One row per analysis frame: a header, then the 16 values in frame order.
void writeAnalysisCsv (const juce::File& file, const std::vector<AnalysisFrame>& frames);

// The JSON summary: levels in and out, gain change, latency, dropped frames, settings.
juce::var makeReport (const juce::AudioBuffer<float>& input, const RenderResult& result, TessivalAudioProcessor& processor,
                      double sampleRate, int blockSize);

// Writes text through a temporary file, like the audio.
void writeTextFile (const juce::File& file, const juce::String& text);

// Curves with the detector-level histogram, and input, output and gain change over time.
void writePlot (const juce::File& file, const juce::AudioBuffer<float>& input, const RenderResult& result,
                TessivalAudioProcessor& processor, double sampleRate);
} // namespace tessival::render
