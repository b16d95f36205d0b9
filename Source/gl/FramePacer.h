#pragma once

#include <array>

#include "processor/AnalysisFrame.h"

namespace tessival
{
/*  Analysis frames arrive in bursts, one block's worth at a time; the display shows them at the
    rate they were taken, 60 per second of wall time, so the history scrolls evenly whatever the
    host's block size. A burst larger than the queue drops its oldest frames: the display falls
    behind by at most one block. Render thread; time is passed in. */
class FramePacer
{
public:
    static constexpr int maxQueued = 16;
    static constexpr double releaseIntervalMs = 1000.0 / 60.0;

    // The queue's bound: the most frames one block produces (clamped to 1 .. maxQueued).
    void setCapacity (int frames) noexcept;
    void add (const AnalysisFrame& frame) noexcept;

    // Hands every frame due by nowMs to released (oldest first); the last becomes the displayed one.
    template <typename Released>
    void release (double nowMs, Released&& released)
    {
        // After an idle spell the next frame shows at once, not in a burst with banked time.
        if (idle && count > 0)
        {
            nextReleaseMs = nowMs;
            idle = false;
        }
        while (count > 0 && nextReleaseMs <= nowMs)
        {
            displayedFrame = queue[(std::size_t) head];
            head = (head + 1) % maxQueued;
            --count;
            hasDisplayedFrame = true;
            nextReleaseMs += releaseIntervalMs;
            released (displayedFrame);
        }
        if (count == 0)
            idle = true;
    }

    // Drops what is queued and shows frame from now on.
    void restartWith (const AnalysisFrame& frame) noexcept;

    bool hasDisplayed() const noexcept { return hasDisplayedFrame; }
    const AnalysisFrame& displayed() const noexcept { return displayedFrame; }
    int queued() const noexcept { return count; }

private:
    std::array<AnalysisFrame, maxQueued> queue {};
    int head = 0, count = 0, capacity = maxQueued;
    double nextReleaseMs = 0.0;
    bool idle = true;
    AnalysisFrame displayedFrame;
    bool hasDisplayedFrame = false;
};
} // namespace tessival
