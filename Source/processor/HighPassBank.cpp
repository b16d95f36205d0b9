#include "processor/HighPassBank.h"

#include <algorithm>

#include "Vectors.h"

namespace tessival
{
void HighPassBank::prepare (int numChannels, const HighPassCoefficients& newCoefficients)
{
    coefficients = newCoefficients;
    preparedChannels = std::max (numChannels, 0);
    groups.assign ((std::size_t) (preparedChannels + lanes - 1) / lanes, {});
    reset();
}

void HighPassBank::reset() noexcept
{
    std::fill (groups.begin(), groups.end(), Lanes {});
    oddPhase = false;
}

namespace
{
using simd::Doubles;
using simd::DoubleMask;
using simd::splat;

// y = c0 x + s1, s1' = c1 x - c3 y + s2, s2' = c2 x - c4 y, and the same taken two samples at once.
struct Recurrence
{
    Doubles c0, c1, c2, c3, c4;
    // Two samples x0, x1: the second output and the state after both, with the first sample's
    // share (d) and the state's (a) worked out ahead.
    Doubles b1, b2, d1, d2, a11, a21;

    explicit Recurrence (const HighPassCoefficients& h) noexcept
    {
        const auto& c = h.c;
        c0 = splat<Doubles> (c[0]);
        c1 = splat<Doubles> (c[1]);
        c2 = splat<Doubles> (c[2]);
        c3 = splat<Doubles> (c[3]);
        c4 = splat<Doubles> (c[4]);
        b1 = splat<Doubles> (c[1] - c[3] * c[0]);
        b2 = splat<Doubles> (c[2] - c[4] * c[0]);
        d1 = splat<Doubles> ((c[2] - c[4] * c[0]) - c[3] * (c[1] - c[3] * c[0]));
        d2 = splat<Doubles> (-c[4] * (c[1] - c[3] * c[0]));
        a11 = splat<Doubles> (c[3] * c[3] - c[4]);
        a21 = splat<Doubles> (c[4] * c[3]);
    }
};

template <int numLanes>
struct Group
{
    std::array<float*, numLanes> channel;

    TESSIVAL_INLINE Doubles read (int i) const noexcept
    {
        Doubles x {};
        for (int k = 0; k < numLanes; ++k)
            x[k] = channel[(std::size_t) k][i];
        return x;
    }

    TESSIVAL_INLINE void write (int i, Doubles y) const noexcept
    {
        for (int k = 0; k < numLanes; ++k)
            channel[(std::size_t) k][i] = (float) y[k];
    }
};

TESSIVAL_INLINE DoubleMask finite (Doubles x) noexcept { return simd::magnitude (x) <= splat<Doubles> (1.0e308); }

// A sample's output, which needs only the state before it.
TESSIVAL_INLINE Doubles outputOf (const Recurrence& r, Doubles x, Doubles s1) noexcept { return r.c0 * x + s1; }

// One sample; lanes whose input is not finite pass it and keep their state.
TESSIVAL_INLINE Doubles stepOne (const Recurrence& r, Doubles x, Doubles& s1, Doubles& s2) noexcept
{
    const auto ok = finite (x);
    const auto xs = ok ? x : Doubles {};
    const auto y = outputOf (r, xs, s1);
    const auto next1 = r.c1 * xs - r.c3 * y + s2;
    const auto next2 = r.c2 * xs - r.c4 * y;
    s1 = ok ? next1 : s1;
    s2 = ok ? next2 : s2;
    return ok ? y : x;
}

// A pair of samples; one step at a time when any input is not finite.
TESSIVAL_INLINE void stepPair (const Recurrence& r, Doubles x0, Doubles x1, Doubles& s1, Doubles& s2, Doubles& y0, Doubles& y1) noexcept
{
    if (simd::anyLane (~(finite (x0) & finite (x1))))
    {
        y0 = stepOne (r, x0, s1, s2);
        y1 = stepOne (r, x1, s1, s2);
        return;
    }
    y0 = outputOf (r, x0, s1);
    y1 = r.c0 * x1 + r.b1 * x0 - r.c3 * s1 + s2;
    const auto next1 = r.b1 * x1 + r.d1 * x0 + r.a11 * s1 - r.c3 * s2;
    s2 = r.b2 * x1 + r.d2 * x0 + r.a21 * s1 - r.c4 * s2;
    s1 = next1;
}

// A pair split by a block boundary is finished in the next block from its first sample, kept
// with the state from before it: the same arithmetic as a pair within one block.
template <int numLanes>
TESSIVAL_INLINE void run (const Recurrence& r, const Group<numLanes>& g, int n, bool oddPhase, HighPassBank::Lanes& state) noexcept
{
    auto s1 = simd::load<Doubles> (state.s1.data()), s2 = simd::load<Doubles> (state.s2.data());
    Doubles y0, y1;
    auto i = 0;
    if (oddPhase && n > 0)
    {
        stepPair (r, simd::load<Doubles> (state.pendingInput.data()), g.read (0), s1, s2, y0, y1);
        g.write (i++, y1);
    }

    for (; i + 2 <= n; i += 2)
    {
        stepPair (r, g.read (i), g.read (i + 1), s1, s2, y0, y1);
        g.write (i, y0);
        g.write (i + 1, y1);
    }

    if (i < n)
    {
        const auto x = g.read (i);
        simd::store (state.pendingInput.data(), x);
        g.write (i, finite (x) ? outputOf (r, x, s1) : x);
    }

    simd::store (state.s1.data(), s1);
    simd::store (state.s2.data(), s2);
}

TESSIVAL_VECTOR_CLONES
void runGroup (const HighPassCoefficients& coefficients, float* const* channels, int numLanes, int n, bool oddPhase,
               HighPassBank::Lanes& state) noexcept
{
    const Recurrence r { coefficients };
    switch (numLanes)
    {
        case 1: run (r, Group<1> { { channels[0] } }, n, oddPhase, state); break;
        case 2: run (r, Group<2> { { channels[0], channels[1] } }, n, oddPhase, state); break;
        case 3: run (r, Group<3> { { channels[0], channels[1], channels[2] } }, n, oddPhase, state); break;
        default: run (r, Group<4> { { channels[0], channels[1], channels[2], channels[3] } }, n, oddPhase, state); break;
    }
}
} // namespace

void HighPassBank::process (float* const* channels, int numChannels, int numSamples) noexcept
{
    const auto count = std::min (numChannels, preparedChannels);
    for (int first = 0; first < count; first += lanes)
        runGroup (coefficients, channels + first, std::min (lanes, count - first), numSamples, oddPhase,
                  groups[(std::size_t) (first / lanes)]);
    oddPhase = oddPhase != (numSamples % 2 != 0);
}
} // namespace tessival
