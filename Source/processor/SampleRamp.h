#pragma once

#include <algorithm>
#include <cstdint>

namespace tessival
{
/*  How far a change spread over time has got, counted in samples of the processing rate from
    the change's first sample. Lengths are given in host-rate samples: at F times the host rate
    a change takes F times as many processing samples, so it lasts as long. A value is a
    function of the sample's position alone, so it does not depend on how a host cuts the audio
    into blocks.
*/
class FadeClock
{
public:
    void start (int hostSamples, int rateFactor) noexcept
    {
        done = 0;
        total = std::max<std::int64_t> ((std::int64_t) hostSamples * rateFactor, 1);
    }
    void finish() noexcept { done = total; }
    bool running() const noexcept { return done < total; }
    std::int64_t samplesLeft() const noexcept { return total - done; }

    // The share of the change reached so far, 0 .. 1.
    float reached() const noexcept { return shareAt (done); }

    // The share reached at each of the next n samples, then moves on by n.
    void fill (float* shares, int n) noexcept
    {
        for (int j = 0; j < n; ++j)
            shares[j] = shareAt (done + j + 1);
        advance (n);
    }
    void advance (int n) noexcept { done = std::min (done + n, total); }

private:
    float shareAt (std::int64_t position) const noexcept
    {
        return position >= total ? 1.0f : (float) ((double) position / (double) total);
    }

    std::int64_t done = 1, total = 1;
};

/*  A value that moves to each new target in a straight line over a fixed time, from wherever
    it is when the target changes. Audio thread.
*/
class LinearRamp
{
public:
    void setLength (int hostSamples) noexcept { length = std::max (hostSamples, 1); }

    // At the target at once.
    void settle (float value) noexcept
    {
        from = to = value;
        clock.finish();
    }

    void setTarget (float target, int rateFactor) noexcept
    {
        if (target == to)
            return;
        from = current();
        to = target;
        clock.start (length, rateFactor);
    }

    bool ramping() const noexcept { return clock.running(); }
    std::int64_t samplesLeft() const noexcept { return clock.samplesLeft(); }
    float target() const noexcept { return to; }
    float current() const noexcept { return valueAt (clock.reached()); }

    // The value at each of the next n samples, then moves on by n.
    void fill (float* values, int n) noexcept
    {
        clock.fill (values, n);
        for (int j = 0; j < n; ++j)
            values[j] = valueAt (values[j]);
    }
    void advance (int n) noexcept { clock.advance (n); }

private:
    float valueAt (float share) const noexcept { return share >= 1.0f ? to : from + (to - from) * share; }

    float from = 0.0f, to = 0.0f;
    int length = 1;
    FadeClock clock;
};
} // namespace tessival
