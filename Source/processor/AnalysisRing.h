#pragma once

#include <array>
#include <atomic>

#include "processor/AnalysisFrame.h"

namespace tessival
{
/*  Frames from the audio thread (the only producer) to the editor's render thread (the only
    consumer). A full ring drops the new frame and counts it; nothing waits or allocates.
*/
class AnalysisRing
{
public:
    static constexpr int capacity = 1024; // holds at most capacity - 1 frames

    // Audio thread.
    void push (const AnalysisFrame& frame) noexcept
    {
        const auto write = writeIndex.load (std::memory_order_relaxed);
        const auto next = write + 1 == capacity ? 0 : write + 1;
        if (next == readIndex.load (std::memory_order_acquire))
            return countDropped();
        slots[(std::size_t) write] = frame;
        writeIndex.store (next, std::memory_order_release);
    }

    // Consumer: copies up to maxFrames unread frames into destination, oldest first. A pending
    // skip request first drops the frames that were written before it was made.
    int drain (AnalysisFrame* destination, int maxFrames) noexcept
    {
        auto read = readIndex.load (std::memory_order_relaxed);
        if (const auto target = skipTarget.exchange (noSkip, std::memory_order_acq_rel); target != noSkip)
        {
            // A drain running while the request was made may already have read past the target.
            const auto write = writeIndex.load (std::memory_order_acquire);
            if (distance (read, target) <= distance (read, write))
            {
                read = target;
                readIndex.store (read, std::memory_order_release);
            }
        }

        int count = 0;
        while (count < maxFrames && read != writeIndex.load (std::memory_order_acquire))
        {
            destination[count++] = slots[(std::size_t) read];
            read = read + 1 == capacity ? 0 : read + 1;
            readIndex.store (read, std::memory_order_release);
        }
        return count;
    }

    // Any thread: the consumer drops, at its next drain, every frame written before this call.
    // Only the consumer moves the read position, so a reset can never race a drain or make the
    // producer overwrite a frame that is being read.
    void requestSkipToNewest() noexcept
    {
        skipTarget.store (writeIndex.load (std::memory_order_acquire), std::memory_order_release);
    }

    void resetDropped() noexcept { dropped.store (0); }
    void countDropped() noexcept { dropped.fetch_add (1, std::memory_order_relaxed); }

    int writePosition() const noexcept { return writeIndex.load (std::memory_order_acquire); }
    int readPosition() const noexcept { return readIndex.load (std::memory_order_acquire); }
    bool hasUnread() const noexcept { return writePosition() != readPosition(); }
    int unread() const noexcept { return distance (readPosition(), writePosition()); }
    int droppedFrames() const noexcept { return dropped.load (std::memory_order_relaxed); }

private:
    std::array<AnalysisFrame, capacity> slots {};
    std::atomic<int> writeIndex { 0 }, readIndex { 0 };
    std::atomic<int> dropped { 0 };
    static constexpr int noSkip = -1;
    std::atomic<int> skipTarget { noSkip };

    static int distance (int from, int to) noexcept { return (to - from + capacity) % capacity; }
};
} // namespace tessival
