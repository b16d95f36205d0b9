/*
 * Turns the engine's per-block state into what the editor reads: prepare resets the frame clock,
 * the pending frames and the ring's read position, and beginBlock updates timing, the frame
 * clock's rate and the latest values this block will not produce. Each frame from the stereo stage
 * either goes straight into the ring or, when the mid/side stage runs, waits in a fixed array of
 * pending frames. The mid/side stage then completes those frames, or passes them on unchanged, in
 * sample order. flushPending pushes whatever is left; beginBlock discards pending frames that were
 * never flushed.
 */
#include "processor/AnalysisFeed.h"

#include <algorithm>
#include <chrono>
#include <cmath>

namespace tessival
{
using Field = AnalysisFrame::Field;

int AnalysisFeed::framesPerBlockFor (int numSamples, double hostRate) noexcept
{
    // This is the number of 60 Hz frames a block can span, rounded up, plus two, kept within
    // 3..10. For example, 512 samples at 48 kHz give ceil(0.64) + 2 = 3, and 4096 samples at 44.1
    // kHz give ceil(5.57) + 2 = 8.
    const auto frames = (int) std::ceil ((double) std::max (numSamples, 1) / std::max (hostRate, 1.0) * 60.0) + 2;
    return std::clamp (frames, 3, 10);
}

void AnalysisFeed::prepare (double hostRate, int maxBlockSize) noexcept
{
    perBlock.store (framesPerBlockFor (maxBlockSize, hostRate));
    // The value -1 never matches a block size, so the first beginBlock always works out perBlock
    // again for the real block.
    perBlockSize = -1;
    stampRefresh.prepare (hostRate, 100.0);
    interval = countdown = std::max (hostRate / 60.0, 1.0);
    intervalRate = hostRate;
    // Frames held from before prepare are dropped, and the consumer skips what the ring already
    // holds, so the editor never shows audio from before the reset.
    clearPending();
    frames.requestSkipToNewest();
    frames.resetDropped();
}

void AnalysisFeed::beginBlock (int numSamples, double hostRate, int rateFactor, bool bypassed, bool midSideRuns) noexcept
{
    stampRefresh.count (numSamples);
    if (stampRefresh.takeDue())
        processTime.store (clockSeconds(), std::memory_order_relaxed);

    blockSize.store (numSamples, std::memory_order_relaxed);
    if (numSamples != perBlockSize || hostRate != perBlockRate)
    {
        perBlock.store (framesPerBlockFor (numSamples, hostRate), std::memory_order_relaxed);
        perBlockSize = numSamples;
        perBlockRate = hostRate;
    }

    const auto rate = std::max (rateFactor * hostRate, 1.0);
    const auto newInterval = std::max (rate / 60.0, 1.0);
    // A change of rate scales the remaining countdown. For example, 400 of 800 samples left at 48
    // kHz becomes 800 of 1600 at 96 kHz; a result below 1 becomes 1.
    if (std::abs (intervalRate - rate) > 1e-6)
    {
        // Keep the fraction of the frame period already elapsed.
        const auto q = std::clamp (countdown / std::max (intervalRate / 60.0, 1.0), 0.0, 1.0) * newInterval;
        countdown = q < 1.0 ? 1.0 : std::min (newInterval, q);
        intervalRate = rate;
    }
    interval = newInterval;

    clearPending();

    // Zeroing these stops the editor from showing stale mid/side values while that stage is not
    // running.
    if (! midSideRuns)
        for (auto field : { Field::midLevel, Field::sideLevel, Field::midGainDb, Field::sideGainDb })
            setLatest (field, 0.0f);
    // Gain fields run from stereoGainDb0 to sideGainDb in the enum, so this range clears every
    // gain.
    if (bypassed)
        for (int field = Field::stereoGainDb0; field <= Field::sideGainDb; ++field)
            setLatest ((Field) field, 0.0f);
}

void AnalysisFeed::publishLatest (const AnalysisFrame& frame, int firstField, int lastField) noexcept
{
    for (int field = firstField; field <= lastField; ++field)
        setLatest ((Field) field, frame.values[(std::size_t) field]);
}

void AnalysisFeed::takeStereoFrame (int sampleIndex, AnalysisFrame frame, bool asymmetric, bool bypassed, bool midSideRuns) noexcept
{
    if (asymmetric)
        publishLatest (frame, Field::positiveLevel0, Field::negativeLevel1);
    else
        publishLatest (frame, Field::stereoLevel0, Field::stereoLevel1);

    if (bypassed)
    {
        // The frame's own gains are zeroed too, not only the published latest values.
        std::fill (frame.values.begin() + Field::stereoGainDb0, frame.values.end(), 0.0f);
        for (int field = Field::stereoGainDb0; field <= Field::sideGainDb; ++field)
            setLatest ((Field) field, 0.0f);
    }
    else if (asymmetric)
        publishLatest (frame, Field::positiveGainDb0, Field::negativeGainDb1);
    else
        publishLatest (frame, Field::stereoGainDb0, Field::stereoGainDb1);

    // A frame pushed directly carries the latest mid/side values, which beginBlock zeroes when
    // mid/side is off. A held frame gets them overwritten later by completeNextPending.
    for (auto field : { Field::midLevel, Field::sideLevel, Field::midGainDb, Field::sideGainDb })
        frame.values[(std::size_t) field] = latest (field);

    if (! midSideRuns)
    {
        frames.push (frame);
        return;
    }

    // If the pending array is full, the frame is counted as dropped in the ring.
    if (pendingCount < maxPending)
        pending[(std::size_t) pendingCount++] = { sampleIndex, frame };
    else
        frames.countDropped();
}

void AnalysisFeed::pushNextPendingUnchanged() noexcept
{
    // The caller must first check nextPendingSample, because nothing here checks that cursor is
    // below pendingCount.
    frames.push (pending[(std::size_t) cursor++].frame);
}

void AnalysisFeed::completeNextPending (float midLevel, float sideLevel, float midGainDb, float sideGainDb, bool bypassed) noexcept
{
    auto& frame = pending[(std::size_t) cursor++].frame;
    frame.values[Field::midLevel] = midLevel;
    frame.values[Field::sideLevel] = sideLevel;
    frame.values[Field::midGainDb] = bypassed ? 0.0f : midGainDb;
    frame.values[Field::sideGainDb] = bypassed ? 0.0f : sideGainDb;
    publishLatest (frame, Field::midLevel, Field::sideLevel);
    publishLatest (frame, Field::midGainDb, Field::sideGainDb);
    frames.push (frame);
}

void AnalysisFeed::flushPending() noexcept
{
    while (cursor < pendingCount)
        pushNextPendingUnchanged();
    clearPending();
}

void AnalysisFeed::clearPending() noexcept
{
    // Used slots go back to their defaults, so no stale frame survives into a later block.
    for (int i = 0; i < pendingCount; ++i)
        pending[(std::size_t) i] = {};
    pendingCount = cursor = 0;
}
} // namespace tessival
