/*
 * Reads a parsed "theme" namespace into a ThemeFile without touching GL. findThemeNamespace
 * locates that namespace, and read runs readTheme under parseRefusing. readTheme makes two passes
 * over the theme's children: the first collects images, image lists and skins, and the second
 * reads styles. Styles go last because their state overlays refer to pieces by index through
 * findSprites, findById and findThemeId, so every piece must already be stored. Each walk over a
 * namespace rewinds it before and after, so the next reader starts at its first child.
 */
#include "ui/ThemeFile.h"

#include "core/Properties.h"
#include "foundation/LoadError.h"
#include "math/Vector4.h"

#include <strings.h>

namespace tessera
{
namespace
{

bool named(Properties* space, const char* name)
{
    return strcasecmp(space->getNamespace(), name) == 0;
}

void readSides(Properties* space, Theme::SideRegions* sides)
{
    sides->top = space->getFloat("top");
    sides->bottom = space->getFloat("bottom");
    sides->left = space->getFloat("left");
    sides->right = space->getFloat("right");
}

Rectangle readRegion(Properties* space)
{
    Vector4 region;
    // The vector is reset on failure so that a missing or malformed region yields a zero
    // rectangle, with its four numbers taken in the order written.
    if (!Properties::parseVector4(space->getString("region"), &region))
        region = Vector4();
    return Rectangle(region.x, region.y, region.z, region.w);
}

Vector4 readColor(Properties* space, const Vector4& defaultColor)
{
    // The default is used only when "color" is absent. An image list's colour reaches its images
    // this way.
    if (!space->exists("color"))
        return defaultColor;
    // A malformed colour reads as zero, with the parser's warning.
    Vector4 color;
    Properties::parseColor(space->getString("color"), &color);
    return color;
}

ThemeFile::Image readImage(Properties* space, const Vector4& defaultColor)
{
    ThemeFile::Image image;
    image.id = space->getId();
    image.region = readRegion(space);
    image.color = readColor(space, defaultColor);
    return image;
}

ThemeFile::Skin readSkin(Properties* space)
{
    ThemeFile::Skin skin;
    skin.id = space->getId();
    skin.region = readRegion(space);
    // Skins without a colour are white.
    skin.color = readColor(space, Vector4::one());
    return skin;
}

void readOverlay(const ThemeFile& file, Properties* space, ThemeFile::Overlay* overlay)
{
    // Sprite indices are written only when found, so an unknown id leaves the -1 set by the fresh
    // Overlay.
    file.findSprites(space, &overlay->imageList, &overlay->cursor, &overlay->skin);
    if (space->exists("textColor"))
    {
        overlay->hasTextColor = true;
        // hasTextColor is set even for a malformed value; textColorParsed tells the two cases
        // apart.
        overlay->textColorParsed = Properties::parseColor(space->getString("textColor"), &overlay->textColor);
    }
    if (const char* font = space->getString("font"))
    {
        overlay->hasFont = true;
        overlay->font = font;
    }
    if (space->exists("fontSize"))
    {
        overlay->hasFontSize = true;
        overlay->fontSize = static_cast<unsigned int>(space->getInt("fontSize"));
    }
    if (const char* alignment = space->getString("textAlignment"))
    {
        overlay->hasTextAlignment = true;
        overlay->textAlignment = Font::getJustify(alignment);
    }
    if (const char* rightToLeft = space->getString("rightToLeft"))
    {
        overlay->hasRightToLeft = true;
        // Only the exact lower-case "true" gives true; "True" or "1" read as false.
        overlay->rightToLeft = std::string(rightToLeft) == "true";
    }
    if (space->exists("opacity"))
    {
        overlay->hasOpacity = true;
        overlay->opacity = space->getFloat("opacity");
    }
}

void readStyle(const ThemeFile& file, Properties* space, ThemeFile::Style* style)
{
    // The order matches OverlayType, so a name's position is its slot.
    static const char* const STATES[Theme::Style::OVERLAY_MAX] = {"stateNormal", "stateFocus", "stateActive",
                                                                  "stateDisabled", "stateHover"};
    style->id = space->getId();
    // getNextNamespace continues from the namespace's cursor, so it is rewound here to start at
    // the first child and again at the end for the next reader.
    space->rewind();
    while (Properties* inner = space->getNextNamespace())
    {
        if (named(inner, "margin"))
        {
            readSides(inner, &style->margin);
            continue;
        }
        if (named(inner, "padding"))
        {
            readSides(inner, &style->padding);
            continue;
        }
        // A child named neither margin, padding nor a state is skipped.
        for (int slot = 0; slot < Theme::Style::OVERLAY_MAX; ++slot)
        {
            if (!named(inner, STATES[slot]))
                continue;
            // The normal state is the first one given; a later other state replaces an earlier one.
            if (slot == Theme::Style::OVERLAY_NORMAL && style->present[slot])
                break;
            style->present[slot] = true;
            // Resetting first keeps a replaced state from inheriting values of the earlier
            // namespace, e.g. its font.
            style->overlays[slot] = ThemeFile::Overlay();
            readOverlay(file, inner, &style->overlays[slot]);
            break;
        }
    }
    space->rewind();
}

template <class T>
int findById(const std::vector<T>& list, const char* id)
{
    return findThemeId(list, id, [](const T& piece) { return piece.id.c_str(); });
}

} // namespace

Properties* ThemeFile::findThemeNamespace(Properties* root)
{
    if (!root)
        return nullptr;
    Properties* theme = root;
    // An unnamed root is a file wrapper, and only its first child is tried as the theme.
    if (*root->getNamespace() == '\0')
    {
        root->rewind();
        theme = root->getNextNamespace();
        root->rewind();
    }
    if (!theme || !named(theme, "theme"))
        return nullptr;
    return theme;
}

namespace
{

void readTheme(Properties* theme, ThemeFile* file)
{
    *file = ThemeFile();
    if (const char* texture = theme->getString("texture"))
        file->texture = texture;

    theme->rewind();
    while (Properties* space = theme->getNextNamespace())
    {
        if (named(space, "image"))
            file->images.push_back(readImage(space, Vector4::one()));
        else if (named(space, "imageList"))
        {
            ThemeFile::ImageList list;
            list.id = space->getId();
            list.color = readColor(space, Vector4::one());
            // Every child of an image list counts as an image whatever its name, and takes the
            // list colour as its default.
            while (Properties* inner = space->getNextNamespace())
                list.images.push_back(readImage(inner, list.color));
            space->rewind();
            file->imageLists.push_back(std::move(list));
        }
        else if (named(space, "skin"))
        {
            ThemeFile::Skin skin = readSkin(space);
            // The border counts only as the skin's first namespace.
            space->rewind();
            Properties* first = space->getNextNamespace();
            space->rewind();
            if (first && named(first, "border"))
                readSides(first, &skin.border);
            file->skins.push_back(std::move(skin));
        }
    }

    theme->rewind();
    // Styles are read in a second pass, so a style may name a piece that is declared after it in
    // the file.
    while (Properties* space = theme->getNextNamespace())
    {
        if (!named(space, "style"))
            continue;
        ThemeFile::Style style;
        readStyle(*file, space, &style);
        file->styles.push_back(std::move(style));
    }
    theme->rewind();
}

} // namespace

bool ThemeFile::read(Properties* theme, ThemeFile* file, LoadError* error)
{
    // A number that is no number is the read's refusal; the reading goes on with 0 in its place.
    return parseRefusing(error,
                         [&](LoadError*)
                         {
                             readTheme(theme, file);
                             return true;
                         });
}

void ThemeFile::findSprites(Properties* space, int* imageList, int* cursor, int* skin) const
{
    // A missing key gives a null id, and findById returns -1 for it, so the out value is left as
    // it is.
    int found = findById(imageLists, space->getString("imageList"));
    if (found >= 0)
        *imageList = found;
    found = findById(images, space->getString("cursor"));
    if (found >= 0)
        *cursor = found;
    found = findById(skins, space->getString("skin"));
    if (found >= 0)
        *skin = found;
}

} // namespace tessera
