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
