#pragma once

#include <bit>
#include <cstdint>

// log10 and 10^x for the per-sample detector path, where the C library's versions dominated
// the cost. Both are accurate to about 1e-10 relative over the range the detector uses, far
// below what a level display or a gain could show (0.01 dB is 1e-3 relative).
// Written without branches, library calls or integer-to-double conversions, so that a loop
// over a block of levels compiles to vector code.
namespace tessival::fastmath
{
// log2 of a positive, finite, normal double.
inline double log2 (double x) noexcept
{
    const auto bits = std::bit_cast<std::uint64_t> (x);
    // The biased exponent placed in the mantissa of 2^52 reads back as 2^52 + exponent.
    auto exponent = std::bit_cast<double> ((bits >> 52) | 0x4330000000000000ull) - (4503599627370496.0 + 1023.0);
    auto m = std::bit_cast<double> ((bits & 0x000fffffffffffffull) | 0x3ff0000000000000ull);
    const auto high = m > 1.4142135623730951;
    const auto halved = m * 0.5, exponentUp = exponent + 1.0;
    m = high ? halved : m;
    exponent = high ? exponentUp : exponent;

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
    // Adding and removing 1.5 * 2^52 rounds to the nearest integer and leaves that integer in
    // the low bits of the sum.
    constexpr double roundingShift = 6755399441055744.0;
    const auto shifted = x + roundingShift;
    const auto n = shifted - roundingShift;
    const auto f = (x - n) * 0.6931471805599453; // |f| <= ln 2 / 2
    const auto p = 1.0 + f * (1.0 + f * (1.0 / 2 + f * (1.0 / 6 + f * (1.0 / 24 + f * (1.0 / 120 + f * (1.0 / 720 + f * (1.0 / 5040 + f * (1.0 / 40320))))))));
    const auto scale = std::bit_cast<double> ((std::bit_cast<std::uint64_t> (shifted) + 1023) << 52);
    return p * scale;
}

inline double log10 (double x) noexcept { return log2 (x) * 0.30102999566398120; }    // log10(2)
inline double pow10 (double x) noexcept { return exp2 (x * 3.3219280948873623); }      // log2(10)
} // namespace tessival::fastmath
