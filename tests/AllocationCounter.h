#pragma once

#include <cstddef>

// Counts heap allocations made through operator new on the calling thread while a
// ScopedAllocationCount is alive. Linked into the test programs, it replaces the global
// operator new for the whole process, plug-ins loaded into it included.
namespace tessival::test
{
class ScopedAllocationCount
{
public:
    ScopedAllocationCount();
    ~ScopedAllocationCount();

    std::size_t allocations() const;

private:
    std::size_t start;
};
} // namespace tessival::test
