#pragma once

#include <array>
#include <atomic>
#include <vector>

#include "model/GainCompensation.h"
#include "model/PublishedCurves.h"

namespace tessival
{
/*  The three drawn curves of an instance and the gain compensation derived from them.
    Message thread: everything that changes curves. Audio thread: curveOnAudioThread(),
    gainCompensation().
*/
class CurveModel
{
public:
    CurveModel();

    // Any thread but the audio thread: the published curve, held by the caller for as long as it needs it.
    CurvePtr curve (int index) const noexcept { return published.load (index); }
    // The audio thread, at most once per block: the published curve, valid until its next call.
    // With keepPrevious the curve the previous call returned stays valid until releaseKept.
    const TransferCurve* curveOnAudioThread (int index, bool keepPrevious = false) noexcept
    {
        return published.loadOnAudioThread (index, keepPrevious);
    }
    void releaseKeptOnAudioThread (int index) noexcept { published.releaseKeptOnAudioThread (index); }
    // Whether the curve the audio thread last loaded is still the published one, without loading.
    bool isLatestOnAudioThread (int index, const TransferCurve* curve) const noexcept
    {
        return published.isLatestOnAudioThread (index, curve);
    }

    std::vector<CurveNode> getCurveNodes (int index) const;
    SegmentKinds getCurveSegmentKinds (int index) const;

    // Builds and publishes a curve, then re-derives the gain compensation. Nodes that cannot
    // make a curve (fewer than two, non-finite, x not rising) are refused: the curve keeps its
    // shape and the result is false.
    bool publish (int index, std::vector<CurveNode> nodes, SegmentKinds segmentKinds);
    void publishDefault (int index);

    void updateGainCompensation();

    float gainCompensation() const noexcept { return linearCompensation.load (std::memory_order_relaxed); }
    float gainCompensationDb() const noexcept { return compensationDb.load (std::memory_order_relaxed); }
    std::array<float, numCurves> curveGainOffsetsDb() const noexcept;

private:
    PublishedCurves published;
    std::array<std::atomic<float>, numCurves> offsetsDb {};
    std::atomic<float> compensationDb { 0.0f };
    std::atomic<float> linearCompensation { 1.0f };
};

// Bounds-safe curve index for values that come from callers.
constexpr int clampCurveIndex (int index) noexcept { return index < 0 ? 0 : (index >= numCurves ? numCurves - 1 : index); }
} // namespace tessival
