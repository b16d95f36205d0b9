#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <mutex>

#include "model/TransferCurve.h"

namespace tessival
{
/*  A curve sampled for display: entry i is the output level in dB for the input level
    -90 + 90 * i / 1023, clamped to [-90, 0]. The curve shader reads it as a 1D texture. */
struct CurveLut
{
    static constexpr int size = 1024;
    static constexpr float modelMinDb = -90.0f;

    std::array<float, size> levels {};

    static float inputAt (int index) noexcept { return modelMinDb - modelMinDb * (float) index / (float) (size - 1); }

    // The diagonal: what a view shows before any curve reached it.
    static CurveLut identity() noexcept;
    static CurveLut of (const TransferCurve& curve) noexcept;
};

/*  The table a curve editor built last, waiting for the render thread to upload it. */
class PendingCurveLut
{
public:
    // Message thread.
    void set (const CurveLut& table)
    {
        const std::lock_guard<std::mutex> lock (mutex);
        pending = table;
        dirty = true;
        hasTable = true;
        ++sets;
    }

    // Grows with every table set: a changed count means the view needs drawing again.
    std::uint32_t version() const noexcept { return sets.load (std::memory_order_acquire); }

    // Render thread: copies the table when a new one arrived since the last call.
    bool takeIfNew (CurveLut& destination)
    {
        const std::lock_guard<std::mutex> lock (mutex);
        if (! dirty)
            return false;
        destination = pending;
        dirty = false;
        return true;
    }

    // Render thread, at context creation: a fresh texture needs a table even when none is new.
    void installIdentityUnlessSet()
    {
        const std::lock_guard<std::mutex> lock (mutex);
        if (! hasTable)
            pending = CurveLut::identity();
        dirty = true;
        hasTable = true;
    }

private:
    std::mutex mutex;
    CurveLut pending;
    bool dirty = false, hasTable = false;
    std::atomic<std::uint32_t> sets { 0 };
};
} // namespace tessival
