#include "graphics/Font.h"

#include "graphics/SpriteBatch.h"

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

Font::Text::Text(const char* text) : _text(text ? text : "")
{
}

Font::Text::~Text() = default;

const char* Font::Text::getText() const
{
    return _text.c_str();
}

Font::~Font() = default;

Font* Font::create(const char*, const char*)
{
    return nullptr;
}

Font* Font::create(const char*, unsigned int, const Glyph*, unsigned int, Texture*, Format)
{
    return nullptr;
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
    _sizes.push_back(variant);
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

unsigned int Font::getSize(unsigned int) const
{
    return _size;
}

unsigned int Font::getSizeCount() const
{
    return static_cast<unsigned int>(_sizes.size()) + 1;
}

Font* Font::findClosestSize(int)
{
    return this;
}

SpriteBatch* Font::getSpriteBatch(unsigned int) const
{
    return _batch;
}

bool Font::isCharacterSupported(int) const
{
    return false;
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
}

void Font::finish()
{
}

void Font::drawText(const char*, int, int, const Vector4&, unsigned int, bool)
{
}

void Font::drawText(const char*, const Rectangle&, const Vector4&, unsigned int, Justify, bool, bool, const Rectangle*)
{
}

Font::Text* Font::createText(const char*, const Rectangle&, const Vector4&, unsigned int, Justify, bool, bool,
                             const Rectangle*)
{
    return nullptr;
}

void Font::drawText(Text*)
{
}

void Font::measureText(const char*, unsigned int, unsigned int* widthOut, unsigned int* heightOut)
{
    if (widthOut)
        *widthOut = 0;
    if (heightOut)
        *heightOut = 0;
}

void Font::measureText(const char*, const Rectangle&, unsigned int, Rectangle* out, Justify, bool, bool)
{
    if (out)
        *out = Rectangle();
}

int Font::getIndexAtLocation(const char*, const Rectangle&, unsigned int, const Vector2&, Vector2*, Justify, bool, bool)
{
    return -1;
}

int Font::getLocationAtIndex(const char*, const Rectangle&, unsigned int, Vector2*, unsigned int, Justify, bool, bool)
{
    return -1;
}

Font::Justify Font::getJustify(const char*)
{
    return ALIGN_TOP_LEFT;
}

} // namespace tessera
