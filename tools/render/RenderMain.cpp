// tessival-render: the real processor over audio files, as a host would run it.
#include <unistd.h>

#include <juce_events/juce_events.h>

#include "DemoSignal.h"
#include "ProgressBar.h"
#include "RenderJob.h"
#include "RenderOutputs.h"
#include "RenderSummary.h"

using namespace tessival::render;

namespace
{
// The summary is for people: on stdout, unless the JSON report is printed there.
FILE* summaryStream (const RenderOptions& options)
{
    return options.report && *options.report == juce::File() ? stderr : stdout;
}

void emitReport (const juce::File& file, const juce::var& report)
{
    const auto json = juce::JSON::toString (report);
    if (file == juce::File())
        std::printf ("%s\n", json.toRawUTF8());
    else
        writeTextFile (file, json + "\n");
}

juce::var withFiles (juce::var report, const juce::File& input, const juce::File& output)
{
    report.getDynamicObject()->setProperty ("inputFile", input.getFullPathName());
    report.getDynamicObject()->setProperty ("outputFile", output.getFullPathName());
    return report;
}

juce::var failedEntry (const juce::File& input, const juce::String& message)
{
    auto entry = new juce::DynamicObject();
    entry->setProperty ("inputFile", input.getFullPathName());
    entry->setProperty ("error", message);
    return entry;
}

int renderOne (const RenderOptions& options)
{
    const auto& input = options.inputs.front();
    ProgressBar progress (isatty (STDERR_FILENO) != 0);
    const auto file = renderFile (options, input, [&progress] (double fraction) { progress.update (fraction); });
    progress.endLine();

    writeWav (options.output, file.result.output, file.input.sampleRate, options.bits);
    if (options.stateOut != juce::File())
        file.session->saveState (options.stateOut);
    if (options.presetOut != juce::File())
        file.session->savePreset (options.presetOut);
    if (options.analysisCsv != juce::File())
        writeAnalysisCsv (options.analysisCsv, file.result.frames);
    if (options.plot != juce::File())
        writePlot (options.plot, file);
    if (options.report)
        emitReport (*options.report, withFiles (makeReport (file, options.blockSize), input, options.output));
    std::fputs (describeRender (file, input, options.output).toRawUTF8(), summaryStream (options));
    return 0;
}

// Every input with the same settings; one that fails is reported and skipped.
int renderBatch (const RenderOptions& options)
{
    if (! options.outputDir.createDirectory())
        throw RenderError ("cannot create the folder " + options.outputDir.getFullPathName().toStdString());

    ProgressBar progress (isatty (STDERR_FILENO) != 0);
    BatchSummary summary;
    juce::Array<juce::var> entries;
    const auto count = (double) options.inputs.size();
    int failed = 0;
    for (size_t index = 0; index < options.inputs.size(); ++index)
    {
        const auto& input = options.inputs[index];
        const auto output = options.outputFor (input);
        try
        {
            const auto file = renderFile (options, input, [&progress, index, count] (double fraction) {
                progress.update (((double) index + fraction) / count);
            });
            writeWav (output, file.result.output, file.input.sampleRate, options.bits);
            summary.addRendered (input, file);
            entries.add (withFiles (makeReport (file, options.blockSize), input, output));
        }
        catch (const std::exception& e)
        {
            ++failed;
            progress.endLine();
            std::fprintf (stderr, "tessival-render: skipped %s: %s\n", input.getFileName().toRawUTF8(), e.what());
            // Messages carry file names, which are UTF-8.
            const auto message = juce::String::fromUTF8 (e.what());
            summary.addFailed (input, message);
            entries.add (failedEntry (input, message));
        }
    }
    progress.endLine();

    if (options.report)
    {
        auto report = new juce::DynamicObject();
        report->setProperty ("files", entries);
        report->setProperty ("failed", failed);
        emitReport (*options.report, report);
    }
    std::fputs (summary.table().toRawUTF8(), summaryStream (options));
    return failed > 0 ? 1 : 0;
}

int run (const RenderOptions& options)
{
    if (options.makeDemo != juce::File())
    {
        writeWav (options.makeDemo, makeDemoSignal(), demoSampleRate, 24);
        return 0;
    }
    return options.isBatch() ? renderBatch (options) : renderOne (options);
}
} // namespace

int main (int argc, char** argv)
{
    juce::StringArray args;
    for (int i = 1; i < argc; ++i)
        args.add (juce::String::fromUTF8 (argv[i]));

    if (args.contains ("--help") || args.contains ("-h"))
    {
        std::printf ("%s", usageText().toRawUTF8());
        return 0;
    }

    juce::ScopedJuceInitialiser_GUI juce;
    try
    {
        return run (parseCommandLine (args));
    }
    catch (const UsageError& e)
    {
        std::fprintf (stderr, "tessival-render: %s\n", e.what());
        return 2;
    }
    catch (const std::exception& e)
    {
        std::fprintf (stderr, "tessival-render: %s\n", e.what());
        return 1;
    }
}
