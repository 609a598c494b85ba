// Handing back pages of zeros: what is released, what is kept, and which blocks count as new.
#include "audio/ZeroPages.h"

#include <gtest/gtest.h>

#include <sys/mman.h>
#include <unistd.h>

#include <cstring>

using namespace tessera;

namespace
{

const std::size_t zeroPageSize = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));

/** A private anonymous block of `pages` pages, unmapped at the end of the scope. */
struct ZeroPagesBlock
{
    explicit ZeroPagesBlock(std::size_t pages)
        : size(pages * zeroPageSize), bytes(static_cast<unsigned char*>(mmap(nullptr, size, PROT_READ | PROT_WRITE,
                                                                             MAP_PRIVATE | MAP_ANONYMOUS, -1, 0)))
    {
    }
    ~ZeroPagesBlock() { munmap(bytes, size); }
    ZeroPagesBlock(const ZeroPagesBlock&) = delete;
    ZeroPagesBlock& operator=(const ZeroPagesBlock&) = delete;

    unsigned char* page(std::size_t index) const { return bytes + index * zeroPageSize; }
    zeroPages::Span span() const
    {
        return {reinterpret_cast<std::uintptr_t>(bytes), reinterpret_cast<std::uintptr_t>(bytes) + size};
    }
    bool resident(std::size_t index) const
    {
        unsigned char state = 0;
        return mincore(page(index), zeroPageSize, &state) == 0 && (state & 1);
    }

    std::size_t size;
    unsigned char* bytes;
};

bool spansCover(const std::vector<zeroPages::Span>& spans, std::uintptr_t begin, std::uintptr_t end)
{
    for (const zeroPages::Span& span : spans)
    {
        if (span.begin <= begin && end <= span.end)
            return true;
    }
    return false;
}

// Pages written with zeros go back to the system and read as zeros; a page with one byte set, the
// pages never touched and every byte written stay as they were.
TEST(ZeroPages, OnlyResidentPagesOfZerosAreHandedBackAndEveryByteReadsAsBefore)
{
    ZeroPagesBlock block(6);
    ASSERT_NE(block.bytes, MAP_FAILED);
    std::memset(block.page(0), 0x5A, zeroPageSize);
    std::memset(block.page(1), 0, zeroPageSize);
    std::memset(block.page(2), 0, zeroPageSize);
    block.page(2)[zeroPageSize - 1] = 7;
    std::memset(block.page(3), 0, zeroPageSize);
    // Pages 4 and 5 are never touched.

    EXPECT_EQ(zeroPages::residentZeroBytes({block.span()}), 2 * zeroPageSize);
    EXPECT_EQ(zeroPages::release({block.span()}), 2 * zeroPageSize);

    EXPECT_TRUE(block.resident(0));
    EXPECT_FALSE(block.resident(1));
    EXPECT_TRUE(block.resident(2));
    EXPECT_FALSE(block.resident(3));
    EXPECT_FALSE(block.resident(4));
    EXPECT_EQ(zeroPages::residentZeroBytes({block.span()}), 0u);
    for (std::size_t i = 0; i < zeroPageSize; ++i)
    {
        ASSERT_EQ(block.page(0)[i], 0x5A) << i;
        ASSERT_EQ(block.page(1)[i], 0) << i;
        ASSERT_EQ(block.page(2)[i], i + 1 == zeroPageSize ? 7 : 0) << i;
    }
    // A page handed back is an ordinary page again once written.
    block.page(1)[10] = 3;
    EXPECT_EQ(block.page(1)[10], 3);
    EXPECT_TRUE(block.resident(1));
}

// Spans are cut at page bounds inwards: a part-page at either end is never handed back.
TEST(ZeroPages, PartPagesAtTheEndsOfASpanAreKept)
{
    ZeroPagesBlock block(3);
    ASSERT_NE(block.bytes, MAP_FAILED);
    std::memset(block.bytes, 0, block.size);
    const zeroPages::Span inner{reinterpret_cast<std::uintptr_t>(block.page(0)) + 1,
                                reinterpret_cast<std::uintptr_t>(block.page(3)) - 1};
    EXPECT_EQ(zeroPages::release({inner}), zeroPageSize);
    EXPECT_TRUE(block.resident(0));
    EXPECT_FALSE(block.resident(1));
    EXPECT_TRUE(block.resident(2));
}

TEST(ZeroPages, NewlyMappedIsWhatNoEarlierSpanCoversAndLongEnough)
{
    using Spans = std::vector<zeroPages::Span>;
    struct Case
    {
        const char* name;
        Spans before;
        Spans after;
        std::size_t minimum;
        Spans expected;
    };
    const Case cases[] = {
        {"nothing before", {}, {{100, 200}}, 10, {{100, 200}}},
        {"unchanged", {{100, 200}}, {{100, 200}}, 1, {}},
        {"grown at both ends", {{100, 200}}, {{50, 260}}, 10, {{50, 100}, {200, 260}}},
        {"merged over two old ones", {{300, 320}, {100, 200}}, {{100, 400}}, 10, {{200, 300}, {320, 400}}},
        {"pieces too short", {{100, 200}}, {{95, 205}}, 10, {}},
        {"old span gone", {{100, 200}}, {{500, 600}}, 10, {{500, 600}}},
    };
    for (const Case& c : cases)
    {
        const Spans found = zeroPages::newlyMapped(c.before, c.after, c.minimum);
        ASSERT_EQ(found.size(), c.expected.size()) << c.name;
        for (size_t i = 0; i < found.size(); ++i)
        {
            EXPECT_EQ(found[i].begin, c.expected[i].begin) << c.name;
            EXPECT_EQ(found[i].end, c.expected[i].end) << c.name;
        }
    }
}

// A block mapped in between is found; a block right above an inaccessible page (a thread's stack
// over its guard) never is, since its thread may write to it at any moment.
TEST(ZeroPages, ABlockMappedInBetweenIsFoundButNotOneAboveAGuardPage)
{
    const std::vector<zeroPages::Span> before = zeroPages::privateAnonymousMappings();
    ASSERT_FALSE(before.empty());
    // One reservation cut in four: the fresh block, a read-only page that keeps it apart, a guard
    // page and the stack above it.
    ZeroPagesBlock mapped(1026);
    ASSERT_NE(mapped.bytes, MAP_FAILED);
    ASSERT_EQ(mprotect(mapped.page(512), zeroPageSize, PROT_READ), 0);
    ASSERT_EQ(mprotect(mapped.page(513), zeroPageSize, PROT_NONE), 0);
    const std::vector<zeroPages::Span> found =
        zeroPages::newlyMapped(before, zeroPages::privateAnonymousMappings(), 256 * zeroPageSize);

    EXPECT_TRUE(spansCover(found, reinterpret_cast<std::uintptr_t>(mapped.page(0)),
                           reinterpret_cast<std::uintptr_t>(mapped.page(512))));
    EXPECT_FALSE(spansCover(found, reinterpret_cast<std::uintptr_t>(mapped.page(514)),
                            reinterpret_cast<std::uintptr_t>(mapped.page(515))));
}

} // namespace
