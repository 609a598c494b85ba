#include "ui/ThemeFile.h"

#include "core/Properties.h"
#include "foundation/LoadError.h"
#include "math/Vector4.h"

#include <strings.h>

#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdlib>

namespace tessera
{
namespace
{

// Reporter names are part of the log format that tests and log readers match.
const char* const GET_FLOAT_REPORTER = "tessera::Properties::getFloat";
const char* const GET_INT_REPORTER = "tessera::Properties::getInt";

bool named(Properties* space, const char* name)
{
    return strcasecmp(space->getNamespace(), name) == 0;
}

/** As Properties::getFloat reads it, but a refusal comes back as the report instead of ending the process. */
bool readFloat(Properties* space, const char* name, float* out, LoadError* error)
{
    const char* text = space->getString(name);
    if (!text)
    {
        *out = 0.0f;
        return true;
    }
    char* end = nullptr;
    errno = 0;
    float value = std::strtof(text, &end);
    if (end == text || (errno == ERANGE && std::isinf(value)))
    {
        return LoadError::fail(error, GET_FLOAT_REPORTER, "Error attempting to parse property '%s' as a float.", name);
    }
    *out = value;
    return true;
}

bool readInt(Properties* space, const char* name, int* out, LoadError* error)
{
    const char* text = space->getString(name);
    if (!text)
    {
        *out = 0;
        return true;
    }
    char* end = nullptr;
    errno = 0;
    long value = std::strtol(text, &end, 10);
    if (end == text || errno == ERANGE || value < INT_MIN || value > INT_MAX)
    {
        return LoadError::fail(error, GET_INT_REPORTER, "Error attempting to parse property '%s' as an integer.", name);
    }
    *out = static_cast<int>(value);
    return true;
}

bool readSides(Properties* space, Theme::SideRegions* sides, LoadError* error)
{
    return readFloat(space, "top", &sides->top, error) && readFloat(space, "bottom", &sides->bottom, error) &&
           readFloat(space, "left", &sides->left, error) && readFloat(space, "right", &sides->right, error);
}

Rectangle readRegion(Properties* space)
{
    Vector4 region;
    if (!Properties::parseVector4(space->getString("region"), &region))
        region = Vector4();
    return Rectangle(region.x, region.y, region.z, region.w);
}

Vector4 readColor(Properties* space, const Vector4& defaultColor)
{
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
    skin.color = readColor(space, Vector4::one());
    return skin;
}

bool readOverlay(const ThemeFile& file, Properties* space, ThemeFile::Overlay* overlay, LoadError* error)
{
    file.findSprites(space, &overlay->imageList, &overlay->cursor, &overlay->skin);
    if (space->exists("textColor"))
    {
        overlay->hasTextColor = true;
        overlay->textColorParsed = Properties::parseColor(space->getString("textColor"), &overlay->textColor);
    }
    if (const char* font = space->getString("font"))
    {
        overlay->hasFont = true;
        overlay->font = font;
    }
    if (space->exists("fontSize"))
    {
        int size = 0;
        if (!readInt(space, "fontSize", &size, error))
            return false;
        overlay->hasFontSize = true;
        overlay->fontSize = static_cast<unsigned int>(size);
    }
    if (const char* alignment = space->getString("textAlignment"))
    {
        overlay->hasTextAlignment = true;
        overlay->textAlignment = Font::getJustify(alignment);
    }
    if (const char* rightToLeft = space->getString("rightToLeft"))
    {
        overlay->hasRightToLeft = true;
        overlay->rightToLeft = std::string(rightToLeft) == "true";
    }
    if (space->exists("opacity"))
    {
        overlay->hasOpacity = true;
        if (!readFloat(space, "opacity", &overlay->opacity, error))
            return false;
    }
    return true;
}

bool readStyle(const ThemeFile& file, Properties* space, ThemeFile::Style* style, LoadError* error)
{
    static const char* const STATES[Theme::Style::OVERLAY_MAX] = {"stateNormal", "stateFocus", "stateActive",
                                                                  "stateDisabled", "stateHover"};
    style->id = space->getId();
    space->rewind();
    while (Properties* inner = space->getNextNamespace())
    {
        if (named(inner, "margin"))
        {
            if (!readSides(inner, &style->margin, error))
                return false;
            continue;
        }
        if (named(inner, "padding"))
        {
            if (!readSides(inner, &style->padding, error))
                return false;
            continue;
        }
        for (int slot = 0; slot < Theme::Style::OVERLAY_MAX; ++slot)
        {
            if (!named(inner, STATES[slot]))
                continue;
            // The normal state is the first one given; a later other state replaces an earlier one.
            if (slot == Theme::Style::OVERLAY_NORMAL && style->present[slot])
                break;
            style->present[slot] = true;
            style->overlays[slot] = ThemeFile::Overlay();
            if (!readOverlay(file, inner, &style->overlays[slot], error))
                return false;
            break;
        }
    }
    space->rewind();
    return true;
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

bool ThemeFile::read(Properties* theme, ThemeFile* file, LoadError* error)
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
            ImageList list;
            list.id = space->getId();
            list.color = readColor(space, Vector4::one());
            while (Properties* inner = space->getNextNamespace())
                list.images.push_back(readImage(inner, list.color));
            space->rewind();
            file->imageLists.push_back(std::move(list));
        }
        else if (named(space, "skin"))
        {
            Skin skin = readSkin(space);
            // The border counts only as the skin's first namespace.
            space->rewind();
            Properties* first = space->getNextNamespace();
            space->rewind();
            if (first && named(first, "border") && !readSides(first, &skin.border, error))
                return false;
            file->skins.push_back(std::move(skin));
        }
    }

    theme->rewind();
    while (Properties* space = theme->getNextNamespace())
    {
        if (!named(space, "style"))
            continue;
        Style style;
        if (!readStyle(*file, space, &style, error))
            return false;
        file->styles.push_back(std::move(style));
    }
    theme->rewind();
    return true;
}

void ThemeFile::findSprites(Properties* space, int* imageList, int* cursor, int* skin) const
{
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
