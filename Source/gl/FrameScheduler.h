#pragma once

namespace tessival
{
/*  When the editor asks its GL context for a frame: only when one is owed (something drawn
    changed, or an animation runs) and at most 60 times a second on average, whatever the
    display's swap behaviour. After a quiet spell the first frame comes at once, with no banked
    frames behind it. Message thread; time is passed in. */
class FrameScheduler
{
public:
    static constexpr double intervalMs = 1000.0 / 60.0;

    // True when a frame should be asked for now.
    bool shouldRequest (bool frameOwed, double nowMs) noexcept
    {
        if (! frameOwed || nowMs < nextSlotMs)
            return false;
        if (nowMs >= nextSlotMs + intervalMs)
            nextSlotMs = nowMs;
        nextSlotMs += intervalMs;
        return true;
    }

private:
    double nextSlotMs = -1.0e300;
};
} // namespace tessival
