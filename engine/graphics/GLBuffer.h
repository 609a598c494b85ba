#pragma once

namespace tessera
{

/**
 * Fills a vertex or index buffer, binding it to `target` first. Start and count both 0
 * re-specify the whole buffer of `totalCount` elements; otherwise a count of 0 runs from
 * `start` to the end and only that range is replaced.
 */
void fillBuffer(unsigned int target, unsigned int buffer, const void* data, unsigned int start, unsigned int count,
                unsigned int totalCount, unsigned int elementSize, bool dynamic);

/** A new buffer bound to `target` with room for `size` bytes and no data. */
unsigned int createBuffer(unsigned int target, unsigned long size, bool dynamic);

} // namespace tessera
