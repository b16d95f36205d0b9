#pragma once

#include "RenderJob.h"

namespace tessival::render
{
// What one render prints for people: loudness, range and true peak in and out beside their
// change, the gain change, and the outGain a loudness match chose.
juce::String describeRender (const RenderedFile& file, const juce::File& input, const juce::File& output);

// The table a batch prints once at the end: a row per input, failures included.
class BatchSummary
{
public:
    void addRendered (const juce::File& input, const RenderedFile& file);
    void addFailed (const juce::File& input, const juce::String& message);
    juce::String table() const;

private:
    std::vector<juce::StringArray> rows;
};
} // namespace tessival::render
