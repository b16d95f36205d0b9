/*
 * Keeps the pacer's ring of queued frames: head indexes the oldest, count how many follow, and a
 * full queue drops its oldest to make room.
 */
#include "gl/FramePacer.h"

#include <algorithm>

namespace tessival
{
void FramePacer::setCapacity (int frames) noexcept
{
    capacity = std::clamp (frames, 1, maxQueued);
    while (count > capacity)
    {
        head = (head + 1) % maxQueued;
        --count;
    }
}

void FramePacer::add (const AnalysisFrame& frame) noexcept
{
    // With capacity 4 and four frames queued, a fifth pushes out the oldest.
    if (count == capacity)
    {
        head = (head + 1) % maxQueued;
        --count;
    }
    queue[(std::size_t) ((head + count) % maxQueued)] = frame;
    ++count;
}

void FramePacer::restartWith (const AnalysisFrame& frame) noexcept
{
    head = count = 0;
    displayedFrame = frame;
    hasDisplayedFrame = true;
}
} // namespace tessival
