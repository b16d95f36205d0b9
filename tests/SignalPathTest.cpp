// The signal path checked against numbers worked out by hand from the curve, the detector
// and the follower rules, not against a second copy of the engine.
#include <gtest/gtest.h>

#include "ProcessorHarness.h"
#include "processor/DetectorKernels.h"
#include "processor/ScopedFlushDenormals.h"

using namespace tessival;
using namespace tessival::test;
using Set = juce::AudioChannelSet;

namespace
{
// Every test prepares at 48 kHz unless it loops over rates itself; the sample counts worked out
// below assume it.
constexpr double rate = 48000.0;
// The detector takes levels to dB to within 3e-7 dB, a relative 3.5e-8 in amplitude.
constexpr double levelTolerance = 1e-7;

// Gain an instant peak detector gives a sample whose detector level is `level` (amplitude).
double staticGain (const TransferCurve& curve, double level)
{
    // Floors the level at 1e-30 so log10 never sees zero, then clamps at -84 dB, the detector's
    // floor; the gain is the curve's output minus its input in dB, taken back to amplitude.
    // Example: a level of 0.1 is -20 dB, which the compressor case maps to its node at -30 dB,
    // giving 10^(-10/20) ≈ 0.316.
    const auto levelDb = std::max (20.0 * std::log10 (std::max (level, 1e-30)), -84.0);
    return std::pow (10.0, (curve.evaluate ((float) levelDb) - levelDb) / 20.0);
}

void expectNear (float actual, double expected, const std::string& where)
{
    // Allows 1e-6 absolute for samples near zero plus 2e-4 of the expected value, so a sample
    // expected at 0.5 may be off by 1.01e-4.
    ASSERT_NEAR (actual, expected, 1e-6 + std::abs (expected) * 2e-4) << where;
}

// Copies of the symmetric follower pairs of detector sides 0 and 1, read after a run has finished.
FollowerPair side0 (ProcessorHarness& h) { return h.processor.engine().followers().symmetric[0]; }
FollowerPair side1 (ProcessorHarness& h) { return h.processor.engine().followers().symmetric[1]; }

// One curve shape: nodes as input and output dB, and one segment kind per gap between nodes, so
// kinds has one entry fewer than nodes.
struct CurveCase
{
    const char* name;
    std::vector<CurveNode> nodes;
    SegmentKinds kinds;
};

// Shapes that cut high levels, push low levels further down, lift low levels, and use only kind-1
// segments.
const CurveCase curveCases[] = {
    { "compressor", { { -90, -90 }, { -40, -40 }, { -20, -30 }, { 0, -25 } }, { 0, 0, 0 } },
    { "expander-gate", { { -90, -90 }, { -60, -90 }, { -40, -40 }, { 0, 0 } }, { 1, 0, 1 } },
    { "upward", { { -90, -60 }, { -50, -30 }, { 0, 0 } }, { 0, 0 } },
    { "straight segments", { { -90, -90 }, { -30, -30 }, { 0, -15 } }, { 1, 1 } },
};
} // namespace

TEST (SignalPath, InstantPeakDetectionAppliesTheCurveSampleBySampleForMonoStereoAndFivePointOne)
{
    for (const auto& c : curveCases)
        for (const auto& layout : { Set::mono(), Set::stereo(), Set::create5point1() })
        {
            SCOPED_TRACE (std::string (c.name) + ", " + layout.getDescription().toStdString());
            ProcessorHarness h (layout);
            ASSERT_TRUE (h.ok);
            // With instant peak detection each sample's gain depends on that sample alone, which
            // lets the expected output be computed sample by sample below.
            h.instantPeakDetector();
            ASSERT_TRUE (h.processor.setCurve (mainCurve, c.nodes, c.kinds, false));
            h.prepare (rate);

            const auto curve = TransferCurve (c.nodes, c.kinds);
            // Both indices are -1 in mono, which has neither left nor right; the mono branch of
            // the generator does not use them.
            const auto left = layout.getChannelIndexForType (Set::left);
            const auto right = layout.getChannelIndexForType (Set::right);
            // Left at -6 dB peak and right at -30 dB, different frequencies; everything else silent.
            const auto input = makeSignal (layout.size(), 4800, [&] (int ch, int i) {
                if (layout.size() == 1)
                    return sine (0.5f, 440.0, rate, i);
                return ch == left ? sine (0.5f, 440.0, rate, i) : ch == right ? sine (0.0316f, 97.0, rate, i) : 0.0f;
            });
            const auto output = h.run (input);

            for (int ch = 0; ch < layout.size(); ++ch)
                for (int i = 0; i < input.getNumSamples(); ++i)
                {
                    const auto x = (double) input.getSample (ch, i);
                    // A lone centre channel feeds both detector sides at 0.707.
                    const auto detectorLevel = layout.size() == 1 ? 0.707 * std::abs (x) : std::abs (x);
                    expectNear (output.getSample (ch, i), x * staticGain (curve, detectorLevel),
                                "channel " + std::to_string (ch) + " sample " + std::to_string (i));
                }
        }
}

TEST (SignalPath, SteadySineComesOutAtTheLevelTheCurveGives)
{
    const auto& c = curveCases[0];
    ProcessorHarness h;
    h.instantPeakDetector();
    ASSERT_TRUE (h.processor.setCurve (mainCurve, c.nodes, c.kinds, false));
    h.prepare (rate);

    // Each level gets its own 4800-sample run on the same harness; -20 dB sits on the compressor's
    // (-20, -30) node, so that peak must come out at -30 dB.
    for (float levelDb : { -60.0f, -30.0f, -20.0f, -6.0f })
    {
        const auto amplitude = juce::Decibels::decibelsToGain (levelDb);
        // 1 kHz at 48 kHz has samples exactly on the peaks.
        const auto output = h.run (makeSignal (2, 4800, [&] (int, int i) { return sine (amplitude, 1000.0, rate, i); }));
        // getMagnitude takes the largest absolute sample of channel 0 over the whole run.
        const auto peakDb = juce::Decibels::gainToDecibels (output.getMagnitude (0, 0, output.getNumSamples()));
        EXPECT_NEAR (peakDb, TransferCurve (c.nodes, c.kinds).evaluate (levelDb), 0.01) << levelDb;
    }
}

TEST (Followers, LinearAttackCoversOneMinusOneOverEOfAStepInTheAttackTime)
{
    ProcessorHarness h;
    // rmsBlend 0 leaves pure peak detection; attackDomain 0 makes the attack move in amplitude
    // rather than dB.
    h.set ("attack", 10.0f).set ("rmsBlend", 0.0f).set ("attackDomain", 0.0f);
    h.prepare (rate);

    // 10 ms at 48 kHz is 480 samples, one time constant, fed in blocks of 64, the last one 32
    // long.
    const auto attackSamples = (int) std::lround (0.010 * rate);
    h.run (makeSignal (2, attackSamples, [] (int, int) { return 1.0f; }), 64);

    // (to the precision of the attack time a host can set through the skewed range)
    const auto expected = 1.0 - (1.0 - detectorFloorLinear) * std::exp (-1.0);
    // From the floor, one time constant covers 1 - 1/e of the way to 1, about 0.632; the secondary
    // rises with the same attack, so it must agree.
    EXPECT_NEAR (side0 (h).primary.linear, expected, 1e-6);
    EXPECT_NEAR (side0 (h).secondary.linear, expected, 1e-6);
}

TEST (Followers, SettleExactlyOnASteadyLevelWithTheLongestReleaseInBothDomains)
{
    for (float releaseDomain : { 0.0f, 1.0f })
    {
        SCOPED_TRACE (releaseDomain > 0 ? "Log" : "Lin");
        ProcessorHarness h;
        // Attack 0 jumps both followers to 1; the long stretch of 0.1 then lets even the 2500 ms
        // releases settle.
        h.set ("attack", 0.0f).set ("release", 2500.0f).set ("release2", 2500.0f).set ("rmsBlend", 0.0f)
            .set ("releaseDomain", releaseDomain);
        h.prepare (rate);

        h.run (makeSignal (2, 480, [] (int, int) { return 1.0f; }));
        // 40 s is 16 time constants of 2500 ms: a fall in dB from 0 to -20 dB is left 20 * e^-16 ≈
        // 2e-6 dB above its target, well inside 1e-4, and the linear release, three times as fast,
        // gets closer still.
        h.run (makeSignal (2, (int) rate * 40, [] (int, int) { return 0.1f; }), 4096);

        EXPECT_NEAR (side0 (h).primary.decibels, -20.0, 1e-4);
        EXPECT_NEAR (side0 (h).secondary.decibels, -20.0, 1e-4);
    }
}

TEST (Followers, LinearReleaseRunsThreeTimesAsFastAsTheSameTimeInDecibels)
{
    ProcessorHarness h;
    h.set ("attack", 0.0f).set ("release", 250.0f).set ("rmsBlend", 0.0f).set ("releaseDomain", 0.0f);
    h.prepare (rate);

    h.run (makeSignal (2, 64, [] (int, int) { return 1.0f; }));
    // A third of 250 ms is 4000 samples, one time constant of the 250/3 ms one-pole a linear 250
    // ms release runs as.
    const auto oneThirdSamples = (int) std::lround (0.25 / 3.0 * rate);
    h.run (makeSignal (2, oneThirdSamples, [] (int, int) { return 0.0f; }));

    // A 250/3 ms one-pole falling from 1 towards the floor.
    const auto expected = detectorFloorLinear + (1.0 - detectorFloorLinear) * std::exp (-1.0);
    EXPECT_NEAR (side0 (h).primary.linear, expected, 1e-6);
}

TEST (Followers, DecibelFollowersReachTheFloorExactlyInSilence)
{
    ProcessorHarness h;
    // Release in dB, primary at 250 ms and secondary at 2500 ms; 12 s of silence is 48 of the
    // primary's time constants.
    h.set ("attack", 0.0f).set ("release", 250.0f).set ("release2", 2500.0f).set ("rmsBlend", 0.0f).set ("releaseDomain", 1.0f);
    h.prepare (rate);

    h.run (makeSignal (2, 64, [] (int, int) { return 1.0f; }));
    h.run (makeSignal (2, (int) rate * 12, [] (int, int) { return 0.0f; }), 4096);

    // EQ rather than NEAR: the followers have to land on the floor values exactly, not just
    // approach them.
    EXPECT_EQ (side0 (h).primary.decibels, -84.0);
    EXPECT_EQ (side0 (h).primary.linear, detectorFloorLinear);
    EXPECT_EQ (side1 (h).primary.decibels, -84.0);
}

TEST (Followers, ChannelLinkBlendsEachSideTowardsPointEightOfTheLoudestChannel)
{
    for (float link : { 0.0f, 50.0f, 100.0f })
    {
        SCOPED_TRACE (link);
        ProcessorHarness h;
        // Side 0 hears 0.5 and side 1 silence; at link 50 side 0 should read 0.5 * 0.5 + 0.5 * 0.4
        // = 0.45 and side 1 0.5 * 0.4 = 0.2, while at link 0 side 1 stays on the floor.
        h.instantPeakFollowers().set ("chLink", link);
        h.prepare (rate);
        h.run (makeSignal (2, 256, [] (int ch, int) { return ch == 0 ? 0.5f : 0.0f; }));

        const auto lambda = link / 100.0;
        EXPECT_NEAR (side0 (h).primary.linear, std::max ((1 - lambda) * 0.5 + lambda * 0.8 * 0.5, detectorFloorLinear), levelTolerance);
        EXPECT_NEAR (side1 (h).primary.linear, std::max (lambda * 0.8 * 0.5, detectorFloorLinear), levelTolerance);
    }
}

TEST (Followers, RmsBlendMixesPeakWithTheRunningMeanSquare)
{
    ProcessorHarness h;
    // Half peak, half RMS over a 10 ms mean square.
    h.instantPeakFollowers().set ("rmsBlend", 50.0f).set ("rmsTime", 10.0f);
    h.prepare (rate);
    const auto n = (int) rate; // long enough for the mean square to settle on 0.5^2
    h.run (makeSignal (2, n, [] (int, int) { return 0.5f; }));

    // On a steady 0.5 the peak and the square root of the settled mean square are both 0.5, so the
    // blend is 0.5 to within levelTolerance.
    EXPECT_NEAR (side0 (h).primary.linear, 0.5 * 0.5 + 0.5 * std::sqrt (0.25 + 1e-20), levelTolerance);
}

namespace
{
// Each listed channel holds its constant and every other channel is zero; a channel listed twice
// takes its first value, and an empty list gives silence.
juce::AudioBuffer<float> constantOn (int channels, int samples, std::initializer_list<std::pair<int, float>> values)
{
    return makeSignal (channels, samples, [&] (int ch, int) {
        for (auto [channel, value] : values)
        {
            if (channel == ch)
                return value;
        }
        return 0.0f;
    });
}
} // namespace

// Left pairs with right and left surround with right surround; centre and LFE belong to no pair
// and reach the detector only through their own switches.
TEST (Routing, FivePointOnePairsFrontsAndSurroundsAndFeedsCentreAndLfeOnlyWhenAsked)
{
    const auto layout = Set::create5point1();
    const auto c = layout.getChannelIndexForType (Set::centre);
    const auto lfe = layout.getChannelIndexForType (Set::LFE);

    {
        ProcessorHarness h (layout);
        h.instantPeakFollowers();
        h.prepare (rate);
        const std::vector<std::pair<int, int>> expectedPairs {
            { layout.getChannelIndexForType (Set::left), layout.getChannelIndexForType (Set::right) },
            { layout.getChannelIndexForType (Set::leftSurround), layout.getChannelIndexForType (Set::rightSurround) },
        };
        // The pairs are compared as a whole, so an extra pair such as centre with LFE would fail.
        EXPECT_EQ (h.processor.engine().channelPairs(), expectedPairs);
        EXPECT_EQ (h.processor.engine().channelRoles()[(size_t) lfe], ChannelRole::lfe);
    }

    const struct
    {
        const char* what;
        int channel;
        bool centreOn, lfeOn;
        double expected;
    } cases[] = {
        { "centre feeds", c, true, false, 0.707 * 0.5 },
        { "centre switched off", c, false, false, detectorFloorLinear },
        { "LFE off by default", lfe, true, false, detectorFloorLinear },
        { "LFE switched on", lfe, true, true, 0.707 * 0.5 },
    };
    // Each case plays 0.5 on one channel alone: a channel that feeds the detector reaches both
    // sides at 0.707 * 0.5 ≈ 0.354, a switched-off one leaves them on the floor. In the
    // default-LFE case the centre switch is on but the centre is silent.
    for (const auto& k : cases)
    {
        ProcessorHarness h (layout);
        h.instantPeakFollowers();
        h.set ("centerToSC", k.centreOn ? 1.0f : 0.0f).set ("lfeToSC", k.lfeOn ? 1.0f : 0.0f);
        h.prepare (rate);
        h.run (constantOn (6, 64, { { k.channel, 0.5f } }));
        EXPECT_NEAR (side0 (h).primary.linear, k.expected, levelTolerance) << k.what;
        EXPECT_NEAR (side1 (h).primary.linear, k.expected, levelTolerance) << k.what;
    }
}

TEST (Routing, MonoFeedsTheDetectorThroughTheCentreSwitch)
{
    // Mono's only channel goes through the centre switch, so switching it off leaves the detector
    // on the floor whatever the input.
    for (bool centreOn : { true, false })
    {
        ProcessorHarness h (Set::mono());
        h.instantPeakFollowers();
        h.set ("centerToSC", centreOn ? 1.0f : 0.0f);
        h.prepare (rate);
        h.run (constantOn (1, 64, { { 0, 0.5f } }));
        EXPECT_NEAR (side0 (h).primary.linear, centreOn ? 0.707 * 0.5 : detectorFloorLinear, levelTolerance);
    }
}

TEST (Routing, ExternalSidechainDrivesTheSidesAndTheMainSignalIsNotHeard)
{
    const struct
    {
        const char* what;
        Set sidechain;
        double side0, side1;
    } cases[] = {
        { "one channel", Set::mono(), 0.25, 0.25 },
        { "two channels", Set::stereo(), 0.25, 0.125 },
        { "no sidechain bus hears silence", Set::disabled(), detectorFloorLinear, detectorFloorLinear },
    };

    for (const auto& k : cases)
    {
        // The main input plays 0.9 on both channels and must not be heard. A one-channel sidechain
        // drives both sides from its 0.25, two channels drive each side from its own channel, and
        // with no sidechain bus the detector hears nothing rather than the main input.
        ProcessorHarness h (Set::stereo(), k.sidechain);
        h.instantPeakFollowers();
        ASSERT_TRUE (h.ok) << k.what;
        h.set ("scSource", 1.0f);
        h.prepare (rate);
        const auto sidechain = constantOn (2, 64, { { 0, 0.25f }, { 1, 0.125f } });
        h.run (constantOn (2, 64, { { 0, 0.9f }, { 1, 0.9f } }), 64, &sidechain);
        EXPECT_NEAR (side0 (h).primary.linear, k.side0, levelTolerance) << k.what;
        EXPECT_NEAR (side1 (h).primary.linear, k.side1, levelTolerance) << k.what;
    }
}

TEST (Routing, DetectorTrimScalesOnlyWhatTheDetectorHears)
{
    ProcessorHarness h (Set::stereo());
        h.instantPeakFollowers();
    h.set ("scTrim", -48.0f).set ("mix", 0.0f);
    h.prepare (rate);
    const auto input = constantOn (2, 64, { { 0, 0.5f }, { 1, 0.5f } });
    const auto output = h.run (input);
    // -48 dB scales the detector's 0.5 to about 0.5 * 0.00398 ≈ 0.002, while with mix 0 the output
    // stays exactly the 0.5 that went in: the trim reaches the detector only.
    EXPECT_NEAR (side0 (h).primary.linear, 0.5 * std::pow (10.0, -48.0 / 20.0), levelTolerance);
    EXPECT_EQ (output.getSample (0, 63), 0.5f);
}

TEST (Routing, LowCutAtNineHertzIsOffAndTenHertzFiltersFromTheNextBlock)
{
    ProcessorHarness h (Set::stereo());
        h.instantPeakFollowers();
    h.prepare (rate);
    // Half a second of DC at 0.5, played in 4096-sample blocks.
    const auto dc = constantOn (2, (int) rate / 2, { { 0, 0.5f }, { 1, 0.5f } });

    h.run (dc, 4096);
    EXPECT_NEAR (side0 (h).primary.linear, 0.5, levelTolerance); // 9 Hz: off

    h.set ("lowCut", 10.0f);
    EXPECT_NEAR (side0 (h).primary.linear, 0.5, levelTolerance); // nothing changes before a block runs

    h.run (dc, 4096);
    // EQ: after 24000 samples through a 10 Hz high-pass the DC lies below the floor, so the
    // follower reads the floor value itself.
    EXPECT_EQ (side0 (h).primary.linear, detectorFloorLinear); // DC is gone
}

TEST (Routing, TenHertzLowCutStaysStableAndDecaysAtEveryRate)
{
    for (double sampleRate : { 44100.0, 48000.0, 96000.0, 192000.0 })
    {
        ProcessorHarness h (Set::stereo());
        h.instantPeakFollowers();
        h.set ("lowCut", 10.0f);
        h.prepare (sampleRate);
        // A step, then two seconds of DC: a 10 Hz high-pass must settle to nothing.
        h.run (constantOn (2, (int) sampleRate * 2, { { 0, 0.5f }, { 1, -0.5f } }), 4096);
        EXPECT_EQ (side0 (h).primary.linear, detectorFloorLinear) << sampleRate;
        EXPECT_EQ (side1 (h).primary.linear, detectorFloorLinear) << sampleRate;
    }
}

// In asymmetric mode side 0's positive and negative half-waves have their own followers; with
// instant followers one zero sample drops both to the floor.
TEST (Asymmetric, HalfWavesFollowSeparatelyAndZeroUpdatesBoth)
{
    ProcessorHarness h (Set::stereo());
    h.instantPeakFollowers();
    h.set ("asymMode", 1.0f);
    h.prepare (rate);
    auto positive = [&h] { return h.processor.engine().followers().positive[0].primary.linear; };
    auto negative = [&h] { return h.processor.engine().followers().negative[0].primary.linear; };

    h.run (constantOn (2, 16, { { 0, 0.5f } }));
    EXPECT_NEAR (positive(), 0.5, levelTolerance);
    EXPECT_EQ (negative(), detectorFloorLinear);

    h.run (constantOn (2, 16, { { 0, -0.25f } }));
    EXPECT_NEAR (positive(), 0.5, levelTolerance); // untouched by negative samples
    EXPECT_NEAR (negative(), 0.25, levelTolerance);

    h.run (constantOn (2, 1, {}));
    EXPECT_EQ (positive(), detectorFloorLinear);
    EXPECT_EQ (negative(), detectorFloorLinear);
}

// Switched off or on while playing, the high-pass crosses over in 10 ms; it keeps its state
// while it is off.
TEST (Asymmetric, OutputHighPassRunsOnlyInAsymmetricModeAndKeepsItsState)
{
    // The output high-pass applies even at mix 0; the reference is a 20 Hz JUCE high-pass in
    // double, run on channel 0.
    ProcessorHarness h;
    h.set ("mix", 0.0f).set ("asymMode", 1.0f);
    h.prepare (rate);

    juce::dsp::IIR::Filter<double> reference (juce::dsp::IIR::Coefficients<double>::makeHighPass (rate, 20.0));
    juce::Random random (3);
    // Fixed-seed noise shifted down by 0.3, so its mean is about 0.2 and the high-pass has DC to
    // remove.
    auto noise = [&random] (int samples) { return makeSignal (2, samples, [&] (int, int) { return random.nextFloat() - 0.3f; }); };
    // 10 ms at 48 kHz, 480 samples.
    const auto crossover = (int) std::lround (rate * 0.01);

    // Runs the reference over every input sample to keep its state in step, but compares only from
    // `from` on, skipping a crossfade.
    auto expectFilteredLikeReference = [&] (const juce::AudioBuffer<float>& in, const juce::AudioBuffer<float>& out, int from) {
        for (int i = 0; i < in.getNumSamples(); ++i)
        {
            const auto filtered = reference.processSample (in.getSample (0, i));
            if (i >= from)
            {
                ASSERT_NEAR (out.getSample (0, i), filtered, 1e-6) << i;
            }
        }
    };

    const auto first = noise (1000);
    expectFilteredLikeReference (first, h.run (first), 0);

    h.set ("asymMode", 0.0f);
    const auto off = noise (crossover + 500);
    const auto passed = h.run (off);
    for (int i = 0; i < crossover; ++i)
        reference.processSample (off.getSample (0, i)); // the filter runs on until it is out
    // Past the crossover the filter is out of the path and the input passes bit for bit.
    for (int i = crossover; i < off.getNumSamples(); ++i)
        ASSERT_EQ (passed.getSample (0, i), off.getSample (0, i)) << i;

    // Only the first crossover samples of the off stretch went through the reference, so its state
    // is now that of a filter frozen once it faded out.
    h.set ("asymMode", 1.0f);
    const auto resumed = noise (crossover + 1000);
    expectFilteredLikeReference (resumed, h.run (resumed), crossover); // continues from the kept state
}

namespace
{
const std::vector<CurveNode> threeNodeSqueeze { { -90, -90 }, { -40, -50 }, { 0, -30 } };

// 220 Hz on both channels plus 1330 Hz on the left only and an inverted 70 Hz on the right only,
// so both mid and side carry signal; left peaks at no more than 0.6.
juce::AudioBuffer<float> stereoMusic (int samples)
{
    return makeSignal (2, samples, [] (int ch, int i) {
        return sine (0.4f, 220.0, rate, i) + (ch == 0 ? sine (0.2f, 1330.0, rate, i) : -sine (0.1f, 70.0, rate, i));
    });
}
} // namespace

TEST (MidSide, ATwoNodeMidCurveIsIgnoredHoweverSteep)
{
    const auto input = stereoMusic (4800);

    ProcessorHarness plain;
    plain.prepare (rate);
    const auto reference = plain.run (input);

    ProcessorHarness withMid;
    // A mid curve with only two nodes must change nothing: every sample is compared bit for bit
    // with a harness that has no mid curve.
    ASSERT_TRUE (withMid.processor.setCurve (midCurve, { { -90, -90 }, { 0, -60 } }, {}, false));
    withMid.prepare (rate);
    const auto output = withMid.run (input);

    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < input.getNumSamples(); ++i)
            ASSERT_EQ (output.getSample (ch, i), reference.getSample (ch, i));

    // A three-node mid curve set after prepare takes effect on the next run without preparing
    // again, taking the left RMS down by more than a tenth.
    ASSERT_TRUE (withMid.processor.setCurve (midCurve, threeNodeSqueeze, {}, false));
    const auto squeezed = withMid.run (input);
    EXPECT_LT (squeezed.getRMSLevel (0, 0, 4800), output.getRMSLevel (0, 0, 4800) * 0.9f);
}

TEST (MidSide, MidAndSideCurvesShapeTheMidAndSideOfTheSignalSampleBySample)
{
    const auto& midCase = curveCases[0];
    const auto& sideCase = curveCases[3];
    ProcessorHarness h;
    h.instantPeakDetector();
    ASSERT_TRUE (h.processor.setCurve (midCurve, midCase.nodes, midCase.kinds, false));
    ASSERT_TRUE (h.processor.setCurve (sideCurve, sideCase.nodes, sideCase.kinds, false));
    h.prepare (rate);

    // Mid at -6 dB peak, side at -36 dB on another frequency; the stereo curve leaves both alone.
    const auto mid = [] (int i) { return sine (0.5f, 440.0, rate, i); };
    const auto side = [] (int i) { return sine (0.0158f, 97.0, rate, i); };
    const auto input = makeSignal (2, 4800, [&] (int ch, int i) { return ch == 0 ? mid (i) + side (i) : mid (i) - side (i); });
    // Blocks of 100 samples, so the sample-by-sample check crosses block edges.
    const auto output = h.run (input, 100);

    const auto midShape = TransferCurve (midCase.nodes, midCase.kinds);
    const auto sideShape = TransferCurve (sideCase.nodes, sideCase.kinds);
    for (int i = 0; i < input.getNumSamples(); ++i)
    {
        // Mid and side are recovered from the input as (L+R)/2 and (L-R)/2, each shaped by its own
        // instantaneous level, and recombined as mid plus and minus side.
        const auto m = (double) (input.getSample (0, i) + input.getSample (1, i)) * 0.5;
        const auto s = (double) (input.getSample (0, i) - input.getSample (1, i)) * 0.5;
        const auto shapedMid = m * staticGain (midShape, std::abs (m)), shapedSide = s * staticGain (sideShape, std::abs (s));
        expectNear (output.getSample (0, i), shapedMid + shapedSide, "left, sample " + std::to_string (i));
        expectNear (output.getSample (1, i), shapedMid - shapedSide, "right, sample " + std::to_string (i));
    }
}

TEST (MidSide, SoloModesSelectMidOrSideAndSideSoloSilencesCentres)
{
    for (int solo : { 1, 2 })
    {
        ProcessorHarness h (Set::create5point1());
        h.set ("mix", 0.0f);
        // soloMode is set on the processor directly; with mix 0 the curves play no part, so the
        // outputs are just the solo's arithmetic.
        h.processor.soloMode = solo;
        h.prepare (rate);
        const auto l = 0, r = 1;
        const auto c = Set::create5point1().getChannelIndexForType (Set::centre);
        // Left 0.6, right 0.2, centre 0.3: mid is 0.4 and side 0.2.
        const auto input = constantOn (6, 64, { { l, 0.6f }, { r, 0.2f }, { c, 0.3f } });
        const auto output = h.run (input);

        if (solo == 2)
        {
            EXPECT_FLOAT_EQ (output.getSample (l, 10), 0.2f);  // (L - R) / 2
            EXPECT_FLOAT_EQ (output.getSample (r, 10), -0.2f); // opposite polarity
            EXPECT_EQ (output.getSample (c, 10), 0.0f);
        }
        else
        {
            EXPECT_FLOAT_EQ (output.getSample (l, 10), 0.4f); // (L + R) / 2
            EXPECT_FLOAT_EQ (output.getSample (r, 10), 0.4f);
            EXPECT_FLOAT_EQ (output.getSample (c, 10), 0.3f);
        }
    }
}

TEST (MidSide, MixZeroPassesTheAudioTimesTheOutputGainOnly)
{
    for (bool midSide : { false, true })
    {
        ProcessorHarness h;
        h.set ("mix", 0.0f).set ("outGain", 6.0f).set ("gainCompEnable", 1.0f);
        // The output must be the input times +6 dB, about 1.995, and nothing else: not the curve,
        // not the gain compensation, which the ASSERT_GT below makes large enough to notice, and
        // in the second pass not the mid curve.
        ASSERT_TRUE (h.processor.setCurve (mainCurve, { { -90, -100 }, { 0, -10 } }, { 1 }, false));
        if (midSide)
        {
            ASSERT_TRUE (h.processor.setCurve (midCurve, threeNodeSqueeze, {}, false));
        }
        ASSERT_GT (h.processor.curves().gainCompensation(), 2.0f);
        h.prepare (rate);

        const auto input = stereoMusic (2000);
        const auto output = h.run (input);
        const auto out = juce::Decibels::decibelsToGain (6.0f);
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < input.getNumSamples(); ++i)
                ASSERT_NEAR (output.getSample (ch, i), input.getSample (ch, i) * out, 1e-6f) << midSide;
    }
}

TEST (Bypass, RampsToTheDryInputWithinEightMillisecondsAndBackWhileFollowersKeepRunning)
{
    ProcessorHarness h;
    h.set ("mix", 100.0f);
    ASSERT_TRUE (h.processor.setCurve (mainCurve, { { -90, -110 }, { 0, -20 } }, { 1 }, false)); // -20 dB everywhere
    h.prepare (rate, 256);
    // 8 ms at 48 kHz is 384 samples; the input is four ramps long, 1536 samples.
    const auto ramp = (int) (0.008 * rate);
    const auto input = stereoMusic (4 * ramp);

    h.run (input, 256);
    h.set ("bypass", 1.0f);
    // The ramp starts with the first block after bypass is set: at sample 10 the output still
    // differs from the dry input, from sample 384 on it is the input exactly.
    const auto fading = h.run (input, 256);
    for (int i = ramp; i < input.getNumSamples(); ++i)
        ASSERT_EQ (fading.getSample (0, i), input.getSample (0, i)) << i;
    EXPECT_NE (fading.getSample (0, 10), input.getSample (0, 10));
    EXPECT_EQ (h.processor.bypassMix(), 0.0f);

    // While bypassed the detector still follows the input.
    h.run (constantOn (2, 256, { { 0, 0.5f }, { 1, 0.5f } }), 256);
    // 0.5 is about -6 dB, so a reading above -10 dB means the followers rose while bypassed.
    EXPECT_GT (side0 (h).primary.decibels, -10.0);

    h.set ("bypass", 0.0f);
    // Back from bypass, once the ramp is over the output is the input at -20 dB, 0.1 times.
    const auto returning = h.run (input, 256);
    for (int i = ramp; i < input.getNumSamples(); ++i)
        ASSERT_NEAR (returning.getSample (0, i), input.getSample (0, i) * 0.1f, 1e-3f) << i;
    EXPECT_EQ (h.processor.bypassMix(), 1.0f);
}

// The first block size, 512, makes the reference; every other partition, including single samples,
// 7-sample blocks and one 6000-sample block beyond the 512 prepared, must match it bit for bit.
TEST (Blocks, AnyBlockPartitionGivesTheSameOutputIncludingBlocksLongerThanPrepared)
{
    const auto music = stereoMusic (6000);
    // Fast releases into silence bring the followers onto the floor, where blocks must not matter either.
    auto fading = stereoMusic (6000);
    // clear (ch, 2000, 4000) silences samples 2000 to 5999, the last two thirds.
    for (int ch = 0; ch < fading.getNumChannels(); ++ch)
        fading.clear (ch, 2000, 4000);

    const struct
    {
        const char* what;
        const juce::AudioBuffer<float>& input;
        std::function<void (ProcessorHarness&)> setUp;
    } cases[] = {
        { "linked, low cut, asymmetric", music,
          [] (ProcessorHarness& h) { h.set ("chLink", 40.0f).set ("lowCut", 60.0f).set ("asymMode", 1.0f); } },
        { "fast release into silence", fading, [] (ProcessorHarness& h) { h.set ("release", 3.0f).set ("release2", 2.0f); } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        juce::AudioBuffer<float> reference;
        for (int blockSize : { 512, 1, 7, 100, 2000, 6000 })
        {
            ProcessorHarness h;
            c.setUp (h);
            ASSERT_TRUE (h.processor.setCurve (mainCurve, curveCases[0].nodes, curveCases[0].kinds, false));
            ASSERT_TRUE (h.processor.setCurve (sideCurve, threeNodeSqueeze, {}, false));
            h.prepare (rate, 512);
            const auto output = h.run (c.input, blockSize);

            if (reference.getNumSamples() == 0)
                reference = output;
            for (int ch = 0; ch < 2; ++ch)
                for (int i = 0; i < c.input.getNumSamples(); ++i)
                    ASSERT_EQ (output.getSample (ch, i), reference.getSample (ch, i)) << "block " << blockSize << " sample " << i;
        }
    }
}

#if JUCE_USE_SSE_INTRINSICS
// Hosts differ: most set the flush flags on their audio threads, some leave them off. Either way
// a block runs with denormals flushed, and the host gets its register back as it was.
TEST (Robustness, BlocksFlushDenormalsAndLeaveTheHostsRegisterAsItWas)
{
    constexpr auto flags = ScopedFlushDenormals::flags;
    // The control bits: arithmetic anywhere sets the six sticky status bits below them.
    const auto control = [] { return _mm_getcsr() & ~0x3fu; };
    const auto original = _mm_getcsr();
    ProcessorHarness h;
    h.prepare (rate, 64);

    for (const auto hostSetsFlags : { false, true })
    {
        // The host's register is built once with the flush bits cleared and once with them set,
        // status bits zeroed, so both kinds of host are tried.
        const auto host = (hostSetsFlags ? (original | flags) : (original & ~flags)) & ~0x3fu;
        _mm_setcsr (host);
        {
            const ScopedFlushDenormals flush;
            EXPECT_EQ (_mm_getcsr() & flags, flags) << hostSetsFlags;
            // volatile keeps the compiler from folding the multiplication; with flushing on, four
            // times the smallest denormal comes out as 0.
            volatile float denormal = std::numeric_limits<float>::denorm_min() * 4.0f;
            EXPECT_EQ (denormal * 1.0f, 0.0f) << hostSetsFlags;
        }
        // Leaving the scope must restore the host's control bits, whichever way they were.
        EXPECT_EQ (control(), host) << hostSetsFlags;

        // A whole processed run must also leave the control bits as the host had them.
        h.run (makeSignal (2, 256, [] (int, int i) { return 0.5f * std::sin (0.01f * (float) i); }), 64);
        EXPECT_EQ (control(), host) << hostSetsFlags;
    }
    _mm_setcsr (original);
}
#endif

TEST (Robustness, TheLargestFloatsKeepEveryDetectorValueFinite)
{
    // Trimmed up by 48 dB and squared for the RMS share, these lie far beyond the float range.
    ProcessorHarness h;
    h.set ("scTrim", 48.0f).set ("rmsBlend", 50.0f).set ("chLink", 50.0f);
    h.prepare (rate, 64);
    const auto biggest = std::numeric_limits<float>::max();
    h.run (makeSignal (2, 256, [=] (int, int i) { return i % 2 == 0 ? biggest : -biggest; }), 64);

    for (const auto& pair : { side0 (h), side1 (h) })
        EXPECT_TRUE (std::isfinite (pair.primary.decibels) && std::isfinite (pair.secondary.linear));
    // Every analysis field the feed offers is checked, not only the followers.
    for (int field = 0; field < AnalysisFrame::numFields; ++field)
        EXPECT_TRUE (std::isfinite (h.processor.analysisFeed().latest ((AnalysisFrame::Field) field))) << field;
}

TEST (Robustness, HostileAudioNeverLeavesStateBehindThatSpoilsTheNextBlock)
{
    const auto nan = std::numeric_limits<float>::quiet_NaN();
    const auto inf = std::numeric_limits<float>::infinity();
    const struct
    {
        const char* what;
        std::function<float (int, int)> sample;
    } cases[] = {
        { "NaN and Inf burst", [=] (int ch, int i) { return i % 3 == 0 ? nan : (ch == 0 ? inf : -inf); } },
        { "denormals", [] (int, int i) { return std::numeric_limits<float>::denorm_min() * (float) (1 + i); } },
        { "+40 dBFS", [] (int ch, int i) { return sine (100.0f, ch == 0 ? 50.0 : 5000.0, rate, i); } },
        { "DC", [] (int, int) { return 0.9f; } },
        { "full-scale square", [] (int, int i) { return (i / 24) % 2 == 0 ? 1.0f : -1.0f; } },
    };

    // Each hostile input plays for 640 samples, then ordinary music; once the latency has passed
    // the bad samples out, the music must come out finite and under 10, while it peaks at 0.6
    // itself. +40 dBFS is an amplitude of 100, and the square flips every 24 samples, 1 kHz at 48
    // kHz.
    for (const auto& c : cases)
        for (int oversampling : { 0, 2 })
            for (bool asym : { false, true })
            {
                SCOPED_TRACE (std::string (c.what) + (asym ? ", asymmetric" : "") + ", oversampling " + std::to_string (oversampling));
                ProcessorHarness h;
                h.set ("lowCut", 30.0f).set ("asymMode", asym ? 1.0f : 0.0f).set ("chLink", 50.0f).set ("rmsBlend", 50.0f)
                    .set ("oversampling", (float) oversampling);
                ASSERT_TRUE (h.processor.setCurve (midCurve, threeNodeSqueeze, {}, false));
                h.prepare (rate, 64);

                h.run (makeSignal (2, 640, c.sample), 64);
                const auto after = h.run (stereoMusic (640), 64);
                const auto carriedOver = h.processor.getLatencySamples(); // the bad block's last samples
                for (int ch = 0; ch < 2; ++ch)
                    for (int i = carriedOver; i < after.getNumSamples(); ++i)
                        ASSERT_TRUE (std::isfinite (after.getSample (ch, i)) && std::abs (after.getSample (ch, i)) < 10.0f) << ch << " " << i;

                const auto& f = h.processor.engine().followers();
                // Checks both symmetric sides, a half-wave follower of each polarity and the mid
                // and side pairs.
                for (const auto* pair : { &f.symmetric[0], &f.symmetric[1], &f.positive[0], &f.negative[1], &f.mid, &f.side })
                    EXPECT_TRUE (std::isfinite (pair->primary.decibels) && std::isfinite (pair->secondary.linear));
                EXPECT_TRUE (std::isfinite (h.processor.gainMatch().deltaPeakDb()));
                EXPECT_TRUE (std::isfinite (h.processor.gainMatch().deltaEnergyDb()));
                for (int field = 0; field < AnalysisFrame::numFields; ++field)
                    EXPECT_TRUE (std::isfinite (h.processor.analysisFeed().latest ((AnalysisFrame::Field) field)));
            }
}

namespace
{
// The follower rules written out plainly: both values after every step, with the maths passed in.
struct PlainFollower
{
    // Starts on the floor in both units, the state every reset in update returns to.
    double linear = detectorFloorLinear, decibels = detectorFloorDb;

    template <typename Maths>
    void update (double level, double coeffUp, double coeffDown, bool upInDb, bool downInDb, Maths maths)
    {
        // Anything at or below the floor linear level reads as exactly the floor in dB; above it,
        // dB is clamped at the floor as well.
        auto toDb = [maths] (double v)
        { return v <= detectorFloorLinear ? detectorFloorDb : std::max (20.0 * maths.log10 (v), detectorFloorDb); };
        // A level equal to the current value counts as falling and takes the release coefficient.
        const auto rises = level > linear;
        const auto coeff = rises ? coeffUp : coeffDown;
        const auto levelDb = toDb (level);
        if (rises ? upInDb : downInDb)
        {
            // In the dB domain the one-pole runs on decibels and the linear value follows from the
            // result.
            auto e = (1.0 - coeff) * levelDb + coeff * decibels;
            // Heading for the floor from above, a step that rounding leaves at or above the
            // current value is forced one representable double lower, so a fall towards -84 dB
            // keeps moving.
            if (levelDb <= detectorFloorDb && decibels > detectorFloorDb && e >= decibels)
                e = std::nextafter (decibels, -1e300);
            decibels = e;
            linear = e <= detectorFloorDb ? detectorFloorLinear : maths.pow10 (e / 20.0);
        }
        else
        {
            // In the linear domain the one-pole runs on amplitude and dB follows.
            linear = (1.0 - coeff) * level + coeff * linear;
            decibels = toDb (linear);
        }
        // Reaching the floor in either unit resets both values to the floor together, the
        // default-constructed state.
        if (linear <= detectorFloorLinear || decibels <= detectorFloorDb)
            *this = {};
    }
};

// Library log10 and pow, the maths the engine's steps are measured against.
struct LibraryMaths
{
    double log10 (double x) const { return std::log10 (x); }
    double pow10 (double x) const { return std::pow (10.0, x); }
};

// Levels over the whole detector range and beyond: jumps, noisy stretches that make the
// followers turn every few samples, exact holds that park them on the input, and silence.
std::vector<double> levelsOverTheWholeRange()
{
    // A fixed seed gives every run the same sequence.
    juce::Random random (20260213);
    std::vector<double> levels;
    while (levels.size() < 400000)
    {
        // Stretch centres run from -95 to +30 dB, so some stretches sit below the floor and some
        // far above full scale; one in three has no spread and holds a single level.
        const auto centreDb = -95.0 + 125.0 * random.nextDouble();
        const auto spreadDb = random.nextInt (3) == 0 ? 0.0 : 12.0 * random.nextDouble();
        // Each stretch lasts 1 to 3000 samples, so the last one may take the total past 400000.
        for (int n = 1 + random.nextInt (3000); --n >= 0;)
        {
            const auto db = centreDb + spreadDb * (random.nextDouble() - 0.5);
            // Levels below the floor are raised to it, as the detector's own levels are.
            levels.push_back (std::max (detectorFloorLinear, std::pow (10.0, db / 20.0)));
        }
    }
    return levels;
}
} // namespace

TEST (Followers, StepsStayWithinAThousandthOfADecibelOfThePlainMathsForEveryDomainAndTime)
{
    const auto levels = levelsOverTheWholeRange();
    std::vector<double> levelsDb (levels.size());
    std::transform (levels.begin(), levels.end(), levelsDb.begin(), levelToDb);

    struct Times
    {
        double attackMs, releaseMs, release2Ms, rate;
    };
    const Times timesTable[] = {
        { 25.0, 250.0, 50.0, rate },        // the defaults
        { 5.0, 2500.0, 0.0, rate },         // slow release, instant secondary
        { 0.1, 3.0, 0.06, rate },           // fast enough to jump across the step grid
        { 200.0, 2500.0, 2500.0, rate * 8 }, // the slowest coefficients
        { 0.0, 40.0, 10.0, 44100.0 },       // instant attack
    };
    double worstOverall = 0.0;

    for (const auto& times : timesTable)
        for (auto attackInDb : { false, true })
            for (auto releaseInDb : { false, true })
            {
                SCOPED_TRACE (std::to_string (times.attackMs) + "/" + std::to_string (times.releaseMs) + "/"
                              + std::to_string (times.release2Ms) + " ms at " + std::to_string (times.rate) + " Hz, "
                              + (attackInDb ? "attack dB" : "attack lin") + (releaseInDb ? ", release dB" : ", release lin"));
                // A linear release uses the coefficient cubed, the three-times-faster linear
                // release measured above; the attack coefficient is never cubed here.
                auto coefficient = [&] (double ms, bool inDb) {
                    const auto c = followerCoefficient (ms, times.rate);
                    return inDb ? c : c * c * c;
                };
                FollowerTiming timing { followerCoefficient (times.attackMs, times.rate), coefficient (times.releaseMs, releaseInDb),
                                        coefficient (times.release2Ms, releaseInDb), attackInDb, releaseInDb };
                // The step tables are prepared for each timing before it runs.
                AmplitudeStepTables tables;
                tables.prepareFor (timing);

                std::array<FollowerPair, 2> pairs;
                std::array<double, 4> reference {};
                std::array<PlainFollower, 4> plain;
                std::array<float, FollowerBank::maxLength> blended0 {}, blended1 {};
                double worstDb = 0.0;

                // Side 1 hears the levels a little later than side 0.
                constexpr std::size_t lag = 37;
                // Starts at lag so side 1's reads at start - lag stay inside the vector, and stops
                // before a partial block.
                for (std::size_t start = lag; start + FollowerBank::maxLength <= levels.size(); start += FollowerBank::maxLength)
                {
                    // Side 0 reads from start, side 1 the same levels 37 samples earlier; the gate
                    // lets every sample through.
                    const FollowerBank::Block block { { &pairs[0], &pairs[1] },
                                                      { { { &levels[start], &levelsDb[start] },
                                                          { &levels[start - lag], &levelsDb[start - lag] } } },
                                                      {},
                                                      FollowerBank::maxLength,
                                                      0,
                                                      &reference,
                                                      FollowerBank::Gate::always,
                                                      { blended0.data(), blended1.data() } };
                    // 0.25 is the secondary's share of each blended output, as the expectations
                    // below weigh it.
                    FollowerBank::process (block, timing, tables, 0.25f);

                    for (std::size_t i = 0; i < FollowerBank::maxLength; ++i)
                    {
                        for (std::size_t f = 0; f < 4; ++f)
                        {
                            // Plain followers 0 and 1 are side 0's primary and secondary, 2 and 3
                            // side 1's; odd indices take the secondary release.
                            const auto level = levels[start + i - (f < 2 ? 0 : lag)];
                            plain[f].update (level, timing.attack, f % 2 == 0 ? timing.release : timing.release2, attackInDb,
                                             releaseInDb, LibraryMaths {});
                        }
                        const auto expected0 = 0.75 * plain[0].decibels + 0.25 * plain[1].decibels;
                        const auto expected1 = 0.75 * plain[2].decibels + 0.25 * plain[3].decibels;
                        worstDb = std::max ({ worstDb, std::abs (blended0[i] - expected0), std::abs (blended1[i] - expected1) });
                    }
                    // The worst blended error so far, across all blocks of this timing, has to
                    // stay under 1e-3 dB.
                    ASSERT_LT (worstDb, 1e-3) << start;
                    // The engine's pair state after each block is compared too: side 0's primary
                    // and side 1's secondary.
                    ASSERT_NEAR (pairs[0].primary.decibels, plain[0].decibels, 1e-3) << start;
                    ASSERT_NEAR (pairs[1].secondary.decibels, plain[3].decibels, 1e-3) << start;
                }
                worstOverall = std::max (worstOverall, worstDb);
            }
    // The worst error over all timings is recorded as a test property in the report output.
    RecordProperty ("worstDbAgainstLibraryMaths", std::to_string (worstOverall));
}

TEST (Followers, BlockSizesDoNotChangeTheStepsDownOntoTheFloor)
{
    // Bursts, then the floor level: fast releases bring the followers down onto -84 dB.
    juce::Random random (7);
    // 8000 levels: 2000 random ones between -40 and 0 dB, then 6000 at the floor.
    std::vector<double> levels (8000, detectorFloorLinear);
    for (std::size_t i = 0; i < 2000; ++i)
        levels[i] = std::pow (10.0, (-40.0 + 40.0 * random.nextDouble()) / 20.0);
    std::vector<double> levelsDb (levels.size());
    std::transform (levels.begin(), levels.end(), levelsDb.begin(), levelToDb);

    for (auto releaseInDb : { true, false })
    {
        SCOPED_TRACE (releaseInDb ? "release dB" : "release lin");
        // Releases of 3 and 2 ms and a 1 ms linear attack; a linear release is cubed as in the
        // test above.
        const auto release = followerCoefficient (3.0, rate), release2 = followerCoefficient (2.0, rate);
        const FollowerTiming timing { followerCoefficient (1.0, rate), releaseInDb ? release : release * release * release,
                                      releaseInDb ? release2 : release2 * release2 * release2, false, releaseInDb };
        AmplitudeStepTables tables;
        tables.prepareFor (timing);

        // As the engine does: blocks cut into chunks, the followers looked at after every block.
        auto run = [&] (int blockSize) {
            std::array<FollowerPair, 2> pairs;
            std::array<double, 4> reference {};
            std::vector<float> blended0 (levels.size()), blended1 (levels.size());
            // Each block passes its start modulo stretchLength, and both sides hear the same
            // levels.
            for (std::size_t start = 0; start < levels.size(); start += (std::size_t) blockSize)
            {
                const auto length = (int) std::min ((std::size_t) blockSize, levels.size() - start);
                const FollowerBank::Block block { { &pairs[0], &pairs[1] },
                                                  { { { &levels[start], &levelsDb[start] }, { &levels[start], &levelsDb[start] } } },
                                                  {},
                                                  length,
                                                  (int) (start % FollowerBank::stretchLength),
                                                  &reference,
                                                  FollowerBank::Gate::always,
                                                  { &blended0[start], &blended1[start] } };
                FollowerBank::process (block, timing, tables, 0.5f);
                pairs[0].settle();
                pairs[1].settle();
            }
            // Whatever the block size, the fast releases must have brought the primary onto the
            // floor by the end.
            EXPECT_EQ (pairs[0].primary.decibels, detectorFloorDb);
            return blended0;
        };

        // Blocks of maxLength make the reference; blocks of 1, 7 and 100 must produce identical
        // blended output.
        const auto whole = run (FollowerBank::maxLength);
        for (int blockSize : { 1, 7, 100 })
            EXPECT_EQ (run (blockSize), whole) << blockSize;
    }
}

TEST (Followers, FastLogAndExpAgreeWithTheLibraryOverTheDetectorRange)
{
    double worstLog = 0.0, worstExp = 0.0;
    // Levels from the floor to 1e4 in steps of 0.37%; the log error is multiplied by 20 to compare
    // it in dB.
    for (double level = detectorFloorLinear; level < 1e4; level *= 1.0037)
        worstLog = std::max (worstLog, std::abs (fastmath::log10 (level) - std::log10 (level)));
    // dB from -100 to +100; the error is measured relative to the library value.
    for (double db = -100.0; db < 100.0; db += 0.0137)
        worstExp = std::max (worstExp, std::abs (fastmath::pow10 (db / 20.0) / std::pow (10.0, db / 20.0) - 1.0));
    EXPECT_LT (worstLog * 20.0, 1e-7); // dB
    EXPECT_LT (worstExp, 1e-9);        // relative
}

TEST (Detector, LevelsInDecibelsAgreeWithTheLibraryFromTheFloorToTheTopOfTheRange)
{
    // Levels from the floor to beyond the float range (a +48 dB trim on full-scale floats), with
    // the corners of the mantissa split, and blocks that end between whole vectors.
    std::vector<double> levels { 0.0, 1e-30, detectorFloorLinear, std::nextafter (detectorFloorLinear, 1.0), 1.0,
                                 std::sqrt (2.0), std::nextafter (std::sqrt (2.0), 2.0), std::nextafter (2.0, 1.0), 8.5e40 };
    // Geometric steps of 0.173% up to 1e41, past the 8.5e40 at the top of the range.
    for (double level = detectorFloorLinear; level < 1e41; level *= 1.00173)
        levels.push_back (level);

    // The full vector, then blocks of 7 and 1: only the first length entries are processed and
    // checked.
    for (const auto length : { (int) levels.size(), 7, 1 })
    {
        auto floored = levels;
        std::vector<double> db (levels.size());
        // Levels are floored in place and their dB values written alongside.
        detector::finishLevels (floored.data(), nullptr, 0.0, db.data(), length);
        double worst = 0.0;
        for (std::size_t i = 0; i < (std::size_t) length; ++i)
        {
            const auto expectedLevel = std::max (levels[i], detectorFloorLinear);
            ASSERT_EQ (floored[i], expectedLevel) << levels[i];
            // Floored levels must give exactly the floor in dB; the rest may differ from the
            // library by under 1e-6 dB.
            if (expectedLevel == detectorFloorLinear)
            {
                ASSERT_EQ (db[i], detectorFloorDb) << levels[i];
            }
            worst = std::max (worst, std::abs (db[i] - std::max (20.0 * std::log10 (expectedLevel), detectorFloorDb)));
        }
        EXPECT_LT (worst, 1e-6) << length;
    }
}

TEST (Detector, MeanSquaresInGroupsOfFourFollowThePlainRecurrenceWhereverBlocksEnd)
{
    // One-pole coefficient for a 10 ms mean square at 48 kHz.
    const auto coeff = std::exp (-1.0 / (0.01 * rate));
    std::vector<double> v (1000);
    // A sine that switches every 150 samples between full level and a thousandth of it, so the
    // relative tolerance is also tested on small mean squares.
    for (std::size_t i = 0; i < v.size(); ++i)
        v[i] = std::sin (0.05 * (double) i) * (i % 300 < 150 ? 1.0 : 1e-3);

    std::vector<double> plain (v.size());
    auto m = 0.0;
    // The plain recurrence the grouped version must follow: m = coeff * m + (1 - coeff) * v
    // squared.
    for (std::size_t i = 0; i < v.size(); ++i)
        plain[i] = m = coeff * m + (1.0 - coeff) * v[i] * v[i];

    std::vector<double> reference;
    for (const auto blockSize : { 256, 1, 3, 5, 7, 255 })
    {
        std::vector<double> out (v.size());
        detector::MeanSquare state;
        for (int start = 0; start < (int) v.size(); start += blockSize)
        {
            const auto n = std::min (blockSize, (int) v.size() - start);
            // Each block passes its start modulo 4, matching the groups of four, and the state
            // carries between calls.
            detector::meanSquares (v.data() + start, coeff, start % 4, state, out.data() + start, n);
        }
        for (std::size_t i = 0; i < v.size(); ++i)
            ASSERT_NEAR (out[i], plain[i], 1e-13 * plain[i]) << blockSize << " " << i;
        if (reference.empty())
            reference = out;
        ASSERT_EQ (out, reference) << blockSize;
    }
}
