// tessival-render reads, processes and writes a block at a time, and renders a batch's files in
// worker processes. Neither may change a single sample or figure of what a whole-file render gives.
#include <gtest/gtest.h>

#include <charconv>

#include "HostRender.h"
#include "RenderJob.h"
#include "RenderToolRunner.h"

using namespace tessival;
using namespace tessival::test;

namespace
{
// The sample rate of every input here except b.wav.
constexpr double rate = 48000.0;
const juce::File drumBus = juce::File (TESSIVAL_SOURCE_DIR).getChildFile ("presets/Drum Bus.tvpreset");

// Per-channel tones at 90 Hz plus 40 Hz per channel, under a slow swell of 0.5 ± 0.45 that repeats
// about every 20944 samples, with seeded noise added so the compressor keeps moving.
juce::AudioBuffer<float> swellingTones (int samples, int channels = 2)
{
    juce::Random random (5);
    return makeSignal (channels, samples, [&random] (int ch, int i) {
        const auto swell = 0.5f + 0.45f * (float) std::sin (i * 0.0003);
        return swell * (sine (0.6f, 90.0 + 40.0 * ch, rate, i) + 0.3f * (random.nextFloat() - 0.5f));
    });
}

// Parses the exact float the CSV holds; if parsing fails the value stays NaN, which compares
// unequal to everything and fails the assert.
float parseFloat (const juce::String& text)
{
    const auto utf8 = text.toStdString();
    float value = std::numeric_limits<float>::quiet_NaN();
    std::from_chars (utf8.data(), utf8.data() + utf8.size(), value);
    return value;
}

// The figures of a whole buffer, measured at once.
render::SideFigures measureWhole (const juce::AudioBuffer<float>& audio)
{
    // The whole buffer goes into each meter in one call, so the reference has no block boundaries
    // at all.
    render::SignalLevels levels (audio.getNumChannels());
    levels.add (audio, 0, audio.getNumSamples());
    render::LoudnessMeter loudness (audio.getNumChannels(), rate, juce::AudioChannelSet::stereo());
    loudness.add (audio, 0, audio.getNumSamples());
    return { levels.peakDbfs(), levels.rmsDbfs(), loudness.figures() };
}

// A tolerance of 1e-9 demands that block-wise measuring give the whole-file figures to rounding.
void expectFigures (const juce::var& reported, const render::SideFigures& whole)
{
    EXPECT_NEAR ((double) reported["peakDbfs"], whole.peakDbfs, 1e-9);
    EXPECT_NEAR ((double) reported["rmsDbfs"], whole.rmsDbfs, 1e-9);
    EXPECT_NEAR ((double) reported["integratedLufs"], whole.loudness.integratedLufs, 1e-9);
    EXPECT_NEAR ((double) reported["loudnessRangeLu"], whole.loudness.rangeLu, 1e-9);
    EXPECT_NEAR ((double) reported["truePeakDbtp"], whole.loudness.truePeakDbtp, 1e-9);
}

// A report entry without the output's path, which names the folder it was written to.
juce::String withoutOutputPath (const juce::var& entry)
{
    // Round-tripping through JSON gives an independent object, so removing the property leaves the
    // caller's report untouched.
    auto copy = juce::JSON::parse (juce::JSON::toString (entry));
    if (auto* object = copy.getDynamicObject())
        object->removeProperty ("outputFile");
    return juce::JSON::toString (copy);
}

// Keeps the table header and the row of each named file in output order; the break stops a line
// from being added once per name.
juce::StringArray tableLines (const juce::String& output, const juce::StringArray& names)
{
    juce::StringArray lines;
    for (const auto& line : juce::StringArray::fromLines (output))
        for (const auto& name : names)
            if (line.startsWith (name + " ") || line.startsWith ("file "))
            {
                lines.add (line);
                break;
            }
    return lines;
}

// Rate, shape and every sample must be equal exactly, not merely close.
void expectSameAudio (const juce::File& a, const juce::File& b)
{
    const auto first = readAudioFile (a), second = readAudioFile (b);
    ASSERT_EQ (first.sampleRate, second.sampleRate);
    ASSERT_EQ (first.audio.getNumChannels(), second.audio.getNumChannels());
    ASSERT_EQ (first.audio.getNumSamples(), second.audio.getNumSamples());
    for (int ch = 0; ch < first.audio.getNumChannels(); ++ch)
        for (int i = 0; i < first.audio.getNumSamples(); ++i)
            ASSERT_EQ (first.audio.getSample (ch, i), second.audio.getSample (ch, i)) << ch << " " << i;
}

class RenderStreaming : public ::testing::Test
{
protected:
    // Inputs of several lengths and rates, and one that is not audio; their names in order.
    juce::StringArray writeBatchInputs()
    {
        // 96311 samples is not a multiple of either block size, b.wav is mono at 44.1 kHz, c.wav
        // is not audio, and d.wav's 700 samples fall short of a 400 ms block (19200 at 48 kHz).
        EXPECT_TRUE (writeFloatWav (folder.file ("a.wav"), swellingTones ((int) rate * 2 + 311)));
        EXPECT_TRUE (writeFloatWav (folder.file ("b.wav"), swellingTones (44100 * 3, 1), 44100.0));
        folder.file ("c.wav").replaceWithText ("not audio at all");
        EXPECT_TRUE (writeFloatWav (folder.file ("d.wav"), swellingTones (700)));
        return { "a.wav", "b.wav", "c.wav", "d.wav" };
    }

    ToolFolder folder;
};
} // namespace

// Each input is rendered in blocks of 512 and of 1013 and compared with a reference render of the
// same processor and preset at that block size.
TEST_F (RenderStreaming, BlocksGiveTheWholeFileRenderItsFramesAndItsFigures)
{
    ASSERT_EQ (runTool ({ "--make-demo", folder.path ("demo.wav") }).exitCode, 0);
    // 96777 samples leaves a partial last block for both block sizes.
    ASSERT_TRUE (writeFloatWav (folder.file ("odd.wav"), swellingTones ((int) rate * 2 + 777)));

    for (const auto* name : { "demo.wav", "odd.wav" })
        for (int blockSize : { 512, 1013 })
        {
            SCOPED_TRACE (juce::String (name) + " in blocks of " + juce::String (blockSize));
            const auto run = runTool ({ "--preset", drumBus.getFullPathName(), "--block", juce::String (blockSize), "--analysis",
                                        folder.path ("frames.csv"), "--report", folder.path ("report.json"), folder.path (name),
                                        folder.path ("out.wav") });
            ASSERT_EQ (run.exitCode, 0) << run.output;

            const auto input = readWav (folder.file (name));
            ProcessorHarness h;
            // The reference processor gets the same preset file the tool reads.
            ASSERT_TRUE (h.processor.state().applyState (PresetLibrary::readPresetFile (drumBus)));
            const auto whole = renderLikeAHost (h, input, rate, blockSize, true);

            const auto output = readWav (folder.file ("out.wav"));
            ASSERT_EQ (output.getNumSamples(), input.getNumSamples());
            // The tool's output must match the reference bit for bit on both channels.
            for (int ch = 0; ch < 2; ++ch)
                for (int i = 0; i < output.getNumSamples(); ++i)
                    ASSERT_EQ (output.getSample (ch, i), whole.output.getSample (ch, i)) << ch << " " << i;

            juce::StringArray rows;
            folder.file ("frames.csv").readLines (rows);
            rows.removeEmptyStrings();
            // The CSV holds a header row plus one row per analysis frame.
            ASSERT_EQ ((size_t) rows.size(), whole.frames.size() + 1);
            for (size_t f = 0; f < whole.frames.size(); ++f)
            {
                // The first cell of each row is not compared; the frame's fields start at the
                // second cell.
                const auto cells = juce::StringArray::fromTokens (rows[(int) f + 1], ",", "");
                for (int field = 0; field < AnalysisFrame::numFields; ++field)
                    ASSERT_EQ (parseFloat (cells[1 + field]), whole.frames[f].values[(size_t) field]) << "frame " << f << " field " << field;
            }

            const auto report = juce::JSON::parse (folder.file ("report.json"));
            expectFigures (report["input"], measureWhole (input));
            expectFigures (report["output"], measureWhole (whole.output));
            // The gain-change figures are rebuilt from the reference frames and compared with the
            // report's.
            render::GainChangeStats gain;
            for (const auto& frame : whole.frames)
                gain.add (frame);
            EXPECT_NEAR ((double) report["gainChange"]["minDb"], gain.change()->largestCutDb, 1e-6);
            EXPECT_NEAR ((double) report["gainChange"]["meanDb"], gain.change()->meanDb, 1e-9);
            EXPECT_NEAR ((double) report["gainChange"]["maxDb"], gain.change()->largestLiftDb, 1e-6);
            // The frame count must match exactly.
            EXPECT_EQ ((int) report["gainChange"]["frames"], (int) whole.frames.size());
        }
}

TEST_F (RenderStreaming, AParallelBatchEqualsTheSequentialOneFileByFile)
{
    const auto names = writeBatchInputs();
    // Runs the same batch with the given number of jobs, writing the report next to the output
    // folder under the same name.
    auto runBatch = [&] (const char* jobs, const char* folderName) {
        juce::StringArray args { "--preset", drumBus.getFullPathName(), "--jobs", jobs, "--report", folder.path (folderName) + ".json" };
        for (const auto& name : names)
            args.add (folder.file (name.toRawUTF8()).getFullPathName());
        args.addArray ({ "-o", folder.path (folderName) });
        return runTool (args);
    };

    const auto sequential = runBatch ("1", "one");
    const auto parallel = runBatch ("2", "two");
    // Exit code 1 because c.wav cannot be read; the parallel run must agree.
    EXPECT_EQ (sequential.exitCode, 1) << sequential.output;
    EXPECT_EQ (parallel.exitCode, sequential.exitCode) << parallel.output;
    // The printed table must match row for row, so the parallel run keeps the input order.
    EXPECT_EQ (tableLines (parallel.output, names), tableLines (sequential.output, names)) << parallel.output;
    EXPECT_TRUE (parallel.output.contains ("tessival-render: skipped c.wav: cannot read input")) << parallel.output;

    const auto one = juce::JSON::parse (folder.file ("one.json")), two = juce::JSON::parse (folder.file ("two.json"));
    EXPECT_EQ ((int) two["failed"], 1);
    ASSERT_EQ (two["files"].size(), names.size());
    for (int i = 0; i < names.size(); ++i)
    {
        SCOPED_TRACE (names[i]);
        EXPECT_TRUE (two["files"][i]["inputFile"].toString().endsWith (names[i]));
        // Entries match in input order once the output path, which names each run's own folder, is
        // removed.
        EXPECT_EQ (withoutOutputPath (two["files"][i]), withoutOutputPath (one["files"][i]));
        if (names[i] != "c.wav")
            expectSameAudio (folder.file ("one").getChildFile (names[i]), folder.file ("two").getChildFile (names[i]));
    }
    EXPECT_FALSE (folder.file ("two/c.wav").exists());
}

// Across machines, each file is a job of its own for GNU parallel; the reports merge into the one
// a batch writes.
TEST_F (RenderStreaming, GnuParallelJobsMergeIntoTheBatchsReport)
{
    const auto names = writeBatchInputs();
    juce::StringArray batch { "--preset", drumBus.getFullPathName(), "--report", folder.path ("batch.json") };
    // GNU parallel runs the tool once per input given after :::, two at a time; {} is the input
    // path and {/.} its name without folder or extension, naming each output and report.
    juce::StringArray command { "parallel", "--will-cite", "-q", "-j", "2", TESSIVAL_RENDER_TOOL, "--preset", drumBus.getFullPathName(), "{}",
                                folder.path ("spread") + "/{/.}.wav", "--report", folder.path ("reports") + "/{/.}.json", ":::" };
    juce::StringArray reports;
    for (const auto& name : names)
    {
        const auto path = folder.file (name.toRawUTF8()).getFullPathName();
        batch.add (path);
        command.add (path);
        // The report path each job writes, built the same way {/.} names it.
        reports.add (folder.path ("reports") + "/" + name.upToLastOccurrenceOf (".", false, false) + ".json");
    }
    batch.addArray ({ "-o", folder.path ("batch") });
    // The batch render is the reference, and exits 1 because of c.wav.
    ASSERT_EQ (runTool (batch).exitCode, 1);

    // The folders are made before the jobs start, so each job's output and report paths have
    // somewhere to go.
    folder.file ("spread").createDirectory();
    folder.file ("reports").createDirectory();
    juce::ChildProcess parallel;
    ASSERT_TRUE (parallel.start (command)) << "GNU parallel is one of the packages the tests install";
    const auto said = parallel.readAllProcessOutput();
    // Waits up to two minutes for every job to finish.
    parallel.waitForProcessToFinish (120000);
    // GNU parallel's exit code is the number of jobs that failed, here only c.wav's.
    EXPECT_EQ (parallel.getExitCode(), 1u) << "one job failed: " << said;

    // The failed job left no report: its error is in parallel's log. The rest merge.
    reports.removeString (folder.path ("reports") + "/c.json");
    juce::StringArray merge { "--merge-reports", folder.path ("merged.json") };
    merge.addArray (reports);
    const auto merged = runTool (merge);
    ASSERT_EQ (merged.exitCode, 0) << merged.output;

    const auto batchReport = juce::JSON::parse (folder.file ("batch.json"));
    const auto mergedReport = juce::JSON::parse (folder.file ("merged.json"));
    ASSERT_EQ (mergedReport["files"].size(), 3);
    // The merge sees only successful reports, so it counts no failures.
    EXPECT_EQ ((int) mergedReport["failed"], 0);
    // row advances only for merged entries, since the merged report has no entry for c.wav while
    // the batch's has.
    int row = 0;
    for (int i = 0; i < names.size(); ++i)
    {
        if (names[i] == "c.wav")
            continue;
        SCOPED_TRACE (names[i]);
        EXPECT_EQ (withoutOutputPath (mergedReport["files"][row++]), withoutOutputPath (batchReport["files"][i]));
        expectSameAudio (folder.file ("spread").getChildFile (names[i]), folder.file ("batch").getChildFile (names[i]));
    }
    EXPECT_TRUE (merged.output.contains ("a.wav ")) << merged.output;

    // An audio file given as a report must be refused with exit code 1.
    const auto refused = runTool ({ "--merge-reports", folder.path ("x.json"), folder.path ("a.wav") });
    EXPECT_EQ (refused.exitCode, 1);
    EXPECT_TRUE (refused.output.contains ("not a tessival-render report")) << refused.output;
}
