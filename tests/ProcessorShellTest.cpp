// What a host asks of the processor before any audio: identity, layouts, the first block.
#include <gtest/gtest.h>

#include "processor/TessivalAudioProcessor.h"

using namespace tessival;
using Set = juce::AudioChannelSet;

namespace
{
// Builds a layout in bus order: main input, then sidechain as input bus 1, then the single output.
juce::AudioProcessor::BusesLayout layoutOf (const Set& in, const Set& sidechain, const Set& out)
{
    juce::AudioProcessor::BusesLayout layout;
    layout.inputBuses.add (in);
    layout.inputBuses.add (sidechain);
    layout.outputBuses.add (out);
    return layout;
}

// Listens to the processor and counts only notifications whose details flag a latency change.
// Parameter changes are ignored.
struct ChangeCounter final : juce::AudioProcessorListener
{
    void audioProcessorParameterChanged (juce::AudioProcessor*, int, float) override {}
    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails& details) override
    {
        latencyChanges += details.latencyChanged ? 1 : 0;
    }
    int latencyChanges = 0;
};
} // namespace

// Covers the fixed answers a host reads at load: name, zero tail, no MIDI in or out, an editor,
// and a single unnamed program. The host's own bypass control must be the "bypass" parameter, so
// host bypass goes through the processor's crossfade.
TEST (ProcessorShell, AnswersTheHostsFixedQuestions)
{
    TessivalAudioProcessor processor;
    EXPECT_EQ (processor.getName(), "Tessival");
    EXPECT_EQ (processor.getTailLengthSeconds(), 0.0);
    EXPECT_FALSE (processor.acceptsMidi());
    EXPECT_FALSE (processor.producesMidi());
    EXPECT_FALSE (processor.isMidiEffect());
    EXPECT_TRUE (processor.hasEditor());
    EXPECT_EQ (processor.getNumPrograms(), 1);
    EXPECT_EQ (processor.getCurrentProgram(), 0);
    EXPECT_EQ (processor.getProgramName (0), "");
    EXPECT_EQ (processor.getBypassParameter(), processor.parameters.getParameter ("bypass"))
        << "hosts' bypass buttons drive our own crossfade";
}

// Expects two input buses (main, sidechain) and one output. The sidechain is off by default but
// offers stereo when a host enables it, and the main buses default to stereo.
TEST (ProcessorShell, DeclaresInputSidechainAndOutputBuses)
{
    TessivalAudioProcessor processor;
    ASSERT_EQ (processor.getBusCount (true), 2);
    ASSERT_EQ (processor.getBusCount (false), 1);
    EXPECT_EQ (processor.getBus (true, 0)->getName(), "Input");
    EXPECT_EQ (processor.getBus (true, 1)->getName(), "Sidechain");
    EXPECT_EQ (processor.getBus (false, 0)->getName(), "Output");
    EXPECT_TRUE (processor.getBus (true, 0)->isEnabledByDefault());
    EXPECT_FALSE (processor.getBus (true, 1)->isEnabledByDefault());
    EXPECT_EQ (processor.getBus (true, 1)->getDefaultLayout(), Set::stereo());
    EXPECT_EQ (processor.getMainBusNumInputChannels(), 2);
    EXPECT_EQ (processor.getMainBusNumOutputChannels(), 2);
}

// Accepted layouts keep input and output the same named set, whatever the sidechain is. The cases
// reject different sets in and out (such as 5.1 against 5.0), a disabled main bus, and discrete
// channel sets even when they match.
TEST (ProcessorShell, AcceptsEqualNamedLayoutsWithAnySidechain)
{
    struct Case
    {
        const char* what;
        Set in, sidechain, out;
        bool accepted;
    };
    const Case cases[] = {
        { "mono", Set::mono(), Set::disabled(), Set::mono(), true },
        { "mono, stereo sidechain", Set::mono(), Set::stereo(), Set::mono(), true },
        { "stereo, mono sidechain", Set::stereo(), Set::mono(), Set::stereo(), true },
        { "stereo, no sidechain", Set::stereo(), Set::disabled(), Set::stereo(), true },
        { "5.1", Set::create5point1(), Set::disabled(), Set::create5point1(), true },
        { "7.1.4", Set::create7point1point4(), Set::stereo(), Set::create7point1point4(), true },
        { "LCR", Set::createLCR(), Set::disabled(), Set::createLCR(), true },
        { "stereo in, mono out", Set::stereo(), Set::disabled(), Set::mono(), false },
        { "5.1 in, 5.1 side out", Set::create5point1(), Set::disabled(), Set::create5point0(), false },
        { "disabled main bus", Set::disabled(), Set::stereo(), Set::disabled(), false },
        { "discrete channels", Set::discreteChannels (3), Set::disabled(), Set::discreteChannels (3), false },
    };

    TessivalAudioProcessor processor;
    for (const auto& c : cases)
        EXPECT_EQ (processor.checkBusesLayoutSupported (layoutOf (c.in, c.sidechain, c.out)), c.accepted) << c.what;
}

// The first block is processed without prepareToPlay and must still report latency exactly once. A
// second block reports nothing new, and each prepare leads to one more report at the next block.
// The reported latency is zero samples.
TEST (ProcessorShell, ReportsItsLatencyAtTheFirstBlockAndAfterEachPrepare)
{
    TessivalAudioProcessor processor;
    ChangeCounter counter;
    processor.addListener (&counter);

    juce::AudioBuffer<float> buffer (2, 64);
    juce::MidiBuffer midi;
    buffer.clear();

    processor.processBlock (buffer, midi); // hosts may skip prepareToPlay
    EXPECT_EQ (counter.latencyChanges, 1);
    processor.processBlock (buffer, midi);
    EXPECT_EQ (counter.latencyChanges, 1);

    processor.prepareToPlay (48000.0, 64);
    processor.processBlock (buffer, midi);
    EXPECT_EQ (counter.latencyChanges, 2);
    EXPECT_EQ (processor.getLatencySamples(), 0);

    processor.removeListener (&counter);
}

// For each bypass state, one processor runs random stereo noise from a fixed seed in blocks of 1,
// 7, 256 and 1000 samples, the last larger than the 256 it was prepared for. Bypass must give back
// identical samples; the default curve may differ only by 1e-5.
TEST (ProcessorShell, NewInstanceIsTransparentAndBypassIsExactForEveryBlockSize)
{
    for (bool bypassed : { false, true })
    {
        TessivalAudioProcessor processor;
        processor.parameters.getParameter ("bypass")->setValueNotifyingHost (bypassed ? 1.0f : 0.0f);
        processor.prepareToPlay (44100.0, 256);
        juce::Random random (1234);
        juce::MidiBuffer midi;

        for (int blockSize : { 1, 7, 256, 1000 })
        {
            juce::AudioBuffer<float> buffer (2, blockSize);
            for (int ch = 0; ch < 2; ++ch)
                for (int i = 0; i < blockSize; ++i)
                    buffer.setSample (ch, i, random.nextFloat() * 2.0f - 1.0f);

            juce::AudioBuffer<float> input (buffer);
            processor.processBlock (buffer, midi);

            // The default curve is the identity: only single-precision rounding may show.
            for (int ch = 0; ch < 2; ++ch)
                for (int i = 0; i < blockSize; ++i)
                    if (bypassed)
                        ASSERT_EQ (buffer.getSample (ch, i), input.getSample (ch, i)) << "block " << blockSize;
                    else
                        ASSERT_NEAR (buffer.getSample (ch, i), input.getSample (ch, i), 1e-5f) << "block " << blockSize;
        }
    }
}

// Writing 3 straight into the raw value skips the parameter listener, so only prepareToPlay
// reading the tree can make the cached oversampling index 3. Prepare also records the 48 kHz rate.
TEST (ProcessorShell, PrepareResolvesCachedValuesFromTheParameterTree)
{
    TessivalAudioProcessor processor;
    // A value written behind the listener's back (as a raw state edit would) is picked up at prepare.
    processor.parameters.getRawParameterValue ("oversampling")->store (3.0f);
    processor.prepareToPlay (48000.0, 128);
    EXPECT_EQ (processor.cachedParameters().oversamplingIndex.load(), 3);
    EXPECT_EQ (processor.currentSampleRate(), 48000.0);
}
