#pragma once

/*
 * What the parts of Properties (Properties.cpp, the text reader, inheritance and the value
 * parsers, each in a file of its own) share. Not part of the engine's interface.
 */

#include "core/Properties.h"

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

namespace tessera
{

/**
 * The memory of the namespaces read from one file and of their lists, handed out in order and
 * freed all at once when the reader that made it and everything placed in it are gone. A tree is
 * changed and deleted by one thread at a time, so the count needs no atomics.
 */
class Properties::NodeStore
{
public:
    /** A store that its maker holds until it calls `release`. */
    static NodeStore* create() { return new NodeStore(); }

    /** `size` bytes aligned as the heap aligns them, held until `release`. */
    void* allocate(size_t size);
    /** Drops one hold (the maker's, a namespace's or a list's); the last frees the store. */
    void release();
    /** Gives back `size` bytes that `allocate` gave, with their hold. */
    void free(void* memory, size_t size);

private:
    struct Block
    {
        std::unique_ptr<char[]> memory;
        size_t size;
    };

    NodeStore() = default;
    ~NodeStore();

    std::vector<Block> _blocks;
    char* _cursor = nullptr;
    size_t _left = 0;
    // Small files, the most common, stay small; large ones take few blocks.
    size_t _nextBlock = size_t(2) << 10;
    size_t _holds = 1;
};

namespace propertiesText
{

// Namespaces nest by recursion, so a file must not be able to nest them without limit.
constexpr int MAX_NESTING = 256;

/** "${name}" of at least four characters: the variable named between the braces. */
bool isVariableReference(const char* text, std::string* variable);

} // namespace propertiesText
} // namespace tessera
