// A DAW's bypass button, through the built bundles: it must drive the plug-in's own bypass, so
// that switching it during playback stays aligned with the latency the plug-in reports.
#include <cmath>

#include <gtest/gtest.h>

#include "HostFixtures.h"
#include "MessagePump.h"
#include "ParameterTable.h"

using namespace tessival::test;

namespace
{
constexpr double rate = 48000.0;
constexpr int blockSize = 256;
constexpr int rampLength = 384; // 8 ms at 48 kHz

// A state saved by the build before the host's bypass became the plug-in's own: oversampling 4x,
// gain -12 dB, mix 100 %, bypass on.
juce::MemoryBlock stateSavedByVersion106 (PluginFormat format)
{
    return loadFixture (juce::String ("host-state-1.0.6-bypassed-4x.") + (format == PluginFormat::vst3 ? "vst3" : "lv2"));
}

float plainValueOf (juce::AudioPluginInstance& instance, PluginFormat format, const char* id)
{
    auto* param = findHostedParameter (instance, format, id);
    EXPECT_NE (param, nullptr) << id;
    for (const auto& e : expectedParameters())
        if (param != nullptr && juce::String (e.id) == id)
            return e.range().convertFrom0to1 (param->getValue());
    return std::nanf ("");
}

void setPlainValue (juce::AudioPluginInstance& instance, PluginFormat format, const char* id, float plain)
{
    auto* param = findHostedParameter (instance, format, id);
    ASSERT_NE (param, nullptr) << id;
    for (const auto& e : expectedParameters())
        if (juce::String (e.id) == id)
            param->setValueNotifyingHost (e.range().convertTo0to1 (plain));
}

// Runs a hosted instance block by block on a 100 Hz sine and keeps what went in and came out
// of the first channel, so any output sample can be compared with the input it stems from.
class Session
{
public:
    explicit Session (juce::AudioPluginInstance& pluginIn) : plugin (pluginIn)
    {
        plugin.prepareToPlay (rate, blockSize);
        buffer.setSize (juce::jmax (plugin.getTotalNumInputChannels(), plugin.getTotalNumOutputChannels()), blockSize);
    }

    ~Session() { plugin.releaseResources(); }

    void run (int numBlocks)
    {
        for (int block = 0; block < numBlocks; ++block)
        {
            buffer.clear();
            for (int i = 0; i < blockSize; ++i)
            {
                const auto x = 0.5f * (float) std::sin (juce::MathConstants<double>::twoPi * 100.0 * (double) input.size() / rate);
                input.push_back (x);
                for (int ch = 0; ch < plugin.getMainBusNumInputChannels(); ++ch)
                    buffer.setSample (ch, i, x);
            }
            plugin.processBlock (buffer, midi);
            output.insert (output.end(), buffer.getReadPointer (0), buffer.getReadPointer (0) + blockSize);
            pumpMessages();
        }
    }

    int position() const { return (int) input.size(); }
    float inputAt (int index) const { return index < 0 ? 0.0f : input[(size_t) index]; }
    float outputAt (int index) const { return output[(size_t) index]; }

private:
    juce::AudioPluginInstance& plugin;
    juce::AudioBuffer<float> buffer;
    juce::MidiBuffer midi;
    std::vector<float> input, output;
};

class HostBypass : public ::testing::TestWithParam<PluginFormat>
{
protected:
    void SetUp() override
    {
        hosted = loadBuiltPlugin (GetParam(), rate, blockSize);
        ASSERT_NE (hosted.instance, nullptr);
    }

    juce::AudioPluginInstance& plugin() { return *hosted.instance; }

    HostedPlugin hosted;
};
} // namespace

TEST_P (HostBypass, HostButtonCrossfadesOverEightMillisecondsToTheInputDelayedByTheReportedLatency)
{
    setPlainValue (plugin(), GetParam(), "oversampling", 2.0f); // 4x
    setPlainValue (plugin(), GetParam(), "outGain", -12.0f);
    const auto wetGain = std::pow (10.0f, -12.0f / 20.0f); // the identity curve leaves only the gain
    Session session (plugin());
    session.run (20);

    const auto latency = plugin().getLatencySamples();
    ASSERT_GT (latency, 0) << "4x oversampling reports its latency";
    auto* hostBypass = plugin().getBypassParameter();
    ASSERT_NE (hostBypass, nullptr);

    // wet share w: out = dry * (wetGain * w + 1 - w), with dry the input delayed by the latency.
    const auto expectRamp = [&] (int start, int end, auto weightAt)
    {
        for (int n = start; n < end; ++n)
        {
            const auto w = weightAt (n - start);
            const auto dry = session.inputAt (n - latency);
            const auto out = session.outputAt (n);
            if (w == 0.0f)
                ASSERT_EQ (out, dry) << "sample " << n - start << " after the switch: the exact delayed input";
            else
                ASSERT_NEAR (out, dry * (wetGain * w + 1.0f - w), 0.01f) << "sample " << n - start << " after the switch";
        }
    };

    const auto bypassOn = session.position();
    hostBypass->setValueNotifyingHost (1.0f);
    session.run (10);
    expectRamp (bypassOn, session.position(),
                [] (int i) { return juce::jmax (1.0f - (float) (i + 1) / (float) rampLength, 0.0f); });

    const auto bypassOff = session.position();
    hostBypass->setValueNotifyingHost (0.0f);
    session.run (10);
    expectRamp (bypassOff, session.position(),
                [] (int i) { return juce::jmin ((float) (i + 1) / (float) rampLength, 1.0f); });
    EXPECT_EQ (plugin().getLatencySamples(), latency);
}

TEST_P (HostBypass, StateSavedBypassedByTheEarlierBuildLoadsBypassedAndPlaysTheInputDelayedByItsLatency)
{
    const auto chunk = stateSavedByVersion106 (GetParam());
    ASSERT_GT (chunk.getSize(), 0u);
    plugin().setStateInformation (chunk.getData(), (int) chunk.getSize());
    pumpMessages();

    // Bypassed from the first block on: no ramp, and the latency is reported all the same.
    // (JUCE's LV2 client prepares the processor before the host restores the state.)
    Session session (plugin());
    if (GetParam() == PluginFormat::vst3) // (JUCE's LV2 hosting reads the latency port after a block)
    {
        pumpMessages();
        EXPECT_GT (plugin().getLatencySamples(), 0) << "reported when prepared, before any block";
    }
    session.run (8);
    EXPECT_EQ (plainValueOf (plugin(), GetParam(), "oversampling"), 2.0f);
    EXPECT_NEAR (plainValueOf (plugin(), GetParam(), "outGain"), -12.0f, 0.01f);
    EXPECT_EQ (plainValueOf (plugin(), GetParam(), "bypass"), 1.0f);
    const auto latency = plugin().getLatencySamples();
    ASSERT_GT (latency, 0);
    for (int n = 0; n < session.position(); ++n)
        ASSERT_EQ (session.outputAt (n), session.inputAt (n - latency)) << "sample " << n;
}

INSTANTIATE_TEST_SUITE_P (BuiltBundles, HostBypass, ::testing::Values (PluginFormat::vst3, PluginFormat::lv2),
                          [] (const auto& paramInfo) { return std::string (formatName (paramInfo.param)); });

TEST (HostBypassParameter, Vst3HostsSeeOurBypassFlaggedAsTheBypassAndNoSecondOne)
{
    auto hosted = loadBuiltPlugin (PluginFormat::vst3);
    ASSERT_NE (hosted.instance, nullptr);
    auto& plugin = *hosted.instance;

    const auto& params = plugin.getParameters();
    ASSERT_EQ ((size_t) params.size(), expectedParameters().size());
    EXPECT_EQ (plugin.getBypassParameter(), findHostedParameter (plugin, PluginFormat::vst3, "bypass"));
    EXPECT_EQ (plugin.getBypassParameter(), params.getLast());

    int named = 0;
    for (auto* param : params)
        named += param->getName (100) == "Bypass" ? 1 : 0;
    EXPECT_EQ (named, 1);
}

// LV2 keeps its "enabled" port beside our parameter; the port now drives our bypass, and only
// when it changes, so our own button and a restored state are not overridden by it.
TEST (HostBypassParameter, Lv2EnabledPortDrivesOurBypassOnlyWhenItChanges)
{
    auto hosted = loadBuiltPlugin (PluginFormat::lv2, rate, blockSize);
    ASSERT_NE (hosted.instance, nullptr);
    auto& plugin = *hosted.instance;
    auto* enabledPort = plugin.getBypassParameter();
    ASSERT_NE (enabledPort, nullptr);
    ASSERT_NE (enabledPort, findHostedParameter (plugin, PluginFormat::lv2, "bypass"));

    Session session (plugin);
    enabledPort->setValueNotifyingHost (1.0f);
    session.run (2);
    EXPECT_EQ (plainValueOf (plugin, PluginFormat::lv2, "bypass"), 1.0f) << "the host's bypass reaches ours";

    enabledPort->setValueNotifyingHost (0.0f);
    session.run (2);
    EXPECT_EQ (plainValueOf (plugin, PluginFormat::lv2, "bypass"), 0.0f);

    // Our own bypass (the editor's button, automation) holds while the port stays where it is.
    setPlainValue (plugin, PluginFormat::lv2, "bypass", 1.0f);
    session.run (4);
    EXPECT_EQ (plainValueOf (plugin, PluginFormat::lv2, "bypass"), 1.0f);
}
