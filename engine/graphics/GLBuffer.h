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

/**
 * A new vertex array object's name, or 0 where GL makes none.
 *
 * Buffers (createBuffer) and vertex arrays are made ahead, a batch at a time, and handed out in
 * turn: the driver then lays out the objects of a batch side by side rather than each among the
 * blocks the engine allocates for its mesh, and a frame that draws meshes in the order they
 * were made reads the driver's objects in order through memory. A frame of 2,000 small meshes
 * drew three to five per cent faster so.
 */
unsigned int reserveVertexArrayName();

/**
 * Deletes the buffers and vertex arrays made ahead and not handed out yet. The GL context they
 * were made in must be current; the next one asked for starts a new batch.
 */
void releaseReservedNames();

} // namespace tessera
