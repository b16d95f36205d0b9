// The sidechain bus through the built bundles. It is optional: a host may leave it disabled (its
// LV2 ports unconnected) or enable and feed it, at any rate and block size.
#include <gtest/gtest.h>

#include "HostFixtures.h"
#include "MessagePump.h"

using namespace tessival::test;

namespace
{
float peakOfMainOutput (const juce::AudioBuffer<float>& buffer, int numChannels, int start)
{
    auto peak = 0.0f;
    for (int ch = 0; ch < numChannels; ++ch)
        peak = juce::jmax (peak, buffer.getMagnitude (ch, start, buffer.getNumSamples() - start));
    return peak;
}

struct Case
{
    PluginFormat format;
    bool sidechainEnabled;
};

class HostSidechain : public ::testing::TestWithParam<Case>
{
};
} // namespace

TEST_P (HostSidechain, ProcessesFiniteAudioAtSeveralRatesAndBlockSizes)
{
    const auto [format, sidechainEnabled] = GetParam();
    // Made with tessival-render: a hard limit at -40 dB keyed from the external sidechain, mix
    // 100 %. A loud sidechain pulls the main signal down by about 30 dB, a silent one leaves it.
    const auto ducking = loadFixture ("ducking-from-sidechain.chunk");
    ASSERT_GT (ducking.getSize(), 0u);
    juce::MidiBuffer midi;

    for (double rate : { 44100.0, 96000.0 })
        for (int blockSize : { 64, 441, 1024 })
        {
            SCOPED_TRACE (juce::String (rate) + " Hz, block " + juce::String (blockSize));
            auto hosted = loadBuiltPlugin (format, rate, blockSize);
            ASSERT_NE (hosted.instance, nullptr);
            auto& plugin = *hosted.instance;
            if (sidechainEnabled)
                ASSERT_TRUE (plugin.enableAllBuses());
            else
                ASSERT_TRUE (plugin.disableNonMainBuses());
            ASSERT_EQ (plugin.getChannelCountOfBus (true, 1), sidechainEnabled ? 2 : 0);
            setHostedState (plugin, format, ducking);
            plugin.prepareToPlay (rate, blockSize);

            // Loud noise on every channel: a fed sidechain ducks the main signal; without one the
            // detector hears silence and the main signal passes.
            juce::AudioBuffer<float> buffer (juce::jmax (plugin.getTotalNumInputChannels(), plugin.getTotalNumOutputChannels()),
                                             blockSize);
            juce::Random random (11);
            const auto seconds = 0.2;
            const auto numBlocks = (int) (seconds * rate) / blockSize + 1;
            for (int block = 0; block < numBlocks; ++block)
            {
                for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
                    for (int i = 0; i < blockSize; ++i)
                        buffer.setSample (ch, i, 0.5f * (random.nextFloat() * 2.0f - 1.0f));
                plugin.processBlock (buffer, midi);

                for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
                    ASSERT_TRUE (std::isfinite (buffer.getMagnitude (ch, 0, blockSize))) << "channel " << ch;
                pumpMessages();
            }

            // The last block, long after the attack.
            const auto peak = peakOfMainOutput (buffer, plugin.getMainBusNumOutputChannels(), 0);
            if (sidechainEnabled)
                EXPECT_LT (peak, 0.05f);
            else
                EXPECT_GT (peak, 0.3f);
            plugin.releaseResources();
        }
}

INSTANTIATE_TEST_SUITE_P (BuiltBundles, HostSidechain,
                          ::testing::Values (Case { PluginFormat::vst3, false }, Case { PluginFormat::vst3, true },
                                             Case { PluginFormat::lv2, false }, Case { PluginFormat::lv2, true }),
                          [] (const auto& paramInfo)
                          {
                              return std::string (formatName (paramInfo.param.format))
                                     + (paramInfo.param.sidechainEnabled ? "_SidechainFed" : "_SidechainUnconnected");
                          });
