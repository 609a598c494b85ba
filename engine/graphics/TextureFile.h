#pragma once

#include "graphics/PngReader.h"

#include <cstddef>
#include <vector>

namespace tessera
{

struct LoadError;

/** The widest and tallest PVR or DDS texture read: the same bound as for PNG pictures. */
constexpr unsigned int MAX_TEXTURE_FILE_SIDE = MAX_PNG_SIDE;

/** One mipmap level of a texture file: its size in pixels and where its bytes lie in `TextureFile::data`. */
struct TextureLevel
{
    unsigned int width = 0;
    unsigned int height = 0;
    size_t offset = 0;
    size_t size = 0;
};

/**
 * The levels of a PVR or DDS file, checked and ready for upload. `format` is the GL enumerant
 * handed to GL as it stands: a compressed format, or GL_RGB/GL_RGBA for uncompressed data,
 * which is already in R, G, B(, A) byte order.
 */
struct TextureFile
{
    unsigned int format = 0;
    bool compressed = false;
    std::vector<TextureLevel> levels;
    std::vector<unsigned char> data;
};

/**
 * The texture-file readers work on the whole file in memory, so that every size a header
 * claims is checked against the bytes really there before anything is read or allocated.
 * Each returns false with `error` set when the file is malformed or unsupported.
 */
bool readPvr(const unsigned char* bytes, size_t size, const char* path, TextureFile* file, LoadError* error);
bool readDds(const unsigned char* bytes, size_t size, const char* path, TextureFile* file, LoadError* error);

} // namespace tessera
