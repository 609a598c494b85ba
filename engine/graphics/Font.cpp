/*
 * Draws bitmap and distance-field text through one sprite batch per font, with optional size
 * variants that each carry their own glyphs, texture and batch. Every drawing and measuring entry
 * point first picks the variant closest to the requested size, and most forward the call to it, so
 * the rest of the method runs on the font whose glyphs match. Layout is shared: walkArea from
 * textLayout walks the lines and glyphs and passes each one to a small local visitor, through its
 * whitespace, glyph and end calls. Each visitor draws glyphs, fills a prepared Text's vertex and
 * index arrays, or hit-tests a location or an index. Fonts read from bundles are cached by path
 * and id. Drawing starts the batch itself, and finish ends the started batches of the font and of
 * its variants.
 */
#include "graphics/Font.h"

#include "assets/Bundle.h"
#include "core/GameServices.h"
#include "foundation/LoadError.h"
#include "foundation/Logger.h"
#include "foundation/RefPtr.h"
#include "graphics/Effect.h"
#include "graphics/Material.h"
#include "graphics/MaterialParameter.h"
#include "graphics/MeshBatch.h"
#include "graphics/SpriteBatch.h"
#include "graphics/TextLayout.h"
#include "math/Matrix.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstring>
#include <limits>
#include <strings.h>
#include <utility>

namespace tessera
{

namespace
{
const EnumName formatNames[] = {{"BITMAP", Font::BITMAP}, {"DISTANCE_FIELD", Font::DISTANCE_FIELD}};
const EnumName styleNames[] = {
    {"PLAIN", Font::PLAIN}, {"BOLD", Font::BOLD}, {"ITALIC", Font::ITALIC}, {"BOLD_ITALIC", Font::BOLD_ITALIC}};
const EnumName justifyNames[] = {{"ALIGN_LEFT", Font::ALIGN_LEFT},
                                 {"ALIGN_HCENTER", Font::ALIGN_HCENTER},
                                 {"ALIGN_RIGHT", Font::ALIGN_RIGHT},
                                 {"ALIGN_TOP", Font::ALIGN_TOP},
                                 {"ALIGN_VCENTER", Font::ALIGN_VCENTER},
                                 {"ALIGN_BOTTOM", Font::ALIGN_BOTTOM},
                                 {"ALIGN_TOP_LEFT", Font::ALIGN_TOP_LEFT},
                                 {"ALIGN_VCENTER_LEFT", Font::ALIGN_VCENTER_LEFT},
                                 {"ALIGN_BOTTOM_LEFT", Font::ALIGN_BOTTOM_LEFT},
                                 {"ALIGN_TOP_HCENTER", Font::ALIGN_TOP_HCENTER},
                                 {"ALIGN_VCENTER_HCENTER", Font::ALIGN_VCENTER_HCENTER},
                                 {"ALIGN_BOTTOM_HCENTER", Font::ALIGN_BOTTOM_HCENTER},
                                 {"ALIGN_TOP_RIGHT", Font::ALIGN_TOP_RIGHT},
                                 {"ALIGN_VCENTER_RIGHT", Font::ALIGN_VCENTER_RIGHT},
                                 {"ALIGN_BOTTOM_RIGHT", Font::ALIGN_BOTTOM_RIGHT}};
} // namespace

// Each table is built on first use and lists the names that the enum's values are read and written
// as.
template <>
const EnumTable& enumTable<Font::Format>()
{
    static const EnumTable table = makeEnumTable("Font::Format", formatNames);
    return table;
}

template <>
const EnumTable& enumTable<Font::Style>()
{
    static const EnumTable table = makeEnumTable("Font::Style", styleNames);
    return table;
}

template <>
const EnumTable& enumTable<Font::Justify>()
{
    static const EnumTable table = makeEnumTable("Font::Justify", justifyNames);
    return table;
}

static_assert(sizeof(Font::Glyph) == 24, "glyphs are copied byte for byte from bundles");

using textLayout::breakLines;
using textLayout::dropLinesOutsideClip;
using textLayout::horizontalAlignment;
using textLayout::isBreak;
using textLayout::isSpace;
using textLayout::keptExtent;
using textLayout::KeptLines;
using textLayout::Line;
using textLayout::Metrics;
using textLayout::pixelArea;
using textLayout::pixelEdge;
using textLayout::placeLines;
using textLayout::rightToLeftOrder;
using textLayout::verticalAlignment;
using textLayout::walkArea;

namespace
{

// Fonts read from bundles, in creation order.
std::vector<Font*> fontCache;

// The most glyphs a prepared text holds: 6n - 2 strip indices must fit one sprite batch's
// 16-bit index range.
const unsigned int MAX_TEXT_GLYPHS = (65535 + 2) / 6;

} // namespace

Font::Text::Text(const char* text) : _text(text ? text : "")
{
}

Font::Text::~Text()
{
    delete[] _vertices;
    delete[] _indices;
    // The prepared text holds a reference on its font, taken in createText, so drawText(Text*)
    // still has a font and a batch to draw with.
    if (_font)
        _font->release();
}

const char* Font::Text::getText() const
{
    return _text.c_str();
}

Font::~Font()
{
    // The font leaves the bundle cache, which holds no reference to it, before anything is freed.
    fontCache.erase(std::remove(fontCache.begin(), fontCache.end(), this), fontCache.end());
    delete _batch;
    delete[] _glyphs;
    if (_texture)
        _texture->release();
    // addSizeVariant takes no reference of its own, so each variant passed in hands its caller's
    // reference over to this font, which releases it here.
    for (Font* variant : _sizeVariants)
        variant->release();
}

Font* Font::create(const char* path, const char* id)
{
    if (!path)
        return nullptr;
    for (Font* font : fontCache)
    {
        // A null id matches any font from that path, while a given id must match exactly. A hit
        // returns the same font with one more reference.
        if (font->_path == path && (!id || font->_id == id))
        {
            font->addRef();
            return font;
        }
    }

    // A bundle or font its readers refuse is fatal, or the refusal of the load under way (a
    // theme's or a form's, which name fonts).
    Bundle* opened = nullptr;
    LoadError error;
    if (!Bundle::open(path, &opened, &error))
    {
        // A bundle that fails to open passes its LoadError on to LoadRefusals instead of reporting
        // it here.
        LoadRefusals::refuse(std::move(error));
        return nullptr;
    }
    RefPtr<Bundle> bundle = adoptRef(opened);
    if (!bundle)
    {
        TESSERA_WARN("Failed to load font bundle '%s'.", path);
        return nullptr;
    }
    // Without an id, the bundle's first object is taken as the font.
    if (!id)
    {
        id = bundle->getObjectCount() > 0 ? bundle->getObjectId(0) : nullptr;
        if (!id)
        {
            TESSERA_WARN("Failed to load font without explicit id; the first object in the font bundle has a null id.");
            return nullptr;
        }
    }
    Font* font = nullptr;
    if (!bundle->parseFont(id, &font, &error))
    {
        LoadRefusals::refuse(std::move(error));
        return nullptr;
    }
    // Only fonts that parsed successfully enter the cache, in creation order.
    if (font)
        fontCache.push_back(font);
    return font;
}

Font* Font::create(const char* family, unsigned int size, const Glyph* glyphs, unsigned int glyphCount,
                   Texture* texture, Format format)
{
    // Distance-field fonts compile the shared font shaders with DISTANCE_FIELD defined, and bitmap
    // fonts use them with no defines, so the two formats are two separate cached effects.
    Effect* effect = Effect::createFromFile("res/shaders/font.vert", "res/shaders/font.frag",
                                            format == DISTANCE_FIELD ? "DISTANCE_FIELD" : nullptr);
    if (!effect)
    {
        // The caller keeps its texture reference and releases it as on every other path.
        TESSERA_WARN("Failed to create effect for font.");
        return nullptr;
    }
    // A null texture gives no batch, and so it ends in the warning below.
    SpriteBatch* batch = texture ? SpriteBatch::create(texture, effect, 128) : nullptr;
    // The reference from createFromFile is released whether or not a batch was made, so the
    // failure path below leaves no effect reference behind.
    effect->release();
    if (!batch)
    {
        TESSERA_WARN("Failed to create batch for font.");
        return nullptr;
    }
    // Clamping keeps glyphs at the edge of the atlas from sampling the opposite edge.
    batch->getSampler()->setFilterMode(Texture::LINEAR_MIPMAP_LINEAR, Texture::LINEAR);
    batch->getSampler()->setWrapMode(Texture::CLAMP, Texture::CLAMP);

    Font* font = new Font();
    // The texture is referenced only once the font is sure to be made, so every earlier return
    // leaves the caller's count untouched.
    texture->addRef();
    font->_format = format;
    font->_family = family ? family : "";
    font->_size = size;
    font->_texture = texture;
    font->_batch = batch;
    if (glyphs && glyphCount)
    {
        font->_glyphs = new Glyph[glyphCount];
        // Glyphs are copied as raw bytes, which the size check on Glyph guards; the caller keeps
        // its own array.
        std::memcpy(font->_glyphs, glyphs, glyphCount * sizeof(Glyph));
        font->_glyphCount = glyphCount;
    }
    return font;
}

const char* Font::getPath() const
{
    return _path.c_str();
}

void Font::setPath(const char* path)
{
    _path = path ? path : "";
}

const char* Font::getId() const
{
    return _id.c_str();
}

void Font::setId(const char* id)
{
    _id = id ? id : "";
}

void Font::addSizeVariant(Font* variant)
{
    if (variant && variant != this)
        _sizeVariants.push_back(variant);
}

const char* Font::getFamily() const
{
    return _family.c_str();
}

Font::Style Font::getStyle() const
{
    return _style;
}

Font::Format Font::getFormat() const
{
    return _format;
}

unsigned int Font::getSize(unsigned int index) const
{
    if (index == 0)
        return _size;
    // Index 0 is this font's own size, and 1 to n are the variants in the order they were added;
    // past that the size is 0. With two variants, getSizeCount is 3.
    return index <= _sizeVariants.size() ? _sizeVariants[index - 1]->_size : 0;
}

unsigned int Font::getSizeCount() const
{
    return static_cast<unsigned int>(_sizeVariants.size()) + 1;
}

Font* Font::fontForSize(unsigned int& size)
{
    // 0 means this font's own size. The reference parameter is rewritten to that size, so the
    // caller goes on with it.
    if (size == 0)
        size = _size;
    return findClosestSize(static_cast<int>(size));
}

Font* Font::findClosestSize(int size)
{
    if (size == static_cast<int>(_size) || _sizeVariants.empty())
        return this;
    Font* closest = this;
    int best = std::abs(size - static_cast<int>(_size));
    for (Font* variant : _sizeVariants)
    {
        const int d = std::abs(size - static_cast<int>(variant->_size));
        // Ties go to the larger size. With 16 here and variants of 12 and 20, a request for 18 is
        // 2 away from both 16 and 20, and it gets 20.
        if (d < best || (d == best && variant->_size > closest->_size))
        {
            closest = variant;
            best = d;
        }
    }
    return closest;
}

SpriteBatch* Font::getSpriteBatch(unsigned int size) const
{
    return const_cast<Font*>(this)->findClosestSize(static_cast<int>(size))->_batch;
}

bool Font::isCharacterSupported(int character) const
{
    // Glyphs start at the space character, code 32, so 'A' (65) is glyph 33. Characters below 32,
    // or past the end of the table, are unsupported.
    const int index = character - 32;
    return index >= 0 && static_cast<unsigned int>(index) < _glyphCount;
}

float Font::getCharacterSpacing() const
{
    return _spacing;
}

void Font::setCharacterSpacing(float spacing)
{
    _spacing = spacing;
}

void Font::start()
{
    // A batch that has already started is left alone, so several draws in a row share one start.
    if (_batch->isStarted())
        return;
    const Rectangle viewport = gameServices::viewport();
    // An all-zero viewport leaves the batch's current projection in place.
    if (viewport.x != 0.0f || viewport.y != 0.0f || viewport.width != 0.0f || viewport.height != 0.0f)
    {
        Matrix projection;
        // Left is x, right is the viewport's width, bottom is its height and top is y, so y grows
        // downward in pixels.
        Matrix::createOrthographicOffCenter(viewport.x, viewport.width, viewport.height, viewport.y, 0.0f, 1.0f,
                                            &projection);
        _batch->setProjectionMatrix(projection);
    }
    _batch->start();
}

void Font::finish()
{
    if (_batch->isStarted())
        _batch->finish();
    // Variants have batches of their own, started by the draws forwarded to them.
    for (Font* variant : _sizeVariants)
        if (variant->_batch->isStarted())
            variant->_batch->finish();
}

void Font::setCutoff()
{
    if (_format != DISTANCE_FIELD)
        return;
    // The parameter is looked up once and then kept; bitmap fonts never reach this.
    if (!_cutoffParam)
        _cutoffParam = _batch->getMaterial()->getParameter("u_cutoff");
    _cutoffParam->setValue(Vector2(1.0f, 1.0f));
}

void Font::drawText(const char* text, int x, int y, const Vector4& color, unsigned int size, bool rightToLeft)
{
    if (!text)
        return;
    // A size of 0 is rewritten to this font's size before the variant is chosen, and the forwarded
    // call gets the rewritten size.
    Font* font = fontForSize(size);
    if (font != this)
    {
        font->drawText(text, x, y, color, size, rightToLeft);
        return;
    }
    start();

    std::string reordered;
    if (rightToLeft)
    {
        reordered = rightToLeftOrder(text);
        text = reordered.c_str();
    }

    const Metrics m(_glyphs, _glyphCount, size, _size, _spacing);
    int penX = x;
    int penY = y;
    for (const char* p = text; *p; ++p)
    {
        const char c = *p;
        if (isBreak(c))
        {
            // A line break returns the pen to the starting x and moves it down by one text size.
            penX = x;
            penY += static_cast<int>(size);
        }
        else if (isSpace(c))
        {
            penX += m.whitespaceAdvance(c);
        }
        else if (const Glyph* g = m.glyph(c))
        {
            // The cutoff is set for each glyph; for a bitmap font the call returns at once.
            setCutoff();
            _batch->draw(static_cast<float>(penX), static_cast<float>(penY), 0.0f, m.drawnWidth(*g),
                         static_cast<float>(size), g->uvs[0], g->uvs[1], g->uvs[2], g->uvs[3], color);
            penX += m.advance(*g);
        }
    }
}

void Font::drawText(const char* text, const Rectangle& givenArea, const Vector4& color, unsigned int size,
                    Justify justify, bool wrap, bool rightToLeft, const Rectangle* clip)
{
    if (!text)
        return;
    Font* font = fontForSize(size);
    if (font != this)
    {
        font->drawText(text, givenArea, color, size, justify, wrap, rightToLeft, clip);
        return;
    }
    const Rectangle area = pixelArea(givenArea);
    start();

    std::string reordered;
    if (rightToLeft)
    {
        reordered = rightToLeftOrder(text);
        text = reordered.c_str();
    }

    struct Drawer
    {
        Font* font;
        const Metrics& m;
        const Vector4& color;
        const Rectangle* clip;

        bool whitespace(int, int, bool) { return false; }
        bool glyph(int x, int y, const Glyph& g, bool shown)
        {
            // Glyphs that the walk marks as hidden are skipped. Returning false always lets the
            // walk go on.
            if (!shown)
                return false;
            font->setCutoff();
            // With a clip rectangle, the batch's clipping draw is used, which takes no z argument.
            if (clip)
                font->_batch->draw(static_cast<float>(x), static_cast<float>(y), m.drawnWidth(g),
                                   static_cast<float>(m.size), g.uvs[0], g.uvs[1], g.uvs[2], g.uvs[3], color, *clip);
            else
                font->_batch->draw(static_cast<float>(x), static_cast<float>(y), 0.0f, m.drawnWidth(g),
                                   static_cast<float>(m.size), g.uvs[0], g.uvs[1], g.uvs[2], g.uvs[3], color);
            return false;
        }
        void end(int, int) {}
    };

    const Metrics m(_glyphs, _glyphCount, size, _size, _spacing);
    Drawer drawer{this, m, color, clip};
    walkArea(text, area, justify, wrap, static_cast<int>(pixelEdge(area.y - static_cast<float>(size))), m, drawer);
}

Font::Text* Font::createText(const char* text, const Rectangle& givenArea, const Vector4& color, unsigned int size,
                             Justify justify, bool wrap, bool rightToLeft, const Rectangle* clip)
{
    if (!text)
        text = "";
    Font* font = fontForSize(size);
    if (font != this)
        return font->createText(text, givenArea, color, size, justify, wrap, rightToLeft, clip);
    const Rectangle area = pixelArea(givenArea);

    Text* prepared = new Text(text);
    // The text keeps a reference on its font, released in Text's destructor.
    addRef();
    prepared->_font = this;

    // Room for every character as a glyph; an empty text needs no arrays at all.
    const unsigned int glyphRoom =
        static_cast<unsigned int>(std::min<size_t>(std::strlen(text), static_cast<size_t>(MAX_TEXT_GLYPHS)));
    // An empty string returns a text with null arrays and zero counts, which drawText(Text*) adds
    // nothing from.
    if (glyphRoom == 0)
        return prepared;
    // Each glyph needs one quad of vertices. As a strip it takes 4 indices, plus 2 joining ones
    // after the first glyph, so n glyphs take 6n - 2 indices: 10 for two glyphs.
    prepared->_vertices = new float[glyphRoom * SpriteBatch::QUAD_FLOATS];
    prepared->_indices = new unsigned short[glyphRoom * 6 - 2];

    std::string reordered;
    if (rightToLeft)
    {
        reordered = rightToLeftOrder(text);
        text = reordered.c_str();
    }

    struct Filler
    {
        Text* text;
        unsigned int room;
        const Metrics& m;
        const Vector4& color;
        const Rectangle* clip;

        bool whitespace(int, int, bool) { return false; }
        bool glyph(int x, int y, const Glyph& g, bool shown)
        {
            if (!shown)
                return false;
            const unsigned int first = text->_vertexCount;
            // A full buffer stops the walk: returning true ends it, so glyphs past the room are
            // dropped.
            if (first / 4 >= room)
                return true;
            float* out = text->_vertices + first * SpriteBatch::VERTEX_FLOATS;
            const float fx = static_cast<float>(x);
            const float fy = static_cast<float>(y);
            const float height = static_cast<float>(m.size);
            if (clip)
            {
                // When the clipped fill returns false, the glyph adds no vertices or indices and
                // takes no room.
                if (!SpriteBatch::fillQuadVertices(fx, fy, m.drawnWidth(g), height, g.uvs[0], g.uvs[1], g.uvs[2],
                                                   g.uvs[3], color, *clip, out))
                    return false;
            }
            else
            {
                SpriteBatch::fillQuadVertices(fx, fy, m.drawnWidth(g), height, g.uvs[0], g.uvs[1], g.uvs[2], g.uvs[3],
                                              color, out);
            }
            unsigned short* indices = text->_indices + text->_indexCount;
            if (first > 0)
            {
                // Join the strips with two repeated indices, as the batch does between sprites.
                *indices++ = static_cast<unsigned short>(first - 1);
                *indices++ = static_cast<unsigned short>(first);
                text->_indexCount += 2;
            }
            // For two glyphs, the first adds 0, 1, 2, 3 and the second adds 3, 4 and then 4, 5, 6,
            // 7; the repeated 3 and 4 make degenerate triangles that draw nothing.
            for (unsigned int i = 0; i < 4; ++i)
                *indices++ = static_cast<unsigned short>(first + i);
            text->_indexCount += 4;
            text->_vertexCount += 4;
            return false;
        }
        void end(int, int) {}
    };

    const Metrics m(_glyphs, _glyphCount, size, _size, _spacing);
    Filler filler{prepared, glyphRoom, m, color, clip};
    walkArea(text, area, justify, wrap, static_cast<int>(area.y), m, filler);
    return prepared;
}

void Font::drawText(Text* text)
{
    if (!text || !text->_font)
        return;
    // The text is drawn with the font it was made on, which may be a size variant, and not with
    // the font this is called on.
    Font* font = text->_font;
    font->start();
    // A text with no vertices adds nothing, though the batch has still been started.
    if (text->_vertexCount > 0)
        font->_batch->getBatch()->add(text->_vertices, text->_vertexCount, text->_indices, text->_indexCount);
}

void Font::measureText(const char* text, unsigned int size, unsigned int* widthOut, unsigned int* heightOut)
{
    unsigned int width = 0;
    unsigned int height = 0;
    // Unlike the other entry points, this one does not forward the call but reads the chosen
    // variant's glyphs directly.
    Font* font = fontForSize(size);
    if (text && *text)
    {
        const Metrics m(font->_glyphs, font->_glyphCount, size, font->_size, font->_spacing);
        // Each line adds one text size of height, and the widest line gives the width: two lines
        // at size 20 measure 40 high.
        height = size;
        const char* line = text;
        for (;;)
        {
            const char* end = std::strchr(line, '\n');
            const size_t length = end ? static_cast<size_t>(end - line) : std::strlen(line);
            width = std::max(width, static_cast<unsigned int>(m.runWidth(line, length)));
            if (!end)
                break;
            height += size;
            line = end + 1;
        }
    }
    if (widthOut)
        *widthOut = width;
    if (heightOut)
        *heightOut = height;
}

void Font::measureText(const char* text, const Rectangle& givenClip, unsigned int size, Rectangle* out, Justify justify,
                       bool wrap, bool ignoreClip)
{
    if (!out)
        return;
    Font* font = fontForSize(size);
    if (font != this)
    {
        font->measureText(text, givenClip, size, out, justify, wrap, ignoreClip);
        return;
    }
    const Rectangle clip = pixelArea(givenClip);
    // A null or empty text measures as an empty rectangle at the origin.
    if (!text || !*text)
    {
        *out = Rectangle(0.0f, 0.0f, 0.0f, 0.0f);
        return;
    }

    const Metrics m(_glyphs, _glyphCount, size, _size, _spacing);
    const std::vector<Line> lines = breakLines(text, clip.width, wrap, m);
    const int h = horizontalAlignment(justify);
    const int line = static_cast<int>(size);
    KeptLines kept = placeLines(lines, clip, verticalAlignment(justify), line);
    // Unless the clip is ignored, lines that fall outside it are dropped before the extent is
    // taken.
    if (!ignoreClip)
        dropLinesOutsideClip(lines, clip, line, &kept);
    int x = 0;
    int width = 0;
    keptExtent(lines, kept, clip, h, &x, &width);

    // With ignoreClip the kept extent is returned as it is. Otherwise its origin is raised to at
    // least the clip's origin, and its size is capped at the clip's width and height.
    if (ignoreClip)
        *out = Rectangle(static_cast<float>(x), static_cast<float>(kept.y), static_cast<float>(width),
                         static_cast<float>(kept.height));
    else
        *out = Rectangle(std::max(static_cast<float>(x), clip.x), std::max(static_cast<float>(kept.y), clip.y),
                         std::min(static_cast<float>(width), clip.width),
                         std::min(static_cast<float>(kept.height), clip.height));
}

int Font::getIndexOrLocation(const char* text, const Rectangle& givenArea, unsigned int size, const Vector2& inLocation,
                             Vector2* outLocation, int destIndex, Justify justify, bool wrap, bool rightToLeft)
{
    if (!text)
        return -1;
    const Rectangle area = pixelArea(givenArea);
    Font* font = fontForSize(size);
    if (font != this)
        return font->getIndexOrLocation(text, area, size, inLocation, outLocation, destIndex, justify, wrap,
                                        rightToLeft);

    std::string reordered;
    if (rightToLeft)
    {
        reordered = rightToLeftOrder(text);
        text = reordered.c_str();
    }

    struct HitTest
    {
        const Metrics& m;
        const Vector2& location;
        int destIndex;
        // Only the index is sought when one is given.
        bool useLocation = destIndex < 0;
        int index = 0;
        int result = -1;
        Vector2 hit;

        bool inRow(int y) const
        {
            return location.y >= static_cast<float>(y) && location.y < static_cast<float>(y) + m.size;
        }
        bool stop(int x, int y)
        {
            hit.set(static_cast<float>(x), static_cast<float>(y));
            result = index;
            return true;
        }
        bool whitespace(int x, int y, bool counted)
        {
            // A space is hit when its index is sought, or when the location lies between x and x +
            // m.half on the same row. Only counted whitespace advances the index.
            if ((destIndex >= 0 && index == destIndex) || (useLocation && location.x >= static_cast<float>(x) &&
                                                           location.x < static_cast<float>(x + m.half) && inRow(y)))
                return stop(x, y);
            if (counted)
                ++index;
            return false;
        }
        bool glyph(int x, int y, const Glyph& g, bool)
        {
            // A glyph is hit when its index is sought. With destIndex exactly -1, it is also hit
            // when the location lies on the same row, between its left edge and the floor of its
            // drawn right edge plus spacing.
            if (index == destIndex ||
                (destIndex == -1 && location.x >= static_cast<float>(x) &&
                 location.x < std::floor(static_cast<float>(x) + m.drawnWidth(g) + static_cast<float>(m.spacing)) &&
                 inRow(y)))
                return stop(x, y);
            ++index;
            return false;
        }
        void end(int x, int y)
        {
            // After a line, an index equal to the count so far lands at the line's end. So does a
            // location just past the line's last glyph, within one spacing.
            if (index == destIndex || (useLocation && location.x >= static_cast<float>(x) &&
                                       location.x < static_cast<float>(x + m.spacing) && inRow(y)))
                stop(x, y);
        }
    };

    const Metrics m(_glyphs, _glyphCount, size, _size, _spacing);
    // useLocation is given explicitly as destIndex < 0, which matches its default.
    HitTest test{m, inLocation, destIndex, destIndex < 0, 0, -1, Vector2()};
    walkArea(text, area, justify, wrap, static_cast<int>(pixelEdge(area.y - static_cast<float>(size))), m, test);
    // The hit location is written only when something was found; a result of -1 leaves outLocation
    // untouched.
    if (test.result >= 0 && outLocation)
        *outLocation = test.hit;
    return test.result;
}

int Font::getIndexAtLocation(const char* text, const Rectangle& area, unsigned int size, const Vector2& inLocation,
                             Vector2* outLocation, Justify justify, bool wrap, bool rightToLeft)
{
    return getIndexOrLocation(text, area, size, inLocation, outLocation, -1, justify, wrap, rightToLeft);
}

int Font::getLocationAtIndex(const char* text, const Rectangle& area, unsigned int size, Vector2* outLocation,
                             unsigned int destIndex, Justify justify, bool wrap, bool rightToLeft)
{
    // An index no int can hold is never reached.
    if (destIndex > static_cast<unsigned int>(std::numeric_limits<int>::max()))
        return -1;
    // The location (-1, -1), with an index that is not negative, turns the location tests off, so
    // only the index is matched.
    return getIndexOrLocation(text, area, size, Vector2(-1.0f, -1.0f), outLocation, static_cast<int>(destIndex),
                              justify, wrap, rightToLeft);
}

Font::Justify Font::getJustify(const char* justify)
{
    if (!justify)
        return ALIGN_TOP_LEFT;
    // Names are matched without regard to case, so "align_top_left" gives ALIGN_TOP_LEFT. A null
    // string gives it too, without a warning.
    for (const EnumName& name : justifyNames)
        if (strcasecmp(name.name, justify) == 0)
            return static_cast<Justify>(name.value);
    TESSERA_WARN("Invalid alignment string: '%s'. Defaulting to ALIGN_TOP_LEFT.", justify);
    return ALIGN_TOP_LEFT;
}

} // namespace tessera
