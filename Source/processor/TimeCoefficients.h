#pragma once

#include <array>
#include <atomic>
#include <cmath>

namespace tessival
{
inline constexpr int numRates = 4; // 1x, 2x, 4x, 8x the host rate

inline constexpr int rateFactor (int rateIndex) noexcept { return 1 << rateIndex; }

// One-pole coefficient for a time constant; times below 0.05 ms mean "follow at once".
inline double followerCoefficient (double ms, double rate) noexcept
{
    return ms < 0.05 ? 0.0 : std::exp (-1.0 / (ms * 0.001 * rate));
}

inline double rmsCoefficient (double ms, double rate) noexcept
{
    return ms > 0.0 ? std::exp (-1.0 / (ms * 0.001 * rate)) : 0.0;
}

struct RateCoefficients
{
    double attack = 0.0, release = 0.0, release2 = 0.0, rms = 0.0;
};

/*  The smoothing coefficients for every processing rate. Written by the parameter listener on
    whichever thread changed a time (and by prepare), read by the audio thread once per block;
    a block may see a new attack with an old release, which is harmless.
*/
class TimeCoefficients
{
public:
    void recompute (double hostRate, double attackMs, double releaseMs, double release2Ms, double rmsTimeMs) noexcept
    {
        for (int r = 0; r < numRates; ++r)
        {
            const auto rate = hostRate * rateFactor (r);
            auto& v = values[(std::size_t) r];
            v[0].store (followerCoefficient (attackMs, rate), std::memory_order_relaxed);
            v[1].store (followerCoefficient (releaseMs, rate), std::memory_order_relaxed);
            v[2].store (followerCoefficient (release2Ms, rate), std::memory_order_relaxed);
            v[3].store (rmsCoefficient (rmsTimeMs, rate), std::memory_order_relaxed);
        }
    }

    RateCoefficients forRate (int rateIndex) const noexcept
    {
        const auto& v = values[(std::size_t) rateIndex];
        return { v[0].load (std::memory_order_relaxed), v[1].load (std::memory_order_relaxed),
                 v[2].load (std::memory_order_relaxed), v[3].load (std::memory_order_relaxed) };
    }

private:
    std::array<std::array<std::atomic<double>, 4>, numRates> values {};
};
} // namespace tessival
