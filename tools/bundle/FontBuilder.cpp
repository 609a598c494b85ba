/*
 * Turns a font file into bundle font sizes. FreeTypeFace owns the FreeType library and face for
 * one buildFont call. For each size, rasteriseToFit renders the 95 printable characters at the
 * largest pixel size whose ink fits the cell height, and cellWidths turns their ink widths into
 * cell widths. Atlas then places the cells on shelves in a texture with a power-of-two width.
 * bitmapSize copies the coverage into the cells, while distanceFieldSize samples four times finer
 * and converts the outline into a signed distance through distanceTo. finish builds the glyph
 * table and takes the texels, so it must be the last step that uses an atlas.
 */
#include "bundle/FontBuilder.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <stdexcept>

namespace tessera
{
namespace bundle
{

namespace
{

// 95 glyphs. Every per-glyph vector here, whether rasters, widths or atlas positions, is indexed
// by code - FIRST_CHARACTER, so index 0 is the space.
constexpr std::uint32_t GLYPH_COUNT = LAST_CHARACTER - FIRST_CHARACTER + 1;
/** Empty texels between cells and around the atlas, so filtering and mipmaps keep glyphs apart. */
constexpr std::uint32_t CELL_PADDING = 4;

// Distance-field sizes: one texel covers this many pixels of the size, and the outline is
// rasterised this many times finer than a texel before the distances are measured.
constexpr int FIELD_PIXELS_PER_TEXEL = 2;
constexpr int FIELD_SAMPLES_PER_TEXEL = 8;
// 8 / 2 = 4, so a distance-field size of 96 is rasterised into a line of 96 * 4 = 384 sample rows.
constexpr int FIELD_SAMPLES_PER_PIXEL = FIELD_SAMPLES_PER_TEXEL / FIELD_PIXELS_PER_TEXEL;
/** Distance (in texels) over which the field runs from 0.5 at the edge to 0 or 1. */
constexpr double FIELD_SPREAD_TEXELS = 4.0;

class FreeTypeFace
{
public:
    explicit FreeTypeFace(const std::string& file)
    {
        if (FT_Init_FreeType(&_library) != 0)
            throw std::runtime_error("FreeType could not be initialised");
        // The destructor does not run when the constructor throws, so the library is released here
        // before throwing.
        if (FT_New_Face(_library, file.c_str(), 0, &_face) != 0)
        {
            FT_Done_FreeType(_library);
            throw std::runtime_error("FreeType could not open the font file '" + file + "'");
        }
    }
    ~FreeTypeFace()
    {
        FT_Done_Face(_face);
        FT_Done_FreeType(_library);
    }
    // Copying is refused so that the face and the library are each released exactly once.
    FreeTypeFace(const FreeTypeFace&) = delete;
    FreeTypeFace& operator=(const FreeTypeFace&) = delete;

    FT_Face face() const { return _face; }

private:
    FT_Library _library = nullptr;
    FT_Face _face = nullptr;
};

/** One rendered glyph: coverage rows top-down, placed by its left and top bearings. */
struct Raster
{
    int width = 0;
    int rows = 0;
    int left = 0;
    int top = 0;
    double advance = 0;
    std::vector<std::uint8_t> coverage;

    // Row-major with no bounds check; x must be below width and y below rows.
    std::uint8_t at(int x, int y) const { return coverage[static_cast<std::size_t>(y) * width + x]; }
};

Raster rasterise(FT_Face face, std::uint32_t code, int pixelSize, bool hinted)
{
    // The pixel size is set again on every call, because rasteriseToFit tries a different size on
    // each pass.
    if (FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(pixelSize)) != 0)
        throw std::runtime_error("FreeType refused pixel size " + std::to_string(pixelSize));
    // Hinting is requested only for bitmap sizes; distance fields use the unhinted outline.
    const FT_Int32 flags = FT_LOAD_RENDER | (hinted ? FT_LOAD_TARGET_LIGHT : FT_LOAD_NO_HINTING);
    if (FT_Load_Char(face, code, flags) != 0)
        throw std::runtime_error("FreeType could not render character " + std::to_string(code));
    const FT_GlyphSlot slot = face->glyph;
    const FT_Bitmap& bitmap = slot->bitmap;
    // A glyph with no rows, such as the space, is accepted whatever its pixel mode, since none of
    // its bytes are read.
    if (bitmap.rows > 0 && bitmap.pixel_mode != FT_PIXEL_MODE_GRAY)
        throw std::runtime_error("FreeType gave a glyph bitmap that is not 8-bit grey");
    Raster raster;
    raster.width = static_cast<int>(bitmap.width);
    raster.rows = static_cast<int>(bitmap.rows);
    raster.left = slot->bitmap_left;
    raster.top = slot->bitmap_top;
    // The advance comes in 26.6 fixed point, so dividing by 64 gives pixels: an advance of 640 is
    // 10 pixels.
    raster.advance = slot->advance.x / 64.0;
    raster.coverage.resize(static_cast<std::size_t>(raster.width) * raster.rows);
    for (int y = 0; y < raster.rows; ++y)
    {
        // A negative pitch means the buffer holds the rows bottom-up, so top-down row y lies at
        // (rows - 1 - y) * |pitch|. Only width bytes are copied from each row, which drops any
        // padding the pitch includes.
        const unsigned char* row = bitmap.pitch >= 0 ? bitmap.buffer + y * bitmap.pitch
                                                     : bitmap.buffer + (raster.rows - 1 - y) * -bitmap.pitch;
        std::copy(row, row + raster.width, raster.coverage.begin() + static_cast<std::ptrdiff_t>(y) * raster.width);
    }
    return raster;
}

/**
 * The glyphs at the largest pixel size whose ink, from the highest ascent to the lowest descent
 * over the whole character set, fits `lineRows` rows; `baseline` receives the baseline's row,
 * with the spare rows split above and below.
 */
std::vector<Raster> rasteriseToFit(FT_Face face, int lineRows, int samplesPerPixel, bool hinted, int& baseline)
{
    // Every pass re-renders the whole character set. For example, with lineRows 20 and one sample
    // per pixel: if size 20 gives 16 rows above and 5 below, that is 21 rows, so size 19 is tried.
    // If it gives 15 above and 4 below, the baseline is 15 + (20 - 19) / 2 = 15.
    for (int pixels = lineRows; pixels > 0; --pixels)
    {
        std::vector<Raster> glyphs;
        int above = 0;
        int below = 0;
        for (std::uint32_t code = FIRST_CHARACTER; code <= LAST_CHARACTER; ++code)
        {
            glyphs.push_back(rasterise(face, code, pixels * samplesPerPixel, hinted));
            if (glyphs.back().rows > 0)
            {
                above = std::max(above, glyphs.back().top);
                // A glyph lying wholly above the baseline gives a negative value here, which the
                // starting value of 0 absorbs.
                below = std::max(below, glyphs.back().rows - glyphs.back().top);
            }
        }
        const int rows = lineRows * samplesPerPixel;
        if (above + below <= rows)
        {
            baseline = above + (rows - above - below) / 2;
            return glyphs;
        }
    }
    // Reached only when even one pixel per row overflows the line.
    throw std::runtime_error("the font's glyphs fit no pixel size of " + std::to_string(lineRows) + " rows");
}

/**
 * Cell widths from ink widths. Digits share the widest digit's width, so a running clock does
 * not shift its text as the figures change.
 */
std::vector<std::uint32_t> cellWidths(const std::vector<Raster>& glyphs, const std::function<std::uint32_t(int)>& fit)
{
    std::vector<std::uint32_t> widths;
    for (std::uint32_t code = FIRST_CHARACTER; code <= LAST_CHARACTER; ++code)
    {
        const Raster& glyph = glyphs[code - FIRST_CHARACTER];
        // The space has no ink, so its cell is its rounded advance. The minimum of 1 keeps every
        // cell at least one unit wide before fit scales it.
        const int ink = code == ' ' ? static_cast<int>(std::lround(glyph.advance)) : glyph.width;
        widths.push_back(fit(std::max(ink, 1)));
    }
    std::uint32_t digit = 0;
    for (std::uint32_t code = '0'; code <= '9'; ++code)
        digit = std::max(digit, widths[code - FIRST_CHARACTER]);
    // Digits with narrower ink are centred in the shared width when they are drawn.
    for (std::uint32_t code = '0'; code <= '9'; ++code)
        widths[code - FIRST_CHARACTER] = digit;
    return widths;
}

/** Places cells of one height on shelves, left to right and top to bottom. */
class Atlas
{
public:
    Atlas(const std::vector<std::uint32_t>& cellWidths, std::uint32_t cellHeight) : _cellHeight(cellHeight)
    {
        // The narrowest power-of-two width that keeps the atlas no taller than wide.
        for (_width = 64;; _width *= 2)
        {
            layOut(cellWidths);
            if (_height <= _width)
                break;
        }
        _texels.assign(static_cast<std::size_t>(_width) * _height, 0);
    }

    std::uint32_t width() const { return _width; }
    std::uint32_t height() const { return _height; }
    std::uint32_t cellX(std::size_t i) const { return _positions[i].first; }
    std::uint32_t cellY(std::size_t i) const { return _positions[i].second; }
    std::vector<std::uint8_t>& texels() { return _texels; }
    void set(std::uint32_t x, std::uint32_t y, std::uint8_t value)
    {
        _texels[static_cast<std::size_t>(y) * _width + x] = value;
    }

private:
    void layOut(const std::vector<std::uint32_t>& cellWidths)
    {
        _positions.clear();
        std::uint32_t x = CELL_PADDING;
        std::uint32_t y = CELL_PADDING;
        for (std::uint32_t w : cellWidths)
        {
            // Only a cell that does not start a shelf moves to the next one. The first cell of a
            // shelf stays there even when it is wider than the row.
            if (x + w + CELL_PADDING > _width && x > CELL_PADDING)
            {
                x = CELL_PADDING;
                y += _cellHeight + CELL_PADDING;
            }
            _positions.emplace_back(x, y);
            x += w + CELL_PADDING;
        }
        // Rows of four bytes, whatever the upload's row alignment.
        _height = (y + _cellHeight + CELL_PADDING + 3) / 4 * 4;
    }

    std::uint32_t _cellHeight;
    std::uint32_t _width = 0;
    std::uint32_t _height = 0;
    std::vector<std::pair<std::uint32_t, std::uint32_t>> _positions;
    std::vector<std::uint8_t> _texels;
};

std::string characterSet()
{
    std::string set;
    for (std::uint32_t code = FIRST_CHARACTER; code <= LAST_CHARACTER; ++code)
        set += static_cast<char>(code);
    return set;
}

FontSize finish(std::uint32_t size, std::uint32_t format, Atlas& atlas, const std::vector<std::uint32_t>& widths,
                double texelsPerPixel)
{
    FontSize out;
    out.size = size;
    out.format = format;
    out.characterSet = characterSet();
    out.textureWidth = atlas.width();
    out.textureHeight = atlas.height();
    const double w = atlas.width();
    const double h = atlas.height();
    for (std::uint32_t i = 0; i < GLYPH_COUNT; ++i)
    {
        Glyph glyph;
        glyph.code = FIRST_CHARACTER + i;
        glyph.width = widths[i];
        // Each coordinate is a cell corner divided by the texture size. The right and bottom edges
        // convert the glyph's pixel width and the line height into texels with texelsPerPixel.
        glyph.s1 = static_cast<float>(atlas.cellX(i) / w);
        glyph.t1 = static_cast<float>(atlas.cellY(i) / h);
        glyph.s2 = static_cast<float>((atlas.cellX(i) + widths[i] * texelsPerPixel) / w);
        glyph.t2 = static_cast<float>((atlas.cellY(i) + size * texelsPerPixel) / h);
        out.glyphs.push_back(glyph);
    }
    // The atlas is left holding a moved-from vector, so it must not be drawn into afterwards.
    out.texture = std::move(atlas.texels());
    return out;
}

FontSize bitmapSize(FT_Face face, std::uint32_t size)
{
    int baseline = 0;
    const std::vector<Raster> glyphs = rasteriseToFit(face, static_cast<int>(size), 1, true, baseline);
    const std::vector<std::uint32_t> widths = cellWidths(glyphs, [](int ink) { return std::uint32_t(ink); });
    Atlas atlas(widths, size);
    // The loop starts at index 1, so the space cell stays blank.
    for (std::uint32_t i = 1; i < GLYPH_COUNT; ++i)
    {
        const Raster& glyph = glyphs[i];
        // For a digit, this centres narrower ink in the widest digit's cell: a '1' with 7 columns
        // in a 12-wide cell starts at (12 - 7) / 2 = 2. For any other glyph the cell equals its
        // ink, so this is 0.
        const int left = (static_cast<int>(widths[i]) - glyph.width) / 2;
        for (int y = 0; y < glyph.rows; ++y)
            for (int x = 0; x < glyph.width; ++x)
                atlas.set(atlas.cellX(i) + left + x, atlas.cellY(i) + baseline - glyph.top + y, glyph.at(x, y));
    }
    return finish(size, FONT_BITMAP, atlas, widths, 1.0);
}

/** Squared distance to the nearest set sample along one line (Felzenszwalb and Huttenlocher). */
void distanceAlongLine(const std::vector<double>& f, std::vector<double>& d, std::vector<int>& v,
                       std::vector<double>& z)
{
    const int n = static_cast<int>(f.size());
    int k = 0;
    v[0] = 0;
    z[0] = -1e30;
    z[1] = 1e30;
    for (int q = 1; q < n; ++q)
    {
        // s is where the parabola rooted at q crosses the one rooted at v[k]. Envelope parabolas
        // that this crossing hides are popped. v must hold n entries and z n + 1, because z[k + 1]
        // is written with k up to n - 1.
        double s = ((f[q] + q * q) - (f[v[k]] + v[k] * v[k])) / (2.0 * q - 2.0 * v[k]);
        while (s <= z[k])
        {
            --k;
            s = ((f[q] + q * q) - (f[v[k]] + v[k] * v[k])) / (2.0 * q - 2.0 * v[k]);
        }
        ++k;
        v[k] = q;
        z[k] = s;
        z[k + 1] = 1e30;
    }
    k = 0;
    for (int q = 0; q < n; ++q)
    {
        // Each q takes the envelope parabola whose span contains it, so d[q] is the smallest (q -
        // p)^2 + f[p] over all p.
        while (z[k + 1] < q)
            ++k;
        d[q] = (q - v[k]) * (q - v[k]) + f[v[k]];
    }
}

/** Euclidean distance from every sample to the nearest sample where `target` holds. */
std::vector<double> distanceTo(const std::vector<bool>& target, int width, int height)
{
    // far stands in for an infinite distance. When no sample holds the target, the results stay
    // near sqrt(far), and the field clamps them.
    const double far = 1e20;
    std::vector<double> grid(target.size());
    for (std::size_t i = 0; i < target.size(); ++i)
        grid[i] = target[i] ? 0.0 : far;
    const int longest = std::max(width, height);
    // The buffers are sized for the longer side. They are then resized to each pass's line length,
    // because distanceAlongLine takes n from f.size().
    std::vector<double> f(longest), d(longest), z(longest + 1);
    std::vector<int> v(longest);
    f.resize(height);
    d.resize(height);
    for (int x = 0; x < width; ++x)
    {
        for (int y = 0; y < height; ++y)
            f[y] = grid[static_cast<std::size_t>(y) * width + x];
        distanceAlongLine(f, d, v, z);
        for (int y = 0; y < height; ++y)
            grid[static_cast<std::size_t>(y) * width + x] = d[y];
    }
    f.resize(width);
    d.resize(width);
    for (int y = 0; y < height; ++y)
    {
        std::copy(grid.begin() + static_cast<std::ptrdiff_t>(y) * width,
                  grid.begin() + static_cast<std::ptrdiff_t>(y + 1) * width, f.begin());
        distanceAlongLine(f, d, v, z);
        for (int x = 0; x < width; ++x)
            grid[static_cast<std::size_t>(y) * width + x] = std::sqrt(d[x]);
    }
    return grid;
}

FontSize distanceFieldSize(FT_Face face, std::uint32_t size)
{
    // The cell height is size / 2 texels, so an odd size would leave half a texel. For example, 96
    // gives 48 texels.
    if (size % FIELD_PIXELS_PER_TEXEL != 0)
        throw std::runtime_error("a distance-field size must be a whole number of texels high");
    int baseline = 0;
    const std::vector<Raster> glyphs =
        rasteriseToFit(face, static_cast<int>(size), FIELD_SAMPLES_PER_PIXEL, false, baseline);
    // Half a texel clear on either side of the ink keeps the edge inside the drawn quad.
    const int margin = FIELD_SAMPLES_PER_TEXEL / 2;
    const std::vector<std::uint32_t> widths =
        cellWidths(glyphs,
                   [&](int ink)
                   {
                       // A width in samples becomes whole texels with a margin on each side, then
                       // pixels. Ink 37 gives (37 + 8 + 7) / 8 = 6 texels, a width of 12 pixels.
                       const int texels = (ink + 2 * margin + FIELD_SAMPLES_PER_TEXEL - 1) / FIELD_SAMPLES_PER_TEXEL;
                       return std::uint32_t(texels * FIELD_PIXELS_PER_TEXEL);
                   });
    std::vector<std::uint32_t> texelWidths;
    for (std::uint32_t w : widths)
        texelWidths.push_back(w / FIELD_PIXELS_PER_TEXEL);
    const int cellTexels = static_cast<int>(size) / FIELD_PIXELS_PER_TEXEL;
    Atlas atlas(texelWidths, static_cast<std::uint32_t>(cellTexels));
    // 4 texels of 8 samples each gives 32 samples.
    const double spread = FIELD_SPREAD_TEXELS * FIELD_SAMPLES_PER_TEXEL;
    // Each texel reads the sample at offset 4 of its 8 by 8 block.
    const int centre = FIELD_SAMPLES_PER_TEXEL / 2;

    for (std::uint32_t i = 1; i < GLYPH_COUNT; ++i)
    {
        const Raster& glyph = glyphs[i];
        const int width = static_cast<int>(texelWidths[i]) * FIELD_SAMPLES_PER_TEXEL;
        const int height = cellTexels * FIELD_SAMPLES_PER_TEXEL;
        const int left = (width - glyph.width) / 2;
        std::vector<bool> inside(static_cast<std::size_t>(width) * height, false);
        for (int y = 0; y < glyph.rows; ++y)
            for (int x = 0; x < glyph.width; ++x)
                if (glyph.at(x, y) >= 128)
                    inside[static_cast<std::size_t>(baseline - glyph.top + y) * width + left + x] = true;
        std::vector<bool> outside(inside.size());
        for (std::size_t s = 0; s < inside.size(); ++s)
            outside[s] = !inside[s];
        const std::vector<double> toInk = distanceTo(inside, width, height);
        const std::vector<double> toSpace = distanceTo(outside, width, height);

        for (int ty = 0; ty < cellTexels; ++ty)
            for (int tx = 0; tx < static_cast<int>(texelWidths[i]); ++tx)
            {
                const std::size_t s = static_cast<std::size_t>(ty * FIELD_SAMPLES_PER_TEXEL + centre) * width +
                                      tx * FIELD_SAMPLES_PER_TEXEL + centre;
                // Distances run between sample centres; the edge lies half a sample from either side.
                const double signedDistance = inside[s] ? -(toSpace[s] - 0.5) : toInk[s] - 0.5;
                // A signed distance of -32 samples gives 1, and +32 gives 0. A texel whose centre
                // lies 8.5 samples outside the ink gives 0.5 - 8 / 64 = 0.375, stored as 96.
                const double value = std::clamp(0.5 - signedDistance / (2.0 * spread), 0.0, 1.0);
                atlas.set(atlas.cellX(i) + tx, atlas.cellY(i) + ty,
                          static_cast<std::uint8_t>(std::lround(value * 255)));
            }
    }
    // Glyph widths stay in pixels at the size, so texture extents are halved to convert them into
    // texels.
    return finish(size, FONT_DISTANCE_FIELD, atlas, widths, 1.0 / FIELD_PIXELS_PER_TEXEL);
}

} // namespace

Font buildFont(const std::string& fontFile, const std::string& family, std::uint32_t style,
               const std::vector<FontSizeRequest>& sizes)
{
    // The face lives for the whole loop and is released on return or when a size throws.
    FreeTypeFace face(fontFile);
    Font font;
    font.family = family;
    font.style = style;
    for (const FontSizeRequest& request : sizes)
        font.sizes.push_back(request.format == FONT_DISTANCE_FIELD ? distanceFieldSize(face.face(), request.size)
                                                                   : bitmapSize(face.face(), request.size));
    return font;
}

Font buildGameFont(const std::string& fontFile)
{
    // The screens draw at a fraction of the viewport width: about 20 to 56 pixels for most
    // lines at 1024 x 768 (40 for the race clock), and 100 to 210 for the countdown and title.
    return buildFont(fontFile, "DejaVu Sans", FONT_BOLD,
                     {{20, FONT_BITMAP},
                      {25, FONT_BITMAP},
                      {32, FONT_BITMAP},
                      {40, FONT_BITMAP},
                      {51, FONT_BITMAP},
                      {64, FONT_BITMAP},
                      {96, FONT_DISTANCE_FIELD}});
}

std::vector<std::uint8_t> gameFontBundle(const std::string& fontFile)
{
    BundleWriter writer;
    // The font is the only object added, so it is the bundle's first object, with the id "Font".
    writer.addFont("Font", buildGameFont(fontFile));
    return writer.bytes();
}

} // namespace bundle
} // namespace tessera
