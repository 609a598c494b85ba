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

// Out of line, so that the compiler does not pair a replaced new with a free it can see.
[[gnu::noinline]] inline void releaseCounted(void* p) noexcept
{
    std::free(p);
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

// The non-throwing forms too, or their blocks would come from the default allocator and go
// back through the replaced delete.
void* operator new(std::size_t size, const std::nothrow_t&) noexcept
{
    ++tessera::test::allocationCount();
    return std::malloc(size ? size : 1);
}

void* operator new[](std::size_t size, const std::nothrow_t& tag) noexcept
{
    return operator new(size, tag);
}

void operator delete(void* p) noexcept
{
    tessera::test::releaseCounted(p);
}

void operator delete[](void* p) noexcept
{
    tessera::test::releaseCounted(p);
}

void operator delete(void* p, std::size_t) noexcept
{
    tessera::test::releaseCounted(p);
}

void operator delete[](void* p, std::size_t) noexcept
{
    tessera::test::releaseCounted(p);
}

void operator delete(void* p, const std::nothrow_t&) noexcept
{
    tessera::test::releaseCounted(p);
}

void operator delete[](void* p, const std::nothrow_t&) noexcept
{
    tessera::test::releaseCounted(p);
}
