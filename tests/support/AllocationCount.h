#pragma once

// Replaces the global allocation functions with counting ones, so that a test can show a code
// path allocates nothing. Include it from exactly one source file of a test executable: the
// replacement then holds for that whole executable.

#include <cstddef>
#include <cstdlib>
#include <new>

namespace tessera
{
namespace test
{

/** Allocations made through operator new since the executable started. */
inline std::size_t& allocationCount()
{
    static std::size_t count = 0;
    return count;
}

} // namespace test
} // namespace tessera

void* operator new(std::size_t size)
{
    ++tessera::test::allocationCount();
    if (void* p = std::malloc(size ? size : 1))
        return p;
    throw std::bad_alloc();
}

void* operator new[](std::size_t size)
{
    return operator new(size);
}

void operator delete(void* p) noexcept
{
    std::free(p);
}

void operator delete[](void* p) noexcept
{
    std::free(p);
}

void operator delete(void* p, std::size_t) noexcept
{
    std::free(p);
}

void operator delete[](void* p, std::size_t) noexcept
{
    std::free(p);
}
