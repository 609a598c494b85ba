// Every image and texture-file reader over the same bytes: none may crash, over-read or
// allocate beyond what the input could hold, whatever its headers claim.
#include "foundation/LoadError.h"
#include "graphics/PngReader.h"
#include "graphics/TextureFile.h"

#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    tessera::PngPicture picture;
    std::string pngError;
    tessera::readPng(data, size, "fuzz.png", picture, pngError);

    tessera::TextureFile file;
    tessera::LoadError error;
    tessera::readPvr(data, size, "fuzz.pvr", &file, &error);
    tessera::readDds(data, size, "fuzz.dds", &file, &error);
    return 0;
}
