#pragma once

#include <atomic>

namespace tessival
{
/*  Takes a flag that another thread raises, lowering it again. The audio thread asks every
    block; the plain load keeps the locked exchange, which costs as much as several samples'
    processing, off the blocks in which nothing was raised. A raise the load misses is taken
    by the next block.
*/
inline bool takeRaisedFlag (std::atomic<bool>& flag) noexcept
{
    return flag.load (std::memory_order_relaxed) && flag.exchange (false, std::memory_order_acquire);
}
} // namespace tessival
