// Writes the game's font bundle, Font.qmf, into the folder given as the only argument.
#include "bundle/FontBuilder.h"

#include <cstdio>
#include <exception>
#include <fstream>

int main(int argc, char** argv)
{
    // Anything other than exactly one argument is a usage error, reported with exit code 2.
    // Failures while building or writing return 1.
    if (argc != 2)
    {
        std::fprintf(stderr, "usage: %s <output folder>\n", argv[0]);
        return 2;
    }
    try
    {
        const std::vector<std::uint8_t> bytes = tessera::bundle::gameFontBundle(TESSERA_FONT_FILE);
        const std::string path = std::string(argv[1]) + "/Font.qmf";
        // Truncation replaces any Font.qmf already in the folder.
        std::ofstream file(path, std::ios::binary | std::ios::trunc);
        file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        // A failed open or write leaves the stream failed, so this single check reports both.
        if (!file.flush())
        {
            std::fprintf(stderr, "cannot write %s\n", path.c_str());
            return 1;
        }
    }
    catch (const std::exception& e)
    {
        // FreeType failures from buildFont reach this point as std::runtime_error.
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    return 0;
}
