#pragma once

#include <cstddef>

// Counts heap allocations and releases made through operator new and delete on the calling
// thread while a ScopedAllocationCount is alive. Linked into the test programs, it replaces the global
// operator new for the whole process, plug-ins loaded into it included.
namespace tessival::test
{
class ScopedAllocationCount
{
public:
    ScopedAllocationCount();
    ~ScopedAllocationCount();

    std::size_t allocations() const;
    std::size_t releases() const;

private:
    std::size_t start, releaseStart;
};
} // namespace tessival::test
