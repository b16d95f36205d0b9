// tessival-render: the real processor over audio files, as a host would run it.
#include <unistd.h>

#include <juce_events/juce_events.h>

#include "AudioFiles.h"
#include "BatchRunner.h"
#include "DemoSignal.h"
#include "RenderJob.h"
#include "RenderOutputs.h"
#include "RenderSummary.h"

using namespace tessival::render;

namespace
{
// The summary is for people: on stdout, unless the JSON report is printed there.
FILE* summaryStream (const RenderOptions& options)
{
    // A bare --report prints JSON on stdout, so the summary moves to stderr to keep stdout
    // parseable.
    return options.report && *options.report == juce::File() ? stderr : stdout;
}

// A default File sends the JSON to stdout; otherwise it goes to the named file.
void emitReport (const juce::File& file, const juce::var& report)
{
    const auto json = juce::JSON::toString (report);
    if (file == juce::File())
        std::printf ("%s\n", json.toRawUTF8());
    else
        writeTextFile (file, json + "\n");
}

// An entry counts as failed when it carries an "error" property; the var holding the DynamicObject
// takes its reference.
juce::var batchReport (const juce::Array<juce::var>& entries)
{
    auto failed = 0;
    for (const auto& entry : entries)
        failed += entry.hasProperty ("error") ? 1 : 0;
    auto report = new juce::DynamicObject();
    report->setProperty ("files", entries);
    report->setProperty ("failed", failed);
    return report;
}

juce::String summaryOf (const juce::Array<juce::var>& entries)
{
    BatchSummary summary;
    for (const auto& entry : entries)
        summary.add (entry);
    return summary.table();
}

int renderOne (const RenderOptions& options)
{
    const auto& input = options.inputs.front();
    // The bar is drawn only when stderr is a terminal.
    ProgressBar progress (isatty (STDERR_FILENO) != 0);
    const auto file = renderFile (options, input, options.output, [&progress] (double fraction) { progress.update (fraction); });
    // Ends the bar's line before state, report or summary output follows.
    progress.endLine();

    if (options.stateOut != juce::File())
        file.session->saveState (options.stateOut);
    if (options.presetOut != juce::File())
        file.session->savePreset (options.presetOut);
    if (options.report)
    {
        auto report = makeReport (file, options.blockSize);
        report.getDynamicObject()->setProperty ("inputFile", input.getFullPathName());
        report.getDynamicObject()->setProperty ("outputFile", options.output.getFullPathName());
        emitReport (*options.report, report);
    }
    std::fputs (describeRender (file, input, options.output).toRawUTF8(), summaryStream (options));
    return 0;
}

// Every input with the same settings; one that fails is reported and skipped. The report and
// the table keep the order of the inputs, whichever finishes first.
int renderBatch (const RenderOptions& options)
{
    if (! options.outputDir.createDirectory())
        throw RenderError ("cannot create the folder " + options.outputDir.getFullPathName().toStdString());

    ProgressBar bar (isatty (STDERR_FILENO) != 0);
    BatchProgress progress (options, bar);
    juce::Array<juce::var> entries;
    entries.resize ((int) options.inputs.size());
    // Entries are stored by input index, so the report's order is the inputs' order whatever order
    // the jobs finish in. The bar's line is closed before a skip message so the message gets a
    // line of its own.
    runBatch (options, progress, [&] (size_t index, const juce::var& entry) {
        entries.set ((int) index, entry);
        if (entry.hasProperty ("error"))
        {
            bar.endLine();
            std::fprintf (stderr, "tessival-render: skipped %s: %s\n", options.inputs[index].getFileName().toRawUTF8(),
                          entry["error"].toString().toRawUTF8());
        }
    });
    bar.endLine();

    const auto report = batchReport (entries);
    if (options.report)
        emitReport (*options.report, report);
    std::fputs (summaryOf (entries).toRawUTF8(), summaryStream (options));
    // Exit status 1 when any input failed, 0 otherwise.
    return (int) report["failed"] > 0 ? 1 : 0;
}

// Reports of single renders and of batches, as one batch report in the order given.
int mergeReports (const RenderOptions& options)
{
    // A batch report adds each of its "files" entries; a single report, known by its inputFile, is
    // added whole. Anything else stops the merge.
    juce::Array<juce::var> entries;
    for (const auto& file : options.inputs)
    {
        const auto report = juce::JSON::parse (file);
        if (report["files"].isArray())
            entries.addArray (*report["files"].getArray());
        else if (report.hasProperty ("inputFile"))
            entries.add (report);
        else
            throw RenderError ("cannot merge " + file.getFullPathName().toStdString() + ": not a tessival-render report");
    }
    const auto merged = batchReport (entries);
    writeTextFile (options.mergedReport, juce::JSON::toString (merged) + "\n");
    std::fputs (summaryOf (entries).toRawUTF8(), stdout);
    return (int) merged["failed"] > 0 ? 1 : 0;
}

// Modes in order of precedence: demo, merge, worker, then batch or single render.
int run (const RenderOptions& options)
{
    if (options.makeDemo != juce::File())
    {
        writeWav (options.makeDemo, makeDemoSignal(), demoSampleRate, 24);
        return 0;
    }
    if (options.mergedReport != juce::File())
        return mergeReports (options);
    if (options.isWorker())
        return runWorker (options);
    return options.isBatch() ? renderBatch (options) : renderOne (options);
}
} // namespace

int main (int argc, char** argv)
{
    juce::StringArray args;
    for (int i = 1; i < argc; ++i)
        args.add (juce::String::fromUTF8 (argv[i]));

    // Initialises JUCE before anything uses it; --help anywhere on the line prints usage without
    // parsing the rest.
    juce::ScopedJuceInitialiser_GUI juce;
    if (args.contains ("--help") || args.contains ("-h"))
    {
        std::printf ("%s", usageText (RenderSession::parameterTable()).toRawUTF8());
        return 0;
    }

    try
    {
        return run (parseCommandLine (args));
    }
    catch (const UsageError& e)
    {
        // Exit status 2 for a usage error, 1 for any other failure.
        std::fprintf (stderr, "tessival-render: %s\n", e.what());
        return 2;
    }
    catch (const std::exception& e)
    {
        std::fprintf (stderr, "tessival-render: %s\n", e.what());
        return 1;
    }
}
