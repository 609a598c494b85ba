#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace tessera
{

/** A PNG decoded to 8-bit RGB or RGBA, rows bottom-up. */
struct PngPicture
{
    std::vector<unsigned char> pixels;
    unsigned int width = 0;
    unsigned int height = 0;
    bool hasAlpha = false;
};

/**
 * The widest and tallest picture decoded: GL cannot be asked for its own limit without a
 * context, and no texture beyond this size is taken by the drivers the engine runs on.
 */
constexpr unsigned int MAX_PNG_SIDE = 16384;

/**
 * Decodes a whole PNG file held in memory. A picture wider or taller than MAX_PNG_SIDE is refused
 * before its pixels are allocated. Kept apart from Image so that the decoder can be
 * exercised on arbitrary bytes without a file or a GL context. On failure returns false and
 * sets `error` to the report text, naming `path`.
 */
bool readPng(const unsigned char* data, size_t size, const char* path, PngPicture& picture, std::string& error);

} // namespace tessera
