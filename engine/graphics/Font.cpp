#include "graphics/Font.h"

#include "assets/Bundle.h"
#include "core/GameServices.h"
#include "foundation/Logger.h"
#include "graphics/Effect.h"
#include "graphics/Material.h"
#include "graphics/MaterialParameter.h"
#include "graphics/MeshBatch.h"
#include "graphics/SpriteBatch.h"
#include "math/Matrix.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstring>
#include <limits>
#include <strings.h>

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

namespace
{

// Fonts read from bundles, in creation order.
std::vector<Font*> fontCache;

// The most glyphs a prepared text holds: 6n - 2 strip indices must fit one sprite batch's
// 16-bit index range.
const unsigned int MAX_TEXT_GLYPHS = (65535 + 2) / 6;

bool isSpace(char c)
{
    return c == ' ' || c == '\t';
}

bool isBreak(char c)
{
    return c == '\r' || c == '\n';
}

bool isDelimiter(char c)
{
    return isSpace(c) || isBreak(c);
}

/** The sizes of one request drawn by one font's glyph table. */
struct Metrics
{
    const Font::Glyph* glyphs;
    unsigned int glyphCount;
    unsigned int size;
    float scale;
    int spacing;
    int half;

    Metrics(const Font::Glyph* glyphs, unsigned int glyphCount, unsigned int size, unsigned int fontSize,
            float characterSpacing)
        : glyphs(glyphs), glyphCount(glyphCount), size(size),
          scale(static_cast<float>(size) / static_cast<float>(fontSize)),
          spacing(static_cast<int>(characterSpacing * static_cast<float>(size))), half(static_cast<int>(size / 2))
    {
    }

    /** The glyph of a character; null for one the table lacks (and for bytes of 128 and above). */
    const Font::Glyph* glyph(char c) const
    {
        const int index = static_cast<int>(static_cast<signed char>(c)) - 32;
        return index >= 0 && static_cast<unsigned int>(index) < glyphCount ? &glyphs[index] : nullptr;
    }

    float drawnWidth(const Font::Glyph& g) const { return static_cast<float>(g.width) * scale; }

    int advance(const Font::Glyph& g) const { return static_cast<int>(drawnWidth(g) + static_cast<float>(spacing)); }

    int whitespaceAdvance(char c) const { return c == '\t' ? 4 * half : half; }

    /** The width of the first `length` characters. */
    int runWidth(const char* text, size_t length) const
    {
        float width = 0.0f;
        for (size_t i = 0; i < length; ++i)
        {
            const char c = text[i];
            if (isSpace(c))
            {
                width += static_cast<float>(whitespaceAdvance(c));
            }
            else if (const Font::Glyph* g = glyph(c))
            {
                width = std::floor(width + drawnWidth(*g) + static_cast<float>(spacing));
            }
        }
        return static_cast<int>(width);
    }
};

size_t tokenLength(const char* text)
{
    size_t n = 0;
    while (text[n] && !isDelimiter(text[n]))
        ++n;
    return n;
}

/**
 * Right-to-left text in the order it is drawn: on each line its leading whitespace first, then
 * the rest of the line from its last character to its first.
 */
std::string rightToLeftOrder(const char* text)
{
    std::string out;
    out.reserve(std::strlen(text));
    const char* p = text;
    while (*p)
    {
        while (*p && isDelimiter(*p))
            out += *p++;
        const char* start = p;
        while (*p && !isBreak(*p))
            ++p;
        for (const char* q = p; q > start;)
            out += *--q;
    }
    return out;
}

struct Line
{
    int width = 0;
    /** No word on the line. */
    bool blank = true;
    /** Begun by a line break (not by a wrap) and ended by one. */
    bool fromBreak = false;
    bool toBreak = false;

    /**
     * A line the area form's pen passes over without taking a line start: within one
     * whitespace run only the first line break moves the pen to the next start.
     */
    bool passedOver() const { return blank && fromBreak && toBreak; }
};

/**
 * The lines of a text in an area of `width`: with wrap, words go onto a line while they fit;
 * line breaks always end a line. Every line is listed, blank ones too, so lines.size() - 1 is
 * the number of line steps.
 */
std::vector<Line> breakLines(const char* text, float width, bool wrap, const Metrics& m)
{
    std::vector<Line> lines(1);
    int pending = 0;
    const char* p = text;
    while (*p)
    {
        const char c = *p;
        if (isBreak(c))
        {
            lines.back().toBreak = true;
            lines.emplace_back();
            lines.back().fromBreak = true;
            pending = 0;
            ++p;
        }
        else if (isSpace(c))
        {
            // Whitespace counts towards a wrapped line only once a word follows it.
            if (wrap)
                pending += m.whitespaceAdvance(c);
            else
                lines.back().width += m.whitespaceAdvance(c);
            ++p;
        }
        else
        {
            const size_t length = tokenLength(p);
            const int tokenWidth = m.runWidth(p, length);
            Line& line = lines.back();
            if (!wrap || static_cast<float>(line.width + pending + tokenWidth) <= width)
            {
                line.width += pending + tokenWidth;
            }
            else
            {
                lines.emplace_back();
                lines.back().width = tokenWidth;
            }
            lines.back().blank = false;
            pending = 0;
            p += length;
        }
    }
    return lines;
}

int horizontalAlignment(Font::Justify justify)
{
    const int h = justify & 0x0F;
    return h ? h : Font::ALIGN_LEFT;
}

int verticalAlignment(Font::Justify justify)
{
    const int v = justify & 0xF0;
    return v ? v : Font::ALIGN_TOP;
}

/**
 * Where each line of the area form starts and where the first line's top is: one start for
 * each line the pen takes a start for (see Line::passedOver). Left-aligned lines list nothing:
 * they start at area.x.
 */
void layoutLines(const char* text, const Rectangle& area, Font::Justify justify, bool wrap, const Metrics& m,
                 std::vector<int>& lineStarts, int& y)
{
    y = static_cast<int>(area.y);
    const int h = horizontalAlignment(justify);
    const int v = verticalAlignment(justify);
    if (h == Font::ALIGN_LEFT && v == Font::ALIGN_TOP)
        return;

    const std::vector<Line> lines = breakLines(text, area.width, wrap, m);
    y += static_cast<int>((lines.size() - 1) * m.size);
    if (h != Font::ALIGN_LEFT)
    {
        for (size_t i = 0; i < lines.size(); ++i)
        {
            if (i > 0 && lines[i].passedOver())
                continue;
            const int d = static_cast<int>(area.width - static_cast<float>(lines[i].width));
            if (h == Font::ALIGN_HCENTER)
                lineStarts.push_back(static_cast<int>(static_cast<float>(d / 2) + area.x));
            else
                lineStarts.push_back(static_cast<int>(static_cast<float>(d) + area.x));
        }
    }

    const float free = area.height - static_cast<float>(m.size);
    const int used = static_cast<int>(static_cast<float>(y) - area.y);
    if (v == Font::ALIGN_VCENTER)
        y = static_cast<int>(static_cast<float>(static_cast<int>(free - static_cast<float>(used)) / 2) + area.y);
    else if (v == Font::ALIGN_BOTTOM)
        y = static_cast<int>(static_cast<float>(static_cast<int>(free - static_cast<float>(used))) + area.y);
    else
        y = static_cast<int>(area.y);
}

/**
 * Walks a text through the area form's layout and tells the visitor about every whitespace
 * character and every glyph with the pen position:
 *   bool whitespace(int x, int y, bool counted): before the character takes effect; counted is
 *     false for the second and later line breaks of one whitespace run;
 *   bool glyph(int x, int y, const Font::Glyph&, bool shown);
 *   void end(int x, int y).
 * A true result stops the walk at once (end is not called then).
 */
template <class Visitor>
void walkArea(const char* text, const Rectangle& area, Font::Justify justify, bool wrap, int visibleTop,
              const Metrics& m, Visitor& visitor)
{
    std::vector<int> lineStarts;
    int y = 0;
    layoutLines(text, area, justify, wrap, m, lineStarts, y);
    size_t nextLine = 0;
    auto nextStart = [&]() { return nextLine < lineStarts.size() ? lineStarts[nextLine++] : static_cast<int>(area.x); };

    const float right = area.x + area.width;
    const float lastLine = area.y + area.height - static_cast<float>(m.size);
    int x = nextStart();
    const char* p = text;
    while (*p && static_cast<float>(y) <= lastLine)
    {
        if (isDelimiter(*p))
        {
            bool firstBreak = true;
            for (; *p && isDelimiter(*p); ++p)
            {
                const bool isLineBreak = isBreak(*p);
                if (visitor.whitespace(x, y, !isLineBreak || firstBreak))
                    return;
                if (!isLineBreak)
                {
                    x += m.whitespaceAdvance(*p);
                }
                else
                {
                    y += static_cast<int>(m.size);
                    if (firstBreak)
                        x = nextStart();
                    firstBreak = false;
                }
            }
            continue;
        }

        const size_t length = tokenLength(p);
        if (wrap && static_cast<float>(x + m.runWidth(p, length)) > right)
        {
            y += static_cast<int>(m.size);
            x = nextStart();
            if (static_cast<float>(y) > lastLine)
                break;
        }
        const bool lineShown = y >= visibleTop;
        const char* end = p + length;
        for (; p < end; ++p)
        {
            const Font::Glyph* g = m.glyph(*p);
            if (!g)
                continue;
            if (static_cast<float>(x + static_cast<int>(m.drawnWidth(*g))) > right)
            {
                // Past the right edge: the rest of the line is not drawn.
                while (*p && *p != '\n')
                    ++p;
                break;
            }
            if (visitor.glyph(x, y, *g, lineShown && static_cast<float>(x) >= area.x))
                return;
            x = static_cast<int>(m.drawnWidth(*g) + static_cast<float>(m.spacing) + static_cast<float>(x));
        }
    }
    visitor.end(x, y);
}

// The area form lays text out in int pixels. An area from a form of any size is cut down to
// edges within a quarter of the int range (so an edge plus a width still fits): far beyond any
// viewport, so what is visible of the area stays where it was; an area that fits is kept as is.
const float PIXEL_LIMIT = static_cast<float>(1 << 29);

float pixelEdge(float edge)
{
    return std::isnan(edge) ? 0.0f : std::clamp(edge, -PIXEL_LIMIT, PIXEL_LIMIT);
}

Rectangle pixelArea(const Rectangle& area)
{
    const float left = pixelEdge(area.x);
    const float top = pixelEdge(area.y);
    const float right = pixelEdge(area.x + area.width);
    const float bottom = pixelEdge(area.y + area.height);
    if (left == area.x && top == area.y && right == area.x + area.width && bottom == area.y + area.height)
        return area;
    return Rectangle(left, top, right - left, bottom - top);
}

} // namespace

Font::Text::Text(const char* text) : _text(text ? text : "")
{
}

Font::Text::~Text()
{
    delete[] _vertices;
    delete[] _indices;
    if (_font)
        _font->release();
}

const char* Font::Text::getText() const
{
    return _text.c_str();
}

Font::~Font()
{
    fontCache.erase(std::remove(fontCache.begin(), fontCache.end(), this), fontCache.end());
    delete _batch;
    delete[] _glyphs;
    if (_texture)
        _texture->release();
    for (Font* variant : _sizeVariants)
        variant->release();
}

Font* Font::create(const char* path, const char* id)
{
    if (!path)
        return nullptr;
    for (Font* font : fontCache)
    {
        if (font->_path == path && (!id || font->_id == id))
        {
            font->addRef();
            return font;
        }
    }

    Bundle* bundle = Bundle::create(path);
    if (!bundle)
    {
        TESSERA_WARN("Failed to load font bundle '%s'.", path);
        return nullptr;
    }
    if (!id)
    {
        id = bundle->getObjectCount() > 0 ? bundle->getObjectId(0) : nullptr;
        if (!id)
        {
            TESSERA_WARN("Failed to load font without explicit id; the first object in the font bundle has a null id.");
            bundle->release();
            return nullptr;
        }
    }
    Font* font = bundle->loadFont(id);
    if (font)
        fontCache.push_back(font);
    bundle->release();
    return font;
}

Font* Font::create(const char* family, unsigned int size, const Glyph* glyphs, unsigned int glyphCount,
                   Texture* texture, Format format)
{
    Effect* effect = Effect::createFromFile("res/shaders/font.vert", "res/shaders/font.frag",
                                            format == DISTANCE_FIELD ? "DISTANCE_FIELD" : nullptr);
    if (!effect)
    {
        // The caller keeps its texture reference and releases it as on every other path.
        TESSERA_WARN("Failed to create effect for font.");
        return nullptr;
    }
    SpriteBatch* batch = texture ? SpriteBatch::create(texture, effect, 128) : nullptr;
    effect->release();
    if (!batch)
    {
        TESSERA_WARN("Failed to create batch for font.");
        return nullptr;
    }
    batch->getSampler()->setFilterMode(Texture::LINEAR_MIPMAP_LINEAR, Texture::LINEAR);
    batch->getSampler()->setWrapMode(Texture::CLAMP, Texture::CLAMP);

    Font* font = new Font();
    texture->addRef();
    font->_format = format;
    font->_family = family ? family : "";
    font->_size = size;
    font->_texture = texture;
    font->_batch = batch;
    if (glyphs && glyphCount)
    {
        font->_glyphs = new Glyph[glyphCount];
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
    return index <= _sizeVariants.size() ? _sizeVariants[index - 1]->_size : 0;
}

unsigned int Font::getSizeCount() const
{
    return static_cast<unsigned int>(_sizeVariants.size()) + 1;
}

Font* Font::fontForSize(unsigned int& size)
{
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
    if (_batch->isStarted())
        return;
    const Rectangle viewport = gameServices::viewport();
    if (viewport.x != 0.0f || viewport.y != 0.0f || viewport.width != 0.0f || viewport.height != 0.0f)
    {
        Matrix projection;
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
    for (Font* variant : _sizeVariants)
        if (variant->_batch->isStarted())
            variant->_batch->finish();
}

void Font::setCutoff()
{
    if (_format != DISTANCE_FIELD)
        return;
    if (!_cutoffParam)
        _cutoffParam = _batch->getMaterial()->getParameter("u_cutoff");
    _cutoffParam->setValue(Vector2(1.0f, 1.0f));
}

void Font::drawText(const char* text, int x, int y, const Vector4& color, unsigned int size, bool rightToLeft)
{
    if (!text)
        return;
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
            penX = x;
            penY += static_cast<int>(size);
        }
        else if (isSpace(c))
        {
            penX += m.whitespaceAdvance(c);
        }
        else if (const Glyph* g = m.glyph(c))
        {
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
            if (!shown)
                return false;
            font->setCutoff();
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
    addRef();
    prepared->_font = this;

    // Room for every character as a glyph; an empty text needs no arrays at all.
    const unsigned int glyphRoom =
        static_cast<unsigned int>(std::min<size_t>(std::strlen(text), static_cast<size_t>(MAX_TEXT_GLYPHS)));
    if (glyphRoom == 0)
        return prepared;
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
            if (first / 4 >= room)
                return true;
            float* out = text->_vertices + first * SpriteBatch::VERTEX_FLOATS;
            const float fx = static_cast<float>(x);
            const float fy = static_cast<float>(y);
            const float height = static_cast<float>(m.size);
            if (clip)
            {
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
    Font* font = text->_font;
    font->start();
    if (text->_vertexCount > 0)
        font->_batch->getBatch()->add(text->_vertices, text->_vertexCount, text->_indices, text->_indexCount);
}

void Font::measureText(const char* text, unsigned int size, unsigned int* widthOut, unsigned int* heightOut)
{
    unsigned int width = 0;
    unsigned int height = 0;
    Font* font = fontForSize(size);
    if (text && *text)
    {
        const Metrics m(font->_glyphs, font->_glyphCount, size, font->_size, font->_spacing);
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

namespace
{

/** The lines of a measure that stay, [first, last), their top and their height. */
struct KeptLines
{
    size_t first = 0;
    size_t last = 0;
    int y = 0;
    int height = 0;
};

/** Every line, placed in the clip by the vertical alignment. */
KeptLines placeLines(const std::vector<Line>& lines, const Rectangle& clip, int v, int line)
{
    KeptLines kept;
    kept.last = lines.size();
    kept.height = static_cast<int>(lines.size()) * line;
    kept.y = static_cast<int>(clip.y);
    const int free = static_cast<int>(clip.height - static_cast<float>(kept.height));
    if (v == Font::ALIGN_VCENTER)
        kept.y += free / 2;
    else if (v == Font::ALIGN_BOTTOM)
        kept.y += free;
    return kept;
}

// Lines that start above the clip go, and then lines that end below it; blank lines left at
// either end by that go with them.
void dropLinesOutsideClip(const std::vector<Line>& lines, const Rectangle& clip, int line, KeptLines* kept)
{
    while (kept->first < kept->last && static_cast<float>(kept->y) < clip.y)
    {
        kept->y += line;
        kept->height -= line;
        ++kept->first;
    }
    while (kept->first < kept->last && lines[kept->first].blank && kept->first > 0)
    {
        kept->y += line;
        kept->height -= line;
        ++kept->first;
    }
    const float clipBottom = clip.y + clip.height;
    const size_t before = kept->last;
    while (kept->first<kept->last&& static_cast<float>(kept->y + kept->height)> clipBottom)
    {
        kept->height -= line;
        --kept->last;
    }
    while (kept->last != before && kept->first < kept->last && lines[kept->last - 1].blank)
    {
        kept->height -= line;
        --kept->last;
    }
}

int lineStartInClip(const Rectangle& clip, int h, int width)
{
    int start = static_cast<int>(clip.x);
    if (h == Font::ALIGN_HCENTER)
        start += static_cast<int>(clip.width - static_cast<float>(width)) / 2;
    else if (h == Font::ALIGN_RIGHT)
        start += static_cast<int>(clip.width - static_cast<float>(width));
    return start;
}

/** Where the kept lines with words start leftmost, and the widest of them. */
void keptExtent(const std::vector<Line>& lines, const KeptLines& kept, const Rectangle& clip, int h, int* x, int* width)
{
    *x = 0;
    *width = 0;
    bool any = false;
    for (size_t i = kept.first; i < kept.last; ++i)
    {
        if (lines[i].blank)
            continue;
        const int start = lineStartInClip(clip, h, lines[i].width);
        *x = any ? std::min(*x, start) : start;
        *width = std::max(*width, lines[i].width);
        any = true;
    }
    if (!any)
        *x = lineStartInClip(clip, h, 0);
}

} // namespace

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
    if (!ignoreClip)
        dropLinesOutsideClip(lines, clip, line, &kept);
    int x = 0;
    int width = 0;
    keptExtent(lines, kept, clip, h, &x, &width);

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
            if ((destIndex >= 0 && index == destIndex) || (useLocation && location.x >= static_cast<float>(x) &&
                                                           location.x < static_cast<float>(x + m.half) && inRow(y)))
                return stop(x, y);
            if (counted)
                ++index;
            return false;
        }
        bool glyph(int x, int y, const Glyph& g, bool)
        {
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
            if (index == destIndex || (useLocation && location.x >= static_cast<float>(x) &&
                                       location.x < static_cast<float>(x + m.spacing) && inRow(y)))
                stop(x, y);
        }
    };

    const Metrics m(_glyphs, _glyphCount, size, _size, _spacing);
    HitTest test{m, inLocation, destIndex, destIndex < 0, 0, -1, Vector2()};
    walkArea(text, area, justify, wrap, static_cast<int>(pixelEdge(area.y - static_cast<float>(size))), m, test);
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
    return getIndexOrLocation(text, area, size, Vector2(-1.0f, -1.0f), outLocation, static_cast<int>(destIndex),
                              justify, wrap, rightToLeft);
}

Font::Justify Font::getJustify(const char* justify)
{
    if (!justify)
        return ALIGN_TOP_LEFT;
    for (const EnumName& name : justifyNames)
        if (strcasecmp(name.name, justify) == 0)
            return static_cast<Justify>(name.value);
    TESSERA_WARN("Invalid alignment string: '%s'. Defaulting to ALIGN_TOP_LEFT.", justify);
    return ALIGN_TOP_LEFT;
}

} // namespace tessera
