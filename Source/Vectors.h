#pragma once

#include <cstdint>
#include <cstring>
#include <type_traits>

#include "VectorClones.h"

// The vocabulary's values stay within inlined helpers; see VectorClones.h.
TESSIVAL_VECTORS_STAY_INLINE

/*  The vector vocabulary of the signal path: GCC/clang vector types, their masks, splats, loads
    and stores, and the few shuffles the kernels use, each under a name that says what moves
    where. A 32-byte type is one AVX register inside a TESSIVAL_VECTOR_CLONES function and two
    SSE registers in the baseline build; pass such values only to TESSIVAL_INLINE helpers.

    Lanes are written lowest first: (a0, a1, a2, a3) has a0 in lane 0.
*/
namespace tessival::simd
{
// A comparison gives a vector of signed integers as wide as the lanes: -1 where true, 0 where false.
using Doubles = double __attribute__ ((vector_size (32)));          // 4 lanes
using DoubleMask = std::int64_t __attribute__ ((vector_size (32)));
using DoubleBits = std::uint64_t __attribute__ ((vector_size (32)));
using Floats = float __attribute__ ((vector_size (32)));            // 8 lanes
using Ints = std::int32_t __attribute__ ((vector_size (32)));       // also the mask of Floats
using UInts = std::uint32_t __attribute__ ((vector_size (32)));     // also the bits of Floats
using Floats4 = float __attribute__ ((vector_size (16)));           // 4 lanes, beside Doubles
using Doubles2 = double __attribute__ ((vector_size (16)));         // 2 lanes, the size of Floats4
using Ints4 = std::int32_t __attribute__ ((vector_size (16)));
using UInts4 = std::uint32_t __attribute__ ((vector_size (16)));

template <typename Vector>
using LaneOf = std::remove_cvref_t<decltype (Vector {}[0])>;

template <typename Vector>
inline constexpr int lanesOf = (int) (sizeof (Vector) / sizeof (LaneOf<Vector>));

// Every lane set to one value.
template <typename Vector, typename Scalar>
TESSIVAL_INLINE constexpr Vector splat (Scalar value) noexcept
{
    return Vector {} + (LaneOf<Vector>) value;
}

// Unaligned loads and stores of a whole vector.
template <typename Vector, typename Scalar>
TESSIVAL_INLINE Vector load (const Scalar* from) noexcept
{
    static_assert (std::is_same_v<std::remove_cv_t<Scalar>, LaneOf<Vector>>);
    Vector v;
    std::memcpy (&v, from, sizeof (v));
    return v;
}

template <typename Vector, typename Scalar>
TESSIVAL_INLINE void store (Scalar* to, Vector v) noexcept
{
    static_assert (std::is_same_v<std::remove_cv_t<Scalar>, LaneOf<Vector>>);
    std::memcpy (to, &v, sizeof (v));
}

// Two floats from each of two places, (a0, a1, b0, b1), and back. Each pair moves as one 64-bit
// lane: GCC takes a vector of two floats through general registers.
TESSIVAL_INLINE Floats4 loadPairs (const float* a, const float* b) noexcept
{
    double lowPair, highPair;
    std::memcpy (&lowPair, a, sizeof (lowPair));
    std::memcpy (&highPair, b, sizeof (highPair));
    return (Floats4) Doubles2 { lowPair, highPair };
}

TESSIVAL_INLINE void storePairs (float* a, float* b, Floats4 v) noexcept
{
    const auto pairs = (Doubles2) v;
    const double lowPair = pairs[0], highPair = pairs[1];
    std::memcpy (a, &lowPair, sizeof (lowPair));
    std::memcpy (b, &highPair, sizeof (highPair));
}

// Four floats to doubles and back (rounding to nearest), lane by lane: GCC 12 converts with
// __builtin_convertvector in two halves even where AVX converts all four lanes at once.
TESSIVAL_INLINE Doubles widened (Floats4 f) noexcept { return Doubles { f[0], f[1], f[2], f[3] }; }
TESSIVAL_INLINE Floats4 narrowed (Doubles d) noexcept
{
    return Floats4 { (float) d[0], (float) d[1], (float) d[2], (float) d[3] };
}

// The lanes of a where the mask is set, of b where it is clear; by their bits, which the
// baseline build can do too (there GCC takes a vector ?: lane by lane, through branches).
TESSIVAL_INLINE Doubles select (DoubleMask m, Doubles a, Doubles b) noexcept
{
    return (Doubles) ((m & (DoubleMask) a) | (~m & (DoubleMask) b));
}

template <typename Mask>
TESSIVAL_INLINE bool anyLane (Mask m) noexcept
{
    auto any = m[0];
    for (int k = 1; k < lanesOf<Mask>; ++k)
        any |= m[k];
    return any != 0;
}

// |v| by clearing the sign bits.
TESSIVAL_INLINE Doubles magnitude (Doubles v) noexcept { return (Doubles) ((DoubleMask) v & 0x7fffffffffffffff); }

// Four lanes: (a0, a1, a2, a3) shifted up by one or two lanes, zeros coming in at the bottom.
TESSIVAL_INLINE Doubles shiftUpOne (Doubles a) noexcept { return __builtin_shufflevector (a, Doubles {}, 4, 0, 1, 2); }
TESSIVAL_INLINE Doubles shiftUpTwo (Doubles a) noexcept { return __builtin_shufflevector (a, Doubles {}, 4, 5, 0, 1); }

// Four lanes from two vectors: (a0, b0, a2, b2) and (a1, b1, a3, b3). Together they transpose
// 2x2 blocks; each half of the vector stays where it is, so they are cheap on AVX.
TESSIVAL_INLINE Doubles evenLanesOf (Doubles a, Doubles b) noexcept { return __builtin_shufflevector (a, b, 0, 4, 2, 6); }
TESSIVAL_INLINE Doubles oddLanesOf (Doubles a, Doubles b) noexcept { return __builtin_shufflevector (a, b, 1, 5, 3, 7); }

// Each half's first or second lane in both of its lanes: (a0, a0, a2, a2) and (a1, a1, a3, a3).
// Written lane by lane, which GCC 12 turns into two unpacks in the baseline build; as a shuffle
// it goes through memory there. With AVX both give the same single instruction.
TESSIVAL_INLINE Doubles evenLanesTwice (Doubles a) noexcept { return Doubles { a[0], a[0], a[2], a[2] }; }
TESSIVAL_INLINE Doubles oddLanesTwice (Doubles a) noexcept { return Doubles { a[1], a[1], a[3], a[3] }; }

// Four lanes from two vectors' halves: (a0, a1, b0, b1) and (a2, a3, b2, b3).
TESSIVAL_INLINE Doubles lowHalvesOf (Doubles a, Doubles b) noexcept { return __builtin_shufflevector (a, b, 0, 1, 4, 5); }
TESSIVAL_INLINE Doubles highHalvesOf (Doubles a, Doubles b) noexcept { return __builtin_shufflevector (a, b, 2, 3, 6, 7); }

// Eight float lanes seen as four pairs (x, y): the x of every pair, then the y, in the order
// (a0, a2, b0, b2, a4, a6, b4, b6) and (a1, a3, b1, b3, a5, a7, b5, b7), which again keeps
// each half of the vector in its half.
TESSIVAL_INLINE Floats firstOfPairs (Floats a, Floats b) noexcept
{
    return __builtin_shufflevector (a, b, 0, 2, 8, 10, 4, 6, 12, 14);
}
TESSIVAL_INLINE Floats secondOfPairs (Floats a, Floats b) noexcept
{
    return __builtin_shufflevector (a, b, 1, 3, 9, 11, 5, 7, 13, 15);
}
} // namespace tessival::simd
