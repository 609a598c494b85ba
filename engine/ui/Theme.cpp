/*
 * Loads a UI theme from a properties file into one texture atlas plus the images, image lists,
 * nine-slice skins and styles cut from it, and hands themes out by reference count. read parses
 * the file and resolves the atlas. It sets the texture, which fixes the texel size, and only then
 * lets FileReader build sprites and styles, since those copy the texel size and index the sprite
 * lists in file order. Each loaded theme sits in a process-wide list so that a second load of the
 * same URL shares it; the default theme is cached apart and falls back to a one-pixel stand-by
 * theme. Styles hold one overlay per state, and overlays hold counted references to skins,
 * cursors, image lists and fonts.
 */
#include "ui/Theme.h"

#include "animation/AnimationValue.h"
#include "core/FileSystem.h"
#include "core/GameServices.h"
#include "core/Properties.h"
#include "foundation/LoadError.h"
#include "foundation/Logger.h"
#include "graphics/SpriteBatch.h"
#include "graphics/Texture.h"
#include "script/ScriptValues.h"
#include "ui/ThemeFile.h"

#include <algorithm>
#include <cstring>
#include <memory>

namespace tessera
{
namespace
{

// Reporter names used in the warnings from getDefault and the theme loader.
const char* const GET_DEFAULT_REPORTER = "tessera::Theme::getDefault";
const char* const CREATE_REPORTER = "tessera::Theme::create";
// The id under which getEmptyStyle stores its lazily made style in the theme's own style list.
const char* const EMPTY_STYLE_ID = "EMPTY_STYLE";

// Never destroyed: static destructors run at exit while GL may still be live, and must stay trivial.
std::vector<Theme*>& liveThemes()
{
    static std::vector<Theme*>* themes = new std::vector<Theme*>();
    return *themes;
}

// The cached default theme, held through one reference that finalizeDefault gives back; the theme
// destructor also clears it.
Theme*& defaultTheme()
{
    static Theme* theme = nullptr;
    return theme;
}

template <class T>
T* findById(const std::vector<T*>& list, const char* id)
{
    // findThemeId gives a negative index for no match, which becomes null.
    const int index = findThemeId(list, id, [](const T* piece) { return piece->getId(); });
    return index < 0 ? nullptr : list[static_cast<size_t>(index)];
}

// Counted assignment: the new value is retained before the old one is released. An unchanged slot
// returns early, so reassigning the same object never drops its count. Null is allowed on either
// side.
template <class T>
void assign(T*& slot, T* value)
{
    if (slot == value)
        return;
    if (value)
        value->addRef();
    if (slot)
        slot->release();
    slot = value;
}

// The nine slice names in the order computeUVs fills its slots, top row first.
const EnumName skinAreaNames[] = {
    {"TOP_LEFT", Theme::Skin::TOP_LEFT},
    {"TOP", Theme::Skin::TOP},
    {"TOP_RIGHT", Theme::Skin::TOP_RIGHT},
    {"LEFT", Theme::Skin::LEFT},
    {"CENTER", Theme::Skin::CENTER},
    {"RIGHT", Theme::Skin::RIGHT},
    {"BOTTOM_LEFT", Theme::Skin::BOTTOM_LEFT},
    {"BOTTOM", Theme::Skin::BOTTOM},
    {"BOTTOM_RIGHT", Theme::Skin::BOTTOM_RIGHT},
};

const EnumName overlayTypeNames[] = {
    {"OVERLAY_NORMAL", Theme::Style::OVERLAY_NORMAL}, {"OVERLAY_FOCUS", Theme::Style::OVERLAY_FOCUS},
    {"OVERLAY_ACTIVE", Theme::Style::OVERLAY_ACTIVE}, {"OVERLAY_DISABLED", Theme::Style::OVERLAY_DISABLED},
    {"OVERLAY_HOVER", Theme::Style::OVERLAY_HOVER},   {"OVERLAY_MAX", Theme::Style::OVERLAY_MAX},
};

} // namespace

template <>
const EnumTable& enumTable<Theme::Skin::SkinArea>()
{
    static const EnumTable table = makeEnumTable("Theme::Skin::SkinArea", skinAreaNames);
    return table;
}

template <>
const EnumTable& enumTable<Theme::Style::OverlayType>()
{
    static const EnumTable table = makeEnumTable("Theme::Style::OverlayType", overlayTypeNames);
    return table;
}

// --- Plain values -------------------------------------------------------------------------------

Theme::UVs Theme::UVs::of(const Rectangle& region, float texelWidth, float texelHeight)
{
    // v is measured from the bottom, so rows are flipped as 1 - y * texelHeight. Example: on a 64
    // by 64 atlas, a 16 by 16 region at (16, 0) gives u from 0.25 to 0.5 and v from 1 to 0.75.
    return UVs(region.x * texelWidth, 1.0f - region.y * texelHeight, (region.x + region.width) * texelWidth,
               1.0f - (region.y + region.height) * texelHeight);
}

const Theme::UVs& Theme::UVs::empty()
{
    // One shared default-constructed value, returned by reference so callers need no copy.
    static const UVs value;
    return value;
}

bool Theme::SideRegions::operator==(const SideRegions& other) const
{
    return top == other.top && bottom == other.bottom && left == other.left && right == other.right;
}

const Theme::SideRegions& Theme::SideRegions::empty()
{
    static const SideRegions value;
    return value;
}

// --- Images -------------------------------------------------------------------------------------

Theme::ThemeImage* Theme::ThemeImage::create(const char* id, float texelWidth, float texelHeight,
                                             const Rectangle& region, const Vector4& color)
{
    ThemeImage* image = new ThemeImage();
    // A null id is stored as empty.
    image->_id = id ? id : "";
    image->_region = region;
    // UVs are derived here and again only through setRegion, which must be passed the texel size
    // again because the image does not keep it.
    image->_uvs = UVs::of(region, texelWidth, texelHeight);
    image->_color = color;
    return image;
}

Theme::ThemeImage* Theme::ThemeImage::copy() const
{
    // A separate image with the same id, region, UVs and color; nothing is shared with this one.
    ThemeImage* image = new ThemeImage();
    image->_id = _id;
    image->_uvs = _uvs;
    image->_region = _region;
    image->_color = _color;
    return image;
}

const char* Theme::ThemeImage::getId() const
{
    return _id.c_str();
}

const Theme::UVs& Theme::ThemeImage::getUVs() const
{
    return _uvs;
}

const Rectangle& Theme::ThemeImage::getRegion() const
{
    return _region;
}

const Vector4& Theme::ThemeImage::getColor() const
{
    return _color;
}

void Theme::ThemeImage::setRegion(const Rectangle& region, float texelWidth, float texelHeight)
{
    _region = region;
    _uvs = UVs::of(region, texelWidth, texelHeight);
}

void Theme::ThemeImage::setColor(const Vector4& color)
{
    _color = color;
}

// --- Image lists --------------------------------------------------------------------------------

Theme::ImageList* Theme::ImageList::create(const char* id, const Vector4& color)
{
    ImageList* list = new ImageList();
    list->_id = id ? id : "";
    list->_color = color;
    return list;
}

Theme::ImageList* Theme::ImageList::copy() const
{
    // A deep copy: every image is copied too, so the new list and this one release different
    // images.
    ImageList* list = create(_id.c_str(), _color);
    for (ThemeImage* image : _images)
        list->_images.push_back(image->copy());
    return list;
}

Theme::ImageList::~ImageList()
{
    // The list holds one reference to each image, taken by addImage or handed over by create and
    // copy.
    for (ThemeImage* image : _images)
        image->release();
}

const char* Theme::ImageList::getId() const
{
    return _id.c_str();
}

const Vector4& Theme::ImageList::getColor() const
{
    return _color;
}

Theme::ThemeImage* Theme::ImageList::getImage(const char* id) const
{
    return findById(_images, id);
}

unsigned int Theme::ImageList::getImageCount() const
{
    return static_cast<unsigned int>(_images.size());
}

Theme::ThemeImage* Theme::ImageList::getImage(unsigned int index) const
{
    // An out-of-range index gives null.
    return index < _images.size() ? _images[index] : nullptr;
}

void Theme::ImageList::addImage(ThemeImage* image)
{
    // Null is ignored; any other image gains a reference that the list's destructor gives back.
    if (!image)
        return;
    image->addRef();
    _images.push_back(image);
}

// --- Skins --------------------------------------------------------------------------------------

Theme::Skin* Theme::Skin::create(const char* id, float texelWidth, float texelHeight, const Rectangle& region,
                                 const SideRegions& border, const Vector4& color)
{
    Skin* skin = new Skin();
    skin->_id = id ? id : "";
    skin->_border = border;
    skin->_color = color;
    skin->_region = region;
    skin->computeUVs(texelWidth, texelHeight);
    return skin;
}

Theme::Skin* Theme::Skin::copy() const
{
    Skin* skin = new Skin();
    skin->_id = _id;
    skin->_border = _border;
    // The nine slice UVs are copied as they are and not recomputed, since the copy has no texel
    // size.
    std::copy(std::begin(_uvs), std::end(_uvs), std::begin(skin->_uvs));
    skin->_color = _color;
    skin->_region = _region;
    return skin;
}

void Theme::Skin::computeUVs(float tw, float th)
{
    const Rectangle& r = _region;
    // Four column edges: the region's left side, inside the left border, inside the right border,
    // and the right side. Example: a 30-wide region at x 0 with borders of 10 on a 30-texel atlas
    // gives u = 0, 1/3, 2/3, 1.
    const float c[4] = {r.x * tw, (r.x + _border.left) * tw, (r.x + r.width - _border.right) * tw,
                        (r.x + r.width) * tw};
    // Four row edges built the same way and flipped like UVs::of, so row 0 is the top border.
    const float v[4] = {1.0f - r.y * th, 1.0f - (r.y + _border.top) * th, 1.0f - (r.y + r.height - _border.bottom) * th,
                        1.0f - (r.y + r.height) * th};
    // Slices row by row: each takes its column pair and its row pair.
    for (int row = 0; row < 3; ++row)
        for (int column = 0; column < 3; ++column)
            _uvs[row * 3 + column] = UVs(c[column], v[row], c[column + 1], v[row + 1]);
}

const char* Theme::Skin::getId() const
{
    return _id.c_str();
}

const Theme::SideRegions& Theme::Skin::getBorder() const
{
    return _border;
}

void Theme::Skin::setBorder(const SideRegions& border)
{
    _border = border;
}

const Theme::UVs& Theme::Skin::getUVs(SkinArea area) const
{
    // Indexes the nine slices by area directly, so the area must be one of the nine.
    return _uvs[area];
}

const Vector4& Theme::Skin::getColor() const
{
    return _color;
}

void Theme::Skin::setColor(const Vector4& color)
{
    _color = color;
}

const Rectangle& Theme::Skin::getRegion() const
{
    return _region;
}

void Theme::Skin::setRegion(const Rectangle& region, float texelWidth, float texelHeight)
{
    _region = region;
    computeUVs(texelWidth, texelHeight);
}

// --- Overlays -----------------------------------------------------------------------------------

Theme::Style::Overlay* Theme::Style::Overlay::create()
{
    return new Overlay();
}

Theme::Style::Overlay* Theme::Style::Overlay::copy() const
{
    Overlay* overlay = new Overlay();
    // Skin, cursor and image list are copied deeply; only the font is shared, gaining a reference
    // through setFont.
    overlay->_skin = _skin ? _skin->copy() : nullptr;
    overlay->_cursor = _cursor ? _cursor->copy() : nullptr;
    overlay->_imageList = _imageList ? _imageList->copy() : nullptr;
    overlay->setFont(_font);
    overlay->_fontSize = _fontSize;
    overlay->_alignment = _alignment;
    overlay->_textRightToLeft = _textRightToLeft;
    overlay->_textColor = _textColor;
    overlay->_opacity = _opacity;
    return overlay;
}

Theme::Style::Overlay::~Overlay()
{
    // Gives back the overlay's reference to each of its four pieces.
    safeRelease(_skin);
    safeRelease(_cursor);
    safeRelease(_imageList);
    safeRelease(_font);
}

float Theme::Style::Overlay::getOpacity() const
{
    return _opacity;
}

void Theme::Style::Overlay::setOpacity(float opacity)
{
    _opacity = opacity;
}

Theme::Skin* Theme::Style::Overlay::getSkin() const
{
    return _skin;
}

void Theme::Style::Overlay::setSkin(Skin* skin)
{
    assign(_skin, skin);
}

Theme::ThemeImage* Theme::Style::Overlay::getCursor() const
{
    return _cursor;
}

void Theme::Style::Overlay::setCursor(ThemeImage* cursor)
{
    assign(_cursor, cursor);
}

Theme::ImageList* Theme::Style::Overlay::getImageList() const
{
    return _imageList;
}

void Theme::Style::Overlay::setImageList(ImageList* imageList)
{
    assign(_imageList, imageList);
}

Font* Theme::Style::Overlay::getFont() const
{
    return _font;
}

void Theme::Style::Overlay::setFont(Font* font)
{
    assign(_font, font);
}

unsigned int Theme::Style::Overlay::getFontSize() const
{
    return _fontSize;
}

void Theme::Style::Overlay::setFontSize(unsigned int fontSize)
{
    _fontSize = fontSize;
}

Font::Justify Theme::Style::Overlay::getTextAlignment() const
{
    return _alignment;
}

void Theme::Style::Overlay::setTextAlignment(Font::Justify alignment)
{
    _alignment = alignment;
}

bool Theme::Style::Overlay::getTextRightToLeft() const
{
    return _textRightToLeft;
}

void Theme::Style::Overlay::setTextRightToLeft(bool rightToLeft)
{
    _textRightToLeft = rightToLeft;
}

const Vector4& Theme::Style::Overlay::getTextColor() const
{
    return _textColor;
}

void Theme::Style::Overlay::setTextColor(const Vector4& color)
{
    _textColor = color;
}

int Theme::Style::Overlay::getAnimationPropertyComponentCount(int propertyId) const
{
    // Opacity is the only animated property, with one component; any other id gets -1.
    return propertyId == ANIMATE_OPACITY ? 1 : -1;
}

void Theme::Style::Overlay::getAnimationPropertyValue(int propertyId, AnimationValue* value)
{
    // A value without a component is ignored.
    if (propertyId == ANIMATE_OPACITY && value->getComponentCount() >= 1)
        value->setFloat(0, _opacity);
}

void Theme::Style::Overlay::setAnimationPropertyValue(int propertyId, AnimationValue* value, float blendWeight)
{
    // Blends linearly toward the animated value. Example: opacity 0.2, value 1.0 and weight 0.5
    // give (1.0 - 0.2) * 0.5 + 0.2 = 0.6.
    if (propertyId == ANIMATE_OPACITY && value->getComponentCount() >= 1)
        _opacity = (value->getFloat(0) - _opacity) * blendWeight + _opacity;
}

// --- Styles -------------------------------------------------------------------------------------

Theme::Style::Style(Theme* theme, const char* id, float texelWidth, float texelHeight, const SideRegions& margin,
                    const SideRegions& padding, Overlay* normal, Overlay* focus, Overlay* active, Overlay* disabled,
                    Overlay* hover)
    : _theme(theme), _id(id ? id : ""), _tw(texelWidth), _th(texelHeight), _margin(margin), _padding(padding)
{
    // Gathered in OverlayType order. Each slot takes its own reference, so an overlay passed for
    // several states is retained once per slot.
    Overlay* overlays[OVERLAY_MAX] = {normal, focus, active, disabled, hover};
    for (int slot = 0; slot < OVERLAY_MAX; ++slot)
        assign(_overlays[slot], overlays[slot]);
}

Theme::Style::Style(const Style& copy)
    : _theme(copy._theme), _id(copy._id), _tw(copy._tw), _th(copy._th), _margin(copy._margin), _padding(copy._padding)
{
    // Every overlay is copied deeply, so overlays shared between states become separate copies in
    // the new style.
    for (int slot = 0; slot < OVERLAY_MAX; ++slot)
        _overlays[slot] = copy._overlays[slot] ? copy._overlays[slot]->copy() : nullptr;
}

Theme::Style::~Style()
{
    // Scripts may have been lent it: their values empty rather than dangle.
    scriptValues::forget(this);
    // Drops one reference per slot, matching the one per slot that the constructors took.
    for (Overlay*& overlay : _overlays)
        safeRelease(overlay);
}

Theme* Theme::Style::getTheme() const
{
    return _theme;
}

const char* Theme::Style::getId() const
{
    return _id.c_str();
}

float Theme::Style::getTexelWidth() const
{
    return _tw;
}

float Theme::Style::getTexelHeight() const
{
    return _th;
}

Theme::Style::Overlay* Theme::Style::getOverlay(OverlayType type) const
{
    // An out-of-range type gives null, as does a state the style was made without.
    return type >= 0 && type < OVERLAY_MAX ? _overlays[type] : nullptr;
}

const Theme::SideRegions& Theme::Style::getMargin() const
{
    return _margin;
}

void Theme::Style::setMargin(float top, float bottom, float left, float right)
{
    _margin = SideRegions(top, bottom, left, right);
}

const Theme::SideRegions& Theme::Style::getPadding() const
{
    return _padding;
}

void Theme::Style::setPadding(float top, float bottom, float left, float right)
{
    _padding = SideRegions(top, bottom, left, right);
}

// --- Themes -------------------------------------------------------------------------------------

namespace
{

/** The font of an overlay's path, entered in the theme's set; null when it does not load. */
Font* loadFont(const std::string& path, std::set<Font*>& fonts)
{
    // The caller's overlay keeps the reference Font::create returns; the set records each font the
    // theme loaded, once.
    Font* font = Font::create(path.c_str());
    if (font)
        fonts.insert(font);
    return font;
}

/** A live theme read from exactly this URL; null when there is none. */
Theme* liveTheme(const char* url)
{
    for (Theme* theme : liveThemes())
    {
        // An exact, case-sensitive match on the URL the theme was read from.
        if (std::strcmp(theme->getUrl(), url) == 0)
            return theme;
    }
    return nullptr;
}

/**
 * The atlas every texture coordinate of the theme comes from, into `*texture`: null after a
 * warning when the file names none that exists (a theme without one cannot draw).
 */
bool parseAtlas(Properties* space, const ThemeFile& file, const char* url, Texture** texture, LoadError* error)
{
    std::string texturePath;
    // A missing texture is not a load error: the call returns true with a null texture, and read
    // then makes no theme.
    if (file.texture.empty() || !space->getPath("texture", &texturePath))
    {
        *texture = nullptr;
        Logger::report(Logger::LEVEL_WARN, CREATE_REPORTER, "The texture '%s' of theme '%s' was not found.",
                       file.texture.c_str(), url);
        return true;
    }
    // From here on, the result is whatever Texture::parse reports.
    return Texture::parse(texturePath.c_str(), true, texture, error);
}

} // namespace

/** Makes a theme's images, lists, skins and styles of what its file says. */
class Theme::FileReader
{
public:
    // Copies the texel size when constructed, so the theme's texture must already be set.
    explicit FileReader(Theme* theme) : _theme(theme), _tw(theme->_tw), _th(theme->_th) {}

    // Sprites are appended in file order, so the indices a ThemeFile overlay gives for its image
    // list, cursor and skin point into the theme's lists; this must run before addStyle. The
    // reference each create returns becomes the theme's own.
    void addSprites(const ThemeFile& file)
    {
        for (const ThemeFile::Image& image : file.images)
            _theme->_images.push_back(ThemeImage::create(image.id.c_str(), _tw, _th, image.region, image.color));
        for (const ThemeFile::ImageList& list : file.imageLists)
        {
            ImageList* imageList = ImageList::create(list.id.c_str(), list.color);
            for (const ThemeFile::Image& image : list.images)
                imageList->_images.push_back(ThemeImage::create(image.id.c_str(), _tw, _th, image.region, image.color));
            _theme->_imageLists.push_back(imageList);
        }
        for (const ThemeFile::Skin& skin : file.skins)
            _theme->_skins.push_back(Skin::create(skin.id.c_str(), _tw, _th, skin.region, skin.border, skin.color));
    }

    void addStyle(const ThemeFile::Style& style)
    {
        // States the file leaves out stay null.
        Style::Overlay* overlays[Style::OVERLAY_MAX] = {};
        Style::Overlay* normal = normalOverlay(style);
        overlays[Style::OVERLAY_NORMAL] = normal;
        // Each other state is built over the normal one, so whatever it leaves out comes from
        // normal.
        for (int slot = Style::OVERLAY_FOCUS; slot < Style::OVERLAY_MAX; ++slot)
        {
            if (style.present[slot])
                overlays[slot] = stateOverlay(style.overlays[slot], normal);
        }
        // A missing focus or disabled state looks like the normal one; active and hover may be missing.
        Style* made = new Style(_theme, style.id.c_str(), _tw, _th, style.margin, style.padding, normal,
                                overlays[Style::OVERLAY_FOCUS] ? overlays[Style::OVERLAY_FOCUS] : normal,
                                overlays[Style::OVERLAY_ACTIVE],
                                overlays[Style::OVERLAY_DISABLED] ? overlays[Style::OVERLAY_DISABLED] : normal,
                                overlays[Style::OVERLAY_HOVER]);
        // The style holds its own references.
        for (Style::Overlay* overlay : overlays)
            if (overlay)
                overlay->release();
        // The theme owns the style outright and deletes it in its destructor. Example: with only a
        // normal state, normal is retained for the normal, focus and disabled slots and released
        // once above, leaving three references, all held by the style.
        _theme->_styles.push_back(made);
    }

private:
    /** The normal state: what the file gives, over the defaults where it gives nothing. */
    Style::Overlay* normalOverlay(const ThemeFile::Style& style)
    {
        Style::Overlay* normal = Style::Overlay::create();
        // Without a normal state in the file, the overlay keeps Overlay::create's defaults.
        if (!style.present[Style::OVERLAY_NORMAL])
            return normal;
        const ThemeFile::Overlay& given = style.overlays[Style::OVERLAY_NORMAL];
        // Given values replace the defaults of opaque black text, top-left alignment and full
        // opacity. Font size and right-to-left are taken as given, with no presence check.
        normal->_textColor = given.hasTextColor ? given.textColor : Vector4(0.0f, 0.0f, 0.0f, 1.0f);
        if (given.hasFont)
        {
            // The font's reference becomes the overlay's own, which its destructor releases; a
            // font that fails to load leaves the overlay without one.
            normal->_font = loadFont(given.font, _theme->_fonts);
        }
        normal->_fontSize = given.fontSize;
        normal->_alignment = given.hasTextAlignment ? given.textAlignment : Font::ALIGN_TOP_LEFT;
        normal->_textRightToLeft = given.rightToLeft;
        normal->_opacity = given.hasOpacity ? given.opacity : 1.0f;
        // A negative index means the file names no such piece; any other index points into the
        // lists that addSprites filled.
        if (given.imageList >= 0)
            normal->setImageList(_theme->_imageLists[given.imageList]);
        if (given.cursor >= 0)
            normal->setCursor(_theme->_images[given.cursor]);
        if (given.skin >= 0)
            normal->setSkin(_theme->_skins[given.skin]);
        return normal;
    }

    /** Another state: what the file gives, over the normal state where it gives nothing. */
    Style::Overlay* stateOverlay(const ThemeFile::Overlay& given, const Style::Overlay* normal)
    {
        Style::Overlay* overlay = Style::Overlay::create();
        // The text color replaces the normal state's only when it was both given and parsed.
        overlay->_textColor = given.hasTextColor && given.textColorParsed ? given.textColor : normal->_textColor;
        Font* font = given.hasFont ? loadFont(given.font, _theme->_fonts) : nullptr;
        // A font that is not given, or fails to load, falls back to the normal state's font, which
        // is shared with a new reference.
        if (font)
            overlay->_font = font;
        else
            overlay->setFont(normal->_font);
        overlay->_fontSize = given.hasFontSize ? given.fontSize : normal->_fontSize;
        overlay->_alignment = given.hasTextAlignment ? given.textAlignment : normal->_alignment;
        overlay->_textRightToLeft = given.hasRightToLeft ? given.rightToLeft : normal->_textRightToLeft;
        overlay->_opacity = given.hasOpacity ? given.opacity : normal->_opacity;
        // Each piece gains a reference through its setter, whether it comes from the file or from
        // the normal state.
        overlay->setImageList(given.imageList >= 0 ? _theme->_imageLists[given.imageList] : normal->_imageList);
        overlay->setCursor(given.cursor >= 0 ? _theme->_images[given.cursor] : normal->_cursor);
        overlay->setSkin(given.skin >= 0 ? _theme->_skins[given.skin] : normal->_skin);
        return overlay;
    }

    Theme* _theme;
    float _tw;
    float _th;
};

Theme* Theme::create(const char* url)
{
    return loadOrReport<Theme>([&](Theme** theme, LoadError* error) { return parse(url, theme, error); });
}

bool Theme::parse(const char* url, Theme** result, LoadError* error)
{
    // create and parse both come down to read.
    return parseRefusingInto(result, error, [&](Theme** theme, LoadError* e) { return read(url, theme, e); });
}

bool Theme::read(const char* url, Theme** result, LoadError* error)
{
    *result = nullptr;
    // No name is no file (the stand-by theme, which has none, is not made by name).
    if (!url || !*url)
        return true;
    // An already loaded theme is shared: the caller gets a new reference to it, not a second copy.
    if (Theme* theme = liveTheme(url))
    {
        theme->addRef();
        *result = theme;
        return true;
    }

    Properties* text = nullptr;
    if (!Properties::parse(url, &text, error))
        return false;
    // The property tree is deleted on every return below.
    std::unique_ptr<Properties> root(text);
    Properties* space = ThemeFile::findThemeNamespace(root.get());
    // A file without a theme namespace returns true with no theme.
    if (!space)
        return true;
    ThemeFile file;
    if (!ThemeFile::read(space, &file, error))
        return false;
    Texture* texture = nullptr;
    if (!parseAtlas(space, file, url, &texture, error))
        return false;
    // No atlas means no theme, though the load itself succeeded.
    if (!texture)
        return true;

    Theme* theme = new Theme();
    theme->_url = url;
    // setTexture takes its own reference, so the one from parsing is given back. It must run
    // before FileReader is constructed.
    theme->setTexture(texture);
    texture->release();
    FileReader reader(theme);
    reader.addSprites(file);
    for (const ThemeFile::Style& style : file.styles)
        reader.addStyle(style);

    // Registered so that a later load of the same URL finds it; the destructor removes it.
    liveThemes().push_back(theme);
    *result = theme;
    return true;
}

void Theme::setTexture(Texture* texture)
{
    _texture = texture;
    _texture->addRef();
    _spriteBatch = SpriteBatch::create(_texture);
    // Trilinear minification with linear magnification; clamping stops the atlas edges from
    // wrapping around.
    _spriteBatch->getSampler()->setFilterMode(Texture::LINEAR_MIPMAP_LINEAR, Texture::LINEAR);
    _spriteBatch->getSampler()->setWrapMode(Texture::CLAMP, Texture::CLAMP);
    // The texel size is one over the atlas size. Example: a 256-wide atlas gives 1/256, and a zero
    // size gives 1 rather than a division by zero.
    _tw = _texture->getWidth() > 0 ? 1.0f / static_cast<float>(_texture->getWidth()) : 1.0f;
    _th = _texture->getHeight() > 0 ? 1.0f / static_cast<float>(_texture->getHeight()) : 1.0f;
    // Made only after the texel size is known.
    _emptyImage = ThemeImage::create("", _tw, _th, Rectangle(), Vector4());
}

Theme* Theme::createStandBy()
{
    // One transparent black pixel: the stand-by theme has nothing to draw, but its batch needs a texture.
    unsigned char pixel[4] = {0, 0, 0, 0};
    Texture* texture = Texture::create(Texture::RGBA, 1, 1, pixel, false);
    // Registered as live like a loaded theme, but read never looks it up, since read returns early
    // on an empty URL.
    Theme* theme = new Theme();
    theme->setTexture(texture);
    texture->release();
    liveThemes().push_back(theme);
    return theme;
}

Theme* Theme::getDefault()
{
    Theme*& theme = defaultTheme();
    // Made once and cached; later calls return the same pointer without adding a reference.
    if (theme)
        return theme;
    if (Properties* config = gameServices::config())
    {
        // The theme value in the config's ui namespace names the file of the default theme.
        Properties* ui = config->getNamespace("ui", true, true);
        const char* path = ui ? ui->getString("theme") : nullptr;
        // A path that does not exist skips create and goes straight to the stand-by theme.
        if (path && FileSystem::fileExists(path))
            theme = Theme::create(path);
    }
    // Also reached when create fails, so getDefault always returns a theme.
    if (!theme)
    {
        Logger::report(Logger::LEVEL_WARN, GET_DEFAULT_REPORTER, "No default theme detected.");
        theme = createStandBy();
    }
    return theme;
}

void Theme::finalizeDefault()
{
    Theme* theme = defaultTheme();
    // Cleared before the release, so if the release destroys the theme the cache no longer names
    // it.
    defaultTheme() = nullptr;
    if (theme)
        theme->release();
}

Theme::~Theme()
{
    // Styles go first, and their overlays give back their references to skins, images, lists and
    // fonts before the theme releases its own.
    for (Style* style : _styles)
        delete style;
    for (ThemeImage* image : _images)
        image->release();
    for (ImageList* list : _imageLists)
        list->release();
    for (Skin* skin : _skins)
        skin->release();
    delete _spriteBatch;
    safeRelease(_texture);
    safeRelease(_emptyImage);
    // Leaves the live list and the default cache, so neither names a destroyed theme.
    std::vector<Theme*>& themes = liveThemes();
    themes.erase(std::remove(themes.begin(), themes.end(), this), themes.end());
    if (defaultTheme() == this)
        defaultTheme() = nullptr;
}

const char* Theme::getUrl() const
{
    return _url.c_str();
}

Theme::Style* Theme::getStyle(const char* name) const
{
    return findById(_styles, name);
}

Theme::Style* Theme::getEmptyStyle()
{
    // Made on the first request and then found by its id like any other style.
    if (Style* style = getStyle(EMPTY_STYLE_ID))
        return style;
    Style::Overlay* overlay = Style::Overlay::create();
    // One overlay serves the normal, focus and disabled states, while active and hover stay null.
    // The style holds three references to it, so the creation reference is given back.
    Style* style = new Style(this, EMPTY_STYLE_ID, _tw, _th, SideRegions(), SideRegions(), overlay, overlay, nullptr,
                             overlay, nullptr);
    overlay->release();
    _styles.push_back(style);
    return style;
}

SpriteBatch* Theme::getSpriteBatch() const
{
    return _spriteBatch;
}

Texture* Theme::getTexture() const
{
    return _texture;
}

Theme::ThemeImage* Theme::getEmptyImage() const
{
    return _emptyImage;
}

void Theme::findSprites(Properties* space, ImageList** imageList, ThemeImage** cursor, Skin** skin) const
{
    if (!space)
        return;
    // Each out-parameter is written only when its name is found in the theme; otherwise the
    // caller's value stays.
    if (ImageList* found = findById(_imageLists, space->getString("imageList")))
        *imageList = found;
    if (ThemeImage* found = findById(_images, space->getString("cursor")))
        *cursor = found;
    if (Skin* found = findById(_skins, space->getString("skin")))
        *skin = found;
}

float Theme::getTexelWidth() const
{
    return _tw;
}

float Theme::getTexelHeight() const
{
    return _th;
}

} // namespace tessera
