#pragma once

#include "bundle/BundleWriter.h"

#include <cstdint>
#include <string>
#include <vector>

namespace tessera
{
namespace bundle
{

/** The characters every size holds: printable ASCII, contiguous from the space (index = code - 32). */
constexpr std::uint32_t FIRST_CHARACTER = 32;
constexpr std::uint32_t LAST_CHARACTER = 126;

/** One size of the font to build. */
struct FontSizeRequest
{
    std::uint32_t size;
    std::uint32_t format;
};

/**
 * Rasterises a font file through FreeType into one bundle font: for each requested size a glyph
 * table over printable ASCII and one alpha texture. Every glyph cell is `size` pixels high (the
 * engine draws each glyph quad one line high) and as wide as the glyph's ink, so the engine's
 * character spacing alone separates the letters. Bitmap sizes hold hinted coverage; distance-
 * field sizes hold a signed distance to the outline (0.5 on the edge) at half resolution, for
 * text drawn much larger than any bitmap size. Throws std::runtime_error when FreeType fails.
 */
Font buildFont(const std::string& fontFile, const std::string& family, std::uint32_t style,
               const std::vector<FontSizeRequest>& sizes);

/** The game's font: the sizes its screens draw at, with a distance-field size for the titles. */
Font buildGameFont(const std::string& fontFile);

/** The game's font bundle ("Font.qmf"): the font is the bundle's first and only object. */
std::vector<std::uint8_t> gameFontBundle(const std::string& fontFile);

} // namespace bundle
} // namespace tessera
