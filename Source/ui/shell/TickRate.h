#pragma once

namespace tessival
{
/*  How often the editor's tick runs: at the display's pace while anything moves, and slower once
    everything has rested a while, so that an idle editor wakes the machine less. The pointer
    brings the fast pace back at once; other changes are seen at the next slow tick. Message
    thread; time is passed in. */
class TickRate
{
public:
    static constexpr int activeMs = 16, restingMs = 50;
    static constexpr double restAfterMs = 1000.0;

    void activity (double nowMs) noexcept { lastActivityMs = nowMs; }
    int intervalAt (double nowMs) const noexcept { return nowMs - lastActivityMs < restAfterMs ? activeMs : restingMs; }

private:
    double lastActivityMs = 0.0;
};
} // namespace tessival
