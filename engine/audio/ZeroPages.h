#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace tessera
{
namespace zeroPages
{

/** An address range [begin, end). */
struct Span
{
    std::uintptr_t begin = 0;
    std::uintptr_t end = 0;
};

/** The process's private, writable, anonymous mappings now, from /proc/self/maps (empty when unreadable). */
std::vector<Span> privateAnonymousMappings();

/**
 * The parts of `after` that no span of `before` covers and that are at least `minimumBytes` long:
 * what was mapped in between.
 */
std::vector<Span> newlyMapped(const std::vector<Span>& before, const std::vector<Span>& after,
                              std::size_t minimumBytes);

/** The bytes of the resident pages of `spans` that hold only zeros. */
std::size_t residentZeroBytes(const std::vector<Span>& spans);

/**
 * Hands back to the system every resident page of `spans` that holds only zero bytes. Such a page
 * reads as zeros again when next touched, so its owner cannot tell; but a write made to it while
 * this runs would be lost, so no other thread may write to the spans meanwhile. Returns the bytes
 * released.
 */
std::size_t release(const std::vector<Span>& spans);

} // namespace zeroPages
} // namespace tessera
