#pragma once

#include "ProgressBar.h"
#include "RenderOptions.h"

namespace tessival::render
{
// Renders input `index` of a batch to its place in the output folder: the file's report entry,
// or an entry with "inputFile" and "error" when it failed. Never throws.
juce::var renderBatchEntry (const RenderOptions& options, size_t index, const std::function<void (double)>& progress);

// The bar of a batch: files and seconds of audio done, and the time left.
class BatchProgress
{
public:
    BatchProgress (const RenderOptions& options, ProgressBar& bar);

    void fileProgress (size_t index, double fraction);
    void fileDone (size_t index);

private:
    void redraw();

    ProgressBar& bar;
    std::vector<double> seconds, fractions;
    double totalSeconds = 0.0;
    size_t filesDone = 0;
    juce::uint32 started, lastDrawn = 0;
};

// Every input of the batch, `options.jobsToRun()` at a time: in worker processes of this tool
// when more than one, each of which renders one file exactly as it would alone. `done` hears of
// each input as it finishes, on this thread.
void runBatch (const RenderOptions& options, BatchProgress& progress, const std::function<void (size_t index, const juce::var& entry)>& done);

// A worker's side: renders its one input, tells its progress on stdout and leaves the entry in
// options.workerResult. Returns the exit status.
int runWorker (const RenderOptions& options);
} // namespace tessival::render
