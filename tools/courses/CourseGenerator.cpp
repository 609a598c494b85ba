// Writes the race maps (L1/L1Map.tmx to L4/L4Map.tmx) and their floors (models/Ground.qmf, with
// the checker textures models/Ground1.dds to models/Ground4.dds) into the folder given as the
// only argument.
#include "courses/CourseBuilder.h"

#include <cstdio>
#include <exception>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

int main(int argc, char** argv)
{
    if (argc != 2)
    {
        std::fprintf(stderr, "usage: %s <output folder>\n", argv[0]);
        return 2;
    }
    try
    {
        // Every file is generated before any is written, so a std::logic_error from an
        // inconsistent course design leaves the output folder untouched.
        std::vector<tessera::courses::GeneratedMap> files = tessera::courses::gameCourseMaps();
        std::vector<tessera::courses::GeneratedFile> binaries = tessera::courses::gameCourseCheckers();
        binaries.push_back(tessera::courses::gameCourseGrounds());
        // The binary files' bytes are copied into strings so that one loop writes maps and
        // binaries alike; the binary open mode keeps every byte unchanged.
        for (const tessera::courses::GeneratedFile& binary : binaries)
            files.push_back({binary.path, std::string(binary.bytes.begin(), binary.bytes.end())});
        for (const tessera::courses::GeneratedMap& generated : files)
        {
            const std::filesystem::path path = std::filesystem::path(argv[1]) / generated.path;
            // Creates folders such as L1/ or models/ as needed; a failure throws
            // std::filesystem_error, which the catch below reports.
            std::filesystem::create_directories(path.parent_path());
            std::ofstream file(path, std::ios::binary | std::ios::trunc);
            file << generated.text;
            // Stops at the first file that cannot be written, leaving the files already written in
            // place.
            if (!file.flush())
            {
                std::fprintf(stderr, "cannot write %s\n", path.c_str());
                return 1;
            }
        }
    }
    catch (const std::exception& e)
    {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    return 0;
}
