// Whatever a user or a host changes while audio plays reaches the output without a step.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "ProcessorHarness.h"

using namespace tessival;
using namespace tessival::test;

namespace
{
constexpr double rate = 48000.0;
constexpr int changeAt = 12000; // 250 ms in
constexpr int length = 24000;
constexpr int settledAfter = 2880; // 60 ms
constexpr float amplitude = 0.25118864f; // -12 dBFS

const std::vector<CurveNode> cutBy12 { { -90, -102 }, { -45, -57 }, { 0, -12 } };
const std::vector<CurveNode> cutBy6 { { -90, -96 }, { -45, -51 }, { 0, -6 } };
// Cuts 12 dB at the sine's level, nothing below -60 dB.
const std::vector<CurveNode> cutAbove40 { { -90, -90 }, { -60, -60 }, { -40, -52 }, { 0, -12 } };
const SegmentKinds straight3 { 1, 1 }, straight4 { 1, 1, 1 };

// The right channel is half the left: mid and side both carry signal, and the left channel
// hears every kind of change.
juce::AudioBuffer<float> steadySine (int from, int samples)
{
    return makeSignal (2, samples, [from] (int ch, int i) { return (ch == 0 ? 1.0f : 0.5f) * sine (amplitude, 997.0, rate, from + i); });
}

using Step = std::function<void (ProcessorHarness&)>;

struct Change
{
    const char* name;
    Step before;        // set before audio starts
    Step change;        // at the block boundary at changeAt
    float stepDb;       // how the left channel's gain moves
    juce::AudioChannelSet sidechain = juce::AudioChannelSet::disabled();
};

// A chunk of a processor set up by `setUp`, as a host would have saved it.
juce::MemoryBlock chunkOf (const Step& setUp)
{
    ProcessorHarness other;
    other.set ("mix", 100.0f);
    setUp (other);
    juce::MemoryBlock chunk;
    other.processor.getStateInformation (chunk);
    return chunk;
}

// The left channel's output for the steady sine, in blocks of blockSize, with a block boundary
// at changeAt where the change is applied (with no change the settings stay).
juce::AudioBuffer<float> render (const Change& c, int blockSize, bool changeFirst = false)
{
    ProcessorHarness h (juce::AudioChannelSet::stereo(), c.sidechain);
    h.set ("mix", 100.0f); // fully wet: the output follows the curve
    c.before (h);
    if (changeFirst)
        c.change (h);
    h.prepare (rate, 512);
    auto output = h.run (steadySine (0, changeAt), blockSize);
    if (! changeFirst)
        c.change (h);
    const auto rest = h.run (steadySine (changeAt, length - changeAt), blockSize);
    output.setSize (2, length, true);
    output.copyFrom (0, changeAt, rest, 0, 0, length - changeAt);
    output.copyFrom (1, changeAt, rest, 1, 0, length - changeAt);
    return output;
}

// Output over input in dB at the left channel's loud samples (NaN elsewhere). Near the zero
// crossings the asymmetric high-pass's phase shift alone would move the ratio by tenths of a dB.
std::vector<double> gainsDb (const juce::AudioBuffer<float>& output)
{
    std::vector<double> gains ((std::size_t) length, std::nan (""));
    for (int i = 0; i < length; ++i)
    {
        const auto in = (double) sine (amplitude, 997.0, rate, i);
        if (std::abs (in) > 0.7 * amplitude)
            gains[(std::size_t) i] = 20.0 * std::log10 (std::abs ((double) output.getSample (0, i) / in));
    }
    return gains;
}

double meanGainDb (const std::vector<double>& gains, int from, int to)
{
    double sum = 0.0;
    int count = 0;
    for (int i = from; i < to; ++i)
        if (! std::isnan (gains[(std::size_t) i]))
        {
            sum += gains[(std::size_t) i];
            ++count;
        }
    return sum / count;
}

Step setting (const char* id, float value)
{
    return [id, value] (ProcessorHarness& h) { h.set (id, value); };
}

Step curve (int index, std::vector<CurveNode> nodes, SegmentKinds kinds)
{
    return [=] (ProcessorHarness& h) { ASSERT_TRUE (h.processor.setCurve (index, nodes, kinds, false)); };
}

Step both (Step a, Step b)
{
    return [=] (ProcessorHarness& h) {
        a (h);
        b (h);
    };
}

Step restoring (const Step& setUp)
{
    return [chunk = chunkOf (setUp)] (ProcessorHarness& h) { h.processor.setStateInformation (chunk.getData(), (int) chunk.getSize()); };
}

Step solo (int mode)
{
    return [mode] (ProcessorHarness& h) { h.processor.soloMode = mode; };
}

const Step nothing = [] (ProcessorHarness&) {};
const auto cutMain = curve (mainCurve, cutBy12, straight3);
const auto quickFollowers = both (setting ("attack", 1.0f), setting ("release", 5.0f));

double decibels (double gain) { return 20.0 * std::log10 (gain); }
} // namespace

TEST (ClickFreeChanges, EveryChangeWhileAudioPlaysMovesTheGainSmoothlyToItsNewValueWhateverTheBlocks)
{
    // Left and right of the mid/side stage: mid 0.75, side 0.25 of the left channel.
    const auto gain6 = (float) juce::Decibels::decibelsToGain (-6.0);
    const Change changes[] {
        { "outGain +12 dB (automation)", nothing, setting ("outGain", 12.0f), 12.0f },
        { "mix 100 % -> 0 % under a 12 dB cut", cutMain, setting ("mix", 0.0f), 12.0f },
        { "mix 100 % -> 50 % under a 12 dB cut", cutMain, setting ("mix", 50.0f), (float) decibels (0.625) + 12.0f },
        { "gain compensation on under a 12 dB cut", cutMain, setting ("gainCompEnable", 1.0f), std::nanf ("") },
        { "identity curve -> 12 dB cut (published)", nothing, cutMain, -12.0f },
        { "12 dB cut -> 6 dB cut (published)", cutMain, curve (mainCurve, cutBy6, straight3), 6.0f },
        { "main curve switched off", cutMain, [] (ProcessorHarness& h) { h.processor.curveEnableMask = 6; }, 12.0f },
        { "mid curve drawn: the mid/side stage starts", nothing, curve (midCurve, cutBy12, straight3),
          (float) decibels (0.75 * 0.25 + 0.25) },
        { "mid curve reset: the mid/side stage stops", curve (midCurve, cutBy12, straight3),
          [] (ProcessorHarness& h) { h.processor.resetCurve (midCurve, false); }, -(float) decibels (0.75 * 0.25 + 0.25) },
        { "solo mid", nothing, solo (1), (float) decibels (0.75) },
        { "solo side", nothing, solo (2), (float) decibels (0.25) },
        { "solo side -> solo mid", solo (2), solo (1), (float) decibels (0.75 / 0.25) },
        { "asymmetric mode on", cutMain, setting ("asymMode", 1.0f), 0.0f },
        { "asymmetric mode off", both (cutMain, setting ("asymMode", 1.0f)), setting ("asymMode", 0.0f), 0.0f },
        { "mid to side on", curve (midCurve, cutBy12, straight3), setting ("midToSide", 1.0f), 0.0f },
        { "sidechain source: a silent external one", both (quickFollowers, curve (mainCurve, cutAbove40, straight4)),
          setting ("scSource", 1.0f), 12.0f, juce::AudioChannelSet::stereo() },
        { "state restored: another curve, output gain and mix", nothing,
          restoring (both (cutMain, both (setting ("outGain", -6.0f), setting ("mix", 50.0f)))),
          (float) decibels (0.625 * gain6) },
        { "state restored: cut curves on both stages, asymmetric", nothing,
          restoring (both (both (cutMain, curve (midCurve, cutBy6, straight3)), both (setting ("outGain", -6.0f), setting ("asymMode", 1.0f)))),
          (float) decibels (0.25 * (gain6 * 0.75 + 0.25) * gain6) },
    };

    for (const auto& c : changes)
    {
        SCOPED_TRACE (c.name);
        const auto reference = gainsDb (render (c, 512, true)); // changed before the audio started
        const auto at512 = render (c, 512);
        const auto gains = gainsDb (at512);

        // Never a step: neighbouring loud samples, from before the change on (the followers
        // rising from silence at the start are no change).
        auto largestStep = 0.0;
        for (int i = changeAt - 1000; i < length; ++i)
            if (! std::isnan (gains[(std::size_t) i]) && ! std::isnan (gains[(std::size_t) i - 1]))
                largestStep = std::max (largestStep, std::abs (gains[(std::size_t) i] - gains[(std::size_t) i - 1]));
        EXPECT_LE (largestStep, 0.2);


        // The change happened, and within 60 ms the output is what the new settings give.
        const auto before = meanGainDb (gains, changeAt - 2400, changeAt);
        const auto after = meanGainDb (reference, changeAt + settledAfter, length);
        if (std::isnan (c.stepDb))
        {
            EXPECT_GT (std::abs (after - before), 3.0);
        }
        else
        {
            EXPECT_NEAR (after - before, c.stepDb, 0.3);
        }
        for (int i = changeAt + settledAfter; i < length; ++i)
        {
            if (! std::isnan (gains[(std::size_t) i]))
            {
                ASSERT_NEAR (gains[(std::size_t) i], reference[(std::size_t) i], 0.05) << "sample " << i;
            }
        }

        // The same output whatever the blocks, ramps in flight included.
        for (const auto blockSize : { 1, 64, 333 })
        {
            const auto other = render (c, blockSize);
            auto largestDifference = 0.0f;
            for (int i = 0; i < length; ++i)
                largestDifference = std::max (largestDifference, std::abs (other.getSample (0, i) - at512.getSample (0, i)));
            EXPECT_LE (largestDifference, 1e-6f) << "blocks of " << blockSize;
        }
    }
}
