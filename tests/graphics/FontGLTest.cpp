/*
 * Exercises Font against a live GL context using synthetic fonts whose 95 printable glyphs share
 * one opaque 8 x 8 texture, so every position and size follows from the glyph width and the ratio
 * of the requested size to the font's own. Each test draws or prepares text, then reads back
 * either the vertices in the font's sprite batch, decoded into x, y, width, height quads, or
 * screen pixels after finish. Drawing only accumulates into the batch until finish, so the case
 * loops call finish before each draw to isolate their quads. The last test loads the game's real
 * font bundle and saves a screenshot of it.
 */
#include "graphics/Font.h"

#include "GLDraw.h"
#include "core/FileSystem.h"
#include "graphics/Material.h"
#include "graphics/MaterialParameter.h"
#include "graphics/MeshBatch.h"
#include "graphics/SpriteBatch.h"
#include "graphics/Texture.h"
#include "support/GLContext.h"
#include "support/LogCapture.h"
#include "support/RecordingGame.h"
#include "tools/PngOut.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

using namespace tessera;
using graphicstest::Pixel;
using graphicstest::readPixel;

namespace
{

using Quad = std::vector<float>; // x, y, width, height

const Vector4 white(1, 1, 1, 1);

/**
 * Fonts made from glyph data: every printable character is `glyphWidth` pixels wide at the
 * font's size and covers the whole (opaque) texture. At size 20 a glyph advances 12 pixels
 * (10 + spacing 2), a space 10 and a tab 40.
 */
class FontGLTest : public test::GLTest
{
protected:
    // Points the resource path at the parent of the resource directory and remembers the old one
    // for TearDown. It also builds the single 8 x 8 alpha texture filled with 255 that every
    // synthetic font samples, so any glyph covers its whole quad opaquely.
    void SetUp() override
    {
        test::GLTest::SetUp();
        _previous = FileSystem::getResourcePath();
        FileSystem::setResourcePath(TESSERA_RESOURCE_DIR "/../");
        game.setViewport(Rectangle(0, 0, test::GLContext::WIDTH, test::GLContext::HEIGHT));
        std::vector<unsigned char> opaque(8 * 8, 255);
        texture = Texture::create(Texture::ALPHA, 8, 8, opaque.data(), true);
    }

    // Releases each font made through makeFont, then the shared texture, then restores the
    // resource path; fonts made any other way must be released by their own test.
    void TearDown() override
    {
        for (Font* font : fonts)
            font->release();
        texture->release();
        FileSystem::setResourcePath(_previous.c_str());
    }

    // Glyph i covers code 32 + i, so codes 32 to 126 are present. All glyphs map the same texels,
    // so only the third texture coordinate differs: 'B' (i = 34) gets 0.5 + 34 / 256 = 0.6328125,
    // which lets a test tell from the vertices which glyph was drawn.
    Font* makeFont(unsigned int size, unsigned int glyphWidth = 10, Font::Format format = Font::BITMAP)
    {
        std::vector<Font::Glyph> glyphs(95);
        for (unsigned int i = 0; i < glyphs.size(); ++i)
            glyphs[i] = Font::Glyph{32 + i, glyphWidth, {0, 0, 1, 1}};
        // The texture is opaque everywhere; s2 tells the glyphs apart.
        for (unsigned int i = 0; i < glyphs.size(); ++i)
            glyphs[i].uvs[2] = 0.5f + static_cast<float>(i) / 256.0f;
        // A font made here starts with one reference, the one TearDown releases through `fonts`.
        Font* font =
            Font::create("test", size, glyphs.data(), static_cast<unsigned int>(glyphs.size()), texture, format);
        fonts.push_back(font);
        return font;
    }

    /** The quads a font's batch (for `size`) holds. */
    static std::vector<Quad> quads(Font* font, unsigned int size = 0)
    {
        // Size 0 asks for the font's own batch; a size served by a size variant yields that
        // variant's batch, which the size-variant test relies on.
        MeshBatch* batch = font->getSpriteBatch(size)->getBatch();
        std::vector<Quad> result;
        const float* v = reinterpret_cast<const float*>(batch->getVertices());
        // Four vertices make a quad, stepping QUAD_FLOATS floats each time; the float at offset 18
        // is read as the right edge and offset 10 as the bottom, so a size-20 glyph at (10, 10)
        // decodes to {10, 10, 10, 20}. A trailing partial quad is ignored.
        for (unsigned int i = 0; i + 3 < batch->getVertexCount(); i += 4, v += SpriteBatch::QUAD_FLOATS)
            result.push_back({v[0], v[1], v[18] - v[0], v[10] - v[1]});
        return result;
    }

    /** The quads of a prepared text. */
    static std::vector<Quad> quads(const Font::Text* text)
    {
        std::vector<Quad> result;
        // Same decoding, applied to the text's own vertex copy instead of a batch.
        const float* v = text->getVertices();
        for (unsigned int i = 0; i + 3 < text->getVertexCount(); i += 4, v += SpriteBatch::QUAD_FLOATS)
            result.push_back({v[0], v[1], v[18] - v[0], v[10] - v[1]});
        return result;
    }

    // Supplies the game whose viewport SetUp sets to the GL context's size before any drawing.
    test::RecordingGame game;
    Texture* texture = nullptr;
    // Fonts from makeFont, released in TearDown.
    std::vector<Font*> fonts;

private:
    // Resource path in force before SetUp, restored in TearDown.
    std::string _previous;
};

TEST_F(FontGLTest, ThePointFormAdvancesThePenByTheScaledMetrics)
{
    // Every case draws with the pen at (10, 10); size 0 means the font's own 20. At 40 a glyph
    // doubles to 20 x 40 and advances 20 plus a spacing of 5, so B lands at 35. A tab doubles from
    // 40 to 80 (x 90) and a space from 10 to 20 (x 30). At 41 the glyph becomes 20.5 x 41 while
    // the space still advances 20.
    struct Case
    {
        const char* name;
        const char* text;
        unsigned int size;
        std::vector<Quad> quads;
    } cases[] = {
        {"scaled twice with spacing 5", "AB", 40, {{10, 10, 20, 40}, {35, 10, 20, 40}}},
        {"own size", "AB", 0, {{10, 10, 10, 20}, {22, 10, 10, 20}}},
        {"a tab at size 40", "\tA", 40, {{90, 10, 20, 40}}},
        {"a space at size 40", " A", 40, {{30, 10, 20, 40}}},
        {"a space at size 41", " A", 41, {{30, 10, 20.5f, 41}}},
        {"line breaks return to x", "A\nB\rC", 20, {{10, 10, 10, 20}, {10, 30, 10, 20}, {10, 50, 10, 20}}},
        {"byte 0xE9 neither drawn nor advancing",
         "A\xE9"
         "B",
         20,
         {{10, 10, 10, 20}, {22, 10, 10, 20}}},
        {"control characters skipped",
         "A\x01"
         "B",
         20,
         {{10, 10, 10, 20}, {22, 10, 10, 20}}},
        {"right to left reverses each line after its leading spaces",
         " AB\nCD",
         20,
         {{20, 10, 10, 20}, {32, 10, 10, 20}, {10, 30, 10, 20}, {22, 30, 10, 20}}},
    };
    Font* font = makeFont(20);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Empties the batch so quads() sees only this case's glyphs.
        font->finish();
        // The last argument is true only for the case whose name starts with "right to left".
        // There ' AB' keeps its leading space first, so B is placed at 20 and A at 32, and in 'CD'
        // D sits at 10 and C at 22.
        font->drawText(c.text, 10, 10, white, c.size, std::string(c.name).find("right to left") == 0);
        EXPECT_EQ(quads(font), c.quads);
    }
    // Right to left draws B before A: the first quad is B's glyph.
    const float* v = reinterpret_cast<const float*>(font->getSpriteBatch()->getBatch()->getVertices());
    // The loop ends on the right-to-left case, so its quads are still batched; offset 3 of the
    // third vertex is where the per-glyph value from makeFont shows up, naming B for the first
    // quad and A for the second.
    EXPECT_FLOAT_EQ(v[2 * SpriteBatch::VERTEX_FLOATS + 3], 0.5f + ('B' - 32) / 256.0f);
    EXPECT_FLOAT_EQ(v[SpriteBatch::QUAD_FLOATS + 2 * SpriteBatch::VERTEX_FLOATS + 3], 0.5f + ('A' - 32) / 256.0f);
    font->finish();
}

TEST_F(FontGLTest, SizeVariantsArePickedByTheClosestSize)
{
    Font* font = makeFont(20);
    Font* thirty = makeFont(30);
    Font* forty = makeFont(40);
    // The variants also sit in `fonts` for TearDown; each gets a second reference before being
    // handed to the base font.
    thirty->addRef();
    forty->addRef();
    font->addSizeVariant(thirty);
    font->addSizeVariant(forty);
    // Index 0 is the base size and index 2 the largest variant here; an index past the end gives
    // 0.
    EXPECT_EQ(font->getSizeCount(), 3u);
    EXPECT_EQ(font->getSize(0), 20u);
    EXPECT_EQ(font->getSize(2), 40u);
    EXPECT_EQ(font->getSize(3), 0u);

    struct Case
    {
        int size;
        Font* expected;
    } cases[] = {{20, font}, {25, thirty}, {24, font}, {35, forty}, {100, forty}, {1, font}, {31, thirty}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.size);
        EXPECT_EQ(font->findClosestSize(c.size), c.expected);
    }
    EXPECT_EQ(thirty->findClosestSize(20), thirty) << "a font without variants is always itself";

    // A call is handed to the variant, which scales from its own size.
    font->drawText("A", 0, 0, white, 36);
    EXPECT_TRUE(quads(font, 20).empty());
    EXPECT_EQ(quads(font, 36), (std::vector<Quad>{{0, 0, 9, 36}})) << "36 / 40 of the glyph width";
    EXPECT_TRUE(forty->getSpriteBatch()->isStarted());
    // Finishing the base font also finishes the variant it handed the draw to.
    font->finish();
    EXPECT_FALSE(forty->getSpriteBatch()->isStarted());
}

TEST_F(FontGLTest, CharacterSupportAndAlignmentNames)
{
    Font* font = makeFont(20);
    // Only codes 32 to 126 have glyphs, so 31, 127 and the byte 0xE9 are unsupported.
    EXPECT_FALSE(font->isCharacterSupported(31));
    EXPECT_TRUE(font->isCharacterSupported(' '));
    EXPECT_TRUE(font->isCharacterSupported('~'));
    EXPECT_FALSE(font->isCharacterSupported(32 + 95));
    EXPECT_FALSE(font->isCharacterSupported(0xE9));
    EXPECT_FLOAT_EQ(font->getCharacterSpacing(), 0.125f);
    EXPECT_EQ(font->getStyle(), Font::PLAIN);

    // Alignment names match regardless of case. A null name gives top left, and an unknown name
    // logs the warning checked below.
    EXPECT_EQ(Font::getJustify("align_bottom_right"), 68);
    EXPECT_EQ(Font::getJustify("ALIGN_VCENTER_HCENTER"), Font::ALIGN_VCENTER_HCENTER);
    EXPECT_EQ(Font::getJustify(nullptr), Font::ALIGN_TOP_LEFT);
    test::LogCapture warnings;
    EXPECT_EQ(Font::getJustify("CENTER"), 17);
    EXPECT_EQ(warnings.text(),
              "tessera::Font::getJustify -- Invalid alignment string: 'CENTER'. Defaulting to ALIGN_TOP_LEFT.\n");
}

TEST_F(FontGLTest, MeasuringWithoutAnArea)
{
    Font* font = makeFont(20);
    // Width is the widest line's advance, spacing included, and height is one size per line.
    // 'A\tB' is 12 + 40 + 12 = 64 wide, and a trailing newline adds a third 20-pixel line. A
    // carriage return adds neither width nor a line here, and an unsupported byte adds no width
    // but still counts as a line.
    struct Case
    {
        const char* text;
        unsigned int size;
        unsigned int width;
        unsigned int height;
    } cases[] = {{"", 20, 0, 0},     {"a\nb", 20, 12, 40},      {"a\nb\n", 20, 12, 60},
                 {"AB", 40, 50, 40}, {"A\tB\nABC", 20, 64, 40}, {"A\rB", 20, 24, 20},
                 {"\xE9", 20, 0, 20}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.text);
        // Outputs start at 99 so the test sees that even the empty text writes both values.
        unsigned int width = 99;
        unsigned int height = 99;
        font->measureText(c.text, c.size, &width, &height);
        EXPECT_EQ(width, c.width);
        EXPECT_EQ(height, c.height);
    }
}

TEST_F(FontGLTest, TheAreaFormJustifiesWrapsAndSkips)
{
    const Rectangle area(100, 100, 100, 100);
    // Lines are 20 high and each glyph advances 12, so n glyphs span 12n, trailing spacing
    // included. 'AB' (24) centres at 100 + 38 and right-aligns at 176, and 'A' centres vertically
    // at 100 + (100 - 20) / 2 = 140. With wrap on, 'ABCD ABCD' needs 106 pixels, so the second
    // word moves down. Right-aligned, ABCDEFGHIJKL (144) starts at 56; its first four glyphs fall
    // left of 100 and are skipped, so E is drawn at 104. Likewise ABCDEFGHI (108) starts at 92.
    struct Case
    {
        const char* name;
        const char* text;
        Font::Justify justify;
        bool wrap;
        std::vector<Quad> quads;
    } cases[] = {
        {"top left starts every line at area.x",
         "AB\n C",
         Font::ALIGN_TOP_LEFT,
         false,
         {{100, 100, 10, 20}, {112, 100, 10, 20}, {110, 120, 10, 20}}},
        {"centred horizontally", "AB", Font::ALIGN_TOP_HCENTER, false, {{138, 100, 10, 20}, {150, 100, 10, 20}}},
        {"right", "AB", Font::ALIGN_TOP_RIGHT, false, {{176, 100, 10, 20}, {188, 100, 10, 20}}},
        {"centred vertically", "A", Font::ALIGN_VCENTER_LEFT, false, {{100, 140, 10, 20}}},
        {"bottom", "A\nB", Font::ALIGN_BOTTOM_LEFT, false, {{100, 160, 10, 20}, {100, 180, 10, 20}}},
        {"each line centred on its own",
         "A\nABC",
         Font::ALIGN_TOP_HCENTER,
         false,
         {{144, 100, 10, 20}, {132, 120, 10, 20}, {144, 120, 10, 20}, {156, 120, 10, 20}}},
        {"a leading blank line keeps the line starts in step",
         "\nA",
         Font::ALIGN_TOP_RIGHT,
         false,
         {{188, 120, 10, 20}}},
        {"so do blank lines between lines",
         "AB\n\nABC",
         Font::ALIGN_TOP_RIGHT,
         false,
         {{176, 100, 10, 20}, {188, 100, 10, 20}, {164, 140, 10, 20}, {176, 140, 10, 20}, {188, 140, 10, 20}}},
        {"and a word wrapped off a blank line",
         "A\nABCDEFGHIJKL",
         Font::ALIGN_TOP_RIGHT,
         true,
         {{188, 100, 10, 20},
          {104, 140, 10, 20},
          {116, 140, 10, 20},
          {128, 140, 10, 20},
          {140, 140, 10, 20},
          {152, 140, 10, 20},
          {164, 140, 10, 20},
          {176, 140, 10, 20},
          {188, 140, 10, 20}}},
        {"words wrap when they do not fit",
         "ABCD ABCD",
         Font::ALIGN_TOP_LEFT,
         true,
         {{100, 100, 10, 20},
          {112, 100, 10, 20},
          {124, 100, 10, 20},
          {136, 100, 10, 20},
          {100, 120, 10, 20},
          {112, 120, 10, 20},
          {124, 120, 10, 20},
          {136, 120, 10, 20}}},
        {"wrapped lines are centred",
         "ABCD ABCD",
         Font::ALIGN_TOP_HCENTER,
         true,
         {{126, 100, 10, 20},
          {138, 100, 10, 20},
          {150, 100, 10, 20},
          {162, 100, 10, 20},
          {126, 120, 10, 20},
          {138, 120, 10, 20},
          {150, 120, 10, 20},
          {162, 120, 10, 20}}},
        {"without wrap the line is cut at the right edge",
         "ABCDEFGHIJ\nK",
         Font::ALIGN_TOP_LEFT,
         false,
         {{100, 100, 10, 20},
          {112, 100, 10, 20},
          {124, 100, 10, 20},
          {136, 100, 10, 20},
          {148, 100, 10, 20},
          {160, 100, 10, 20},
          {172, 100, 10, 20},
          {184, 100, 10, 20},
          {100, 120, 10, 20}}},
        {"a glyph left of the area is skipped but advances",
         "ABCDEFGHI",
         Font::ALIGN_TOP_RIGHT,
         false,
         {{100 - 8 + 12, 100, 10, 20},
          {116, 100, 10, 20},
          {128, 100, 10, 20},
          {140, 100, 10, 20},
          {152, 100, 10, 20},
          {164, 100, 10, 20},
          {176, 100, 10, 20},
          {188, 100, 10, 20}}},
        {"lines below the area are not drawn",
         "A\nB\nC\nD\nE\nF",
         Font::ALIGN_TOP_LEFT,
         false,
         {{100, 100, 10, 20}, {100, 120, 10, 20}, {100, 140, 10, 20}, {100, 160, 10, 20}, {100, 180, 10, 20}}},
    };
    Font* font = makeFont(20);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        font->finish();
        // Fills the font's batch; the same arguments then go to createText, whose own vertex copy
        // must give identical quads.
        font->drawText(c.text, area, white, 20, c.justify, c.wrap);
        EXPECT_EQ(quads(font), c.quads);

        // A prepared text lays out the same glyphs.
        Font::Text* text = font->createText(c.text, area, white, 20, c.justify, c.wrap);
        EXPECT_EQ(quads(text), c.quads);
        // The test owns the text; deleting it also drops the reference it holds on the font.
        delete text;
    }
    font->finish();
}

TEST_F(FontGLTest, ClippedTextTrimsItsGlyphs)
{
    Font* font = makeFont(20);
    const Rectangle area(0, 0, 200, 100);
    // The clip is 100 x 10 starting at x 5. A (0 to 10) is trimmed to 5 pixels from x 5, B at 12
    // keeps its width, and both are cut to 10 high.
    const Rectangle clip(5, 0, 100, 10);
    font->drawText("AB", area, white, 20, Font::ALIGN_TOP_LEFT, false, false, &clip);
    EXPECT_EQ(quads(font), (std::vector<Quad>{{5, 0, 5, 10}, {12, 0, 10, 10}}));
    font->finish();

    Font::Text* text = font->createText("AB", area, white, 20, Font::ALIGN_TOP_LEFT, false, false, &clip);
    EXPECT_EQ(quads(text), (std::vector<Quad>{{5, 0, 5, 10}, {12, 0, 10, 10}}));
    delete text;

    const Rectangle farAway(500, 500, 10, 10);
    text = font->createText("AB", area, white, 20, Font::ALIGN_TOP_LEFT, false, false, &farAway);
    EXPECT_EQ(text->getVertexCount(), 0u) << "glyphs wholly outside the clip add nothing";
    EXPECT_EQ(text->getIndexCount(), 0u);
    delete text;
}

TEST_F(FontGLTest, PreparedTextsJoinTheirGlyphsAndAddInOneCopy)
{
    Font* font = makeFont(20);
    const Rectangle area(0, 0, 300, 100);

    // No characters: no index room, and 6n - 2 does not wrap around.
    Font::Text* empty = font->createText("", area, white);
    EXPECT_EQ(empty->getVertexCount(), 0u);
    EXPECT_EQ(empty->getIndexCount(), 0u);
    EXPECT_EQ(empty->getIndices(), nullptr);
    EXPECT_EQ(empty->getFont(), font);
    EXPECT_EQ(font->getRefCount(), 2u) << "a text holds its font";
    font->drawText(empty);
    EXPECT_EQ(font->getSpriteBatch()->getBatch()->getVertexCount(), 0u);
    delete empty;
    EXPECT_EQ(font->getRefCount(), 1u);

    // The space advances but adds no quad, so two glyphs give 8 vertices. The quads form one
    // strip: each adds 4 indices, and each join repeats the previous quad's last index and the
    // next quad's first, giving 6n - 2 = 10 indices for n = 2.
    Font::Text* text = font->createText("A B", area, white);
    EXPECT_STREQ(text->getText(), "A B");
    EXPECT_EQ(text->getVertexCount(), 8u);
    EXPECT_EQ(std::vector<unsigned short>(text->getIndices(), text->getIndices() + text->getIndexCount()),
              (std::vector<unsigned short>{0, 1, 2, 3, 3, 4, 4, 5, 6, 7}));

    // Appending a prepared text to a batch already holding C shifts its indices by 4 and joins
    // them with 7, 8, giving 6 x 3 - 2 = 16 indices. C, drawn first, stays the first quad.
    font->drawText("C", 0, 50, white);
    font->drawText(text);
    MeshBatch* batch = font->getSpriteBatch()->getBatch();
    EXPECT_EQ(batch->getVertexCount(), 12u);
    EXPECT_EQ(std::vector<unsigned short>(batch->getIndices(), batch->getIndices() + batch->getIndexCount()),
              (std::vector<unsigned short>{0, 1, 2, 3, 3, 4, 4, 5, 6, 7, 7, 8, 8, 9, 10, 11}));
    EXPECT_EQ(quads(font), (std::vector<Quad>{{0, 50, 10, 20}, {0, 0, 10, 20}, {22, 0, 10, 20}}));
    font->finish();
    delete text;

    // A text longer than one batch can index keeps the glyphs that fit.
    const std::string longText(20000, 'A');
    // A billion-pixel area with no wrap means no edge cuts anything, so only the index count
    // limits the glyphs: 10922 is the largest n for which 6n - 2 stays within 65535, while 10923
    // would need 65536.
    text = font->createText(longText.c_str(), Rectangle(0, 0, 1e9f, 100), white, 20, Font::ALIGN_TOP_LEFT, false);
    EXPECT_EQ(text->getVertexCount(), 4u * 10922u);
    EXPECT_EQ(text->getIndexCount(), 6u * 10922u - 2u);
    font->drawText(text);
    EXPECT_EQ(batch->getVertexCount(), 4u * 10922u);
    font->finish();
    delete text;
}

TEST_F(FontGLTest, MeasuringInAClip)
{
    Font* font = makeFont(20);
    // The clip is 100 x 40, room for two 20-pixel lines, and alignment places the measured box
    // inside it: 'AB' centres at 10 + (100 - 24) / 2 = 48 and right-aligns at 10 + 100 - 24 = 86.
    // Overflowing lines go from the bottom when top-aligned and from the top when bottom-aligned,
    // so 'ABCD\nA\nA' keeps two 12-pixel lines. A blank line left at either end of what remains
    // goes too, while '\n' alone measures as two empty lines at the right edge.
    const Rectangle clip(10, 10, 100, 40);
    struct Case
    {
        const char* name;
        const char* text;
        Font::Justify justify;
        bool wrap;
        bool ignoreClip;
        Rectangle expected;
    } cases[] = {
        {"empty", "", Font::ALIGN_TOP_LEFT, false, false, Rectangle(0, 0, 0, 0)},
        {"one line", "AB", Font::ALIGN_TOP_LEFT, false, false, Rectangle(10, 10, 24, 20)},
        {"centred", "AB", Font::ALIGN_TOP_HCENTER, false, false, Rectangle(48, 10, 24, 20)},
        {"right and bottom", "AB", Font::ALIGN_BOTTOM_RIGHT, false, false, Rectangle(86, 30, 24, 20)},
        {"two lines fill the clip exactly", "A\nABC", Font::ALIGN_TOP_LEFT, false, false, Rectangle(10, 10, 36, 40)},
        {"a third line overflows and is dropped", "ABC\nA\nA", Font::ALIGN_TOP_LEFT, false, false,
         Rectangle(10, 10, 36, 40)},
        {"unless the clip is ignored", "A\nA\nABCD", Font::ALIGN_TOP_LEFT, false, true, Rectangle(10, 10, 48, 60)},
        {"bottom-aligned overflow loses the top", "ABCD\nA\nA", Font::ALIGN_BOTTOM_LEFT, false, false,
         Rectangle(10, 10, 12, 40)},
        {"wrapped words", "ABCD ABCD ABCD", Font::ALIGN_TOP_LEFT, true, true, Rectangle(10, 10, 48, 60)},
        {"vertically centred", "AB", Font::ALIGN_VCENTER_LEFT, false, false, Rectangle(10, 20, 24, 20)},
        {"a blank line left last by the overflow goes too", "AB\n\nA", Font::ALIGN_TOP_LEFT, false, false,
         Rectangle(10, 10, 24, 20)},
        {"a blank line left first by the overflow goes too", "A\nA\n\nAB", Font::ALIGN_BOTTOM_LEFT, false, false,
         Rectangle(10, 30, 24, 20)},
        {"blank lines only start where an empty line would", "\n", Font::ALIGN_TOP_RIGHT, false, false,
         Rectangle(110, 10, 0, 40)},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Every field starts at -1 so each one is seen to be written.
        Rectangle out(-1, -1, -1, -1);
        font->measureText(c.text, clip, 20, &out, c.justify, c.wrap, c.ignoreClip);
        EXPECT_EQ(std::vector<float>({out.x, out.y, out.width, out.height}),
                  std::vector<float>({c.expected.x, c.expected.y, c.expected.width, c.expected.height}));
    }
}

TEST_F(FontGLTest, HitTestingFindsIndicesAndLocations)
{
    Font* font = makeFont(20);
    const Rectangle area(0, 0, 60, 100);
    // "AB CD EF" at size 20, wrapped in 60 pixels: "AB CD" on the first line (A 0, B 12,
    // space 24, C 34, D 46), "EF" on the second (E 0, F 12).
    const char* text = "AB CD EF";
    // Points are matched against the pen positions above. x 30 falls on the space at 24 (index 2).
    // At y 25 the second line begins, where E is index 6; x 24 there lies past F, giving index 8,
    // the text's length, at F's end. Points right of the text or below its two lines give -1, and
    // the location is then not checked.
    struct Case
    {
        float x, y;
        int index;
        Vector2 location;
    } atLocation[] = {
        {1, 1, 0, Vector2(0, 0)},    {13, 19, 1, Vector2(12, 0)}, {30, 5, 2, Vector2(24, 0)},
        {47, 5, 4, Vector2(46, 0)},  {5, 25, 6, Vector2(0, 20)},  {24, 25, 8, Vector2(24, 20)},
        {100, 5, -1, Vector2(0, 0)}, {5, 90, -1, Vector2(0, 0)},
    };
    for (const Case& c : atLocation)
    {
        SCOPED_TRACE(std::to_string(c.x) + ", " + std::to_string(c.y));
        Vector2 out(-5, -5);
        EXPECT_EQ(font->getIndexAtLocation(text, area, 20, Vector2(c.x, c.y), &out, Font::ALIGN_TOP_LEFT, true),
                  c.index);
        if (c.index >= 0)
        {
            EXPECT_EQ(std::vector<float>({out.x, out.y}), std::vector<float>({c.location.x, c.location.y}));
        }
    }

    // Index 5 is the space after D, placed at 58 where the first line ends; index 8 is the end of
    // the text, and 9 lies past it.
    struct IndexCase
    {
        unsigned int index;
        int result;
        Vector2 location;
    } atIndex[] = {{0, 0, Vector2(0, 0)},   {3, 3, Vector2(34, 0)},  {5, 5, Vector2(58, 0)},
                   {7, 7, Vector2(12, 20)}, {8, 8, Vector2(24, 20)}, {9, -1, Vector2(0, 0)}};
    for (const IndexCase& c : atIndex)
    {
        SCOPED_TRACE(c.index);
        Vector2 out(-5, -5);
        EXPECT_EQ(font->getLocationAtIndex(text, area, 20, &out, c.index, Font::ALIGN_TOP_LEFT, true), c.result);
        if (c.result >= 0)
        {
            EXPECT_EQ(std::vector<float>({out.x, out.y}), std::vector<float>({c.location.x, c.location.y}));
        }
    }
}

TEST_F(FontGLTest, DistanceFieldFontsSetTheirCutoff)
{
    Font* font = makeFont(20, 10, Font::DISTANCE_FIELD);
    ASSERT_NE(font, nullptr);
    EXPECT_EQ(font->getFormat(), Font::DISTANCE_FIELD);
    font->drawText("A", 0, 0, white);
    // A distance-field font's material carries a two-component u_cutoff parameter.
    MaterialParameter* cutoff = font->getSpriteBatch()->getMaterial()->getParameter("u_cutoff");
    EXPECT_EQ(cutoff->getType(), MaterialParameter::VECTOR2);
    graphicstest::clearScreen();
    font->finish();
    // Rows are given as HEIGHT minus the screen y, so this samples x 5, y 10 inside the A drawn at
    // the origin, which must be fully white after finish.
    EXPECT_EQ(readPixel(5, test::GLContext::HEIGHT - 10), (Pixel{255, 255, 255, 255}));
}

TEST_F(FontGLTest, ALineOfTextIsDrawnInOneBatchAtFinish)
{
    Font* font = makeFont(20);
    // The batch samples the fixture's texture itself.
    EXPECT_EQ(font->getSpriteBatch()->getSampler()->getTexture(), texture);
    graphicstest::clearScreen();
    font->drawText("AB", 10, 10, Vector4(1, 0, 0, 1), 20);
    font->drawText("C", 10, 40, Vector4(0, 0, 1, 1), 20);
    EXPECT_EQ(readPixel(15, test::GLContext::HEIGHT - 20), (Pixel{0, 0, 0, 255})) << "nothing before finish";
    font->finish();
    const int h = test::GLContext::HEIGHT;
    // A covers x 10 to 20 and B 22 to 32 on rows 10 to 30, so x 21 falls in the 2-pixel gap
    // between them. C covers rows 40 to 60, leaving row 35 dark between the lines. Both colours
    // appear after a single finish.
    EXPECT_EQ(readPixel(15, h - 20), (Pixel{255, 0, 0, 255}));
    EXPECT_EQ(readPixel(27, h - 20), (Pixel{255, 0, 0, 255}));
    EXPECT_EQ(readPixel(21, h - 20), (Pixel{0, 0, 0, 255})) << "the spacing between A and B";
    EXPECT_EQ(readPixel(15, h - 50), (Pixel{0, 0, 255, 255}));
    EXPECT_EQ(readPixel(15, h - 35), (Pixel{0, 0, 0, 255}));

    // The next draw after finish starts an empty batch.
    font->drawText("A", 100, 100, white);
    EXPECT_EQ(font->getSpriteBatch()->getBatch()->getVertexCount(), 4u);
    font->finish();
}

TEST_F(FontGLTest, CreationFailuresWarnAndGiveNull)
{
    test::LogCapture warnings;
    // Null glyphs, a zero count and no texture make batch creation fail, so create logs a warning
    // and returns null.
    EXPECT_EQ(Font::create("test", 20, nullptr, 0, nullptr), nullptr);
    EXPECT_NE(warnings.text().find("tessera::Font::create -- Failed to create batch for font."), std::string::npos);
    warnings.clear();
    EXPECT_EQ(Font::create("no/such/bundle.qmf"), nullptr);
    EXPECT_NE(warnings.text().find("tessera::Font::create -- Failed to load font bundle 'no/such/bundle.qmf'."),
              std::string::npos);
    // The fixture's texture still holds only its own reference after both failures.
    EXPECT_EQ(texture->getRefCount(), 1u);
}

} // namespace

namespace
{

// The game's own font, read from its bundle.
TEST_F(FontGLTest, TheGameFontLoadsOnceAndDrawsReadableText)
{
    Font* font = Font::create("res/Font.qmf");
    ASSERT_NE(font, nullptr);
    EXPECT_STRNE(font->getFamily(), "");
    EXPECT_STREQ(font->getPath(), "res/Font.qmf");
    EXPECT_EQ(Font::create("res/Font.qmf"), font) << "the cache hands out the same font";
    EXPECT_EQ(Font::create("res/Font.qmf", font->getId()), font);
    // Each create call, the first included, adds a reference to the one cached font, so three
    // calls give 3. The two releases bring it back to 1, and the release at the end drops that.
    EXPECT_EQ(font->getRefCount(), 3u);
    font->release();
    font->release();
    EXPECT_TRUE(font->isCharacterSupported('A'));
    EXPECT_TRUE(font->isCharacterSupported(':'));

    graphicstest::clearScreen();
    const char* lines[] = {"RACE 1  TIME 12.345  3 2 1 START", "YOU WON THIS GAME. abcdefghijklmnopqrstuvwxyz"};
    int y = 10;
    // Each line is drawn at one of the bundle's sizes and the pen moves down by that size,
    // followed by one line scaled to 50.
    for (unsigned int i = 0; i < font->getSizeCount(); ++i)
    {
        for (const char* line : lines)
        {
            font->drawText(line, 10, y, Vector4(1, 1, 1, 1), font->getSize(i));
            y += static_cast<int>(font->getSize(i));
        }
    }
    font->drawText("Scaled to 50 pixels", 10, y, Vector4(1, 0.8f, 0.2f, 1), 50);
    y += 50;
    font->finish();

    const int width = test::GLContext::WIDTH;
    // Only the drawn rows plus a 10-pixel margin are read, capped at the context height.
    const int height = std::min(y + 10, test::GLContext::HEIGHT);
    std::vector<unsigned char> rgba(static_cast<size_t>(width) * static_cast<size_t>(height) * 4);
    glFinish();
    // Alignment 1 keeps rows tightly packed, so row r starts at byte r x width x 4.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    // glReadPixels counts rows from the bottom, so starting at HEIGHT - height reads the top strip
    // where the text was drawn.
    glReadPixels(0, test::GLContext::HEIGHT - height, width, height, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    std::vector<std::uint8_t> rgb;
    size_t lit = 0;
    // Walking rows from last to first turns GL's bottom-up order into top-down order for the PNG,
    // and drops alpha. A pixel counts as lit when its red exceeds 128.
    for (int row = height - 1; row >= 0; --row)
    {
        for (int x = 0; x < width; ++x)
        {
            const unsigned char* p = &rgba[(static_cast<size_t>(row) * width + x) * 4];
            rgb.insert(rgb.end(), {p[0], p[1], p[2]});
            lit += p[0] > 128;
        }
    }
    EXPECT_GT(lit, 1000u) << "glyphs cover part of the picture";
    // rgb holds 3 bytes per pixel, so size / 6 is half the pixel count.
    EXPECT_LT(lit, rgb.size() / 6) << "and leave most of it dark";
    EXPECT_TRUE(bundle_test::writePng("font_screenshot.png", static_cast<std::uint32_t>(width),
                                      static_cast<std::uint32_t>(height), 3, rgb));
    font->release();
}

} // namespace
