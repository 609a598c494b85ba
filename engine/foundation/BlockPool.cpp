/*
 * Hands out slots of one size: take reuses the last freed slot or cuts the next one from the
 * newest block, calling grow when that block is used up, and give puts a slot back on the free
 * list. With RETURN_EMPTY_BLOCKS each block counts its live slots, and a block other than the
 * newest that falls to zero has its slots purged from the free list and its memory freed. Blocks
 * stay sorted by address, so blockOf finds a slot's block by binary search.
 */
#include "foundation/BlockPool.h"

#include <sanitizer/asan_interface.h>

#include <algorithm>
#include <new>

#if defined(__linux__)
#include <sys/mman.h>
#endif

namespace tessera
{

namespace
{

std::align_val_t alignmentOf(std::size_t bytes)
{
    // A huge block is aligned to a huge page so the kernel can back it by one; drop must pass the
    // same alignment to operator delete.
    return std::align_val_t(bytes == BlockPool::HUGE_PAGE ? BlockPool::HUGE_PAGE : BlockPool::LINE);
}

} // namespace

BlockPool::BlockPool(std::size_t size, std::size_t firstSlots, std::size_t largestBlock, EmptyBlocks emptyBlocks)
    : _slotSize(slotFor(size)), _nextSlots(std::max<std::size_t>(firstSlots, 1)),
      _largestSlots(std::max<std::size_t>(largestBlock / _slotSize, 1)), _hugeBlocks(largestBlock == HUGE_PAGE),
      _emptyBlocks(emptyBlocks)
{
}

BlockPool::~BlockPool()
{
    for (const Block& block : _blocks)
        drop(block);
}

void* BlockPool::take()
{
    void* slot;
    if (!_free.empty())
    {
        slot = _free.back();
        _free.pop_back();
    }
    else
    {
        if (_next == _end)
            grow();
        slot = _next;
        _next += _slotSize;
    }
    ASAN_UNPOISON_MEMORY_REGION(slot, _slotSize);
    ++_live;
    if (_emptyBlocks == RETURN_EMPTY_BLOCKS)
        ++blockOf(slot)->live;
    return slot;
}

void BlockPool::give(void* slot)
{
    ASAN_POISON_MEMORY_REGION(slot, _slotSize);
    --_live;
    _free.push_back(slot);
    if (_emptyBlocks != RETURN_EMPTY_BLOCKS)
        return;
    auto block = blockOf(slot);
    // The newest block stays: new slots are cut from it.
    if (--block->live > 0 || (_end > block->memory && _end <= block->memory + block->bytes))
        return;
    const unsigned char* first = block->memory;
    const unsigned char* last = block->memory + block->bytes;
    // The empty block's slots must leave the free list before it is freed, or take would later
    // hand out freed memory.
    _free.erase(std::remove_if(_free.begin(), _free.end(),
                               [&](void* p)
                               {
                                   const auto* q = static_cast<const unsigned char*>(p);
                                   return q >= first && q < last;
                               }),
                _free.end());
    drop(*block);
    _blocks.erase(block);
}

void BlockPool::grow()
{
    // Example: 128-byte slots, firstSlots 4, largestBlock 4096: blocks of 4, 8, 16 and 32 slots,
    // then 32 slots each.
    const std::size_t slots = std::min(_nextSlots, _largestSlots);
    _nextSlots = std::min(slots * 2, _largestSlots);
    // A huge block asks for a whole HUGE_PAGE even where slots * _slotSize falls short of it; _end
    // below stops at the last whole slot.
    const std::size_t bytes = _hugeBlocks && slots == _largestSlots ? HUGE_PAGE : slots * _slotSize;
    auto* memory = static_cast<unsigned char*>(::operator new(bytes, alignmentOf(bytes)));
#if defined(__linux__)
    if (bytes == HUGE_PAGE)
        madvise(memory, bytes, MADV_HUGEPAGE);
#endif
    ASAN_POISON_MEMORY_REGION(memory, bytes);
    _blocks.insert(firstAfter(memory), Block{memory, bytes, 0});
    _next = memory;
    _end = memory + slots * _slotSize;
}

std::vector<BlockPool::Block>::iterator BlockPool::firstAfter(const void* address)
{
    return std::upper_bound(_blocks.begin(), _blocks.end(), static_cast<const unsigned char*>(address),
                            [](const unsigned char* p, const Block& b) { return p < b.memory; });
}

std::vector<BlockPool::Block>::iterator BlockPool::blockOf(const void* slot)
{
    // upper_bound gives the first block that starts after the slot, so the one before it holds the
    // slot; this needs the slot to come from this pool.
    return firstAfter(slot) - 1;
}

void BlockPool::drop(const Block& block)
{
    ASAN_UNPOISON_MEMORY_REGION(block.memory, block.bytes);
    ::operator delete(block.memory, alignmentOf(block.bytes));
}

} // namespace tessera
