// Oversampling must change nothing a host relies on: latency reported exactly, the dry signal
// of the bypass aligned with it, and the detector stable at every processing rate.
#include <gtest/gtest.h>

#include <random>

#include "ProcessorHarness.h"
#include "processor/HalfBandOversampler.h"
#include "processor/OversamplingSwitch.h"

using namespace tessival;
using namespace tessival::test;

namespace
{
constexpr double rate = 48000.0;

struct LatencyListener final : juce::AudioProcessorListener
{
    void audioProcessorParameterChanged (juce::AudioProcessor*, int, float) override {}
    void audioProcessorChanged (juce::AudioProcessor* p, const ChangeDetails& details) override
    {
        if (details.latencyChanged)
            reported.push_back (p->getLatencySamples());
    }
    std::vector<int> reported;
};

using FrameworkOversampler = juce::dsp::Oversampling<float>;

FrameworkOversampler frameworkOversampler (int channels, int factorIndex)
{
    return FrameworkOversampler ((size_t) channels, (size_t) factorIndex,
                                 FrameworkOversampler::filterHalfBandPolyphaseIIR, true, false);
}

double frameworkLatencyExact (int factorIndex)
{
    auto oversampler = frameworkOversampler (2, factorIndex);
    oversampler.initProcessing (512);
    return oversampler.getLatencyInSamples();
}

int frameworkLatency (int factorIndex) { return (int) std::floor (frameworkLatencyExact (factorIndex)); }

// 100 Hz on both channels plus 3.1 kHz at 0.2 (left) and 0.1 (right).
juce::AudioBuffer<float> music (int samples)
{
    return makeSignal (2, samples, [] (int ch, int i) {
        return sine (0.3f, 100.0, rate, i) + sine (ch == 0 ? 0.2f : 0.1f, 3100.0, rate, i);
    });
}
} // namespace

TEST (Oversampling, ReportsTheWholeSamplesOfTheFrameworkLatencyForEachFactor)
{
    for (int index = 0; index < 4; ++index)
    {
        ProcessorHarness h;
        h.set ("oversampling", (float) index);
        LatencyListener listener;
        h.processor.addListener (&listener);
        h.prepare (rate, 512);
        h.run (music (512));

        const auto expected = index == 0 ? 0 : frameworkLatency (index);
        EXPECT_EQ (h.processor.getLatencySamples(), expected) << index;
        ASSERT_FALSE (listener.reported.empty());
        for (auto reported : listener.reported)
            EXPECT_EQ (reported, expected);
        if (index > 0)
        {
            EXPECT_GT (expected, 0);
        }
        h.processor.removeListener (&listener);
    }
}

TEST (Oversampling, BypassedOutputIsTheInputDelayedByExactlyTheReportedLatency)
{
    for (int index = 0; index < 4; ++index)
    {
        ProcessorHarness h;
        h.set ("oversampling", (float) index).set ("bypass", 1.0f);
        h.prepare (rate, 256);
        const auto input = music (4096);
        const auto output = h.run (input, 256);
        const auto latency = h.processor.getLatencySamples();

        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < input.getNumSamples(); ++i)
                ASSERT_EQ (output.getSample (ch, i), i < latency ? 0.0f : input.getSample (ch, i - latency))
                    << "factor " << index << " sample " << i;
    }
}

// The identity curve leaves only the oversampling filters: the output is the input delayed by
// the framework's fractional latency, up to the filters' passband ripple and phase deviation
// (below 0.2 % of full scale for content up to 3.1 kHz at 48 kHz). Against the input delayed by
// the reported whole samples the dropped fraction (up to 0.95 samples at 8x) adds an error that
// grows with frequency, which is why hosts see the integer part only.
TEST (Oversampling, IdentityCurveReproducesTheInputDelayedByTheFrameworkLatency)
{
    for (int index = 1; index < 4; ++index)
    {
        ProcessorHarness h;
        h.set ("oversampling", (float) index).set ("mix", 100.0f);
        h.prepare (rate, 512);
        const auto output = h.run (music (9600));
        EXPECT_EQ (h.processor.getLatencySamples(), (int) std::floor (frameworkLatencyExact (index)));

        const auto delay = frameworkLatencyExact (index);
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 2000; i < output.getNumSamples(); ++i)
            {
                const auto t = (double) i - delay;
                const auto expected = 0.3 * std::sin (2 * juce::MathConstants<double>::pi * 100.0 * t / rate)
                                    + (ch == 0 ? 0.2 : 0.1) * std::sin (2 * juce::MathConstants<double>::pi * 3100.0 * t / rate);
                ASSERT_NEAR (output.getSample (ch, i), expected, 0.003) << "factor index " << index << " sample " << i;
            }
    }
}

// A switch while playing fades the output out, switches at the next block and fades back in:
// from then on the host sees the new latency and the dry signal moves with it.
TEST (Oversampling, SwitchingWhilePlayingReportsTheNewLatencyAndMovesTheDrySignalWithIt)
{
    ProcessorHarness h;
    h.set ("bypass", 1.0f);
    LatencyListener listener;
    h.processor.addListener (&listener);
    h.prepare (rate, 256);
    const auto input = music (2048);
    h.run (input, 256);
    EXPECT_EQ (h.processor.getLatencySamples(), 0);

    h.set ("oversampling", 2.0f);
    const auto output = h.run (input, 256);
    const auto latency = frameworkLatency (2);
    EXPECT_EQ (listener.reported.back(), latency);
    const auto fadeLength = (int) std::lround (rate * OversamplingSwitch::fadeSeconds);
    for (int i = 0; i < 256 - fadeLength; ++i)
        ASSERT_EQ (output.getSample (0, i), input.getSample (0, i)) << i; // the fade ends with the block
    EXPECT_EQ (output.getSample (0, 255), 0.0f);
    for (int i = 256 + fadeLength; i < input.getNumSamples(); ++i)
        ASSERT_EQ (output.getSample (0, i), input.getSample (0, i - latency)) << i;
    h.processor.removeListener (&listener);
}

// The switch cannot run on through the new filters; it must not click either.
TEST (Oversampling, SwitchingFactorsWhilePlayingNeverStepsFurtherThanTheSignalItself)
{
    for (const auto blockSize : { 64, 512, 333 })
    {
        SCOPED_TRACE (blockSize);
        ProcessorHarness h;
        h.set ("mix", 100.0f);
        h.prepare (rate, 512);
        const auto signal = makeSignal (2, 48000, [] (int, int i) { return sine (0.5f, 1000.0, rate, i); });
        auto largestStepOf = [] (const juce::AudioBuffer<float>& audio) {
            auto largest = 0.0f;
            for (int i = 1; i < audio.getNumSamples(); ++i)
                largest = std::max (largest, std::abs (audio.getSample (0, i) - audio.getSample (0, i - 1)));
            return largest;
        };

        juce::AudioBuffer<float> output (2, 48000);
        for (int part = 0; part < 3; ++part)
        {
            const auto from = part * 16000;
            h.set ("oversampling", part == 1 ? 2.0f : 0.0f);
            juce::AudioBuffer<float> piece (2, 16000);
            for (int ch = 0; ch < 2; ++ch)
                piece.copyFrom (ch, 0, signal, ch, from, 16000);
            const auto processed = h.run (piece, blockSize);
            for (int ch = 0; ch < 2; ++ch)
                output.copyFrom (ch, from, processed, ch, 0, 16000);
        }
        // The signal's own largest step, as each factor passes it on steadily (the filters'
        // fractional delay moves the samples' phase on the sine by a little).
        auto steadyStep = largestStepOf (signal);
        for (const auto end : { 16000, 32000, 48000 })
        {
            const juce::AudioBuffer<float> steady (output.getArrayOfWritePointers(), 2, end - 8000, 8000);
            steadyStep = std::max (steadyStep, largestStepOf (steady));
        }
        EXPECT_LE (largestStepOf (output), steadyStep * 1.0001f); // up to the filters' rounding
        // It switched to 4x and back, and the output runs at full level again after each switch.
        EXPECT_EQ (h.processor.getLatencySamples(), 0);
        for (const auto end : { 16000, 32000, 48000 })
            EXPECT_NEAR (output.getRMSLevel (0, end - 4800, 4800), 0.5f / std::sqrt (2.0f), 0.005f) << end;
    }
}

TEST (Oversampling, ABlockTwiceThePreparedSizeGrowsAndReportsTheLatencyAgainAtTheNextBlock)
{
    ProcessorHarness h;
    h.set ("oversampling", 3.0f);
    LatencyListener listener;
    h.processor.addListener (&listener);
    h.prepare (rate, 256);
    h.run (music (256), 256);
    const auto reportsBefore = listener.reported.size();
    ASSERT_GT (reportsBefore, 0u);

    h.run (music (512), 512);
    EXPECT_EQ (listener.reported.size(), reportsBefore); // grown during this block ...
    h.run (music (512), 512);
    EXPECT_GT (listener.reported.size(), reportsBefore); // ... reported at the next
    EXPECT_EQ (listener.reported.back(), frameworkLatency (3));
    h.processor.removeListener (&listener);
}

TEST (Oversampling, TenHertzLowCutStaysStableAtEightTimesHighRates)
{
    for (double hostRate : { 96000.0, 192000.0 })
    {
        ProcessorHarness h;
        h.instantPeakFollowers().set ("lowCut", 10.0f).set ("oversampling", 3.0f);
        h.prepare (hostRate, 2048);
        h.run (makeSignal (2, (int) hostRate * 2, [] (int, int) { return 0.5f; }), 2048);
        const auto side = h.processor.engine().followers().symmetric[0].primary;
        EXPECT_TRUE (std::isfinite (side.linear));
        // The 8x path settles to (almost) nothing: the oversampling filters leave a tiny ripple.
        EXPECT_LT (side.decibels, -60.0) << hostRate;
    }
}

// Found by the hostile-host run: an external source without a sidechain bus upsamples the silent
// stand-in through the sidechain oversamplers, which must grow with a long block too.
TEST (Oversampling, ExternalSourceWithoutSidechainBusSurvivesABlockLongerThanPrepared)
{
    ProcessorHarness h;
    h.set ("scSource", 1.0f).set ("oversampling", 2.0f);
    h.prepare (rate, 64);
    const auto output = h.run (music (1027), 1027);
    for (int i = 0; i < output.getNumSamples(); ++i)
        ASSERT_TRUE (std::isfinite (output.getSample (0, i)));
}

namespace
{
// Five kinds of input, each a function of the running sample index: silence (which also lets
// the filters ring out and clear their memories), full-scale noise, a sine near the top of the
// passband, a full-scale step, and values in the denormal range.
float testInput (int kind, int ch, std::int64_t t, std::mt19937& rng)
{
    std::uniform_real_distribution<float> unit (-1.0f, 1.0f);
    switch (kind)
    {
        case 1: return unit (rng);
        case 2: return 0.9f * (float) std::sin (juce::MathConstants<double>::twoPi * 19000.0 * (double) t / rate + ch);
        case 3: return t % 1000 < 500 + 40 * ch ? -1.0f : 1.0f;
        case 4: return 1.0e-39f * unit (rng);
        default: return 0.0f;
    }
}
} // namespace

// The oversampler the processor runs computes the framework's filters arranged differently and
// in double precision: its output is the exact result of the same filters rounded once to float,
// and the framework's differs from that by its own float rounding, at most 7.2e-7 here (full-scale
// noise through three stages). Matching it bit for bit would take the framework's order of
// operations, whose feedback waits for three operations per sample. The bound, 1e-6 of full scale
// (8 float steps at 1.0), passes that rounding and fails a coefficient changed by one part in
// 100 000, a branch a sample out of step or filter state lost between blocks.
TEST (Oversampling, HalfBandOversamplerMatchesTheFrameworkSampleBySample)
{
    constexpr float tolerance = 1.0e-6f;
    constexpr int maxBlock = 256;
    const int lengths[] = { 1, 7, 256, 3, 64, 255, 2, 129, 256, 100, 1, 33, 200 };

    for (int factorIndex = 1; factorIndex <= 3; ++factorIndex)
        for (const int channels : { 1, 2, 6 })
        {
            HalfBandOversampler fast (channels, factorIndex);
            auto framework = frameworkOversampler (channels, factorIndex);
            fast.prepare (maxBlock);
            framework.initProcessing (maxBlock);
            EXPECT_EQ (fast.getLatencyInSamples(), framework.getLatencyInSamples()) << factorIndex;
            ASSERT_EQ ((size_t) fast.getFactor(), framework.getOversamplingFactor());

            std::mt19937 rng ((unsigned) (factorIndex * 10 + channels));
            juce::AudioBuffer<float> input (channels, maxBlock), fastOutput (channels, maxBlock),
                frameworkOutput (channels, maxBlock);
            std::int64_t t = 0;
            int blockIndex = 0;

            for (int kind : { 1, 0, 2, 3, 4, 0, 1 })
                for (const int length : lengths)
                {
                    // Now and then a block with fewer channels than the oversampler.
                    const auto active = channels > 1 && ++blockIndex % 4 == 0 ? channels - 1 : channels;
                    SCOPED_TRACE (testing::Message() << "factor index " << factorIndex << ", " << channels
                                                     << " channels (" << active << " in the block), input kind " << kind
                                                     << ", block length " << length);
                    for (int i = 0; i < length; ++i, ++t)
                        for (int ch = 0; ch < active; ++ch)
                            input.setSample (ch, i, testInput (kind, ch, t, rng));
                    const juce::dsp::AudioBlock<const float> block (input.getArrayOfReadPointers(), (size_t) active,
                                                                    (size_t) length);

                    auto fastUp = fast.processSamplesUp (block);
                    auto frameworkUp = framework.processSamplesUp (block);
                    ASSERT_EQ (fastUp.getNumChannels(), frameworkUp.getNumChannels());
                    ASSERT_EQ (fastUp.getNumSamples(), frameworkUp.getNumSamples());
                    for (int ch = 0; ch < (int) fastUp.getNumChannels(); ++ch)
                        for (int i = 0; i < (int) fastUp.getNumSamples(); ++i)
                        {
                            const auto expected = frameworkUp.getSample (ch, i);
                            ASSERT_LE (std::abs (fastUp.getSample (ch, i) - expected), tolerance)
                                << "up, channel " << ch << ", sample " << i;
                            // As the gain stages would, change the upsampled signal; both
                            // oversamplers then filter the same samples down.
                            fastUp.setSample (ch, i, 0.7f * expected);
                            frameworkUp.setSample (ch, i, 0.7f * expected);
                        }

                    juce::dsp::AudioBlock<float> fastDown (fastOutput.getArrayOfWritePointers(), (size_t) active,
                                                           (size_t) length);
                    juce::dsp::AudioBlock<float> frameworkDown (frameworkOutput.getArrayOfWritePointers(),
                                                                (size_t) active, (size_t) length);
                    fast.processSamplesDown (fastDown);
                    framework.processSamplesDown (frameworkDown);
                    for (int ch = 0; ch < active; ++ch)
                        for (int i = 0; i < length; ++i)
                            ASSERT_LE (std::abs (fastOutput.getSample (ch, i) - frameworkOutput.getSample (ch, i)),
                                       tolerance)
                                << "down, channel " << ch << ", sample " << i;
                }
        }
}

// The processor silences NaN and Inf before oversampling. Should one reach the filters all the
// same, it spoils the rest of its block and no more: the filter memories are cleared of it.
TEST (Oversampling, ANonFiniteSampleSpoilsNoMoreThanItsBlock)
{
    for (int factorIndex = 1; factorIndex <= 3; ++factorIndex)
    {
        HalfBandOversampler oversampler (2, factorIndex);
        oversampler.prepare (64);
        auto broken = makeSignal (2, 64, [] (int ch, int i) {
            if (i != 10)
                return 0.5f;
            return ch == 0 ? std::numeric_limits<float>::quiet_NaN() : std::numeric_limits<float>::infinity();
        });
        auto block = juce::dsp::AudioBlock<float> (broken);
        oversampler.processSamplesUp (block);
        oversampler.processSamplesDown (block);

        const auto clean = makeSignal (2, 64, [] (int, int i) { return sine (0.5f, 1000.0, rate, i); });
        auto next = clean;
        auto nextBlock = juce::dsp::AudioBlock<float> (next);
        const auto up = oversampler.processSamplesUp (nextBlock);
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < (int) up.getNumSamples(); ++i)
                ASSERT_TRUE (std::isfinite (up.getSample (ch, i))) << factorIndex;
        oversampler.processSamplesDown (nextBlock);
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < 64; ++i)
                ASSERT_TRUE (std::isfinite (next.getSample (ch, i))) << factorIndex;
    }
}
