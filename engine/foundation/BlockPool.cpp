#include "foundation/BlockPool.h"

#include <sanitizer/asan_interface.h>

#include <algorithm>
#include <new>

#if defined(__linux__)
#include <sys/mman.h>
#endif

namespace tessera
{

struct BlockPool::Block
{
    Block(std::size_t bytes, std::size_t slots) : bytes(bytes), slots(slots) {}

    unsigned char* memory = nullptr;
    std::size_t bytes;
    std::size_t slots;
    // Slots handed out at least once: a new one follows them.
    std::size_t used = 0;
    std::size_t live = 0;
    std::vector<void*> free;
    bool hasRoom = true;

    bool full() const { return free.empty() && used == slots; }
    std::size_t alignment() const { return bytes == HUGE_PAGE ? HUGE_PAGE : LINE; }
};

BlockPool::BlockPool(std::size_t size, std::size_t firstSlots, std::size_t largestBlock, EmptyBlocks emptyBlocks)
    : _slotSize(slotFor(size)), _nextSlots(std::max<std::size_t>(firstSlots, 1)),
      _largestSlots(std::max<std::size_t>(largestBlock / _slotSize, 1)), _hugeBlocks(largestBlock == HUGE_PAGE),
      _emptyBlocks(emptyBlocks)
{
}

BlockPool::~BlockPool()
{
    for (Block* block : _blocks)
        drop(block);
}

void* BlockPool::take()
{
    while (!_room.empty() && _room.back()->full())
    {
        _room.back()->hasRoom = false;
        _room.pop_back();
    }
    Block* block = _room.empty() ? grow() : _room.back();
    void* slot;
    if (!block->free.empty())
    {
        slot = block->free.back();
        block->free.pop_back();
    }
    else
        slot = block->memory + _slotSize * block->used++;
    ASAN_UNPOISON_MEMORY_REGION(slot, _slotSize);
    ++block->live;
    ++_live;
    return slot;
}

void BlockPool::give(void* slot)
{
    auto* at = static_cast<unsigned char*>(slot);
    auto it = std::upper_bound(_blocks.begin(), _blocks.end(), at,
                               [](const unsigned char* p, const Block* block) { return p < block->memory; });
    Block* block = *(it - 1);
    ASAN_POISON_MEMORY_REGION(slot, _slotSize);
    block->free.push_back(slot);
    --block->live;
    --_live;
    if (block->live == 0 && _emptyBlocks == RETURN_EMPTY_BLOCKS && block != _newest)
    {
        _blocks.erase(it - 1);
        if (block->hasRoom)
            _room.erase(std::find(_room.begin(), _room.end(), block));
        drop(block);
        return;
    }
    if (!block->hasRoom)
    {
        block->hasRoom = true;
        _room.push_back(block);
    }
}

BlockPool::Block* BlockPool::grow()
{
    const std::size_t slots = std::min(_nextSlots, _largestSlots);
    _nextSlots = std::min(slots * 2, _largestSlots);
    const std::size_t bytes = _hugeBlocks && slots == _largestSlots ? HUGE_PAGE : slots * _slotSize;
    auto* block = new Block(bytes, slots);
    block->memory = static_cast<unsigned char*>(::operator new(bytes, std::align_val_t(block->alignment())));
#if defined(__linux__)
    if (bytes == HUGE_PAGE)
        madvise(block->memory, bytes, MADV_HUGEPAGE);
#endif
    ASAN_POISON_MEMORY_REGION(block->memory, bytes);
    _blocks.insert(std::upper_bound(_blocks.begin(), _blocks.end(), block,
                                    [](const Block* a, const Block* b) { return a->memory < b->memory; }),
                   block);
    _room.push_back(block);
    _newest = block;
    return block;
}

void BlockPool::drop(Block* block)
{
    ASAN_UNPOISON_MEMORY_REGION(block->memory, block->bytes);
    ::operator delete(block->memory, std::align_val_t(block->alignment()));
    delete block;
}

} // namespace tessera
