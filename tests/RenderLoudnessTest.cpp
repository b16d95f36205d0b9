// The render tool's loudness figures are what engineers deliver against, so they are checked
// against the broadcast standard's own test signals; matching and batches build on them.
#include <gtest/gtest.h>

#include "ProcessorHarness.h"
#include "RenderToolRunner.h"

using namespace tessival::test;

namespace
{
// The sample rate shared by both signal builders below and by the section lengths they compute.
constexpr double rate = 48000.0;
const juce::String drumBus = juce::File (TESSIVAL_SOURCE_DIR).getChildFile ("presets/Drum Bus.tvpreset").getFullPathName();

// Stereo, both channels the same sine; `sections` of (seconds, dBFS peak) one after another.
juce::AudioBuffer<float> stereoSine (double frequency, std::initializer_list<std::pair<double, double>> sections, double phase = 0.0)
{
    // The length is summed before the buffer is made, so it is allocated once; each section
    // truncates to whole samples, so 20 s at 48 kHz gives 960000.
    auto length = 0;
    for (const auto& section : sections)
        length += (int) (section.first * rate);
    juce::AudioBuffer<float> audio (2, length);
    // i is not reset between sections, so the sine's phase runs on unbroken across a change of
    // level.
    auto i = 0;
    for (const auto& [seconds, dbfs] : sections)
        for (const auto end = i + (int) (seconds * rate); i < end; ++i)
        {
            // The dBFS figure is the sine's peak, so -23 dBFS gives an amplitude of about 0.0708
            // on both channels.
            const auto value = (float) (juce::Decibels::decibelsToGain (dbfs)
                                        * std::sin (juce::MathConstants<double>::twoPi * frequency * i / rate + phase));
            audio.setSample (0, i, value);
            audio.setSample (1, i, value);
        }
    return audio;
}

// Six seconds of stereo drum-like audio: a seeded noise burst every 24000 samples (every half
// second at 48 kHz) decaying with a 2400-sample time constant, plus a sine term at 55 Hz on
// channel 0 and 82.5 Hz on the other, mixed 70/30 and scaled by peak.
juce::AudioBuffer<float> drums (float peak)
{
    juce::Random random (7);
    return makeSignal (2, (int) rate * 6, [&random, peak] (int ch, int i) {
        const auto beat = i % 24000;
        const auto hit = (float) std::exp (-beat / 2400.0) * (random.nextFloat() - 0.5f) * 2.0f;
        return peak * (0.7f * hit + 0.3f * sine (1.0f, ch == 0 ? 55.0 : 82.5, rate, i));
    });
}

class RenderLoudness : public ::testing::Test
{
protected:
    // Renders `audio` with `args` and returns the tool's JSON report.
    juce::var report (const juce::AudioBuffer<float>& audio, juce::StringArray args)
    {
        // The input is written first; the report options and the two paths are then appended after
        // the caller's own options.
        EXPECT_TRUE (writeFloatWav (folder.file ("in.wav"), audio));
        args.addArray ({ "--report", folder.path ("report.json"), folder.path ("in.wav"), folder.path ("out.wav") });
        const auto run = runTool (args);
        EXPECT_EQ (run.exitCode, 0) << run.output;
        // The figures come from the report file the tool writes, not from its console output.
        return juce::JSON::parse (folder.file ("report.json"));
    }

    ToolFolder folder;
};
} // namespace

TEST_F (RenderLoudness, ReadsTheBroadcastTestSignalsAsTheStandardSays)
{
    const struct
    {
        const char* what;
        juce::AudioBuffer<float> audio;
        // The expected integrated loudness and loudness range of each signal.
        double lufs, rangeLu;
    } cases[] = {
        { "EBU Tech 3341 case 1: 1 kHz at -23 dBFS for 20 s", stereoSine (1000.0, { { 20.0, -23.0 } }), -23.0, 0.0 },
        { "1 kHz at -20 dBFS for 20 s", stereoSine (1000.0, { { 20.0, -20.0 } }), -20.0, 0.0 },
        { "EBU Tech 3342 case 1: -20 then -30 dBFS, 20 s each", stereoSine (1000.0, { { 20.0, -20.0 }, { 20.0, -30.0 } }), -22.6, 10.0 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        // Fully dry: the output must read as the input does.
        const auto r = report (c.audio, { "--set", "mix=0" });
        // With mix at 0 the output is compared with the same expected loudness as the input,
        // within 0.1 LU.
        EXPECT_NEAR ((double) r["input"]["integratedLufs"], c.lufs, 0.1);
        EXPECT_NEAR ((double) r["input"]["loudnessRangeLu"], c.rangeLu, 1.0);
        EXPECT_NEAR ((double) r["output"]["integratedLufs"], c.lufs, 0.1);
        // The reported difference must equal the two reported figures subtracted, to 1e-9, so it
        // cannot be rounded separately.
        EXPECT_NEAR ((double) r["outputMinusInput"]["integratedLu"],
                     (double) r["output"]["integratedLufs"] - (double) r["input"]["integratedLufs"], 1e-9);
    }
}

TEST_F (RenderLoudness, TruePeakFindsThePeaksBetweenTheSamples)
{
    // A quarter of the rate at 45 degrees: every sample at 0.707 while the wave reaches 1.0 between them.
    const auto r = report (stereoSine (rate / 4.0, { { 2.0, 0.0 } }, juce::MathConstants<double>::pi / 4.0), { "--set", "mix=0" });
    const auto samplePeak = (double) r["input"]["peakDbfs"];
    const auto truePeak = (double) r["input"]["truePeakDbtp"];
    // 20·log10(0.707) is about -3.01 dBFS.
    EXPECT_NEAR (samplePeak, -3.01, 0.01);
    // The true peak must sit more than 2.5 dB above the sample peak, so sample-peak reading alone
    // cannot pass.
    EXPECT_GT (truePeak, samplePeak + 2.5);
    EXPECT_NEAR (truePeak, 0.0, 0.5);
}

TEST_F (RenderLoudness, MatchLoudnessBringsTheOutputToTheInputsIntegratedLoudness)
{
    // The tool builds its own demo file, which serves as one of the inputs below.
    ASSERT_EQ (runTool ({ "--make-demo", folder.path ("demo.wav") }).exitCode, 0);
    const auto demo = readWav (folder.file ("demo.wav"));

    const struct
    {
        const char* what;
        juce::AudioBuffer<float> audio;
        juce::StringArray args;
        // Whether the needed gain exceeds the range, so the match is expected to stop at its end.
        bool clamped;
    } cases[] = {
        { "demo through the drum-bus preset", demo, { "--preset", drumBus }, false },
        { "quiet drums", drums (0.02f), { "--preset", drumBus }, false },
        { "loud drums, hard compression", drums (1.0f), { "--set", "mix=100", "--curve", "main=-90:-90,-40:-40,0:-30" }, false },
        // Instant followers: no overshoot, so that the true peak leaves the gain free to reach the range's end.
        { "a curve that needs more than the gain range", drums (0.5f),
          { "--set", "mix=100", "--set", "attack=0", "--set", "rmsBlend=0", "--curve", "main=-90:-90,-60:-50,0:-50" }, true },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        // The case is const, so its arguments are copied before --match-loudness is added.
        auto args = c.args;
        args.add ("--match-loudness");
        const auto r = report (c.audio, args);
        const auto match = r["loudnessMatch"];
        ASSERT_TRUE (match.isObject());
        EXPECT_EQ ((bool) match["clamped"], c.clamped);
        // The gain the match chose must be the outGain the render actually used, as the report's
        // settings show.
        EXPECT_NEAR ((double) r["settings"]["outGain"], (double) match["outGainDb"], 1e-4);
        if (c.clamped)
        {
            // A clamped match stops at exactly 24 dB, the end of the range this test expects, and
            // the loudness checks below are skipped for it.
            EXPECT_EQ ((double) match["outGainDb"], 24.0);
            continue;
        }
        // Where the true-peak ceiling holds the output down, the report says by how much.
        EXPECT_LE ((double) r["output"]["truePeakDbtp"], -1.0);
        // Output loudness plus the shortfall the ceiling caused must come back to the input
        // loudness within 0.1 LU.
        EXPECT_NEAR ((double) r["output"]["integratedLufs"] + (double) match["limitedByTruePeak"], (double) r["input"]["integratedLufs"], 0.1);
        // A zero gain would mean the match did nothing.
        EXPECT_NE ((double) match["outGainDb"], 0.0);
    }
}

// The demo is loud and peaky: matching its loudness after the drum bus would put the true peak
// over 0 dBTP and clip a fixed-point file.
TEST_F (RenderLoudness, MatchLoudnessKeepsTheTruePeakUnderItsCeilingAndSaysWhatThatCost)
{
    ASSERT_EQ (runTool ({ "--make-demo", folder.path ("demo.wav") }).exitCode, 0);
    // Above 0 dBTP nothing holds the loudness back, and the 24-bit file clips: the summary says so.
    const struct
    {
        const char* ceiling;
        bool limited;
    } cases[] = { { nullptr, true }, { "-3", true }, { "6", false } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.ceiling != nullptr ? c.ceiling : "default");
        // Every option comes before the input and output paths, which are appended last.
        juce::StringArray args { "--preset", drumBus, "--match-loudness", "--bits", "24", "--report", folder.path ("report.json") };
        if (c.ceiling != nullptr)
            args.addArray ({ "--true-peak-max", c.ceiling });
        args.addArray ({ folder.path ("demo.wav"), folder.path ("out.wav") });
        const auto run = runTool (args);
        ASSERT_EQ (run.exitCode, 0) << run.output;

        const auto r = juce::JSON::parse (folder.file ("report.json"));
        // -1.0 is the ceiling the test expects the tool to use when --true-peak-max is not given.
        const auto ceiling = c.ceiling != nullptr ? juce::String (c.ceiling).getDoubleValue() : -1.0;
        const auto shortfall = (double) r["loudnessMatch"]["limitedByTruePeak"];
        EXPECT_EQ ((double) r["loudnessMatch"]["truePeakMaxDbtp"], ceiling);
        EXPECT_LE ((double) r["output"]["truePeakDbtp"], ceiling);
        // Clipping is expected only for a ceiling above 0 dBTP: -1 and -3 give none, while 6 lets
        // the 24-bit file clip.
        EXPECT_EQ ((int) r["output"]["clippedSamples"] > 0, ceiling > 0.0);
        EXPECT_EQ (run.output.contains ("clipped at 24 bits"), ceiling > 0.0) << run.output;
        EXPECT_NEAR ((double) r["output"]["integratedLufs"] + shortfall, (double) r["input"]["integratedLufs"], 0.1);
        // A shortfall of more than 0.1 LU counts as limited, which must agree with the case and
        // with the summary text.
        EXPECT_EQ (shortfall > 0.1, c.limited) << shortfall;
        EXPECT_EQ (run.output.contains ("the true-peak ceiling of"), c.limited) << run.output;
        if (c.limited)
        {
            // A limited render must reach within 0.1 dB of its ceiling, so a gain cut further than
            // needed fails.
            EXPECT_GT ((double) r["output"]["truePeakDbtp"], ceiling - 0.1) << "held at the ceiling, not far under it";
        }
    }
}

// What the report and the summary say must be true of the file, however odd the case.
TEST_F (RenderLoudness, ReportsTellTheTruthAboutLiftsShortFilesAndClipping)
{
    const auto presets = juce::File (TESSIVAL_SOURCE_DIR).getChildFile ("presets");
    const auto upwardLift = presets.getChildFile ("Upward Lift.tvpreset").getFullPathName();
    const auto drumGate = presets.getChildFile ("Drum Gate.tvpreset").getFullPathName();
    // A JSON null parses to a void var, so this is true when the field is null or absent.
    auto isNull = [] (const juce::var& value) { return value.isVoid(); };

    const struct
    {
        const char* what;
        juce::AudioBuffer<float> audio;
        juce::StringArray args;
        int exitCode;
        juce::StringArray said, neverSaid;
        std::function<void (const juce::var&)> check;
    } cases[] = {
        { "a quiet sine lifted",
          stereoSine (1000.0, { { 3.0, -55.0 } }),
          { "--preset", upwardLift },
          0,
          { "largest lift +" },
          { "-0.0" },
          [] (const juce::var& r) {
              EXPECT_GT ((double) r["gainChange"]["maxDb"], 5.0);
              EXPECT_GT ((double) r["gainChange"]["meanDb"], 5.0);
              // The lift preset is expected never to cut, so the smallest change is exactly 0.
              EXPECT_EQ ((double) r["gainChange"]["minDb"], 0.0);
              EXPECT_GT ((double) r["outputMinusInput"]["integratedLu"], 5.0);
          } },
        { "one sample through a gate",
          stereoSine (1000.0, { { 1.0 / rate, -6.0 } }, 1.0),
          { "--preset", drumGate },
          0,
          { "gain change n/a", "no loudness: the file is shorter than the 400 ms gating block" },
          { "gain change 0.0", "-inf LUFS" },
          [&isNull] (const juce::var& r) {
              EXPECT_TRUE (isNull (r["gainChange"]["meanDb"]));
              EXPECT_TRUE (isNull (r["gainChange"]["minDb"]));
              EXPECT_EQ ((int) r["gainChange"]["frames"], 0);
              EXPECT_TRUE (isNull (r["input"]["integratedLufs"]));
              EXPECT_EQ (r["input"]["loudnessNotMeasured"].toString(), "shorter than the 400 ms gating block");
          } },
        { "a short loud sine matched", stereoSine (1000.0, { { 0.3, -1.0 } }), { "--match-loudness" }, 1,
          { "cannot match loudness: the input is shorter than the 400 ms gating block" }, { "silent" }, nullptr },
        { "a loud sine at 16 bits, 6 dB up",
          stereoSine (1000.0, { { 1.0, -1.0 } }),
          { "--set", "mix=0", "--set", "outGain=6", "--bits", "16" },
          0,
          { "samples clipped at 16 bits" },
          {},
          [] (const juce::var& r) {
              EXPECT_GT ((int) r["output"]["clippedSamples"], 40000);
              EXPECT_EQ ((int) r["output"]["bits"], 16);
          } },
        { "unchanged by a dry mix",
          stereoSine (1000.0, { { 1.0, -20.0 } }),
          { "--set", "mix=0" },
          0,
          { " 0.0 LU" },
          { "-0.0", "+0.0", "clipped" },
          nullptr },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        ASSERT_TRUE (writeFloatWav (folder.file ("in.wav"), c.audio));
        // The report is deleted first, so a case's check can never read one left by an earlier
        // case.
        folder.file ("report.json").deleteFile();
        auto args = c.args;
        args.addArray ({ "--report", folder.path ("report.json"), folder.path ("in.wav"), folder.path ("out.wav") });
        const auto run = runTool (args);
        EXPECT_EQ (run.exitCode, c.exitCode) << run.output;
        for (const auto& text : c.said)
            EXPECT_TRUE (run.output.contains (text)) << text << "\n" << run.output;
        for (const auto& text : c.neverSaid)
            EXPECT_FALSE (run.output.contains (text)) << text << "\n" << run.output;
        if (c.check)
            c.check (juce::JSON::parse (folder.file ("report.json")));
    }

    const auto help = runTool ({ "--help" });
    for (const auto* id : { "attack", "outGain", "oversampling", "gainCompEnable" })
        EXPECT_TRUE (help.output.contains ("\n  " + juce::String (id) + " ")) << id << "\n" << help.output;
}

TEST_F (RenderLoudness, BatchRendersEveryReadableFileWithItsOwnRateAndLayoutAndReportsTheRest)
{
    const struct
    {
        const char* name;
        juce::AudioBuffer<float> audio;
        double sampleRate;
    } inputs[] = {
        { "stereo48.wav", drums (0.5f), 48000.0 },
        { "surround44.wav", makeSignal (6, 44100 * 2, [] (int ch, int i) { return sine (0.3f, 100.0 + 50.0 * ch, 44100.0, i); }), 44100.0 },
    };
    juce::StringArray args;
    for (const auto& input : inputs)
    {
        ASSERT_TRUE (writeFloatWav (folder.file (input.name), input.audio, input.sampleRate));
        args.add (folder.path (input.name));
    }
    // A file with a .wav name but text inside, which the batch must skip.
    folder.file ("broken.wav").replaceWithText ("not audio at all");
    args.add (folder.path ("broken.wav"));
    // -o names the folder that each rendered file is written into under its own name.
    args.addArray ({ "--preset", drumBus, "-o", folder.path ("out") });

    const auto run = runTool (args);
    // One unreadable input makes the whole batch exit non-zero, though the others still render.
    EXPECT_NE (run.exitCode, 0);

    // One error line, then a table with a row for every input, the failed one included.
    const auto lines = juce::StringArray::fromLines (run.output);
    auto linesStartingWith = [&lines] (const juce::String& start) {
        return (int) std::count_if (lines.begin(), lines.end(), [&start] (const juce::String& line) { return line.startsWith (start); });
    };
    // Exactly one line carries the tool's prefix, and it is the skip message for broken.wav.
    EXPECT_EQ (linesStartingWith ("tessival-render:"), 1) << run.output;
    EXPECT_EQ (linesStartingWith ("tessival-render: skipped broken.wav: cannot read input"), 1) << run.output;
    // The table header starts with "file "; each input then gets exactly one row starting with its
    // name.
    EXPECT_EQ (linesStartingWith ("file "), 1) << run.output;
    for (const auto* name : { "stereo48.wav ", "surround44.wav ", "broken.wav " })
        EXPECT_EQ (linesStartingWith (name), 1) << name << "\n" << run.output;
    // Nothing is written for the input that could not be read.
    EXPECT_FALSE (folder.file ("out/broken.wav").exists());

    // Each output is what rendering that file alone gives: its own rate, layout and fresh state.
    for (const auto& input : inputs)
    {
        SCOPED_TRACE (input.name);
        const auto batch = readAudioFile (folder.file ("out").getChildFile (input.name));
        EXPECT_EQ (batch.sampleRate, input.sampleRate);
        ASSERT_EQ (batch.audio.getNumChannels(), input.audio.getNumChannels());
        ASSERT_EQ (batch.audio.getNumSamples(), input.audio.getNumSamples());

        // The same file rendered alone is the reference: the batch output must equal it sample for
        // sample, so no state or rate may carry over from the file before.
        ASSERT_EQ (runTool ({ "--preset", drumBus, folder.path (input.name), folder.path ("alone.wav") }).exitCode, 0);
        const auto alone = readWav (folder.file ("alone.wav"));
        for (int ch = 0; ch < alone.getNumChannels(); ++ch)
            for (int i = 0; i < alone.getNumSamples(); ++i)
                ASSERT_EQ (batch.audio.getSample (ch, i), alone.getSample (ch, i)) << ch << " " << i;
    }
}
