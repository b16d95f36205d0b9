// Oversampling must change nothing a host relies on: latency reported exactly, the dry signal
// of the bypass aligned with it, and the detector stable at every processing rate.
#include <gtest/gtest.h>

#include "ProcessorHarness.h"

using namespace tessival;
using namespace tessival::test;

namespace
{
constexpr double rate = 48000.0;

double frameworkLatencyExact (int factorIndex)
{
    juce::dsp::Oversampling<float> oversampler (2, (size_t) factorIndex,
                                                juce::dsp::Oversampling<float>::filterHalfBandPolyphaseIIR, true, false);
    oversampler.initProcessing (512);
    return oversampler.getLatencyInSamples();
}

int frameworkLatency (int factorIndex) { return (int) std::floor (frameworkLatencyExact (factorIndex)); }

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
    for (int i = 256; i < input.getNumSamples(); ++i)
        ASSERT_EQ (output.getSample (0, i), input.getSample (0, i - latency)) << i;
    h.processor.removeListener (&listener);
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
        const auto& side = h.processor.engine().followers().symmetric[0].primary;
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
