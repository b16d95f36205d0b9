#pragma once

#include <cmath>
#include <cstdint>
#include <cstring>

// log10 and 10^x for the per-sample detector path, where the C library's versions dominated
// the cost. Both are accurate to about 1e-10 relative over the range the detector uses, far
// below what a level display or a gain could show (0.01 dB is 1e-3 relative).
namespace tessival::fastmath
{
// log2 of a positive, finite, normal double.
inline double log2 (double x) noexcept
{
    std::uint64_t bits;
    std::memcpy (&bits, &x, sizeof bits);
    auto exponent = (int) ((bits >> 52) & 0x7ff) - 1023;
    bits = (bits & 0x000fffffffffffffull) | 0x3ff0000000000000ull;
    double m;
    std::memcpy (&m, &bits, sizeof m);
    if (m > 1.4142135623730951)
    {
        m *= 0.5;
        ++exponent;
    }

    // log(m) = 2 atanh(t), t = (m - 1) / (m + 1), |t| <= 0.1716: the odd series converges fast.
    const auto t = (m - 1.0) / (m + 1.0);
    const auto t2 = t * t;
    const auto series = t * (2.0 + t2 * (2.0 / 3.0 + t2 * (2.0 / 5.0 + t2 * (2.0 / 7.0 + t2 * (2.0 / 9.0 + t2 * (2.0 / 11.0))))));
    return exponent + series * 1.4426950408889634; // 1 / ln 2
}

// 2^x for x within the range of normal doubles.
inline double exp2 (double x) noexcept
{
    x = x < -1020.0 ? -1020.0 : (x > 1020.0 ? 1020.0 : x);
    const auto n = std::nearbyint (x);
    const auto f = (x - n) * 0.6931471805599453; // |f| <= ln 2 / 2
    const auto p = 1.0 + f * (1.0 + f * (1.0 / 2 + f * (1.0 / 6 + f * (1.0 / 24 + f * (1.0 / 120 + f * (1.0 / 720 + f * (1.0 / 5040 + f * (1.0 / 40320))))))));
    const auto bits = (std::uint64_t) ((std::int64_t) n + 1023) << 52;
    double scale;
    std::memcpy (&scale, &bits, sizeof scale);
    return p * scale;
}

inline double log10 (double x) noexcept { return log2 (x) * 0.30102999566398120; }    // log10(2)
inline double pow10 (double x) noexcept { return exp2 (x * 3.3219280948873623); }      // log2(10)
} // namespace tessival::fastmath
