/*
 * Replaces every form of the global operator new and delete. Allocation goes through malloc, or
 * posix_memalign for over-aligned requests, and release goes through free. Calls are counted on
 * the current thread only while its counting flag is set. ScopedAllocationCount notes both
 * thread-local counters when built and turns counting on, reports the differences from those
 * counters, and turns counting off when destroyed.
 */
#include "AllocationCounter.h"

#include <cstdlib>
#include <new>

namespace
{
thread_local bool counting = false;
thread_local std::size_t allocationCount = 0;
thread_local std::size_t releaseCount = 0;

void* allocate (std::size_t size, std::size_t alignment = 0)
{
    if (counting)
        ++allocationCount;

    // A zero-byte request must still return a distinct pointer, so it is made one byte.
    if (size == 0)
        size = 1;

    void* memory = nullptr;
    // Memory from posix_memalign is released with free as well, so one release path serves both.
    if (alignment > alignof (std::max_align_t))
    {
        if (posix_memalign (&memory, alignment, size) != 0)
            memory = nullptr;
    }
    else
    {
        memory = std::malloc (size);
    }

    // The throwing forms report failure as bad_alloc; the nothrow forms below catch it and return
    // null.
    if (memory == nullptr)
        throw std::bad_alloc();
    return memory;
}

void release (void* memory) noexcept
{
    // Deleting null is not counted as a release.
    if (counting && memory != nullptr)
        ++releaseCount;
    std::free (memory);
}
} // namespace

namespace tessival::test
{
ScopedAllocationCount::ScopedAllocationCount() : start (allocationCount), releaseStart (releaseCount) { counting = true; }
ScopedAllocationCount::~ScopedAllocationCount() { counting = false; }
std::size_t ScopedAllocationCount::allocations() const { return allocationCount - start; }
std::size_t ScopedAllocationCount::releases() const { return releaseCount - releaseStart; }
} // namespace tessival::test

void* operator new (std::size_t size) { return allocate (size); }
void* operator new[] (std::size_t size) { return allocate (size); }
void* operator new (std::size_t size, std::align_val_t alignment) { return allocate (size, (std::size_t) alignment); }
void* operator new[] (std::size_t size, std::align_val_t alignment) { return allocate (size, (std::size_t) alignment); }
void* operator new (std::size_t size, const std::nothrow_t&) noexcept
{
    try { return allocate (size); } catch (...) { return nullptr; }
}
void* operator new[] (std::size_t size, const std::nothrow_t&) noexcept
{
    try { return allocate (size); } catch (...) { return nullptr; }
}
void operator delete (void* memory) noexcept { release (memory); }
void operator delete[] (void* memory) noexcept { release (memory); }
void operator delete (void* memory, std::size_t) noexcept { release (memory); }
void operator delete[] (void* memory, std::size_t) noexcept { release (memory); }
void operator delete (void* memory, std::align_val_t) noexcept { release (memory); }
void operator delete[] (void* memory, std::align_val_t) noexcept { release (memory); }
void operator delete (void* memory, std::size_t, std::align_val_t) noexcept { release (memory); }
void operator delete[] (void* memory, std::size_t, std::align_val_t) noexcept { release (memory); }
