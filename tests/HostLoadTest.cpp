// The built VST3 and LV2 bundles, loaded through JUCE's hosting code the way a DAW loads them.
#include <malloc.h>

#include <gtest/gtest.h>

#include "AllocationCounter.h"
#include "HostFixtures.h"
#include "MessagePump.h"
#include "ParameterTable.h"

using namespace tessival::test;
using Set = juce::AudioChannelSet;

namespace
{
class HostLoad : public ::testing::TestWithParam<PluginFormat>
{
protected:
    void SetUp() override
    {
        hosted = loadBuiltPlugin (GetParam());
        ASSERT_NE (hosted.instance, nullptr);
    }

    juce::AudioPluginInstance& plugin() { return *hosted.instance; }
    bool isVst3() const { return GetParam() == PluginFormat::vst3; }

    HostedPlugin hosted;
};

void fillWithNoise (juce::AudioBuffer<float>& buffer, juce::Random& random)
{
    for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
        for (int i = 0; i < buffer.getNumSamples(); ++i)
            buffer.setSample (ch, i, random.nextFloat() * 2.0f - 1.0f);
}

} // namespace

TEST_P (HostLoad, DescribesItselfAsTessivalWithOneEmptyProgramAndNoMidi)
{
    EXPECT_EQ (hosted.description->name, "Tessival");
    EXPECT_FALSE (hosted.description->isInstrument);
    EXPECT_EQ (plugin().getName(), "Tessival");
    // JUCE's VST3 wrapper publishes a program list only for more than one program, so a VST3
    // host sees none; LV2 hosts see our single, unnamed one.
    EXPECT_EQ (plugin().getNumPrograms(), isVst3() ? 0 : 1);
    EXPECT_EQ (plugin().getProgramName (0), "");
    EXPECT_EQ (plugin().getTailLengthSeconds(), 0.0);
    EXPECT_FALSE (plugin().acceptsMidi());
    EXPECT_FALSE (plugin().producesMidi());

    if (isVst3())
    {
        EXPECT_EQ (hosted.description->manufacturerName, "Korrendal Audio");
        EXPECT_EQ (hosted.description->version, "1.0.6");
        EXPECT_EQ (hosted.description->category, "Fx|Dynamics");
    }
}

TEST_P (HostLoad, ShowsTheParametersWithTheirIdsNamesRangesAndDefaults)
{
    const auto& params = plugin().getParameters();
    const auto& expected = expectedParameters();

    // VST3 hosts take our "bypass" as the bypass; LV2 adds its "enabled" port before ours.
    ASSERT_EQ ((size_t) params.size(), expected.size() + (isVst3() ? 0 : 1));

    for (size_t index = 0; index < expected.size(); ++index)
    {
        const auto& e = expected[index];
        SCOPED_TRACE (e.id);

        // VST3 keeps our host order; JUCE's LV2 hosting lists parameters by URI.
        auto* param = findHostedParameter (plugin(), GetParam(), e.id);
        ASSERT_NE (param, nullptr);
        if (isVst3())
        {
            EXPECT_EQ (param, params[(int) index]);
            EXPECT_NEAR (param->getDefaultValue(), e.defaultNormalised(), 1e-6f);
        }

        EXPECT_EQ (param->getName (100), e.name);
        const auto textAt = [param] (float normalised) { return param->getText (normalised, 32); };

        switch (e.kind)
        {
            case Kind::floating:
                EXPECT_NEAR (textAt (0.0f).getFloatValue(), e.start, 1e-3f);
                EXPECT_NEAR (textAt (1.0f).getFloatValue(), e.end, 1e-3f);
                EXPECT_NEAR (textAt (param->getDefaultValue()).getFloatValue(), e.defaultValue, 1e-3f);
                break;
            case Kind::boolean:
                EXPECT_EQ (textAt (param->getDefaultValue()), e.defaultValue > 0.5f ? "On" : "Off");
                break;
            case Kind::choice:
                EXPECT_EQ (param->getNumSteps(), e.choices.size());
                EXPECT_EQ (textAt (param->getDefaultValue()), e.choices[(int) e.defaultValue]);
                for (int c = 0; c < e.choices.size(); ++c)
                    EXPECT_EQ (textAt ((float) c / (float) (e.choices.size() - 1)), e.choices[c]);
                break;
        }
    }
}

TEST_P (HostLoad, ProcessesBlocksTransparentlyAtSeveralRatesAndBlockSizesAndReportsLatency)
{
    juce::Random random (42);
    juce::MidiBuffer midi;

    // An LV2 instance is bound to the rate and maximum block size it was created with, so
    // every combination gets a fresh instance, as hosts do.
    for (double rate : { 44100.0, 96000.0 })
        for (int blockSize : { 32, 441, 512, 2048 })
        {
            SCOPED_TRACE (juce::String (rate) + " Hz, block " + juce::String (blockSize));
            auto fresh = loadBuiltPlugin (GetParam(), rate, blockSize);
            ASSERT_NE (fresh.instance, nullptr);
            auto& instance = *fresh.instance;
            instance.prepareToPlay (rate, blockSize);

            const auto channels = juce::jmax (instance.getTotalNumInputChannels(), instance.getTotalNumOutputChannels());
            juce::AudioBuffer<float> buffer (channels, blockSize);
            for (int block = 0; block < 3; ++block)
            {
                fillWithNoise (buffer, random);
                const juce::AudioBuffer<float> input (buffer);
                instance.processBlock (buffer, midi);

                // A new instance draws the identity curve: transparent up to float rounding.
                for (int ch = 0; ch < instance.getMainBusNumOutputChannels(); ++ch)
                    for (int i = 0; i < blockSize; ++i)
                        ASSERT_NEAR (buffer.getSample (ch, i), input.getSample (ch, i), 1e-5f) << "channel " << ch;
            }
            pumpMessages();
            EXPECT_EQ (instance.getLatencySamples(), 0);
            instance.releaseResources();
        }
}

TEST_P (HostLoad, StateSavedByOneInstanceRestoresParametersInAnother)
{
    juce::MemoryBlock defaults;
    plugin().getStateInformation (defaults);

    // Every parameter away from its default: the far end of its range.
    for (auto* param : plugin().getParameters())
        if (param != plugin().getBypassParameter())
            param->setValueNotifyingHost (param->getDefaultValue() < 0.5f ? 1.0f : 0.0f);

    // LV2 parameter changes travel to the plug-in with the next block.
    juce::AudioBuffer<float> buffer (juce::jmax (plugin().getTotalNumInputChannels(), plugin().getTotalNumOutputChannels()), 64);
    juce::MidiBuffer midi;
    plugin().prepareToPlay (44100.0, 64);
    buffer.clear();
    plugin().processBlock (buffer, midi);
    pumpMessages();

    juce::MemoryBlock chunk;
    plugin().getStateInformation (chunk);
    ASSERT_NE (chunk, defaults);

    auto second = loadBuiltPlugin (GetParam());
    ASSERT_NE (second.instance, nullptr);
    second.instance->setStateInformation (chunk.getData(), (int) chunk.getSize());
    pumpMessages();

    juce::MemoryBlock restored;
    second.instance->getStateInformation (restored);
    EXPECT_EQ (restored, chunk);
}

// Every parameter automated from the first block after the latency report on, as a host's
// automation lanes move them on the audio thread: neither the first change of a parameter nor
// any later one allocates.
TEST_P (HostLoad, ProcessingAllocatesNothingOnTheAudioThread)
{
    plugin().prepareToPlay (48000.0, 512);
    juce::AudioBuffer<float> buffer (juce::jmax (plugin().getTotalNumInputChannels(), plugin().getTotalNumOutputChannels()), 512);
    juce::MidiBuffer midi;
    juce::Random random (7);
    const auto& automated = plugin().getParameters(); // LV2 hosts see the "enabled" port too
    ASSERT_GE (automated.size(), 22);

    // The first block reports latency, which the VST3 host answers with allocations of its
    // own; the automation starts with the next one, so that every parameter's first change counts.
    fillWithNoise (buffer, random);
    plugin().processBlock (buffer, midi);
    pumpMessages();

    std::size_t allocations = 0;
    for (int block = 1; block < 500; ++block)
    {
        fillWithNoise (buffer, random);
        ScopedAllocationCount count;
        for (int i = 0; i < automated.size(); ++i)
            automated[i]->setValue ((float) ((block * 7 + i * 3) % 11) / 10.0f);
        plugin().processBlock (buffer, midi);
        allocations += count.allocations();
    }
    EXPECT_EQ (allocations, 0u);
}

// The host opens and closes the plug-in's window many times in a session; each time the editor
// must come up at its size, draw, and leave nothing behind, while audio keeps running.
TEST_P (HostLoad, EditorOpensAndClosesRepeatedlyWhileAudioRuns)
{
    plugin().prepareToPlay (48000.0, 512);
    juce::AudioBuffer<float> buffer (
        juce::jmax (plugin().getTotalNumInputChannels(), plugin().getTotalNumOutputChannels()), 512);
    juce::MidiBuffer midi;
    juce::Random random (3);
    const auto openAndClose = [&]
    {
        std::unique_ptr<juce::AudioProcessorEditor> editor (plugin().createEditorIfNeeded());
        ASSERT_NE (editor, nullptr);
        EXPECT_EQ (editor->getWidth(), 1025);
        EXPECT_EQ (editor->getHeight(), 705);
        editor->addToDesktop (0);
        editor->setVisible (true);
        const auto start = juce::Time::getMillisecondCounterHiRes();
        while (juce::Time::getMillisecondCounterHiRes() - start < 400.0)
        {
            fillWithNoise (buffer, random);
            plugin().processBlock (buffer, midi);
            pumpMessages();
            juce::Thread::sleep (10);
        }
        plugin().editorBeingDeleted (editor.get());
        editor.reset();
        pumpMessages();
    };

    // The first round settles the framework's and the GL driver's one-time allocations.
    openAndClose();
    const auto heapBefore = mallinfo2().uordblks;
    for (int round = 0; round < 4; ++round)
        openAndClose();
    const auto heapAfter = mallinfo2().uordblks;
    EXPECT_LT (heapAfter, heapBefore + 256 * 1024)
        << "heap grew by " << (heapAfter - heapBefore) << " bytes over four editors";

    fillWithNoise (buffer, random);
    plugin().processBlock (buffer, midi);
    for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
        EXPECT_TRUE (std::isfinite (buffer.getMagnitude (ch, 0, buffer.getNumSamples())));
}

INSTANTIATE_TEST_SUITE_P (BuiltBundles, HostLoad, ::testing::Values (PluginFormat::vst3, PluginFormat::lv2),
                          [] (const auto& paramInfo) { return std::string (formatName (paramInfo.param)); });

// LV2 ports are fixed by the bundle's description, so layout negotiation is a VST3 matter.
TEST (HostLayouts, Vst3AcceptsEqualNamedLayoutsWithAnySidechainAndRefusesTheRest)
{
    auto hosted = loadBuiltPlugin (PluginFormat::vst3);
    ASSERT_NE (hosted.instance, nullptr);
    auto& plugin = *hosted.instance;

    struct Case
    {
        const char* what;
        Set in, sidechain, out;
        bool accepted;
    };
    const Case cases[] = {
        { "mono", Set::mono(), Set::disabled(), Set::mono(), true },
        { "mono, mono sidechain", Set::mono(), Set::mono(), Set::mono(), true },
        { "stereo, stereo sidechain", Set::stereo(), Set::stereo(), Set::stereo(), true },
        { "5.1", Set::create5point1(), Set::disabled(), Set::create5point1(), true },
        { "5.1, mono sidechain", Set::create5point1(), Set::mono(), Set::create5point1(), true },
        { "7.1.4", Set::create7point1point4(), Set::disabled(), Set::create7point1point4(), true },
        { "7.1.4, stereo sidechain", Set::create7point1point4(), Set::stereo(), Set::create7point1point4(), true },
        { "stereo in, mono out", Set::stereo(), Set::disabled(), Set::mono(), false },
        { "5.1 in, stereo out", Set::create5point1(), Set::disabled(), Set::stereo(), false },
    };
    // A VST3 host may deactivate any bus, the main one included, and JUCE's wrapper must accept
    // that; the processor's own refusal of a disabled main bus is checked without a host.

    for (const auto& c : cases)
    {
        juce::AudioProcessor::BusesLayout layout;
        layout.inputBuses = { c.in, c.sidechain };
        layout.outputBuses = { c.out };

        const auto accepted = plugin.setBusesLayout (layout);
        EXPECT_EQ (accepted, c.accepted) << c.what;
        if (accepted)
        {
            EXPECT_EQ (plugin.getChannelLayoutOfBus (true, 0), c.in) << c.what;
            EXPECT_EQ (plugin.getChannelLayoutOfBus (false, 0), c.out) << c.what;
        }
    }
}
