#pragma once

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cmath>

#include "processor/AnalysisRing.h"
#include "processor/SampleInterval.h"

namespace tessival
{
/*  Samples the engine's detector levels and gains 60 times per second of processed audio,
    whatever the block size and processing rate, and publishes them: frames through the ring,
    the latest value of every field, and the block timing. Audio thread, except the getters
    and the consumer calls marked for the editor.
*/
class AnalysisFeed
{
public:
    static constexpr int maxPending = 16;

    void prepare (double hostRate, int maxBlockSize) noexcept;

    // Block start: timing, frame clock for this processing rate, and the latest values that
    // this block will not produce.
    void beginBlock (int numSamples, double hostRate, int rateFactor, bool bypassed, bool midSideRuns) noexcept;

    // Runs the frame clock over the next `length` processing-rate samples of the stereo stage and
    // calls takeAt (i) for each sample i of them at which a frame is due. The clock loses one per
    // sample; a frame is due where it reaches zero, and then it gains an interval. Whole runs of
    // samples are counted at once, which gives the same values: subtracting whole numbers from
    // the clock is exact.
    template <typename TakeAt>
    void runFrameClock (int length, TakeAt&& takeAt)
    {
        for (int done = 0;;)
        {
            const auto before = std::max ((int) std::ceil (countdown) - 1, 0); // samples before the next frame's
            if (before >= length - done)
            {
                countdown -= length - done;
                return;
            }
            done += before;
            countdown -= before + 1;
            countdown += interval;
            takeAt (done++);
        }
    }

    // A frame taken in the stereo stage, with its levels and gains filled in for the current
    // mode (the rest zero). Pushed at once, or held for the mid/side stage to complete.
    void takeStereoFrame (int sampleIndex, AnalysisFrame frame, bool asymmetric, bool bypassed, bool midSideRuns) noexcept;

    // The mid/side stage completes held frames in sample order.
    int nextPendingSample() const noexcept { return cursor < pendingCount ? pending[(std::size_t) cursor].sampleIndex : noPending; }
    void pushNextPendingUnchanged() noexcept;
    void completeNextPending (float midLevel, float sideLevel, float midGainDb, float sideGainDb, bool bypassed) noexcept;
    void flushPending() noexcept;

    static constexpr int noPending = 0x7fffffff;

    // For the editor (any thread).
    AnalysisRing& ring() noexcept { return frames; }
    const AnalysisRing& ring() const noexcept { return frames; }
    float latest (AnalysisFrame::Field field) const noexcept { return latestValues[(std::size_t) field].load (std::memory_order_relaxed); }
    void setLatest (AnalysisFrame::Field field, float value) noexcept { latestValues[(std::size_t) field].store (value, std::memory_order_relaxed); }
    int framesPerBlock() const noexcept { return perBlock.load (std::memory_order_relaxed); }
    // The start of a recent block: the latest, or one at most 10 ms of audio and a block before it.
    double lastProcessTime() const noexcept { return processTime.load (std::memory_order_relaxed); }
    int lastBlockSize() const noexcept { return blockSize.load (std::memory_order_relaxed); }

    // Frame clock, for tests and diagnostics.
    double frameInterval() const noexcept { return interval; }
    double frameCountdown() const noexcept { return countdown; }

    static int framesPerBlockFor (int numSamples, double hostRate) noexcept;

    // The clock of lastProcessTime (seconds of a steady clock): whoever compares against it reads this.
    static double clockSeconds() noexcept
    {
        return std::chrono::duration<double> (std::chrono::steady_clock::now().time_since_epoch()).count();
    }

private:
    struct PendingFrame
    {
        int sampleIndex = -1;
        AnalysisFrame frame;
    };

    void publishLatest (const AnalysisFrame& frame, int firstField, int lastField) noexcept;
    void clearPending() noexcept;

    AnalysisRing frames;
    std::array<std::atomic<float>, AnalysisFrame::numFields> latestValues {};
    std::array<PendingFrame, maxPending> pending {};
    int pendingCount = 0, cursor = 0;

    double interval = 800.0, countdown = 800.0, intervalRate = 44100.0;
    // Reading the clock costs as much as a few dozen samples' processing. The audio-stop check
    // allows at least 0.2 s, so the time is stamped once per 10 ms of audio; the first block
    // after prepare always stamps.
    SampleInterval stampRefresh;
    std::atomic<int> perBlock { 4 };
    // What perBlock was last worked out for.
    int perBlockSize = -1;
    double perBlockRate = 0.0;
    std::atomic<double> processTime { 0.0 };
    std::atomic<int> blockSize { 0 };
};
} // namespace tessival
