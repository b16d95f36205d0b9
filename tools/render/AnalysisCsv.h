#pragma once

#include <juce_core/juce_core.h>

#include "processor/AnalysisFrame.h"

namespace tessival::render
{
// The time a frame was taken, in seconds of input: the end of its sixtieth of a second.
double frameTimeSeconds (juce::int64 frameIndex);

// One row per analysis frame, written as the frames come: a header, then the frame's time and
// its 16 values in frame order, each written so that reading it back gives the same float. Like
// the audio, it replaces the target only on commit().
class AnalysisCsvWriter
{
public:
    explicit AnalysisCsvWriter (const juce::File& target);

    void add (const AnalysisFrame& frame);
    void commit();

private:
    juce::File target;
    juce::TemporaryFile temporary;
    std::unique_ptr<juce::FileOutputStream> stream;
    juce::int64 rows = 0;
    std::string line;
};
} // namespace tessival::render
