#pragma once

#include <optional>

#include <juce_audio_basics/juce_audio_basics.h>

#include "processor/AnalysisFrame.h"

namespace tessival::render
{
// Sample peak and RMS of a signal fed a block at a time. Squares are summed per channel in four
// sums, one for each sample index modulo four, each in sample order: any blocking gives the
// figures of the whole file, and four sums run at once.
class SignalLevels
{
public:
    static constexpr int lanes = 4;

    explicit SignalLevels (int channels) : sumsOfSquares ((size_t) (channels * lanes), 0.0) {}

    void add (const juce::AudioBuffer<float>& audio, int start, int n);
    double peakDbfs() const;
    double rmsDbfs() const;

private:
    std::vector<double> sumsOfSquares; // channel after channel, lanes sums each
    float peak = 0.0f;
    juce::int64 samplesPerChannel = 0;
};

// The gain a frame shows: of all the gains it holds, the one furthest from unity, so that a
// cut and a lift both count. Stages and modes that do not run hold 0 dB.
float frameGainDb (const AnalysisFrame& frame);

// The gain change over a render, in both directions.
struct GainChange
{
    float largestCutDb = 0.0f;  // the lowest gain of any frame, or 0 when nothing was cut
    float largestLiftDb = 0.0f; // the highest, or 0 when nothing was lifted
    double meanDb = 0.0;        // frameGainDb over all frames
};

class GainChangeStats
{
public:
    void add (const AnalysisFrame& frame);
    juce::int64 frames() const noexcept { return count; }
    // Nothing when no frame was taken: the file was shorter than one sixtieth of a second.
    std::optional<GainChange> change() const;

private:
    juce::int64 count = 0;
    double sum = 0.0;
    float lowest = 0.0f, highest = 0.0f;
};
} // namespace tessival::render
