#include "audio/ZeroPages.h"

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace tessera
{
namespace zeroPages
{

namespace
{

std::size_t pageSize()
{
    const long size = sysconf(_SC_PAGESIZE);
    return size > 0 ? static_cast<std::size_t>(size) : 4096;
}

/** Whether a page holds only zeros. Read word by word, unchecked by the address sanitizer: the page
 *  may hold another allocator's bookkeeping or poisoned bytes, which are only compared, never used. */
__attribute__((no_sanitize("address"))) bool pageIsZero(const unsigned char* page, std::size_t size)
{
    const auto* words = reinterpret_cast<const std::uint64_t*>(page);
    for (std::size_t i = 0; i < size / sizeof(std::uint64_t); ++i)
    {
        if (words[i] != 0)
            return false;
    }
    return true;
}

} // namespace

std::vector<Span> privateAnonymousMappings()
{
    std::vector<Span> spans;
    FILE* maps = std::fopen("/proc/self/maps", "re");
    if (!maps)
        return spans;
    char line[512];
    unsigned long guardEnd = 0;
    while (std::fgets(line, sizeof(line), maps))
    {
        unsigned long begin = 0;
        unsigned long end = 0;
        char permissions[5] = {};
        unsigned long offset = 0;
        unsigned long inode = 0;
        int pathStart = 0;
        if (std::sscanf(line, "%lx-%lx %4s %lx %*s %lu %n", &begin, &end, permissions, &offset, &inode, &pathStart) < 5)
            continue;
        // A named mapping ("[stack]", "[heap]") or a file is no fresh anonymous block.
        const bool named = pathStart > 0 && line[pathStart] != '\0' && line[pathStart] != '\n';
        // A block right above an inaccessible page is a thread's stack over its guard: a thread
        // may write there at any moment (a signal handler runs even on a waiting thread's stack).
        const bool aboveGuard = begin == guardEnd;
        guardEnd = std::strcmp(permissions, "---p") == 0 ? end : 0;
        if (std::strcmp(permissions, "rw-p") == 0 && inode == 0 && !named && !aboveGuard && end > begin)
            spans.push_back({begin, end});
        // A line longer than the buffer: skip its rest.
        while (!std::strchr(line, '\n') && std::fgets(line, sizeof(line), maps))
        {
        }
    }
    std::fclose(maps);
    return spans;
}

std::vector<Span> newlyMapped(const std::vector<Span>& before, const std::vector<Span>& after, std::size_t minimumBytes)
{
    std::vector<Span> old = before;
    std::sort(old.begin(), old.end(), [](const Span& a, const Span& b) { return a.begin < b.begin; });
    std::vector<Span> fresh;
    for (const Span& span : after)
    {
        std::uintptr_t from = span.begin;
        for (const Span& covered : old)
        {
            if (covered.end <= from || covered.begin >= span.end)
                continue;
            if (covered.begin > from && covered.begin - from >= minimumBytes)
                fresh.push_back({from, covered.begin});
            from = std::max(from, covered.end);
            if (from >= span.end)
                break;
        }
        if (from < span.end && span.end - from >= minimumBytes)
            fresh.push_back({from, span.end});
    }
    return fresh;
}

namespace
{

/** Calls `found` with every resident page of `spans` that holds only zeros. */
template <class Found>
void forEachResidentZeroPage(const std::vector<Span>& spans, Found found)
{
    const std::size_t page = pageSize();
    std::vector<unsigned char> resident;
    for (const Span& span : spans)
    {
        const std::uintptr_t begin = (span.begin + page - 1) / page * page;
        const std::uintptr_t end = span.end / page * page;
        if (end <= begin)
            continue;
        const std::size_t pages = (end - begin) / page;
        // Only pages already in memory are read: reading the others would map them for nothing.
        resident.assign(pages, 0);
        if (mincore(reinterpret_cast<void*>(begin), end - begin, resident.data()) != 0)
            continue;
        for (std::size_t i = 0; i < pages; ++i)
        {
            auto* at = reinterpret_cast<unsigned char*>(begin + i * page);
            if ((resident[i] & 1) && pageIsZero(at, page))
                found(at, page);
        }
    }
}

} // namespace

std::size_t residentZeroBytes(const std::vector<Span>& spans)
{
    std::size_t bytes = 0;
    forEachResidentZeroPage(spans, [&](unsigned char*, std::size_t size) { bytes += size; });
    return bytes;
}

std::size_t release(const std::vector<Span>& spans)
{
    std::size_t released = 0;
    forEachResidentZeroPage(spans,
                            [&](unsigned char* page, std::size_t size)
                            {
                                if (madvise(page, size, MADV_DONTNEED) == 0)
                                    released += size;
                            });
    return released;
}

} // namespace zeroPages
} // namespace tessera
