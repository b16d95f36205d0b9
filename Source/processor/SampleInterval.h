#pragma once

#include <algorithm>

namespace tessival
{
/*  Paces work that need not run every block (the host may send blocks of a few samples): it
    falls due once an interval of audio has been counted since it last ran, or at once when
    made due. Audio thread.
*/
class SampleInterval
{
public:
    // Due this many times per second of audio, and due at the next block.
    void prepare (double hostRate, double timesPerSecond) noexcept
    {
        interval = std::max ((int) (hostRate / timesPerSecond), 1);
        makeDue();
    }

    void count (int numSamples) noexcept { counted += numSamples; }
    void makeDue() noexcept { counted = interval; }

    // True when due; counting then starts again.
    bool takeDue() noexcept
    {
        if (counted < interval)
            return false;
        counted = 0;
        return true;
    }

private:
    int interval = 1, counted = 1;
};
} // namespace tessival
