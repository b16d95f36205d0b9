#pragma once

#include <optional>
#include <stdexcept>
#include <vector>

#include <juce_core/juce_core.h>

namespace tessival::render
{
// A problem with what the user asked for: reported as one line, exit status 2.
struct UsageError : std::runtime_error
{
    using std::runtime_error::runtime_error;
};

// A problem while doing it (files, formats, processing): one line, exit status 1.
struct RenderError : std::runtime_error
{
    using std::runtime_error::runtime_error;
};

struct CurveOption
{
    int curveIndex = 0;
    juce::String text;
};

struct RenderOptions
{
    std::vector<juce::File> inputs;
    juce::File output;    // the one input's output
    juce::File outputDir; // -o DIR: every input to DIR/<name>.wav instead
    juce::File preset, presetOut, stateIn, stateOut, sidechain, analysisCsv, plot;
    std::optional<juce::File> report; // present: print or write the JSON report
    juce::String layout;              // empty: from the channel count
    std::vector<std::pair<juce::String, juce::String>> parameterSettings;
    std::vector<CurveOption> curves, segments;
    int blockSize = 512;
    int bits = 32;
    int jobs = 0; // files rendered at once in a batch; 0: one per core
    bool latencyCompensation = true;
    bool matchLoudness = false;
    double truePeakMaxDbtp = -1.0;
    juce::File makeDemo;     // when set: write the demo signal there and do nothing else
    juce::File mergedReport; // when set: merge the report files given as inputs into it, and nothing else

    // A batch's worker process renders only the input at this index and writes its report entry
    // to workerResult.
    int workerIndex = -1;
    juce::File workerResult;
    juce::StringArray arguments; // the command line as given, for the workers

    bool isBatch() const { return outputDir != juce::File(); }
    bool isWorker() const { return workerIndex >= 0; }
    int jobsToRun() const;
    juce::File outputFor (const juce::File& input) const;
};

RenderOptions parseCommandLine (const juce::StringArray& args);
// `parameters` lists what --set takes.
juce::String usageText (const juce::String& parameters);

inline constexpr const char* workerOption = "--batch-worker";
} // namespace tessival::render
