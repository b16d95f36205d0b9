#pragma once

#include <bit>
#include <cstdint>

#include "Vectors.h"

/*  The signal path's one logarithm and one power, for a double or four doubles at once
    (simd::Doubles) with the same arithmetic in every lane, so that a level converted to dB in a
    vector loop reads as the same level converted one at a time (up to where a build with fused
    multiply-adds rounds once instead of twice).

    log2 is accurate to about 1e-9 (6e-9 dB) and exp2 to about 1e-10 relative over the range the
    detector and the gains use, far below what a level display or a gain could show (0.01 dB is
    1e-3 relative), and several times cheaper than the C library. No branches, library calls or
    integer-to-double conversions, so loops over a block of levels compile to vector code.
*/
namespace tessival::fastmath
{
namespace bits
{
TESSIVAL_INLINE std::uint64_t of (double x) noexcept { return std::bit_cast<std::uint64_t> (x); }
TESSIVAL_INLINE simd::DoubleBits of (simd::Doubles x) noexcept { return (simd::DoubleBits) x; }
TESSIVAL_INLINE double toDouble (std::uint64_t b) noexcept { return std::bit_cast<double> (b); }
TESSIVAL_INLINE simd::Doubles toDouble (simd::DoubleBits b) noexcept { return (simd::Doubles) b; }
} // namespace bits

// log2 of positive, finite, normal doubles.
template <typename Value>
TESSIVAL_INLINE Value log2 (Value x) noexcept
{
    constexpr std::uint64_t mantissaBits = 0x000fffffffffffff, one = 0x3ff0000000000000, half = 0x3fe0000000000000;
    constexpr std::uint64_t sqrt2Mantissa = 0x6a09e667f3bcd;
    // Exponent bits put into the mantissa of 2^52 read as 2^52 plus the biased exponent.
    constexpr std::uint64_t twoTo52 = 0x4330000000000000;
    constexpr double unbias = 4503599627370496.0 + 1023.0;

    const auto b = bits::of (x);
    using Bits = decltype (b);
    const auto mantissa = b & mantissaBits;
    // The mantissa taken into [sqrt (1/2), sqrt (2)): above sqrt (2) it is halved and the
    // exponent raised by one.
    const auto high = mantissa > sqrt2Mantissa;
    const auto m = bits::toDouble (mantissa | (high ? Bits {} + half : Bits {} + one));
    const auto exponent = bits::toDouble ((b >> 52) | twoTo52) - unbias + (high ? Value {} + 1.0 : Value {});

    // log(m) = 2 atanh(t), t = (m - 1) / (m + 1), |t| <= 0.1716: five terms of the odd series.
    const auto t = (m - 1.0) / (m + 1.0);
    const auto t2 = t * t;
    const auto series = t * (2.0 + t2 * (2.0 / 3.0 + t2 * (2.0 / 5.0 + t2 * (2.0 / 7.0 + t2 * (2.0 / 9.0)))));
    return exponent + series * 1.4426950408889634; // 1 / ln 2
}

// 2^x for x within the range of normal doubles (held at +-1020 beyond it).
template <typename Value>
TESSIVAL_INLINE Value exp2 (Value x) noexcept
{
    x = x < -1020.0 ? Value {} - 1020.0 : x;
    x = x > 1020.0 ? Value {} + 1020.0 : x;
    // Adding and removing 1.5 * 2^52 rounds to the nearest integer and leaves that integer in
    // the low bits of the sum.
    constexpr double roundingShift = 6755399441055744.0;
    const auto shifted = x + roundingShift;
    const auto n = shifted - roundingShift;
    const auto f = (x - n) * 0.6931471805599453; // |f| <= ln 2 / 2
    const auto p = 1.0 + f * (1.0 + f * (1.0 / 2 + f * (1.0 / 6 + f * (1.0 / 24 + f * (1.0 / 120 + f * (1.0 / 720 + f * (1.0 / 5040 + f * (1.0 / 40320))))))));
    const auto scale = bits::toDouble ((bits::of (shifted) + 1023) << 52);
    return p * scale;
}

template <typename Value>
TESSIVAL_INLINE Value log10 (Value x) noexcept { return log2 (x) * 0.30102999566398120; } // log10(2)
template <typename Value>
TESSIVAL_INLINE Value pow10 (Value x) noexcept { return exp2 (x * 3.3219280948873623); }  // log2(10)

// Decibels and gain factors; a dB value at or below -100 is silence.
template <typename Value>
TESSIVAL_INLINE Value gainToDb (Value gain) noexcept { return 20.0 * log10 (gain); }
TESSIVAL_INLINE double dbToGain (double db) noexcept { return db <= -100.0 ? 0.0 : pow10 (db / 20.0); }
} // namespace tessival::fastmath
