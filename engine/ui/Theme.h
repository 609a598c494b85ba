#pragma once

#include "animation/AnimationTarget.h"
#include "foundation/EnumTable.h"
#include "foundation/Ref.h"
#include "graphics/Font.h"
#include "math/Rectangle.h"
#include "math/Vector4.h"

#include <set>
#include <string>
#include <vector>

namespace tessera
{

struct LoadError;
class Properties;
class SpriteBatch;
class Texture;

/**
 * The look of a set of controls: one texture atlas, the named pieces cut from it (images,
 * image lists, nine-slice skins) and named styles that say, per control state, which pieces,
 * font, colours and opacity a control shows. Themes are read from theme files and shared by
 * URL; a default theme serves controls made without one.
 */
class Theme : public Ref
{
public:
    /** Texture coordinates of an atlas rectangle: u = x / width, v = 1 - y / height. */
    struct UVs
    {
        float u1 = 0.0f;
        float v1 = 0.0f;
        float u2 = 0.0f;
        float v2 = 0.0f;

        UVs() = default;
        UVs(float u1, float v1, float u2, float v2) : u1(u1), v1(v1), u2(u2), v2(v2) {}

        /** The coordinates of a pixel region of an atlas with these texel sizes. */
        static UVs of(const Rectangle& region, float texelWidth, float texelHeight);
        static const UVs& empty();
    };

    /** Four sides: borders, margins and paddings. */
    struct SideRegions
    {
        float top = 0.0f;
        float bottom = 0.0f;
        float left = 0.0f;
        float right = 0.0f;

        SideRegions() = default;
        SideRegions(float top, float bottom, float left, float right)
            : top(top), bottom(bottom), left(left), right(right)
        {
        }

        bool operator==(const SideRegions& other) const;
        bool operator!=(const SideRegions& other) const { return !(*this == other); }
        static const SideRegions& empty();
    };

    /** A named region of the atlas with a colour. */
    class ThemeImage : public Ref
    {
        friend class Theme;

    public:
        static ThemeImage* create(const char* id, float texelWidth, float texelHeight, const Rectangle& region,
                                  const Vector4& color);

        /** A new image with the same fields. */
        ThemeImage* copy() const;

        const char* getId() const;
        const UVs& getUVs() const;
        const Rectangle& getRegion() const;
        const Vector4& getColor() const;

        /** Stores the region and recomputes the texture coordinates. */
        void setRegion(const Rectangle& region, float texelWidth, float texelHeight);
        void setColor(const Vector4& color);

    private:
        ThemeImage() = default;
        ThemeImage(const ThemeImage&) = delete;
        ThemeImage& operator=(const ThemeImage&) = delete;
        ~ThemeImage() override = default;

        std::string _id;
        UVs _uvs;
        Rectangle _region;
        Vector4 _color;
    };

    /** Named images that share a default colour. */
    class ImageList : public Ref
    {
        friend class Theme;

    public:
        static ImageList* create(const char* id, const Vector4& color);

        /** A new list with the same id and colour and a copy of each image. */
        ImageList* copy() const;

        const char* getId() const;
        const Vector4& getColor() const;

        /** The first image whose id equals `id` without regard to case; null when none. */
        ThemeImage* getImage(const char* id) const;
        unsigned int getImageCount() const;
        ThemeImage* getImage(unsigned int index) const;

        /** Appends an image (the list takes a reference of its own). */
        void addImage(ThemeImage* image);

    private:
        ImageList() = default;
        ImageList(const ImageList&) = delete;
        ImageList& operator=(const ImageList&) = delete;
        ~ImageList() override;

        std::string _id;
        std::vector<ThemeImage*> _images;
        Vector4 _color;
    };

    /** A nine-slice region of the atlas: corners keep their size, edges and centre stretch. */
    class Skin : public Ref
    {
        friend class Theme;

    public:
        enum SkinArea
        {
            TOP_LEFT = 0,
            TOP = 1,
            TOP_RIGHT = 2,
            LEFT = 3,
            CENTER = 4,
            RIGHT = 5,
            BOTTOM_LEFT = 6,
            BOTTOM = 7,
            BOTTOM_RIGHT = 8
        };

        static Skin* create(const char* id, float texelWidth, float texelHeight, const Rectangle& region,
                            const SideRegions& border, const Vector4& color);

        /** A new skin with the same fields. */
        Skin* copy() const;

        const char* getId() const;
        const SideRegions& getBorder() const;
        /** Stores the border; the slices' texture coordinates are left as they are. */
        void setBorder(const SideRegions& border);
        const UVs& getUVs(SkinArea area) const;
        const Vector4& getColor() const;
        void setColor(const Vector4& color);
        const Rectangle& getRegion() const;
        /** Stores the region and recomputes the nine slices' texture coordinates. */
        void setRegion(const Rectangle& region, float texelWidth, float texelHeight);

    private:
        Skin() = default;
        Skin(const Skin&) = delete;
        Skin& operator=(const Skin&) = delete;
        ~Skin() override = default;

        void computeUVs(float texelWidth, float texelHeight);

        std::string _id;
        SideRegions _border;
        UVs _uvs[9];
        Vector4 _color;
        Rectangle _region;
    };

    /**
     * A named look of a control: margin, padding and one overlay per state. Not reference
     * counted: the theme owns its styles, and a control owns the private copy it makes when one
     * of its style setters runs first. A style never outlives its theme: whoever holds one holds
     * a reference to its theme.
     */
    class Style
    {
        friend class Theme;

    public:
        /** The look of one state. */
        class Overlay : public Ref, public AnimationTarget
        {
            friend class Theme;
            friend class Style;

        public:
            /** The one animatable property. */
            static const int ANIMATE_OPACITY = 1;

            /** An overlay with every default: no pieces or font, white text, opacity 1. */
            static Overlay* create();

            /** Deep copies of the skin, cursor and image list; the font is shared. */
            Overlay* copy() const;

            float getOpacity() const;
            void setOpacity(float opacity);

            Skin* getSkin() const;
            /** Holds a reference to `skin` (null allowed) and drops the previous one. */
            void setSkin(Skin* skin);

            ThemeImage* getCursor() const;
            void setCursor(ThemeImage* cursor);

            ImageList* getImageList() const;
            void setImageList(ImageList* imageList);

            Font* getFont() const;
            void setFont(Font* font);

            unsigned int getFontSize() const;
            void setFontSize(unsigned int fontSize);

            Font::Justify getTextAlignment() const;
            void setTextAlignment(Font::Justify alignment);

            bool getTextRightToLeft() const;
            void setTextRightToLeft(bool rightToLeft);

            const Vector4& getTextColor() const;
            void setTextColor(const Vector4& color);

            int getAnimationPropertyComponentCount(int propertyId) const override;
            void getAnimationPropertyValue(int propertyId, AnimationValue* value) override;
            void setAnimationPropertyValue(int propertyId, AnimationValue* value, float blendWeight = 1.0f) override;

        private:
            Overlay() = default;
            Overlay(const Overlay&) = delete;
            Overlay& operator=(const Overlay&) = delete;
            ~Overlay() override;

            Skin* _skin = nullptr;
            ThemeImage* _cursor = nullptr;
            ImageList* _imageList = nullptr;
            Font* _font = nullptr;
            unsigned int _fontSize = 0;
            Font::Justify _alignment = Font::ALIGN_TOP_LEFT;
            bool _textRightToLeft = false;
            Vector4 _textColor = Vector4(1.0f, 1.0f, 1.0f, 1.0f);
            float _opacity = 1.0f;
        };

        /** The overlay slots, in the order of the state bits NORMAL, FOCUS, ACTIVE, DISABLED, HOVER. */
        enum OverlayType
        {
            OVERLAY_NORMAL = 0,
            OVERLAY_FOCUS = 1,
            OVERLAY_ACTIVE = 2,
            OVERLAY_DISABLED = 3,
            OVERLAY_HOVER = 4,
            OVERLAY_MAX = 5
        };

        /** Takes a reference to every overlay given (null allowed for each slot). */
        Style(Theme* theme, const char* id, float texelWidth, float texelHeight, const SideRegions& margin,
              const SideRegions& padding, Overlay* normal, Overlay* focus, Overlay* active, Overlay* disabled,
              Overlay* hover);

        /** Same theme, id, texel sizes, margin and padding; a new copy of every overlay that is set. */
        Style(const Style& copy);
        Style& operator=(const Style&) = delete;
        ~Style();

        Theme* getTheme() const;
        const char* getId() const;
        float getTexelWidth() const;
        float getTexelHeight() const;

        /** The overlay of a slot; null for a missing active or hover overlay. */
        Overlay* getOverlay(OverlayType type) const;

        const SideRegions& getMargin() const;
        void setMargin(float top, float bottom, float left, float right);
        const SideRegions& getPadding() const;
        void setPadding(float top, float bottom, float left, float right);

    private:
        Theme* _theme;
        std::string _id;
        float _tw;
        float _th;
        SideRegions _margin;
        SideRegions _padding;
        Overlay* _overlays[OVERLAY_MAX] = {};
    };

    /**
     * The theme of a file: a live theme of the same URL (exactly) with one more reference, else
     * read from the file; null when it cannot be read or is no theme. A file the load refuses
     * is fatal.
     */
    static Theme* create(const char* url);

    /** As create, into `*theme`; a refusal is false with the report create would make in `error`. */
    static bool parse(const char* url, Theme** theme, LoadError* error);

    /**
     * The default theme: the one named by the configuration's "ui" namespace, else an empty
     * stand-by theme. Never null; no reference is added for the caller.
     */
    static Theme* getDefault();

    /** Drops the default slot's reference (game shut-down). */
    static void finalizeDefault();

    const char* getUrl() const;

    /** The first style whose id equals `name` without regard to case; null when none. */
    Style* getStyle(const char* name) const;

    /** The style "EMPTY_STYLE", made (and kept) on first need. */
    Style* getEmptyStyle();

    SpriteBatch* getSpriteBatch() const;
    Texture* getTexture() const;

    /** The image handed out wherever a control asks for one the theme does not have. */
    ThemeImage* getEmptyImage() const;

    /**
     * Looks up the ids of the namespace's "imageList", "cursor" and "skin" among the theme's
     * image lists, top-level images and skins (first match, without regard to case); each out
     * value is written only when found.
     */
    void findSprites(Properties* space, ImageList** imageList, ThemeImage** cursor, Skin** skin) const;

    float getTexelWidth() const;
    float getTexelHeight() const;

private:
    Theme() = default;
    Theme(const Theme&) = delete;
    Theme& operator=(const Theme&) = delete;
    ~Theme() override;

    /** Sets up the sprite batch over the texture and the texel sizes and the empty image. */
    void setTexture(Texture* texture);
    static Theme* createStandBy();
    /** parse, but for the refusals made far below it (the fonts its styles name). */
    static bool read(const char* url, Theme** theme, LoadError* error);

    class FileReader;

    std::string _url;
    Texture* _texture = nullptr;
    SpriteBatch* _spriteBatch = nullptr;
    ThemeImage* _emptyImage = nullptr;
    std::vector<Style*> _styles;
    std::vector<ThemeImage*> _images;
    std::vector<ImageList*> _imageLists;
    std::vector<Skin*> _skins;
    std::set<Font*> _fonts;
    float _tw = 1.0f;
    float _th = 1.0f;
};

template <>
const EnumTable& enumTable<Theme::Skin::SkinArea>();
template <>
const EnumTable& enumTable<Theme::Style::OverlayType>();

} // namespace tessera
