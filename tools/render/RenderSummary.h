#pragma once

#include "RenderJob.h"

namespace tessival::render
{
// What one render prints for people: loudness, range and true peak in and out beside their
// change, the gain change both ways, clipping, and the outGain a loudness match chose.
juce::String describeRender (const RenderedFile& file, const juce::File& input, const juce::File& output);

// The table a batch prints once at the end: a row per input in the order given, failures
// included. Rows are made from report entries, so that merged reports print the same table.
class BatchSummary
{
public:
    // An entry of the report: a file's report with "inputFile", or a failure with "error".
    void add (const juce::var& entry);
    juce::String table() const;

private:
    std::vector<juce::StringArray> rows;
};
} // namespace tessival::render
