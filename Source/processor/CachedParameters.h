#pragma once

#include <atomic>

#include <juce_core/juce_core.h>

namespace tessival
{
// Engine-side copies of the parameters whose changes cost more than a read: written only by
// the processor's parameter listener (audio thread for automation, message thread for
// gestures), read by the audio thread once per block. Plain 32-bit atomics, no ordering needs.
struct CachedParameters
{
    // What a change asks of the engine beyond storing the value.
    enum class Consequence
    {
        none,
        recomputeTimeCoefficients,
        rebuildLowCut
    };

    // Stores the value of a listened parameter (denormalised, as the listener gets it).
    Consequence apply (const juce::String& parameterId, float newValue) noexcept;

    std::atomic<float> attackMs { 25.0f };
    std::atomic<float> releaseMs { 250.0f };
    std::atomic<float> release2Ms { 50.0f };
    std::atomic<float> rmsTimeMs { 1.0f };
    std::atomic<float> rmsBlendAmount { 0.1f };
    std::atomic<int> oversamplingIndex { 0 }; // the audio thread switches to it at a block boundary
    std::atomic<float> lowCutHz { 9.0f };
    std::atomic<bool> lowCutDirty { false };
};
} // namespace tessival
