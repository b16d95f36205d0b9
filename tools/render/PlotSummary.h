#pragma once

#include <array>

#include <juce_audio_basics/juce_audio_basics.h>

#include "processor/AnalysisFrame.h"

namespace tessival::render
{
// What the plot draws over time, kept per pixel column so that its size does not grow with the
// file's length.
inline constexpr int plotColumns = 560;

// RMS over all channels of the samples that fall in each column.
class LevelColumns
{
public:
    explicit LevelColumns (juce::int64 length) : totalLength (std::max<juce::int64> (1, length)) {}

    void add (const juce::AudioBuffer<float>& audio, int start, int n);
    // The column's level in dB, or nothing when no sample fell in it.
    std::optional<float> levelDb (int column) const;

private:
    juce::int64 totalLength, position = 0;
    std::array<double, plotColumns> sums {};
    std::array<juce::int64, plotColumns> counts {};
};

// Where the detector spent its time (a histogram of levels, 1 dB a bin from -90 dB), and the gain
// furthest from unity in each column.
class FrameColumns
{
public:
    static constexpr int histogramBins = 90;
    static constexpr float histogramFloorDb = -90.0f;

    FrameColumns (juce::int64 length, double sampleRate) : totalLength (std::max<juce::int64> (1, length)), rate (sampleRate) {}

    void add (const AnalysisFrame& frame);
    const std::array<juce::int64, histogramBins>& histogram() const noexcept { return bins; }
    std::optional<float> gainDb (int column) const;
    bool liftsAnywhere() const noexcept { return lifts; }

private:
    juce::int64 totalLength, frames = 0;
    double rate;
    std::array<juce::int64, histogramBins> bins {};
    std::array<float, plotColumns> gains {};
    std::array<bool, plotColumns> taken {};
    bool lifts = false;
};

struct PlotSummary
{
    LevelColumns input, output;
    FrameColumns frames;
};
} // namespace tessival::render
