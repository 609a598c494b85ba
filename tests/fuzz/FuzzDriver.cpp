// A stand-in for libFuzzer's main, so that fuzz targets build and run with any compiler.
// Command line as libFuzzer's: corpus folders or files, -runs=N, -seed=S (other flags ignored).
// Every corpus input is run once, then N mutated inputs derived from the corpus with a
// fixed-seed generator, so a run is repeatable.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

// Defined by the fuzz target this driver is linked with; each call hands it one input.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

namespace
{

using Input = std::vector<uint8_t>;

// Appends the whole file as raw bytes; a file that cannot be opened adds an empty input.
void addFile(const std::filesystem::path& path, std::vector<Input>& corpus)
{
    std::ifstream in(path, std::ios::binary);
    corpus.emplace_back(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Makes one to eight random edits to a copy of the seed, drawing from the generator shared with
// main, so the seed fixes every edit.
Input mutate(const Input& seed, std::mt19937& rng)
{
    Input out = seed;
    const int steps = 1 + static_cast<int>(rng() % 8);
    for (int s = 0; s < steps; ++s)
    {
        switch (rng() % 7)
        {
        case 0: // flip a bit
            if (!out.empty())
                out[rng() % out.size()] ^= static_cast<uint8_t>(1u << (rng() % 8));
            break;
        case 1: // random byte
            if (!out.empty())
                out[rng() % out.size()] = static_cast<uint8_t>(rng());
            break;
        case 2: // insert bytes
        {
            // Any position from 0 to size, so bytes may also go after the last one; all n bytes
            // land at the same spot, each before the one inserted earlier.
            size_t at = out.empty() ? 0 : rng() % (out.size() + 1);
            size_t n = 1 + rng() % 16;
            for (size_t i = 0; i < n; ++i)
                out.insert(out.begin() + static_cast<long>(at), static_cast<uint8_t>(rng()));
            break;
        }
        case 3: // erase a range
            if (!out.empty())
            {
                size_t at = rng() % out.size();
                // n is at least 1 and never runs past the end, capped at 64: with 10 bytes and at
                // = 7, n is 1 to 3.
                size_t n = 1 + rng() % std::min<size_t>(64, out.size() - at);
                out.erase(out.begin() + static_cast<long>(at), out.begin() + static_cast<long>(at + n));
            }
            break;
        case 4: // truncate
            if (!out.empty())
                out.resize(rng() % out.size());
            break;
        case 5: // duplicate a chunk
            // Skipped once the input reaches 1 << 20 bytes, so this step alone cannot grow it past
            // that plus 256.
            if (!out.empty() && out.size() < (1u << 20))
            {
                size_t at = rng() % out.size();
                size_t n = 1 + rng() % std::min<size_t>(256, out.size() - at);
                Input chunk(out.begin() + static_cast<long>(at), out.begin() + static_cast<long>(at + n));
                // The chunk is copied out first because inserting a vector's own range into it
                // would use iterators the insert invalidates.
                out.insert(out.begin() + static_cast<long>(rng() % (out.size() + 1)), chunk.begin(), chunk.end());
            }
            break;
        default: // interesting values over four bytes
            if (out.size() >= 4)
            {
                static const uint32_t values[] = {0, 1, 0x7fffffffu, 0x80000000u, 0xffffffffu, 0xffffu, 0x10000u};
                uint32_t v = values[rng() % (sizeof(values) / sizeof(values[0]))];
                // Only size - 3 start positions keep all four bytes inside: with 4 bytes, at is
                // always 0.
                size_t at = rng() % (out.size() - 3);
                std::memcpy(&out[at], &v, 4);
            }
            break;
        }
    }
    return out;
}

} // namespace

int main(int argc, char** argv)
{
    long runs = 1000;
    unsigned seed = 1;
    std::vector<Input> corpus;
    for (int i = 1; i < argc; ++i)
    {
        std::string arg = argv[i];
        // rfind at position 0 tests for the prefix; the number starts after its 6 characters, and
        // text without digits gives 0.
        if (arg.rfind("-runs=", 0) == 0)
            runs = std::strtol(arg.c_str() + 6, nullptr, 10);
        else if (arg.rfind("-seed=", 0) == 0)
            seed = static_cast<unsigned>(std::strtoul(arg.c_str() + 6, nullptr, 10));
        else if (!arg.empty() && arg[0] == '-')
            continue;
        else if (std::filesystem::is_directory(arg))
        {
            std::vector<std::filesystem::path> files;
            for (const auto& entry : std::filesystem::directory_iterator(arg))
                if (entry.is_regular_file())
                    files.push_back(entry.path());
            // Sorted so that corpus order, and with it which input each random index picks, does
            // not depend on the directory listing.
            std::sort(files.begin(), files.end());
            for (const auto& f : files)
                addFile(f, corpus);
        }
        else
            addFile(arg, corpus);
    }
    // With no corpus, one empty input seeds every mutation; insertions still grow it.
    if (corpus.empty())
        corpus.emplace_back();

    for (const Input& input : corpus)
        LLVMFuzzerTestOneInput(input.data(), input.size());

    std::mt19937 rng(seed);
    for (long r = 0; r < runs; ++r)
    {
        // Both the corpus entry and its edits come from the one generator, so the seed alone
        // decides every mutated input.
        Input input = mutate(corpus[rng() % corpus.size()], rng);
        LLVMFuzzerTestOneInput(input.data(), input.size());
    }
    std::printf("fuzz: %zu corpus inputs and %ld mutated inputs ran clean\n", corpus.size(), runs);
    return 0;
}
