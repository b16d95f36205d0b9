// tessival-render is how engineers run Tessival without a DAW: it must give exactly what a host
// gives, and refuse bad input cleanly without leaving half-written files behind.
#include <gtest/gtest.h>

#include <charconv>

#include "HostRender.h"
#include "RenderToolRunner.h"

using namespace tessival;
using namespace tessival::test;

namespace
{
// This rate is used for every signal the tests write and for the direct renders. At this rate the
// fixture's input of rate * 3 / 2 samples is 72000 samples (1.5 s), and the analysis test's file
// is 48000 samples.
constexpr double rate = 48000.0;

// Builds two channels, 110 Hz on channel 0 and 165 Hz on the others, with noise added. The fixed
// seed means equal lengths give equal buffers.
juce::AudioBuffer<float> testSignal (int samples)
{
    juce::Random random (99);
    return makeSignal (2, samples, [&random] (int ch, int i) {
        // swell moves between 0.05 and 0.95, one cycle every 2π / 0.0004 ≈ 15708 samples (about
        // 0.33 s), so the level varies across a render.
        const auto swell = 0.5f + 0.45f * (float) std::sin (i * 0.0004);
        // The noise term is centred: nextFloat() - 0.5 lies in [-0.5, 0.5), which scales to ±0.1
        // before the swell.
        return swell * (sine (0.5f, ch == 0 ? 110.0 : 165.0, rate, i) + 0.2f * (random.nextFloat() - 0.5f));
    });
}

// What a host gets from the same processor fed the same blocks.
juce::AudioBuffer<float> processDirectly (const juce::AudioBuffer<float>& input, int blockSize, bool alignToInput)
{
    ProcessorHarness h;
    // The choice parameter takes an index here: 1.0 is the second of 1x, 2x, 4x, 8x, which is what
    // the tool's oversampling=2x names.
    h.set ("oversampling", 1.0f).set ("attack", 3.0f).set ("mix", 100.0f);
    // These are the same three points as --curve main=-90:-90,-30:-30,0:-15, with kinds 0 and 1
    // for the two segments between them, as in --segments main=01.
    h.processor.setCurve (mainCurve, { { -90, -90 }, { -30, -30 }, { 0, -15 } }, { 0, 1 }, true);
    // alignToInput corresponds to the tool's --latency-comp on. The caller compares as many
    // samples as the input has, so both modes must give at least that length.
    auto rendered = renderLikeAHost (h, input, rate, blockSize, alignToInput);
    EXPECT_EQ (rendered.latency, 3); // the 2x filters
    return std::move (rendered.output);
}

// The analysis frames a host's editor would get, fed the input in the blocks the tool feeds.
std::vector<AnalysisFrame> framesFromProcessor (const juce::AudioBuffer<float>& input, int blockSize)
{
    // Uses default settings, matching the analysis test's tool run, which passes no --set option.
    ProcessorHarness h;
    return renderLikeAHost (h, input, rate, blockSize, true).frames;
}

// from_chars yields the float nearest the text, so a cell written with enough digits reads back as
// the exact value the processor produced. On text it cannot parse, the value stays NaN, which
// equals nothing, so the comparison fails.
float parseFloat (const juce::String& text)
{
    const auto utf8 = text.toStdString();
    float value = std::numeric_limits<float>::quiet_NaN();
    std::from_chars (utf8.data(), utf8.data() + utf8.size(), value);
    return value;
}

// Each test gets a fresh ToolFolder and has in.wav written to it before its body runs. The folder
// is deleted when the fixture is destroyed.
class RenderTool : public ::testing::Test
{
protected:
    // A failed ASSERT in SetUp keeps the test body from running when the WAV cannot be written.
    void SetUp() override { ASSERT_TRUE (writeFloatWav (input, testSignal ((int) rate * 3 / 2))); }

    juce::String path (const char* name) const { return folder.path (name); }

    // Members are initialised in declaration order, so folder must stay above input. Swapping the
    // two would call folder.file on a folder not yet constructed.
    ToolFolder folder;
    juce::File input = folder.file ("in.wav");
};
} // namespace

// Runs six renders, three block sizes each with and without latency compensation, each overwriting
// out.wav. At 512, the 72000 samples leave a partial last block of 320 samples.
TEST_F (RenderTool, OutputEqualsFeedingTheProcessorTheSameBlocksForAnyBlockSizeWithOrWithoutAlignment)
{
    // The reference reads in.wav back instead of calling testSignal again, so the processor gets
    // exactly the samples the tool reads.
    const auto source = readWav (input);
    for (int blockSize : { 64, 512, 1000 })
        for (bool aligned : { true, false })
        {
            SCOPED_TRACE (juce::String (blockSize) + (aligned ? " aligned" : " raw"));
            // These options name the same settings processDirectly sets on its harness, and any
            // drift between the two makes the exact comparison below fail.
            const auto run = runTool ({ "--block", juce::String (blockSize), "--latency-comp", aligned ? "on" : "off",
                                        "--set", "oversampling=2x", "--set", "attack=3", "--set", "mix=100",
                                        "--curve", "main=-90:-90,-30:-30,0:-15", "--segments", "main=01",
                                        input.getFullPathName(), path ("out.wav") });
            ASSERT_EQ (run.exitCode, 0) << run.output;

            const auto rendered = readWav (juce::File (path ("out.wav")));
            const auto expected = processDirectly (source, blockSize, aligned);
            // The output must keep the input's length with latency compensation on or off.
            ASSERT_EQ (rendered.getNumSamples(), source.getNumSamples());
            ASSERT_EQ (rendered.getNumChannels(), 2);
            // Samples are compared for exact equality, not within a tolerance: the tool must match
            // a host fed the same blocks bit for bit.
            for (int ch = 0; ch < 2; ++ch)
                for (int i = 0; i < rendered.getNumSamples(); ++i)
                    ASSERT_EQ (rendered.getSample (ch, i), expected.getSample (ch, i)) << ch << " " << i;
        }
}

TEST_F (RenderTool, SavedStateReproducesTheRenderAndSettingsTakeEffect)
{
    // The first run sets parameters and a curve on mid, then saves the state with --state-out.
    auto first = runTool ({ "--set", "outGain=-6", "--set", "releaseDomain=Lin", "--curve", "mid=-90:-90,-30:-36,0:-20",
                            "--state-out", path ("state.bin"), input.getFullPathName(), path ("a.wav") });
    ASSERT_EQ (first.exitCode, 0) << first.output;
    // The second run gets nothing but the saved state, so equal output shows the state file
    // carries those parameters and the curve.
    auto second = runTool ({ "--state-in", path ("state.bin"), input.getFullPathName(), path ("b.wav") });
    ASSERT_EQ (second.exitCode, 0) << second.output;

    const auto a = readWav (juce::File (path ("a.wav"))), b = readWav (juce::File (path ("b.wav")));
    ASSERT_EQ (a.getNumSamples(), b.getNumSamples());
    // Only channel 0 is compared.
    for (int i = 0; i < a.getNumSamples(); ++i)
        ASSERT_EQ (a.getSample (0, i), b.getSample (0, i)) << i;

    // mix 0 and +6 dB: the input at twice the level, whatever the curve does.
    auto gained = runTool ({ "--set", "mix=0", "--set", "outGain=6.0206", input.getFullPathName(), path ("c.wav") });
    ASSERT_EQ (gained.exitCode, 0) << gained.output;
    const auto c = readWav (juce::File (path ("c.wav"))), source = readWav (input);
    // 6.0206 dB is 20·log10(2), a gain of 2.0000 to four places, so channel 1 must be twice the
    // input within 1e-5.
    for (int i = 0; i < c.getNumSamples(); ++i)
        ASSERT_NEAR (c.getSample (1, i), 2.0f * source.getSample (1, i), 1e-5f) << i;

    // The bundled preset compresses: lower peaks than the input.
    auto preset = runTool ({ "--preset", juce::File (TESSIVAL_SOURCE_DIR).getChildFile ("presets/Drum Bus.tvpreset").getFullPathName(),
                             "--report", path ("report.json"), input.getFullPathName(), path ("d.wav") });
    ASSERT_EQ (preset.exitCode, 0) << preset.output;
    const auto report = juce::JSON::parse (juce::File (path ("report.json")));
    // The report's mean gain change must be below -1 dB.
    EXPECT_LT ((double) report["gainChange"]["meanDb"], -1.0);
    EXPECT_EQ (report["settings"]["oversampling"].toString(), "2x");
    // The expected latency is 3 samples, the same figure processDirectly expects with 2x
    // oversampling.
    EXPECT_EQ (report["latencySamples"], juce::var (3));
}

TEST_F (RenderTool, SettingsSavedAsAPresetFileRenderTheSameAndAreListed)
{
    // Settings given on the command line are also saved as a preset file next to the render.
    auto made = runTool ({ "--set", "attack=3", "--set", "mix=60", "--curve", "main=-90:-90,-24:-24,0:-10",
                           "--preset-out", path ("Made.tvpreset"), input.getFullPathName(), path ("a.wav") });
    ASSERT_EQ (made.exitCode, 0) << made.output;
    // Rendering again from only that preset must repeat channel 0 sample for sample.
    auto again = runTool ({ "--preset", path ("Made.tvpreset"), input.getFullPathName(), path ("b.wav") });
    ASSERT_EQ (again.exitCode, 0) << again.output;

    const auto a = readWav (juce::File (path ("a.wav"))), b = readWav (juce::File (path ("b.wav")));
    ASSERT_EQ (a.getNumSamples(), b.getNumSamples());
    for (int i = 0; i < a.getNumSamples(); ++i)
        ASSERT_EQ (a.getSample (0, i), b.getSample (0, i)) << i;

    // The folder also holds in.wav, a.wav and b.wav, yet the library must list exactly one entry,
    // named after the file without its extension.
    PresetLibrary library;
    library.setPresetFolder (folder.directory());
    ASSERT_EQ (library.listPresets().size(), 1u);
    EXPECT_EQ (library.listPresets()[0].name, "Made");

    // The preset path lies under in.wav, which is a file, so its folder cannot exist. The tool
    // must exit with code 1 and name the failure.
    auto refused = runTool ({ "--preset-out", path ("in.wav/x.tvpreset"), input.getFullPathName(), path ("c.wav") });
    EXPECT_EQ (refused.exitCode, 1);
    EXPECT_TRUE (refused.output.contains ("cannot write preset")) << refused.output;
}

// How much a render changed its input: the level of the difference relative to the input's.
double changeDb (const juce::AudioBuffer<float>& input, const juce::AudioBuffer<float>& output)
{
    // Sums over the input's channels and the shorter of the two lengths. The 1e-30 terms keep the
    // logarithm finite: identical buffers give a very low value instead of minus infinity, and two
    // silent buffers give 0 dB. For example, an output of 0.9 times the input leaves a difference
    // of 0.01 of the level, which is -20 dB.
    double difference = 0.0, level = 0.0;
    for (int ch = 0; ch < input.getNumChannels(); ++ch)
        for (int i = 0; i < std::min (input.getNumSamples(), output.getNumSamples()); ++i)
        {
            const auto x = (double) input.getSample (ch, i);
            difference += juce::square ((double) output.getSample (ch, i) - x);
            level += x * x;
        }
    return 10.0 * std::log10 ((difference + 1.0e-30) / (level + 1.0e-30));
}

// The presets that ship with Tessival: each is a preset the library lists and loads, and each
// audibly changes the demo or, for what only acts on wide stereo, the test signal.
TEST_F (RenderTool, EveryFactoryPresetLoadsAndActsOnTheDemoOrAWideSignal)
{
    // The tool writes its demo signal, the first of the two signals each preset is tried on.
    ASSERT_EQ (runTool ({ "--make-demo", path ("demo.wav") }).exitCode, 0);
    const juce::File signals[] { juce::File (path ("demo.wav")), input };

    PresetLibrary library;
    library.setPresetFolder (juce::File (TESSIVAL_SOURCE_DIR).getChildFile ("presets"));
    const auto factory = library.listPresets();
    // At least seven presets must be listed, so an empty or wrong folder fails here instead of
    // passing with no iterations.
    EXPECT_GE (factory.size(), 7u);
    for (const auto& preset : factory)
    {
        SCOPED_TRACE (preset.name);
        // Loading each listed path into a fresh processor checks that the library's entries load,
        // separately from the tool.
        TessivalAudioProcessor loaded;
        EXPECT_TRUE (loaded.presets().loadPresetFile (preset.path));

        // Starts below any value changeDb can return for a signal of ordinary level, so the first
        // result always replaces it.
        auto largestChangeDb = -400.0;
        for (const auto& signal : signals)
        {
            const auto run = runTool ({ "--preset", preset.path, signal.getFullPathName(), path ("out.wav") });
            ASSERT_EQ (run.exitCode, 0) << run.output;
            const auto output = readWav (juce::File (path ("out.wav")));
            // The larger change of the two signals counts, so a preset that acts only on wide
            // stereo may leave the demo nearly unchanged.
            largestChangeDb = std::max (largestChangeDb, changeDb (readWav (signal), output));
        }
        // A change of -30 dB means the difference carries a thousandth of the input's power, about
        // 3% in amplitude.
        EXPECT_GT (largestChangeDb, -30.0);
    }
}

TEST_F (RenderTool, AnalysisCsvReproducesEveryFrameExactlyAndEndsWithTheInputForAnyBlockSize)
{
    // One second of signal, 48000 samples, is written to its own file, and the same buffer feeds
    // the direct reference.
    const auto second = testSignal ((int) rate);
    ASSERT_TRUE (writeFloatWav (folder.file ("second.wav"), second));

    // A sixtieth of a second is 800 samples. 1013 is prime and 4096 spans several frames, so
    // blocks straddle frame boundaries in different ways.
    for (int blockSize : { 64, 512, 1013, 4096 })
    {
        SCOPED_TRACE (blockSize);
        const auto run = runTool ({ "--block", juce::String (blockSize), "--analysis", path ("frames.csv"), path ("second.wav"),
                                    path ("out.wav") });
        ASSERT_EQ (run.exitCode, 0) << run.output;

        juce::StringArray lines;
        folder.file ("frames.csv").readLines (lines);
        lines.removeEmptyStrings();
        EXPECT_TRUE (lines[0].startsWith ("time,stereoLevel0,stereoLevel1,"));
        // 48000 / 60 gives one row per 800 samples, plus the header line.
        ASSERT_EQ (lines.size(), 1 + 60) << "a header and one row per sixtieth of the one second of input";

        // The reference uses the same block size as the tool's run, since the frames must match
        // exactly for each.
        const auto expected = framesFromProcessor (second, blockSize);
        ASSERT_EQ (expected.size(), 60u);
        for (int row = 1; row < lines.size(); ++row)
        {
            // Cells are split on commas, with no quote characters.
            const auto cells = juce::StringArray::fromTokens (lines[row], ",", "");
            ASSERT_EQ (cells.size(), 1 + AnalysisFrame::numFields);
            // Row r is stamped r / 60 s, so the first row is at 1/60 s and the last at 1.0 s, the
            // end of the input.
            EXPECT_NEAR (cells[0].getDoubleValue(), row / 60.0, 1e-6);
            for (int field = 0; field < AnalysisFrame::numFields; ++field)
                ASSERT_EQ (parseFloat (cells[1 + field]), expected[(size_t) row - 1].values[(size_t) field])
                    << "row " << row << " field " << field << ": " << cells[1 + field];
        }
    }
}

TEST_F (RenderTool, PlotIsWritten)
{
    // The plot is checked only as a loadable image wider than 600 px.
    const auto run = runTool ({ "--plot", path ("plot.png"), input.getFullPathName(), path ("out.wav") });
    ASSERT_EQ (run.exitCode, 0) << run.output;
    const auto image = juce::ImageFileFormat::loadFrom (folder.file ("plot.png"));
    EXPECT_TRUE (image.isValid());
    EXPECT_GT (image.getWidth(), 600);
}

TEST_F (RenderTool, ReportHoldsNumericSettingsAtTheirOwnPrecisionAndChoicesAsText)
{
    const auto run = runTool ({ "--set", "attack=8", "--set", "rmsTime=5", "--set", "outGain=-6.5", "--set", "mix=70",
                                "--set", "oversampling=2x", "--set", "releaseDomain=Lin", "--report", path ("report.json"),
                                input.getFullPathName(), path ("out.wav") });
    ASSERT_EQ (run.exitCode, 0) << run.output;
    // The report is kept as text as well as parsed, for the formatting checks below.
    const auto text = folder.file ("report.json").loadFileAsString();
    const auto settings = juce::JSON::parse (text)["settings"];

    const struct
    {
        const char* id;
        juce::var value;
        const char* json;
    } cases[] = {
        { "attack", 8, "\"attack\": 8," },
        { "rmsTime", 5, "\"rmsTime\": 5," },
        { "outGain", -6.5, "\"outGain\": -6.5," },
        { "mix", 70, "\"mix\": 70," },
        { "oversampling", "2x", "\"oversampling\": \"2x\"," },
        { "releaseDomain", "Lin", "\"releaseDomain\": \"Lin\"," },
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ (settings[c.id], c.value) << c.id;
        // The type is checked on its own, so a number stored as text, or a choice stored as a
        // number, fails whatever var equality allows.
        EXPECT_EQ (settings[c.id].isString(), c.value.isString()) << c.id;
        // The text form requires numbers written without a fraction (8, not 8.0). The trailing
        // comma requires another setting to follow each of these keys.
        EXPECT_TRUE (text.contains (c.json)) << c.json;
    }
}

TEST_F (RenderTool, BadInputFailsWithAOneLineMessageAndLeavesNoOutput)
{
    // These files exist but hold the wrong content, so the cases reach parsing errors instead of
    // missing-file errors.
    const auto notAudio = folder.file ("text.wav");
    notAudio.replaceWithText ("definitely not audio");
    const auto badPreset = folder.file ("bad.tvpreset");
    badPreset.replaceWithText ("<NotTessival/>");
    const auto badChunk = folder.file ("bad.bin");
    badChunk.replaceWithText ("VC2! but not really");
    const auto in = input.getFullPathName();
    // Cases that render to a single file write to this path, and after each case it must not
    // exist.
    const auto out = path ("never.wav");

    const struct
    {
        const char* what;
        juce::StringArray args;
        const char* message;
    } cases[] = {
        { "missing input", { path ("missing.wav"), out }, "no such file" },
        { "a folder as input", { folder.directory().getFullPathName(), out }, "it is a folder, not a file" },
        { "a folder as output", { in, folder.directory().getFullPathName() }, "it is a folder" },
        { "unreadable input", { notAudio.getFullPathName(), out }, "not a WAV" },
        { "unknown option", { "--loudness", "9", in, out }, "unknown option --loudness" },
        { "unknown parameter", { "--set", "ratio=4", in, out }, "unknown parameter \"ratio\" (known: attack, release," },
        { "value out of range", { "--set", "attack=300", in, out }, "outside its range 0 .. 200" },
        { "bad choice", { "--set", "oversampling=16x", in, out }, "1x, 2x, 4x, 8x" },
        { "unknown layout", { "--layout", "13.2", in, out }, "unknown layout \"13.2\"" },
        { "layout for other channel count", { "--layout", "5.1", in, out }, "has 6 channels" },
        { "one channel for two", { "--layout", "mono", in, out }, "layout mono has 1 channel, the input has 2" },
        { "curve with x falling", { "--curve", "main=-90:-90,-20:-20,-40:-30", in, out }, "rising x" },
        { "curve text", { "--curve", "main=loud", in, out }, "is not x:y" },
        { "segments the curve has not", { "--curve", "main=-90:-90,0:0", "--segments", "main=0101", in, out },
          "curve main has 1 segment, --segments gives 4" },
        { "corrupt preset", { "--preset", badPreset.getFullPathName(), in, out }, "not a Tessival preset" },
        { "corrupt chunk", { "--state-in", badChunk.getFullPathName(), in, out }, "not a Tessival state chunk" },
        { "output is the input", { in, in }, "must not be the INPUT" },
        { "missing output", { in }, "expected INPUT and OUTPUT" },
        { "bad block size", { "--block", "0", in, out }, "1 .. 65536" },
        { "bad job count", { "--jobs", "two", in, "-o", path ("batch") }, "--jobs must be a whole number" },
        { "bad ceiling", { "--true-peak-max", "loud", "--match-loudness", in, out }, "--true-peak-max must be a number" },
        { "batch with one-file output", { "--plot", path ("plot.png"), in, "-o", path ("batch") }, "writes one file" },
        { "batch without inputs", { "-o", path ("batch") }, "at least one INPUT" },
        { "batch over its own input", { in, "-o", input.getParentDirectory().getFullPathName() }, "would overwrite the input" },
    };

    for (const auto& c : cases)
    {
        const auto run = runTool (c.args);
        EXPECT_NE (run.exitCode, 0) << c.what;
        EXPECT_TRUE (run.output.contains (c.message)) << c.what << ": " << run.output;
        // After trimming, the output must hold no newline, so every refusal is one line of
        // message.
        EXPECT_EQ (run.output.trim().indexOfChar ('\n'), -1) << c.what << ": " << run.output;
        EXPECT_FALSE (juce::File (out).exists()) << c.what;
    }

    // The input survives a refused attempt to overwrite it.
    EXPECT_EQ (readWav (input).getNumSamples(), (int) rate * 3 / 2);
}

TEST_F (RenderTool, ShorterSidechainIsPaddedAndAMismatchedRateIsRefused)
{
    const auto sidechain = folder.file ("sc.wav");
    // The sidechain is 1000 samples against the input's 72000, so the tool must pad the rest.
    writeFloatWav (sidechain, testSignal (1000));
    // With the sidechain given, the run must still succeed and report the padding.
    const auto run = runTool ({ "--sidechain", sidechain.getFullPathName(), "--set", "scSource=Ext", input.getFullPathName(), path ("out.wav") });
    EXPECT_EQ (run.exitCode, 0) << run.output;
    EXPECT_TRUE (run.output.contains ("padded with silence"));

    // A sidechain at another rate.
    {
        // The sidechain is rebuilt at 44100 Hz, a rate that differs from the input's 48000.
        sidechain.deleteFile();
        auto fresh = sidechain.createOutputStream();
        juce::WavAudioFormat wav;
        std::unique_ptr<juce::AudioFormatWriter> writer (wav.createWriterFor (fresh.get(), 44100.0, 1, 16, {}, 0));
        ASSERT_NE (writer, nullptr);
        // The writer takes over the stream once it exists; if creation failed, the unique_ptr
        // still deletes the stream. Leaving the block destroys the writer, which finishes the file
        // before the tool opens it.
        fresh.release();
        juce::AudioBuffer<float> silence (1, 100);
        silence.clear();
        writer->writeFromAudioSampleBuffer (silence, 0, 100);
    }
    const auto refused = runTool ({ "--sidechain", sidechain.getFullPathName(), input.getFullPathName(), path ("other.wav") });
    EXPECT_NE (refused.exitCode, 0);
    EXPECT_TRUE (refused.output.contains ("differs from the input's")) << refused.output;
    // A refused run leaves no output file behind.
    EXPECT_FALSE (juce::File (path ("other.wav")).exists());
}
