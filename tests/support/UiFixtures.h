#pragma once

// Fixtures of the UI tests, made by code: a theme atlas PNG of solid regions whose colours say
// which piece a drawn pixel came from, and theme files that cut that atlas into pieces.

#include "support/TempFolder.h"

#include <png.h>

#include <array>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace tessera
{
namespace test
{
namespace ui
{

using Rgba = std::array<unsigned char, 4>;

/** A solid rectangle of the atlas, in pixels from its top-left corner. */
struct AtlasRegion
{
    int x, y, width, height;
    Rgba color;
};

/**
 * The standard atlas, 64 x 64:
 * - the skin "frame" at (0, 0, 32, 32) with an 8-pixel border: corners red, the top and bottom
 *   edges green, the left and right edges yellow, the centre blue;
 * - solid 16 x 16 squares: white at (32, 0), magenta at (48, 0), cyan at (32, 16), grey at (48, 16);
 * - the rest transparent black.
 */
struct Atlas
{
    static constexpr int SIZE = 64;
    static constexpr Rgba RED{255, 0, 0, 255};
    static constexpr Rgba GREEN{0, 255, 0, 255};
    static constexpr Rgba YELLOW{255, 255, 0, 255};
    static constexpr Rgba BLUE{0, 0, 255, 255};
    static constexpr Rgba WHITE{255, 255, 255, 255};
    static constexpr Rgba MAGENTA{255, 0, 255, 255};
    static constexpr Rgba CYAN{0, 255, 255, 255};
    static constexpr Rgba GREY{128, 128, 128, 255};

    static std::vector<AtlasRegion> regions()
    {
        return {
            {0, 0, 32, 32, RED},    {8, 0, 16, 8, GREEN},   {8, 24, 16, 8, GREEN},  {0, 8, 8, 16, YELLOW},
            {24, 8, 8, 16, YELLOW}, {8, 8, 16, 16, BLUE},   {32, 0, 16, 16, WHITE}, {48, 0, 16, 16, MAGENTA},
            {32, 16, 16, 16, CYAN}, {48, 16, 16, 16, GREY},
        };
    }
};

inline void appendPngBytes(png_structp png, png_bytep data, png_size_t length)
{
    auto* out = static_cast<std::vector<unsigned char>*>(png_get_io_ptr(png));
    out->insert(out->end(), data, data + length);
}

inline void flushNothing(png_structp)
{
}

/** An RGBA PNG of the given size: transparent black, then each region painted in order. */
inline std::vector<unsigned char> atlasPng(int width, int height, const std::vector<AtlasRegion>& regions)
{
    std::vector<unsigned char> pixels(static_cast<size_t>(width) * height * 4, 0);
    for (const AtlasRegion& r : regions)
        for (int y = r.y; y < r.y + r.height && y < height; ++y)
            for (int x = r.x; x < r.x + r.width && x < width; ++x)
                for (int c = 0; c < 4; ++c)
                    pixels[(static_cast<size_t>(y) * width + x) * 4 + c] = r.color[c];

    std::vector<unsigned char> out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    png_set_write_fn(png, &out, appendPngBytes, flushNothing);
    png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8, PNG_COLOR_TYPE_RGBA,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    std::vector<png_bytep> rows(static_cast<size_t>(height));
    for (int y = 0; y < height; ++y)
        rows[static_cast<size_t>(y)] = pixels.data() + static_cast<size_t>(y) * width * 4;
    png_write_image(png, rows.data());
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return out;
}

/**
 * Makes the engine's own resources (the sprite shaders, the game's font) reachable as "res/..."
 * from a temporary folder that is the resource path.
 */
inline void linkEngineResources(const TempFolder& folder)
{
    std::error_code ignored;
    std::filesystem::create_symlink(TESSERA_RESOURCE_DIR, std::filesystem::path(folder.path()) / "res", ignored);
}

/** Writes the standard atlas as `name` into the folder. */
inline std::string writeAtlas(const TempFolder& folder, const std::string& name = "atlas.png")
{
    folder.writeBytes(name, atlasPng(Atlas::SIZE, Atlas::SIZE, Atlas::regions()));
    return name;
}

/**
 * A theme over the standard atlas: the skin "frame", the top-level images "arrow" (white) and
 * "pointer" (magenta), the image list "icons" ("checked" cyan, "unchecked" grey, colour
 * #808080ff), and the styles `styles` (theme-file text placed inside the theme namespace).
 */
inline std::string themeText(const std::string& styles, const std::string& atlas = "atlas.png")
{
    return "theme\n{\n"
           "    texture = " +
           atlas +
           "\n"
           "    skin frame\n    {\n        region = 0, 0, 32, 32\n"
           "        border\n        {\n            top = 8\n            bottom = 8\n"
           "            left = 8\n            right = 8\n        }\n    }\n"
           "    image arrow\n    {\n        region = 32, 0, 16, 16\n    }\n"
           "    image pointer\n    {\n        region = 48, 0, 16, 16\n        color = #ff00ffff\n    }\n"
           "    imageList icons\n    {\n        color = #808080ff\n"
           "        image checked\n        {\n            region = 32, 16, 16, 16\n        }\n"
           "        image unchecked\n        {\n            region = 48, 16, 16, 16\n"
           "            color = #ffffffff\n        }\n    }\n" +
           styles + "}\n";
}

/** Writes the standard atlas and a theme file with `styles` into the folder; returns the theme's name. */
inline std::string writeTheme(const TempFolder& folder, const std::string& styles,
                              const std::string& name = "test.theme")
{
    writeAtlas(folder);
    return folder.write(name, themeText(styles));
}

} // namespace ui
} // namespace test
} // namespace tessera
