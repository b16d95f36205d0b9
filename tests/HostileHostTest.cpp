// A seeded random sequence of what real hosts do, some of it rude: re-preparing at any rate and
// block size, blocks of 0 and 1 samples and longer than announced, layouts from mono to 7.1.4
// with and without sidechain, automation of every parameter from the audio thread, chunks saved
// and loaded between blocks on the message thread, curves published from a third thread, and
// audio that is silent, loud, denormal or not finite.
//
// Bound: with A the largest finite input peak so far (filters and the latency carry earlier
// blocks into later ones), every output sample is finite and at most
// 2 A 10^((84 + 84 + 24 + 24) / 20): the stereo and the mid/side stage can each lift a signal
// by at most 84 dB (curves drawn within -90 .. 0 dB over the -84 dB detector floor), gain
// compensation and output gain add at most 24 dB each, and the oversampling filters may
// overshoot by less than a factor of two.
//
// The sequence is reproducible from its seed (TESSIVAL_STRESS_SEED, printed on failure); only
// the curve publisher runs free, and no curve it can publish changes the bound.
#include <gtest/gtest.h>

#include <future>
#include <random>
#include <thread>

#include "MessagePump.h"
#include "ProcessorHarness.h"

using namespace tessival;
using Set = juce::AudioChannelSet;

namespace
{
unsigned stressSeed()
{
    if (const auto* text = std::getenv ("TESSIVAL_STRESS_SEED"))
        return (unsigned) std::strtoul (text, nullptr, 10);
    return 20261213u;
}

enum class Content
{
    noise,
    silence,
    dc,
    fullScaleSquare,
    loud,      // +40 dBFS peaks
    denormals,
    nonFinite
};

std::vector<CurveNode> randomCurve (std::mt19937& rng)
{
    std::uniform_real_distribution<float> level (-90.0f, 0.0f);
    std::uniform_int_distribution<int> count (2, 10);
    std::vector<float> xs { -90.0f, 0.0f };
    for (int i = count (rng) - 2; i > 0; --i)
        xs.push_back (level (rng));
    std::sort (xs.begin(), xs.end());
    xs.erase (std::unique (xs.begin(), xs.end(), [] (float a, float b) { return b - a < 0.01f; }), xs.end());
    std::vector<CurveNode> nodes;
    for (auto x : xs)
        nodes.push_back ({ x, level (rng) });
    return nodes;
}

// Everything the audio thread does, with its own random sequence.
class AudioThreadScript
{
public:
    AudioThreadScript (TessivalAudioProcessor& p, unsigned seed) : processor (p), rng (seed) {}

    // Runs one step; returns true when the message thread should save and reload a chunk now.
    bool step()
    {
        const auto action = std::uniform_int_distribution<int> (0, 99) (rng);
        if (action < 6)
            reconfigure();
        else if (action < 30)
            automate();
        else if (action < 34)
            return true;
        else
            processOneBlock();
        return false;
    }

    void reconfigure()
    {
        static const Set layouts[] { Set::mono(), Set::stereo(), Set::createLCR(), Set::quadraphonic(),
                                     Set::create5point1(), Set::create7point1(), Set::create7point1point4() };
        static const Set sidechains[] { Set::disabled(), Set::mono(), Set::stereo() };
        static const double rates[] { 22050.0, 44100.0, 48000.0, 88200.0, 96000.0, 176400.0, 192000.0 };

        processor.releaseResources();
        juce::AudioProcessor::BusesLayout buses;
        const auto& layout = layouts[pick (std::size (layouts))];
        buses.inputBuses = { layout, sidechains[pick (std::size (sidechains))] };
        buses.outputBuses = { layout };
        EXPECT_TRUE (processor.setBusesLayout (buses));
        preparedBlock = std::uniform_int_distribution<int> (1, 2048) (rng);
        processor.prepareToPlay (rates[pick (std::size (rates))], preparedBlock);
    }

    void automate()
    {
        const auto& params = processor.getParameters();
        auto* param = params[(int) pick ((std::size_t) params.size())];
        param->setValueNotifyingHost (std::uniform_real_distribution<float> (0.0f, 1.0f) (rng));
    }

    void processOneBlock()
    {
        const int sizes[] { 0, 1, 2 * std::uniform_int_distribution<int> (0, 300) (rng) + 1, preparedBlock, 2 * preparedBlock + 3 };
        const auto n = sizes[pick (std::size (sizes))];
        const auto channels = std::max (processor.getTotalNumInputChannels(), processor.getTotalNumOutputChannels());
        juce::AudioBuffer<float> buffer (channels, n);

        const auto content = (Content) pick (7);
        float peak = 0.0f;
        std::uniform_real_distribution<float> unit (-1.0f, 1.0f);
        for (int ch = 0; ch < channels; ++ch)
            for (int i = 0; i < n; ++i)
            {
                float x = 0.0f;
                switch (content)
                {
                    case Content::noise: x = unit (rng); break;
                    case Content::silence: x = 0.0f; break;
                    case Content::dc: x = 0.7f; break;
                    case Content::fullScaleSquare: x = (i / 37) % 2 == 0 ? 1.0f : -1.0f; break;
                    case Content::loud: x = 100.0f * unit (rng); break;
                    case Content::denormals: x = std::numeric_limits<float>::denorm_min() * (float) (1 + i % 1000); break;
                    case Content::nonFinite: x = i % 5 == 0 ? std::numeric_limits<float>::quiet_NaN() : (i % 5 == 1 ? std::numeric_limits<float>::infinity() : unit (rng)); break;
                }
                buffer.setSample (ch, i, x);
                peak = std::max (peak, std::abs (x));
            }

        juce::MidiBuffer midi;
        processor.processBlock (buffer, midi);
        ++blocks;

        if (content == Content::nonFinite)
            return; // the bad samples themselves may pass through; the next block must be clean

        largestPeak = std::max (largestPeak, peak);
        const auto bound = 2.0f * std::max (largestPeak, 1e-3f) * std::pow (10.0f, (84.0f + 84.0f + 24.0f + 24.0f) / 20.0f);
        for (int ch = 0; ch < processor.getMainBusNumOutputChannels(); ++ch)
            for (int i = 0; i < n; ++i)
            {
                const auto y = buffer.getSample (ch, i);
                ASSERT_TRUE (std::isfinite (y) && std::abs (y) <= bound)
                    << "block " << blocks << " channel " << ch << " sample " << i << " = " << y << ", largest input peak " << largestPeak;
            }
        ASSERT_TRUE (std::isfinite (processor.gainMatch().deltaPeakDb()) && std::isfinite (processor.gainMatch().deltaEnergyDb()));
    }

    int blocks = 0;

private:
    std::size_t pick (std::size_t count) { return std::uniform_int_distribution<std::size_t> (0, count - 1) (rng); }

    TessivalAudioProcessor& processor;
    std::mt19937 rng;
    int preparedBlock = 512;
    float largestPeak = 0.0f;
};
} // namespace

TEST (HostileHost, SurvivesASeededSequenceOfWhatHostsDo)
{
    const auto seed = stressSeed();
    RecordProperty ("seed", (int) seed);
    SCOPED_TRACE ("TESSIVAL_STRESS_SEED=" + std::to_string (seed));

    TessivalAudioProcessor processor;
    processor.prepareToPlay (48000.0, 512);

    std::atomic<bool> stop { false };
    std::thread publisher ([&processor, &stop, seed] {
        std::mt19937 rng (seed + 1);
        while (! stop.load())
        {
            const auto index = (int) (rng() % 3);
            auto nodes = randomCurve (rng);
            processor.setCurve (index, nodes, SegmentKinds (nodes.size(), (std::uint8_t) (rng() % 2)), false);
            std::this_thread::yield();
        }
    });

    // The audio thread runs the script; between its blocks it hands chunk round trips to this,
    // the message thread, and waits for them, as a host saving a session would.
    std::promise<void> audioDone;
    std::atomic<bool> chunkRequested { false }, chunkDone { false };
    AudioThreadScript script (processor, seed);
    std::thread audio ([&] {
        for (int step = 0; step < 1500 && ! ::testing::Test::HasFatalFailure(); ++step)
            if (script.step())
            {
                chunkDone = false;
                chunkRequested = true;
                while (! chunkDone.load())
                    std::this_thread::yield();
            }
        audioDone.set_value();
    });

    auto finished = audioDone.get_future();
    while (finished.wait_for (std::chrono::milliseconds (0)) != std::future_status::ready)
    {
        if (chunkRequested.exchange (false))
        {
            juce::MemoryBlock chunk;
            processor.getStateInformation (chunk);
            processor.setStateInformation (chunk.getData(), (int) chunk.getSize());
            chunkDone = true;
        }
        processor.state().applyPendingPresetModification();
        std::this_thread::yield();
    }

    stop = true;
    audio.join();
    publisher.join();
    EXPECT_GT (script.blocks, 500);
}
