#pragma once

#include "graphics/Font.h"
#include "math/Rectangle.h"
#include "math/Vector4.h"
#include "ui/Theme.h"

#include <strings.h>

#include <string>
#include <vector>

namespace tessera
{

struct LoadError;
class Properties;

/**
 * The index of the first piece whose id (as `idOf` reads it) matches `id` regardless of case; -1
 * for none or a null id. A theme's pieces refer to each other this way, in the file and once built.
 */
template <class List, class IdOf>
int findThemeId(const List& list, const char* id, IdOf idOf)
{
    if (!id)
        return -1;
    for (size_t i = 0; i < list.size(); ++i)
        if (strcasecmp(idOf(list[i]), id) == 0)
            return static_cast<int>(i);
    return -1;
}

/**
 * What a "theme" namespace asks for, read and checked without touching GL: the atlas path, the
 * images, image lists and skins cut from it, and the styles with their state overlays. Building
 * a theme from it only creates the texture, its batch and the fonts, so every report about the
 * file's own text is made here.
 */
struct ThemeFile
{
    struct Image
    {
        std::string id;
        Rectangle region;
        Vector4 color;
    };

    struct ImageList
    {
        std::string id;
        Vector4 color;
        std::vector<Image> images;
    };

    struct Skin
    {
        std::string id;
        Rectangle region;
        Theme::SideRegions border;
        Vector4 color;
    };

    /** One state namespace: each value only when the file gives it (sprites: -1 when not found). */
    struct Overlay
    {
        int imageList = -1;
        int cursor = -1;
        int skin = -1;
        bool hasTextColor = false;
        /** False for a malformed colour, which then reads as zero. */
        bool textColorParsed = false;
        Vector4 textColor;
        bool hasFont = false;
        std::string font;
        bool hasFontSize = false;
        unsigned int fontSize = 0;
        bool hasTextAlignment = false;
        Font::Justify textAlignment = Font::ALIGN_TOP_LEFT;
        bool hasRightToLeft = false;
        bool rightToLeft = false;
        bool hasOpacity = false;
        float opacity = 1.0f;
    };

    struct Style
    {
        std::string id;
        Theme::SideRegions margin;
        Theme::SideRegions padding;
        /** Per slot NORMAL, FOCUS, ACTIVE, DISABLED, HOVER: whether the file gives that state. */
        bool present[Theme::Style::OVERLAY_MAX] = {};
        Overlay overlays[Theme::Style::OVERLAY_MAX];
    };

    /** The value of "texture" as written; the path is resolved by the builder. */
    std::string texture;
    std::vector<Image> images;
    std::vector<ImageList> imageLists;
    std::vector<Skin> skins;
    std::vector<Style> styles;

    /**
     * The namespace of a theme file: the root, or the root's first child when the root has no
     * name; null unless its name is "theme" (any case).
     */
    static Properties* findThemeNamespace(Properties* root);

    /** Reads a "theme" namespace. False, with the report, for anything a load must refuse. */
    static bool read(Properties* theme, ThemeFile* file, LoadError* error);

    /**
     * The indices of the namespace's "imageList", "cursor" and "skin" among this file's image
     * lists, top-level images and skins (first match without regard to case); -1 when none.
     */
    void findSprites(Properties* space, int* imageList, int* cursor, int* skin) const;
};

} // namespace tessera
