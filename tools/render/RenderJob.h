#pragma once

#include <memory>

#include "Loudness.h"
#include "Measures.h"
#include "PlotSummary.h"
#include "RenderOptions.h"
#include "RenderSession.h"

namespace tessival::render
{
// The outGain that --match-loudness settled on.
struct LoudnessMatch
{
    double outGainDb = 0.0;
    int passes = 1;
    bool clamped = false;              // the loudness wanted a gain outside the parameter's range
    double truePeakMaxDbtp = 0.0;      // the ceiling the output's true peak was kept under
    double limitedByTruePeakLu = 0.0;  // how far below the input's loudness the ceiling held it
};

// Levels and loudness of one side of a render.
struct SideFigures
{
    double peakDbfs = 0.0, rmsDbfs = 0.0;
    LoudnessFigures loudness;
};

// One input rendered with the command line's settings, and what is known about it afterwards.
struct RenderedFile
{
    double sampleRate = 0.0;
    int channels = 0;
    juce::int64 length = 0;
    juce::AudioChannelSet layout;
    std::unique_ptr<RenderSession> session; // as the last pass left it: settings, curves, state
    RenderResult result;
    SideFigures input, output;
    int bits = 32;
    juce::int64 clippedSamples = 0;     // output samples beyond full scale, at 16 or 24 bits
    juce::int64 frames = 0;
    std::optional<GainChange> gainChange; // nothing when no frame was taken
    std::optional<LoudnessMatch> match;

    double seconds() const { return (double) length / sampleRate; }
};

// Renders `input` to `output` a block at a time with a processor prepared for its rate and
// layout (again, with another outGain, while --match-loudness is not yet met), measuring both
// sides as it goes and writing the analysis CSV and the plot when asked for. Nothing is replaced
// unless the whole job succeeds. `progress` runs from 0 to 1 over the job. Throws
// UsageError/RenderError.
RenderedFile renderFile (const RenderOptions& options, const juce::File& input, const juce::File& output,
                         const std::function<void (double)>& progress);
} // namespace tessival::render
