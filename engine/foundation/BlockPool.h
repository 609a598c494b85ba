#pragma once

#include <cstddef>
#include <vector>

namespace tessera
{

/**
 * Slots of one size in blocks of their own, for objects that walks go over in the order they
 * were made: a run of objects made in one go lies side by side, every slot starts on a cache
 * line, and a freed slot is reused by the next object before the pool grows. Blocks grow from a
 * few slots (so a program with a handful of objects keeps a handful of slots) up to a largest
 * size; a block of a whole huge page is aligned to one and asked to be backed by one, so that a
 * walk over a big run misses the address translation cache once per huge page. Under the
 * address sanitizer a slot not in use reads as freed memory.
 */
class BlockPool
{
public:
    static constexpr std::size_t LINE = 64;
    static constexpr std::size_t HUGE_PAGE = std::size_t(2) << 20;

    /** The slot an object of `size` bytes takes: whole cache lines. */
    static constexpr std::size_t slotFor(std::size_t size) { return (size + LINE - 1) / LINE * LINE; }

    enum EmptyBlocks
    {
        /** Kept for the next objects: the pool holds as much as the most objects alive at once. */
        KEEP_EMPTY_BLOCKS,
        /** Given back, all but the one new objects are being placed in. */
        RETURN_EMPTY_BLOCKS
    };

    /** Slots of `slotFor(size)` bytes; the first block has `firstSlots`, none more than `largestBlock` bytes. */
    BlockPool(std::size_t size, std::size_t firstSlots, std::size_t largestBlock, EmptyBlocks emptyBlocks);
    ~BlockPool();
    BlockPool(const BlockPool&) = delete;
    BlockPool& operator=(const BlockPool&) = delete;

    void* take();
    /** Takes back a slot this pool gave. */
    void give(void* slot);

    std::size_t slotSize() const { return _slotSize; }
    /** Slots given out and not yet taken back. */
    std::size_t live() const { return _live; }
    /** Blocks held, in use or kept for new objects. */
    std::size_t blockCount() const { return _blocks.size(); }

private:
    struct Block
    {
        unsigned char* memory;
        std::size_t bytes;
        std::size_t live;
    };

    void grow();
    std::vector<Block>::iterator firstAfter(const void* address);
    /** The block that holds a slot this pool gave. */
    std::vector<Block>::iterator blockOf(const void* slot);
    void drop(const Block& block);

    std::size_t _slotSize;
    std::size_t _nextSlots;
    std::size_t _largestSlots;
    bool _hugeBlocks;
    EmptyBlocks _emptyBlocks;
    std::size_t _live = 0;
    // In address order, so that a slot finds its block by a binary search.
    std::vector<Block> _blocks;
    // Freed slots, the last freed first: it is the likeliest still to be in the cache.
    std::vector<void*> _free;
    // The unused rest of the newest block.
    unsigned char* _next = nullptr;
    unsigned char* _end = nullptr;
};

} // namespace tessera
