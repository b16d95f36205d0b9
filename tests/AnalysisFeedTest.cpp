// The editor's view of the engine: frames at 60 per second of audio, a ring that never
// blocks, and the gain-match measurements.
#include <gtest/gtest.h>

#include <thread>

#include "ProcessorHarness.h"
#include "processor/OversamplingSwitch.h"

using namespace tessival;
using namespace tessival::test;
using F = AnalysisFrame;

namespace
{
// At 60 frames per second of audio, one frame falls every 800 samples at this rate.
constexpr double rate = 48000.0;

// Sized to the ring's capacity so one drain empties it, then trimmed to the number of frames read.
std::vector<AnalysisFrame> drain (TessivalAudioProcessor& p)
{
    std::vector<AnalysisFrame> frames (AnalysisRing::capacity);
    frames.resize ((size_t) p.analysisFeed().ring().drain (frames.data(), (int) frames.size()));
    return frames;
}

// Left 440 Hz, right 660 Hz.
juce::AudioBuffer<float> tone (int samples, float amplitude = 0.3f)
{
    return makeSignal (2, samples, [amplitude] (int ch, int i) { return sine (amplitude, ch == 0 ? 440.0 : 660.0, rate, i); });
}
} // namespace

// One second in 480-sample blocks must give 60 frames at both settings. The interval is counted in
// processing-rate samples: it reads 800 after prepare and 3200 once audio has run at setting 2,
// four times the base rate by these numbers.
TEST (AnalysisFeed, SixtyFramesPerSecondOfAudioAtEveryProcessingRate)
{
    for (int index : { 0, 2 })
    {
        ProcessorHarness h;
        h.set ("oversampling", (float) index);
        h.prepare (rate, 480);
        EXPECT_DOUBLE_EQ (h.processor.analysisFeed().frameInterval(), 800.0);
        h.run (tone (48000), 480);
        EXPECT_EQ (drain (h.processor).size(), 60u) << index;
        EXPECT_DOUBLE_EQ (h.processor.analysisFeed().frameInterval(), index == 0 ? 800.0 : 3200.0);
    }
}

// With frames of 800 samples, 64 samples need 1 frame, plus 2 is 3. 2400 need 3, plus 2 is 5. 8192
// need 11 and are capped at 10, and 0 gets the minimum 3. The run then follows the block actually
// delivered, 2400 samples, though prepared for 64.
TEST (AnalysisFeed, FramesPerBlockCoversTheBlockWithTwoToSpareWithinThreeToTen)
{
    EXPECT_EQ (AnalysisFeed::framesPerBlockFor (64, rate), 3);
    EXPECT_EQ (AnalysisFeed::framesPerBlockFor (2400, rate), 5);
    EXPECT_EQ (AnalysisFeed::framesPerBlockFor (8192, rate), 10);
    EXPECT_EQ (AnalysisFeed::framesPerBlockFor (0, rate), 3);

    ProcessorHarness h;
    h.prepare (rate, 64);
    h.run (tone (2400), 2400);
    EXPECT_EQ (h.processor.analysisFeed().framesPerBlock(), 5);
    EXPECT_EQ (h.processor.analysisFeed().lastBlockSize(), 2400);
    EXPECT_GT (h.processor.analysisFeed().lastProcessTime(), 0.0);
}

// The audio-stop check allows at least 0.2 s since the stamp, so a stamp may lag the latest block
// by a little, never by more than 10 ms of audio and a block; small blocks then read the clock far less often.
TEST (AnalysisFeed, BlockTimeIsStampedAtTheFirstBlockAndEveryTenMillisecondsOfAudio)
{
    // At 48 kHz, 10 ms is 480 samples, and the blocks here are 64. The clock wait makes sure a new
    // stamp would read later than the old one.
    AnalysisFeed feed;
    feed.prepare (48000.0, 64);
    auto stampAfter = [&feed] (int numBlocks) {
        for (int b = 0; b < numBlocks; ++b)
            feed.beginBlock (64, 48000.0, 1, false, false);
        return feed.lastProcessTime();
    };
    auto waitForTheClock = [] (double since) {
        while (AnalysisFeed::clockSeconds() <= since + 1e-4) {}
    };

    const auto first = stampAfter (1);
    EXPECT_GT (first, 0.0);
    waitForTheClock (first);
    EXPECT_EQ (stampAfter (7), first); // these begin at most 448 samples after the stamped one
    EXPECT_GT (stampAfter (1), first); // this one 512 samples after: over 10 ms

    // After prepare, the next block is stamped at once, however few samples have passed.
    feed.prepare (48000.0, 64);
    const auto beforePrepare = feed.lastProcessTime();
    waitForTheClock (beforePrepare);
    EXPECT_GT (stampAfter (1), beforePrepare);
}

TEST (AnalysisFeed, AFullRingDropsTheNewFrameAndLeavesTheIndicesAlone)
{
    // Filled to capacity - 1, which the ring holds as full. The next push is counted as dropped,
    // neither position moves, and the frames already in come out in order.
    AnalysisRing ring;
    AnalysisFrame frame;
    for (int i = 0; i < AnalysisRing::capacity - 1; ++i)
    {
        frame.values[0] = (float) i;
        ring.push (frame);
    }
    EXPECT_EQ (ring.droppedFrames(), 0);
    const auto write = ring.writePosition(), read = ring.readPosition();

    ring.push (frame);
    EXPECT_EQ (ring.droppedFrames(), 1);
    EXPECT_EQ (ring.writePosition(), write);
    EXPECT_EQ (ring.readPosition(), read);

    std::vector<AnalysisFrame> out (AnalysisRing::capacity);
    ASSERT_EQ (ring.drain (out.data(), (int) out.size()), AnalysisRing::capacity - 1);
    for (int i = 0; i < AnalysisRing::capacity - 1; ++i)
        ASSERT_EQ (out[(size_t) i].values[0], (float) i);
}

// 17 × 800 + 10 = 13610 samples in one block prepared for 16384: 17 frames are due, 16 are kept
// and 1 is counted as dropped. Each kept frame shows a mid level and a cut on the mid gain.
TEST (AnalysisFeed, MidSideBlocksHoldAtMostSixteenFramesAndDropTheRest)
{
    ProcessorHarness h;
    ASSERT_TRUE (h.processor.setCurve (midCurve, { { -90, -90 }, { -40, -50 }, { 0, -30 } }, {}, false));
    h.prepare (rate, 16384);
    h.run (tone (17 * 800 + 10), 17 * 800 + 10); // 17 frames fall in this one block

    const auto frames = drain (h.processor);
    EXPECT_EQ (frames.size(), 16u);
    EXPECT_EQ (h.processor.analysisFeed().ring().droppedFrames(), 1);
    for (const auto& frame : frames)
    {
        EXPECT_GT (frame.values[F::midLevel], 0.0f);
        EXPECT_LT (frame.values[F::midGainDb], 0.0f);
    }
}

TEST (AnalysisFeed, FramesCarryLevelsAndGainsOfTheModeAndNoGainsWhileBypassed)
{
    ProcessorHarness h;
    ASSERT_TRUE (h.processor.setCurve (mainCurve, { { -90, -110 }, { 0, -20 } }, { 1 }, false)); // -20 dB
    h.prepare (rate, 800);
    h.run (tone (8000), 800);
    auto frames = drain (h.processor);
    ASSERT_FALSE (frames.empty());
    const auto& last = frames.back();
    // With the stereo curve only the stereo fields fill: the positive and mid fields stay 0.
    EXPECT_FALSE (last.flag);
    EXPECT_GT (last.values[F::stereoLevel0], 0.0f);
    EXPECT_NEAR (last.values[F::stereoGainDb0], -20.0f, 1e-3f);
    EXPECT_NEAR (last.values[F::stereoGainDb1], -20.0f, 1e-3f);
    EXPECT_EQ (last.values[F::positiveLevel0], 0.0f);
    EXPECT_EQ (last.values[F::midLevel], 0.0f);
    EXPECT_NEAR (h.processor.analysisFeed().latest (F::stereoGainDb0), -20.0f, 1e-3f);

    // Under bypass, every gain field from stereoGainDb0 to sideGainDb is 0 while the levels are
    // still reported, and both gain-match differences are 0.
    h.set ("bypass", 1.0f);
    h.run (tone (8000), 800);
    frames = drain (h.processor);
    ASSERT_FALSE (frames.empty());
    for (const auto& frame : frames)
        for (int field = F::stereoGainDb0; field <= F::sideGainDb; ++field)
            ASSERT_EQ (frame.values[(size_t) field], 0.0f);
    EXPECT_GT (frames.back().values[F::stereoLevel0], 0.0f);
    EXPECT_EQ (h.processor.gainMatch().deltaPeakDb(), 0.0f);
    EXPECT_EQ (h.processor.gainMatch().deltaEnergyDb(), 0.0f);
}

// 200 of 800 samples leaves 600 counting down. The fade runs at the old rate, leaving 600 -
// fadeOut. At 8x the remaining fraction of 800 is scaled to 6400, and the 100-sample block then
// takes 800 processing-rate samples off it.
TEST (AnalysisFeed, ChangingTheProcessingRateMidPeriodKeepsTheElapsedFraction)
{
    ProcessorHarness h;
    h.prepare (rate, 1024);
    h.run (tone (200), 200); // a quarter of the 800-sample period has passed
    EXPECT_DOUBLE_EQ (h.processor.analysisFeed().frameCountdown(), 600.0);

    h.set ("oversampling", 3.0f);
    const auto fadeOut = (int) std::lround (rate * OversamplingSwitch::fadeSeconds);
    h.run (tone (fadeOut), fadeOut); // the output fades out before the factor switches
    EXPECT_DOUBLE_EQ (h.processor.analysisFeed().frameInterval(), 800.0);
    h.run (tone (100), 100); // 800 samples at 8x
    EXPECT_DOUBLE_EQ (h.processor.analysisFeed().frameInterval(), 6400.0);
    EXPECT_DOUBLE_EQ (h.processor.analysisFeed().frameCountdown(), (600.0 - fadeOut) / 800.0 * 6400.0 - 800.0);
}

// Small blocks refresh the differences every 10 ms of audio rather than every block.
TEST (GainMatch, OutputGainShowsAsPeakAndEnergyDifference)
{
    // With 6 dB of output gain, both differences must read 6 dB at each block size. 37 fits no
    // whole number of times into the 480 samples of 10 ms.
    for (const auto blockSize : { 512, 64, 37 })
    {
        ProcessorHarness h;
        h.set ("outGain", 6.0f);
        h.prepare (rate, blockSize);
        h.run (tone ((int) rate * 6, 0.25f), blockSize);
        EXPECT_NEAR (h.processor.gainMatch().deltaPeakDb(), 6.0f, 0.1f) << blockSize;
        EXPECT_NEAR (h.processor.gainMatch().deltaEnergyDb(), 6.0f, 0.1f) << blockSize;
    }
}

// Amplitude 1e-6 is -120 dBFS; with 24 dB of gain the output is about -96. Both sides are then
// below -84, so the energy difference is 0 while the peak difference still shows 24.
TEST (GainMatch, EnergyDifferenceIsZeroWhenBothSidesAreBelowMinusEightyFour)
{
    ProcessorHarness h;
    h.set ("outGain", 24.0f);
    h.prepare (rate, 512);
    h.run (tone ((int) rate * 3, 1e-6f), 512);
    EXPECT_EQ (h.processor.gainMatch().deltaEnergyDb(), 0.0f);
    EXPECT_NEAR (h.processor.gainMatch().deltaPeakDb(), 24.0f, 0.1f);
}

// Run under ThreadSanitizer in the checked build: the audio thread processes while the render
// thread drains frames and reads every published value.
TEST (AnalysisFeed, DrainingAndReadingWhileTheAudioThreadProcessesIsRaceFree)
{
    // 400 blocks of 256 are 102400 samples, or 128 frames of 800, and every one must reach the
    // drains. The values read are summed into sink and checked, so the reads stay in the program.
    ProcessorHarness h;
    ASSERT_TRUE (h.processor.setCurve (midCurve, { { -90, -90 }, { -40, -50 }, { 0, -30 } }, {}, false));
    h.prepare (rate, 256);
    std::atomic<bool> done { false };

    std::thread audio ([&] {
        juce::AudioBuffer<float> buffer (2, 256);
        juce::MidiBuffer midi;
        for (int block = 0; block < 400; ++block)
        {
            for (int ch = 0; ch < 2; ++ch)
                for (int i = 0; i < 256; ++i)
                    buffer.setSample (ch, i, sine (0.3f, 300.0, rate, block * 256 + i));
            h.processor.processBlock (buffer, midi);
        }
        done = true;
    });

    std::vector<AnalysisFrame> frames (AnalysisRing::capacity);
    int drained = 0;
    float sink = 0.0f;
    while (! done.load())
    {
        drained += h.processor.analysisFeed().ring().drain (frames.data(), (int) frames.size());
        auto& feed = h.processor.analysisFeed();
        sink += feed.latest (F::midGainDb) + (float) feed.framesPerBlock() + (float) feed.lastBlockSize()
              + h.processor.gainMatch().deltaPeakDb() + h.processor.gainMatch().deltaEnergyDb();
    }
    audio.join();
    drained += h.processor.analysisFeed().ring().drain (frames.data(), (int) frames.size());
    EXPECT_EQ (drained, 400 * 256 / 800);
    EXPECT_TRUE (std::isfinite (sink));
}
