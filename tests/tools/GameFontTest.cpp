// The game's font bundle as the engine will read it: the font is the first object, every size
// covers printable ASCII contiguously from the space, and the glyph rectangles hold ink. The
// test also leaves PNG pictures of each atlas and of sample text, laid out with the engine's
// text metrics, in its build folder (font_atlas_<size>.png, font_text_<size>.png), for a look.
#include "BundleBytes.h"
#include "PngOut.h"

#include "bundle/FontBuilder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

using namespace bundle_test;

namespace
{

const std::vector<std::uint8_t>& fontBundle()
{
    static const std::vector<std::uint8_t> bytes = tessera::bundle::gameFontBundle(TESSERA_FONT_FILE);
    return bytes;
}

FontRecord readGameFont()
{
    const std::vector<std::uint8_t>& bytes = fontBundle();
    const Header header = readHeader(bytes);
    ByteReader in(bytes, header.references.at(0).offset);
    FontRecord font = readFont(in, header.minor);
    EXPECT_TRUE(in.atEnd());
    return font;
}

float sample(const FontSizeRecord& size, float s, float t)
{
    // Bilinear, clamped to the edge, as the engine's sampler does.
    const float x = std::clamp(s * size.width - 0.5f, 0.0f, float(size.width - 1));
    const float y = std::clamp(t * size.height - 0.5f, 0.0f, float(size.height - 1));
    const std::uint32_t x0 = std::uint32_t(x), y0 = std::uint32_t(y);
    const std::uint32_t x1 = std::min(x0 + 1, size.width - 1), y1 = std::min(y0 + 1, size.height - 1);
    const float fx = x - x0, fy = y - y0;
    auto at = [&](std::uint32_t i, std::uint32_t j) { return size.texture[std::size_t(j) * size.width + i] / 255.0f; };
    return (at(x0, y0) * (1 - fx) + at(x1, y0) * fx) * (1 - fy) + (at(x0, y1) * (1 - fx) + at(x1, y1) * fx) * fy;
}

/** Draws a line of text at `drawSize` the way the engine's point form of drawText does. */
void drawText(const FontSizeRecord& font, const std::string& text, std::uint32_t drawSize, int penX, int penY,
              std::vector<std::uint8_t>& image, int width, int height)
{
    const float scale = float(drawSize) / font.size;
    const int spacing = int(0.125f * drawSize);
    for (char c : text)
    {
        if (c == ' ')
        {
            penX += int(drawSize / 2);
            continue;
        }
        const GlyphRecord& g = font.glyphs.at(std::size_t(c - 32));
        const float w = g.width * scale;
        for (int y = 0; y < int(drawSize); ++y)
            for (int x = 0; x < int(std::ceil(w)); ++x)
            {
                const int px = penX + x, py = penY + y;
                if (px < 0 || py < 0 || px >= width || py >= height)
                    continue;
                const float s = g.s1 + (g.s2 - g.s1) * (x + 0.5f) / w;
                const float t = g.t1 + (g.t2 - g.t1) * (y + 0.5f) / drawSize;
                float a = sample(font, s, t);
                if (font.format == 1)
                {
                    // The font shader's edge: smoothstep over a quarter of the field's change per pixel
                    // (4 texels of spread from 0.5 to 0 or 1, half a texel per pixel of the size).
                    const float perPixel = 0.5f / 4.0f * 0.5f / scale;
                    const float w = 0.25f * perPixel;
                    a = std::clamp((a - 0.5f) / (2.0f * w) + 0.5f, 0.0f, 1.0f);
                }
                std::uint8_t& p = image[std::size_t(py) * width + px];
                p = std::max<std::uint8_t>(p, std::uint8_t(std::lround(a * 255)));
            }
        penX += int(std::floor(w + spacing));
    }
}

} // namespace

TEST(GameFontTest, FontIsTheFirstObjectWithAFamilyAndSeveralSizes)
{
    const Header header = readHeader(fontBundle());
    EXPECT_EQ(header.major, 1);
    EXPECT_GE(header.minor, 4);
    ASSERT_EQ(header.references.size(), 1u);
    EXPECT_EQ(header.references[0].type, 128u);
    EXPECT_EQ(header.references[0].offset, header.tableEnd);

    const FontRecord font = readGameFont();
    EXPECT_FALSE(font.family.empty());
    std::vector<std::uint32_t> sizes;
    for (const FontSizeRecord& size : font.sizes)
        sizes.push_back(size.size);
    // The sizes the screens draw at most (the clock at 40, titles at about a twentieth of the width).
    for (std::uint32_t wanted : {20u, 25u, 40u, 51u})
        EXPECT_NE(std::find(sizes.begin(), sizes.end(), wanted), sizes.end()) << wanted;
    EXPECT_EQ(font.sizes.back().format, 1u) << "the largest size is a distance field, for the titles";
}

TEST(GameFontTest, EverySizeCoversPrintableAsciiWithInkInItsCells)
{
    for (const FontSizeRecord& size : readGameFont().sizes)
    {
        SCOPED_TRACE("size " + std::to_string(size.size));
        ASSERT_EQ(size.texture.size(), std::size_t(size.width) * size.height);
        ASSERT_EQ(size.glyphs.size(), 95u);
        EXPECT_EQ(size.characterSet.size(), 95u);
        EXPECT_EQ(size.width % 4, 0u) << "rows whole words, whatever the upload alignment";
        const double texelsPerPixel = size.format == 1 ? 0.5 : 1.0;
        for (std::size_t i = 0; i < size.glyphs.size(); ++i)
        {
            const GlyphRecord& g = size.glyphs[i];
            SCOPED_TRACE(std::string("glyph '") + char(g.code) + "'");
            EXPECT_EQ(g.code, 32 + i);
            EXPECT_GT(g.width, 0u);
            EXPECT_LT(g.width, size.size * 1.2);
            ASSERT_TRUE(0 <= g.s1 && g.s1 < g.s2 && g.s2 <= 1 && 0 <= g.t1 && g.t1 < g.t2 && g.t2 <= 1);
            // One line high and the glyph's width wide, in texels.
            EXPECT_NEAR((g.t2 - g.t1) * size.height, size.size * texelsPerPixel, 1e-3);
            EXPECT_NEAR((g.s2 - g.s1) * size.width, g.width * texelsPerPixel, 1e-3);

            const std::uint32_t x0 = std::uint32_t(std::lround(g.s1 * size.width));
            const std::uint32_t x1 = std::uint32_t(std::lround(g.s2 * size.width));
            const std::uint32_t y0 = std::uint32_t(std::lround(g.t1 * size.height));
            const std::uint32_t y1 = std::uint32_t(std::lround(g.t2 * size.height));
            int ink = 0;
            for (std::uint32_t y = y0; y < y1; ++y)
                for (std::uint32_t x = x0; x < x1; ++x)
                    ink = std::max<int>(ink, size.texture[std::size_t(y) * size.width + x]);
            if (g.code == ' ')
                EXPECT_LT(ink, 128);
            else
                EXPECT_GE(ink, 128) << "no ink in the glyph's cell";

            for (std::size_t j = 0; j < i; ++j)
            {
                const GlyphRecord& o = size.glyphs[j];
                const bool apart = g.s2 <= o.s1 || o.s2 <= g.s1 || g.t2 <= o.t1 || o.t2 <= g.t1;
                EXPECT_TRUE(apart) << "overlaps the cell of '" << char(o.code) << "'";
            }
        }
        // The clock's digits share one width, so its text stays still as the figures change.
        for (char digit = '1'; digit <= '9'; ++digit)
            EXPECT_EQ(size.glyphs[std::size_t(digit - 32)].width, size.glyphs['0' - 32].width);
    }
}

TEST(GameFontTest, GeneratorIsDeterministic)
{
    EXPECT_EQ(tessera::bundle::gameFontBundle(TESSERA_FONT_FILE), fontBundle());
}

TEST(GameFontTest, AtlasesHoldGlyphsAndEverySampleLineDraws)
{
    for (const FontSizeRecord& size : readGameFont().sizes)
    {
        const std::string name = std::to_string(size.size);
        EXPECT_TRUE(std::any_of(size.texture.begin(), size.texture.end(), [](std::uint8_t v) { return v > 128; }))
            << name << ": the atlas is empty";
        EXPECT_TRUE(writePng("font_atlas_" + name + ".png", size.width, size.height, 1, size.texture));

        const std::vector<std::string> lines = {"SKIDDER MARROWIND", "YOU WON THIS RACE. PRESS ANY KEY",
                                                "TIME: 12345.7 FAIL: YOU LOSE.", "the quick brown fox jumps 0123456789",
                                                "!\"#$%&'()*+,-./:;<=>?@[\\]^_`{|}~"};
        const std::uint32_t drawSize = size.format == 1 ? 170 : size.size;
        const int width = int(drawSize) * 20;
        const int height = int(drawSize) * int(lines.size()) + 20;
        std::vector<std::uint8_t> image(std::size_t(width) * height, 0);
        for (std::size_t i = 0; i < lines.size(); ++i)
            drawText(size, lines[i], drawSize, 10, 10 + int(i * drawSize), image, width, height);
        // Every line leaves ink in its own band: no line is made of glyphs the atlas lacks.
        for (std::size_t i = 0; i < lines.size(); ++i)
        {
            const auto band = image.begin() + std::ptrdiff_t((10 + i * drawSize) * std::size_t(width));
            EXPECT_TRUE(std::any_of(band, band + std::ptrdiff_t(drawSize * std::size_t(width)),
                                    [](std::uint8_t v) { return v > 128; }))
                << name << ": \"" << lines[i] << "\" draws nothing";
        }
        EXPECT_TRUE(writePng("font_text_" + name + ".png", std::uint32_t(width), std::uint32_t(height), 1, image));
    }
}
