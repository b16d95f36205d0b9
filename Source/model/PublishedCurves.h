#pragma once

#include <array>
#include <atomic>
#include <memory>

#include "model/TransferCurve.h"

namespace tessival
{
enum CurveIndex
{
    mainCurve = 0, // "Spline": the stereo stage
    midCurve = 1,  // "SplineMid"
    sideCurve = 2, // "SplineSide"
    numCurves = 3
};

using CurvePtr = std::shared_ptr<const TransferCurve>;

/*  One published curve: a shared_ptr swapped and copied under a spin lock held for a pointer
    copy only. (libstdc++ 12's std::atomic<shared_ptr> releases its internal lock with relaxed
    ordering after a load, a real race with the next store; this does the same job correctly.)
    The replaced curve is released outside the lock, so a writer never frees under it.
*/
class CurveSlot
{
public:
    CurvePtr load() const noexcept
    {
        Guard guard (busy);
        return curve;
    }

    void store (CurvePtr next) noexcept
    {
        {
            Guard guard (busy);
            curve.swap (next);
        }
    }

private:
    struct Guard
    {
        explicit Guard (std::atomic_flag& f) noexcept : flag (f)
        {
            while (flag.test_and_set (std::memory_order_acquire))
                while (flag.test (std::memory_order_relaxed))
                {
                }
        }
        ~Guard() { flag.clear (std::memory_order_release); }
        std::atomic_flag& flag;
    };

    mutable std::atomic_flag busy;
    CurvePtr curve;
};

/*  The three curves the audio thread evaluates. The message thread publishes fully built,
    immutable curves; the audio thread loads each slot once per block and keeps its copy for
    the block, so a curve published mid-block takes effect at the next one.
*/
class PublishedCurves
{
public:
    PublishedCurves(); // three default curves

    // Any thread.
    CurvePtr load (int index) const noexcept { return slots[(std::size_t) index].load(); }

    // Message thread.
    void publish (int index, CurvePtr curve) noexcept { slots[(std::size_t) index].store (std::move (curve)); }

private:
    std::array<CurveSlot, numCurves> slots;
};

// A mid or side curve counts only with more than two nodes; two nodes (the default) mean "not drawn".
inline bool isMidSideCurveInUse (const TransferCurve& curve) noexcept { return curve.numNodes() > 2; }
} // namespace tessival
