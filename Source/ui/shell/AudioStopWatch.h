#pragma once

#include <algorithm>

namespace tessival
{
/*  Notices that the host stopped calling the processor (transport stopped, plug-in suspended), so
    the display can drop to silence once instead of freezing on the last levels. Message thread;
    times are seconds of the clock the processor stamps its blocks with. */
class AudioStopWatch
{
public:
    static constexpr double minimumTimeoutSeconds = 0.2;

    // Four blocks of silence, but never less than 0.2 s.
    static double timeoutSeconds (double sampleRate, int blockSize) noexcept
    {
        return std::max (4.0 * blockSize / sampleRate, minimumTimeoutSeconds);
    }

    // True exactly once when audio is found stopped; false again once blocks arrive.
    bool check (double sampleRate, int blockSize, double lastBlockSeconds, double nowSeconds) noexcept
    {
        if (sampleRate <= 1.0 || blockSize <= 0)
            return false;
        if (nowSeconds - lastBlockSeconds <= timeoutSeconds (sampleRate, blockSize))
        {
            stopped = false;
            return false;
        }
        if (stopped)
            return false;
        stopped = true;
        return true;
    }

    bool isStopped() const noexcept { return stopped; }

private:
    bool stopped = false;
};
} // namespace tessival
