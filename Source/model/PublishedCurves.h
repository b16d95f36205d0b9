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

/*  One published curve.

    Readers other than the audio thread share ownership: a shared_ptr copied under a spin lock
    held for a pointer copy only. (libstdc++ 12's std::atomic<shared_ptr> releases its internal
    lock with relaxed ordering after a load, a real race with the next store.)

    The audio thread takes neither that lock nor a reference: it announces the curve it is about
    to use and checks that it is still the latest, and a writer frees a replaced curve only while
    the audio thread does not announce it. It may also keep the curve it used before the latest
    one (to fade from it): that one is announced as kept. The replaced curves it may still be
    using (at most two) are kept until a later store finds them released. So the audio thread
    never waits for another thread and never frees a curve.
*/
class CurveSlot
{
public:
    CurvePtr load() const noexcept
    {
        Guard guard (busy);
        return curve;
    }

    void store (CurvePtr next) noexcept;

    // Audio thread only: the latest curve, valid until its next call. With keepPrevious, the
    // curve the previous call returned stays valid too, until releaseKept; while one is kept, it
    // stays the one kept, so that a second load before releaseKept cannot drop it.
    const TransferCurve* loadOnAudioThread (bool keepPrevious = false) noexcept
    {
        auto* latestCurve = latest.load();
        auto* const previous = announced.load (std::memory_order_relaxed);
        if (latestCurve == previous)
            return latestCurve; // announced before, so never freed since
        if (keepPrevious && kept.load (std::memory_order_relaxed) == nullptr)
            kept.store (previous); // still announced, so still alive; kept before it is replaced
        for (;;)
        {
            announced.store (latestCurve);
            auto* const check = latest.load();
            if (check == latestCurve)
                return latestCurve;
            latestCurve = check;
        }
    }

    // Audio thread only: the kept curve is no longer used.
    void releaseKept() noexcept { kept.store (nullptr); }

    // Audio thread only: whether `candidate`, one it announces, is still the latest. Announces nothing.
    bool isLatest (const TransferCurve* candidate) const noexcept { return latest.load() == candidate; }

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
    std::array<CurvePtr, 2> retired; // replaced, and announced or kept by the audio thread when it was replaced
    std::atomic<const TransferCurve*> latest { nullptr }, announced { nullptr }, kept { nullptr };
};

/*  The three curves the audio thread evaluates. The message thread publishes fully built,
    immutable curves; the audio thread loads each slot at most once per block and uses that
    curve for the block, so a curve published mid-block takes effect at a later one.
*/
class PublishedCurves
{
public:
    PublishedCurves(); // three default curves

    // Any thread but the audio thread.
    CurvePtr load (int index) const noexcept { return slots[(std::size_t) index].load(); }
    // The audio thread, once per block: see CurveSlot.
    const TransferCurve* loadOnAudioThread (int index, bool keepPrevious = false) noexcept
    {
        return slots[(std::size_t) index].loadOnAudioThread (keepPrevious);
    }
    void releaseKeptOnAudioThread (int index) noexcept { slots[(std::size_t) index].releaseKept(); }
    bool isLatestOnAudioThread (int index, const TransferCurve* curve) const noexcept
    {
        return slots[(std::size_t) index].isLatest (curve);
    }

    // Message thread.
    void publish (int index, CurvePtr curve) noexcept { slots[(std::size_t) index].store (std::move (curve)); }

private:
    std::array<CurveSlot, numCurves> slots;
};

// A mid or side curve counts only with more than two nodes; two nodes (the default) mean "not drawn".
inline bool isMidSideCurveInUse (const TransferCurve& curve) noexcept { return curve.numNodes() > 2; }
} // namespace tessival
