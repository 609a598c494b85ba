#pragma once

#include "foundation/EnumTable.h"
#include "foundation/Ref.h"
#include "math/Rectangle.h"
#include "math/Vector2.h"
#include "math/Vector4.h"

#include <string>
#include <vector>

namespace tessera
{

class MaterialParameter;
class SpriteBatch;
class Texture;

/**
 * Text drawn from one texture of pre-rendered glyphs (bitmap or signed distance field) through
 * the font's own sprite batch. A font read from a bundle may carry further sizes of the same
 * family (its size variants); each request picks the closest size and scales it.
 */
class Font : public Ref
{
public:
    enum Format
    {
        BITMAP = 0,
        DISTANCE_FIELD = 1
    };

    enum Style
    {
        PLAIN = 0,
        BOLD = 1,
        ITALIC = 2,
        BOLD_ITALIC = 4
    };

    /** The low four bits align horizontally, the next four vertically; 0 counts as left or top. */
    enum Justify
    {
        ALIGN_LEFT = 0x01,
        ALIGN_HCENTER = 0x02,
        ALIGN_RIGHT = 0x04,
        ALIGN_TOP = 0x10,
        ALIGN_VCENTER = 0x20,
        ALIGN_BOTTOM = 0x40,
        ALIGN_TOP_LEFT = ALIGN_TOP | ALIGN_LEFT,
        ALIGN_VCENTER_LEFT = ALIGN_VCENTER | ALIGN_LEFT,
        ALIGN_BOTTOM_LEFT = ALIGN_BOTTOM | ALIGN_LEFT,
        ALIGN_TOP_HCENTER = ALIGN_TOP | ALIGN_HCENTER,
        ALIGN_VCENTER_HCENTER = ALIGN_VCENTER | ALIGN_HCENTER,
        ALIGN_BOTTOM_HCENTER = ALIGN_BOTTOM | ALIGN_HCENTER,
        ALIGN_TOP_RIGHT = ALIGN_TOP | ALIGN_RIGHT,
        ALIGN_VCENTER_RIGHT = ALIGN_VCENTER | ALIGN_RIGHT,
        ALIGN_BOTTOM_RIGHT = ALIGN_BOTTOM | ALIGN_RIGHT
    };

    /** One glyph exactly as bundles store it (24 bytes, copied byte for byte). */
    struct Glyph
    {
        /** Kept, not used for lookup: a character's glyph is at index code - 32. */
        unsigned int code;
        /** Advance width in pixels at the font's own size. */
        unsigned int width;
        /** s1, t1, s2, t2: the glyph's rectangle in the texture. */
        float uvs[4];
    };

    /**
     * Text laid out once: its sprite vertices and indices, added to the font's batch in one copy
     * by Font::drawText(Text*). Whoever creates it deletes it.
     */
    class Text
    {
        friend class Font;

    public:
        ~Text();

        const char* getText() const;

        unsigned int getVertexCount() const { return _vertexCount; }
        unsigned int getIndexCount() const { return _indexCount; }
        /** SpriteBatch::VERTEX_FLOATS floats per vertex. */
        const float* getVertices() const { return _vertices; }
        const unsigned short* getIndices() const { return _indices; }
        Font* getFont() const { return _font; }

    private:
        explicit Text(const char* text);
        Text(const Text&) = delete;
        Text& operator=(const Text&) = delete;

        std::string _text;
        unsigned int _vertexCount = 0;
        float* _vertices = nullptr;
        unsigned int _indexCount = 0;
        unsigned short* _indices = nullptr;
        Font* _font = nullptr;
    };

    /**
     * The font of a bundle: a cached one when one with this path (and id, when given) exists,
     * else read from the bundle (its first object when id is null). Warns and gives null when
     * the bundle cannot be read. A bundle or font the bundle reader refuses is fatal, or, while
     * a load is under way, its refusal, and null.
     */
    static Font* create(const char* path, const char* id = nullptr);

    /**
     * A font of one size from its glyph table and texture (the font adds its own texture
     * reference; the caller keeps its own either way). Warns and gives null when its effect or
     * batch cannot be made.
     */
    static Font* create(const char* family, unsigned int size, const Glyph* glyphs, unsigned int glyphCount,
                        Texture* texture, Format format = BITMAP);

    /** The bundle file and object id the font was read from (set by the bundle reader). */
    const char* getPath() const;
    void setPath(const char* path);
    const char* getId() const;
    void setId(const char* id);

    /** Appends another size of the same family; the font takes over the caller's reference. */
    void addSizeVariant(Font* variant);

    const char* getFamily() const;
    Style getStyle() const;
    Format getFormat() const;

    /** Index 0: the font's own size; index i: the size of variant i - 1. */
    unsigned int getSize(unsigned int index = 0) const;
    unsigned int getSizeCount() const;

    /** This font or the variant whose size is closest to `size`, ties going to the larger. */
    Font* findClosestSize(int size);

    /** The batch of the closest size. */
    SpriteBatch* getSpriteBatch(unsigned int size = 0) const;

    bool isCharacterSupported(int character) const;

    /** A fraction of the drawn size added after every glyph. */
    float getCharacterSpacing() const;
    void setCharacterSpacing(float spacing);

    /** Starts the batch (emptying it) and sets its projection, unless already started. */
    void start();

    /** Draws the started batches of this font and its variants. */
    void finish();

    /** Text whose first line's top-left corner is at (x, y); size 0 is the font's own size. */
    void drawText(const char* text, int x, int y, const Vector4& color, unsigned int size = 0,
                  bool rightToLeft = false);

    /** Text laid out in `area`; a null clip clips nothing. */
    void drawText(const char* text, const Rectangle& area, const Vector4& color, unsigned int size = 0,
                  Justify justify = ALIGN_TOP_LEFT, bool wrap = true, bool rightToLeft = false,
                  const Rectangle* clip = nullptr);

    /** The area form prepared once; see Text. */
    Text* createText(const char* text, const Rectangle& area, const Vector4& color, unsigned int size = 0,
                     Justify justify = ALIGN_TOP_LEFT, bool wrap = true, bool rightToLeft = false,
                     const Rectangle* clip = nullptr);

    /** Adds a prepared text to its font's batch. */
    void drawText(Text* text);

    /** Width of the widest line and height of all lines. */
    void measureText(const char* text, unsigned int size, unsigned int* widthOut, unsigned int* heightOut);

    /** The rectangle the area form would fill in `clip`. */
    void measureText(const char* text, const Rectangle& clip, unsigned int size, Rectangle* out,
                     Justify justify = ALIGN_TOP_LEFT, bool wrap = true, bool ignoreClip = false);

    /** The index of the character at a location of the area form, or -1. */
    int getIndexAtLocation(const char* text, const Rectangle& area, unsigned int size, const Vector2& inLocation,
                           Vector2* outLocation, Justify justify = ALIGN_TOP_LEFT, bool wrap = true,
                           bool rightToLeft = false);

    /** The location of character `destIndex` in the area form; returns the index or -1. */
    int getLocationAtIndex(const char* text, const Rectangle& area, unsigned int size, Vector2* outLocation,
                           unsigned int destIndex, Justify justify = ALIGN_TOP_LEFT, bool wrap = true,
                           bool rightToLeft = false);

    /** The alignment of a name ("ALIGN_TOP_LEFT"...), any case; unknown names warn and give ALIGN_TOP_LEFT. */
    static Justify getJustify(const char* justify);

private:
    Font() = default;
    Font(const Font&) = delete;
    Font& operator=(const Font&) = delete;
    ~Font() override;

    /** A distance-field font's edge threshold, set before its glyphs are drawn. */
    void setCutoff();

    /** The font that draws `size` (0 becoming the font's own size, written back). */
    Font* fontForSize(unsigned int& size);

    /** The walk behind both hit tests: destIndex -1 asks for the index at inLocation. */
    int getIndexOrLocation(const char* text, const Rectangle& area, unsigned int size, const Vector2& inLocation,
                           Vector2* outLocation, int destIndex, Justify justify, bool wrap, bool rightToLeft);

    Format _format = BITMAP;
    std::string _path;
    std::string _id;
    std::string _family;
    Style _style = PLAIN;
    unsigned int _size = 0;
    /** The same face at other sizes, each a font of its own. */
    std::vector<Font*> _sizeVariants;
    float _spacing = 0.125f;
    Glyph* _glyphs = nullptr;
    unsigned int _glyphCount = 0;
    Texture* _texture = nullptr;
    SpriteBatch* _batch = nullptr;
    MaterialParameter* _cutoffParam = nullptr;
};

template <>
const EnumTable& enumTable<Font::Format>();
template <>
const EnumTable& enumTable<Font::Style>();
template <>
const EnumTable& enumTable<Font::Justify>();

} // namespace tessera
