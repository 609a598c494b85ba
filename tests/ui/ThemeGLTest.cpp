/*
 * Loads small theme files, written into a temporary folder beside a 64 by 64 atlas, and checks
 * what the loaded Theme offers. The checks cover skin and image UVs cut from the atlas, style
 * lookup that ignores case, state overlays that fall back to the normal one, and fonts shared
 * between overlays. They also cover caching by exact URL, the empty style made once, null or a
 * process exit for bad files, the default theme, deep style copies and overlay opacity animation.
 * Every test that loads a theme releases its references before returning, and TearDown finalizes
 * the control registry and the default theme, so no state carries over into the next test.
 */
#include "ui/Theme.h"

#include "UiGLFixture.h"
#include "animation/AnimationValue.h"
#include "graphics/Font.h"
#include "graphics/SpriteBatch.h"
#include "graphics/Texture.h"
#include "support/HostileFiles.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <string>

using namespace tessera;
using Style = Theme::Style;
using Overlay = Theme::Style::Overlay;

namespace
{

class ThemeGLTest : public test::UiGLTest
{
};

// Button declares all four margin sides and three states, while Plain declares nothing, so Plain
// shows the defaults. The active state names a skin, "nothing", that the atlas lacks, and the
// hover state is the only one with a cursor.
const char* const BUTTON = "style Button\n{\n"
                           "margin\n{\ntop = 1\nbottom = 2\nleft = 3\nright = 4\n}\n"
                           "stateNormal\n{\nskin = frame\nimageList = icons\nfontSize = 10\nopacity = 0.5\n"
                           "textAlignment = ALIGN_BOTTOM_RIGHT\n}\n"
                           "stateActive\n{\ntextColor = #ff0000ff\nskin = nothing\n}\n"
                           "stateHover\n{\nfontSize = 20\ncursor = pointer\nrightToLeft = true\n}\n"
                           "}\n"
                           "style Plain\n{\n}\n";

TEST_F(ThemeGLTest, ATexturedThemeCutsItsAtlasIntoImagesListsAndSkins)
{
    Theme* theme = loadTheme(BUTTON);
    ASSERT_NE(theme, nullptr);
    EXPECT_STREQ(theme->getUrl(), "test.theme");
    // A texel is the reciprocal of the atlas size: 1 / 64 = 0.015625 in both directions.
    EXPECT_FLOAT_EQ(theme->getTexelWidth(), 1.0f / 64.0f);
    EXPECT_FLOAT_EQ(theme->getTexelHeight(), 1.0f / 64.0f);
    ASSERT_NE(theme->getSpriteBatch(), nullptr);
    EXPECT_EQ(theme->getTexture()->getWidth(), 64u);
    EXPECT_TRUE(theme->getTexture()->isMipmapped());

    // The file spells the style "Button", so this lower-case lookup only succeeds because names
    // are compared without case.
    Style* button = theme->getStyle("button");
    ASSERT_NE(button, nullptr) << "style names compare without case";
    EXPECT_STREQ(button->getId(), "Button");
    EXPECT_EQ(button->getTheme(), theme);
    // The arguments run top, bottom, left, right, matching the file's top = 1, bottom = 2, left =
    // 3, right = 4.
    EXPECT_EQ(button->getMargin(), Theme::SideRegions(1, 2, 3, 4));

    Theme::Skin* skin = button->getOverlay(Style::OVERLAY_NORMAL)->getSkin();
    ASSERT_NE(skin, nullptr);
    EXPECT_STREQ(skin->getId(), "frame");
    // Region (0, 0, 32, 32), border 8, on a 64 x 64 atlas.
    const struct
    {
        Theme::Skin::SkinArea area;
        Theme::UVs uvs;
    } slices[] = {
        {Theme::Skin::TOP_LEFT, {0.0f, 1.0f, 0.125f, 0.875f}},
        {Theme::Skin::TOP, {0.125f, 1.0f, 0.375f, 0.875f}},
        {Theme::Skin::TOP_RIGHT, {0.375f, 1.0f, 0.5f, 0.875f}},
        {Theme::Skin::LEFT, {0.0f, 0.875f, 0.125f, 0.625f}},
        {Theme::Skin::CENTER, {0.125f, 0.875f, 0.375f, 0.625f}},
        {Theme::Skin::RIGHT, {0.375f, 0.875f, 0.5f, 0.625f}},
        {Theme::Skin::BOTTOM_LEFT, {0.0f, 0.625f, 0.125f, 0.5f}},
        {Theme::Skin::BOTTOM, {0.125f, 0.625f, 0.375f, 0.5f}},
        {Theme::Skin::BOTTOM_RIGHT, {0.375f, 0.625f, 0.5f, 0.5f}},
    };
    // Each u is pixel x divided by 64, and each v is 1 minus pixel y divided by 64, so v falls as
    // y grows. The top-left slice spans x 0..8, giving u 0..0.125, and y 0..8, giving v 1..0.875.
    // The bottom row spans y 24..32, giving v 0.625..0.5.
    for (const auto& s : slices)
    {
        // Labels any failed expectation with the area being checked.
        SCOPED_TRACE(s.area);
        const Theme::UVs& uvs = skin->getUVs(s.area);
        EXPECT_FLOAT_EQ(uvs.u1, s.uvs.u1);
        EXPECT_FLOAT_EQ(uvs.v1, s.uvs.v1);
        EXPECT_FLOAT_EQ(uvs.u2, s.uvs.u2);
        EXPECT_FLOAT_EQ(uvs.v2, s.uvs.v2);
    }

    Theme::ImageList* icons = button->getOverlay(Style::OVERLAY_NORMAL)->getImageList();
    ASSERT_NE(icons, nullptr);
    Theme::ThemeImage* checked = icons->getImage("CHECKED");
    ASSERT_NE(checked, nullptr);
    // Under the same mapping these UVs put the image at pixel x 32..48 and y 16..32: 32 / 64 = 0.5
    // and 1 - 16 / 64 = 0.75.
    EXPECT_FLOAT_EQ(checked->getUVs().u1, 0.5f);
    EXPECT_FLOAT_EQ(checked->getUVs().v1, 0.75f);
    EXPECT_FLOAT_EQ(checked->getUVs().u2, 0.75f);
    EXPECT_FLOAT_EQ(checked->getUVs().v2, 0.5f);
    EXPECT_EQ(icons->getImage("nothing"), nullptr);

    // The empty image has a zero region and an all-zero colour, so drawing it covers nothing.
    Theme::ThemeImage* empty = theme->getEmptyImage();
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(empty->getRegion(), Rectangle());
    EXPECT_EQ(empty->getColor(), Vector4());
    // loadTheme handed over one reference, which the test gives back here.
    theme->release();
}

TEST_F(ThemeGLTest, StatesStartFromTheNormalOverlayAndMissingOnesFallBack)
{
    Theme* theme = loadTheme(BUTTON);
    ASSERT_NE(theme, nullptr);
    Style* button = theme->getStyle("Button");
    Overlay* normal = button->getOverlay(Style::OVERLAY_NORMAL);
    // Undeclared focus and disabled states reuse the very same normal overlay pointer rather than
    // a copy.
    EXPECT_EQ(button->getOverlay(Style::OVERLAY_FOCUS), normal) << "a missing focus state is the normal one";
    EXPECT_EQ(button->getOverlay(Style::OVERLAY_DISABLED), normal);
    EXPECT_EQ(normal->getRefCount(), 3u) << "one reference per slot";

    EXPECT_EQ(normal->getTextColor(), Vector4(0, 0, 0, 1)) << "a normal state without a colour is black";
    EXPECT_EQ(normal->getFontSize(), 10u);
    EXPECT_FLOAT_EQ(normal->getOpacity(), 0.5f);
    EXPECT_EQ(normal->getTextAlignment(), Font::ALIGN_BOTTOM_RIGHT);
    EXPECT_EQ(normal->getCursor(), nullptr);

    Overlay* active = button->getOverlay(Style::OVERLAY_ACTIVE);
    Overlay* hover = button->getOverlay(Style::OVERLAY_HOVER);
    ASSERT_NE(active, nullptr);
    ASSERT_NE(hover, nullptr);
    // Active and hover start as copies of the normal overlay, so each keeps its opacity 0.5 and
    // bottom-right alignment. Active then sets red text, and hover sets font size 20,
    // right-to-left text and its own cursor.
    const struct
    {
        const char* name;
        Overlay* overlay;
        Vector4 textColor;
        unsigned int fontSize;
        bool rightToLeft;
        bool ownCursor;
    } cases[] = {
        {"active", active, Vector4(1, 0, 0, 1), 10, false, false},
        {"hover", hover, Vector4(0, 0, 0, 1), 20, true, true},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_NE(c.overlay, normal);
        EXPECT_EQ(c.overlay->getTextColor(), c.textColor);
        EXPECT_EQ(c.overlay->getFontSize(), c.fontSize);
        EXPECT_EQ(c.overlay->getTextRightToLeft(), c.rightToLeft);
        EXPECT_FLOAT_EQ(c.overlay->getOpacity(), 0.5f);
        EXPECT_EQ(c.overlay->getTextAlignment(), Font::ALIGN_BOTTOM_RIGHT);
        // The pointers are equal, so the copied overlays share the normal overlay's skin and image
        // list objects.
        EXPECT_EQ(c.overlay->getSkin(), normal->getSkin()) << "an unknown skin keeps the normal one";
        EXPECT_EQ(c.overlay->getImageList(), normal->getImageList());
        EXPECT_EQ(c.overlay->getCursor() != nullptr, c.ownCursor);
    }

    Style* plain = theme->getStyle("PLAIN");
    ASSERT_NE(plain, nullptr);
    EXPECT_EQ(plain->getOverlay(Style::OVERLAY_NORMAL)->getTextColor(), Vector4(1, 1, 1, 1))
        << "a style without a normal state has white text";
    // A style with no state blocks has no active or hover overlay, unlike Button, which declares
    // them.
    EXPECT_EQ(plain->getOverlay(Style::OVERLAY_ACTIVE), nullptr);
    EXPECT_EQ(plain->getOverlay(Style::OVERLAY_HOVER), nullptr);
    EXPECT_EQ(theme->getStyle("nothing"), nullptr);
    theme->release();
}

TEST_F(ThemeGLTest, FontsAreSharedByStatesAndAMissingFontFallsBackToTheNormalOne)
{
    // Collects the warnings logged while it lives, so the missing font can be found in them.
    test::LogCapture warnings;
    Theme* theme = loadTheme("style s\n{\nstateNormal\n{\nfont = res/Font.qmf\n}\n"
                             "stateHover\n{\nfont = missing.qmf\n}\n}\n"
                             "style t\n{\nstateNormal\n{\nfont = missing.qmf\n}\n}\n");
    ASSERT_NE(theme, nullptr);
    Style* s = theme->getStyle("s");
    Font* font = s->getOverlay(Style::OVERLAY_NORMAL)->getFont();
    ASSERT_NE(font, nullptr);
    // The hover overlay names a font that fails to load, so it keeps the normal overlay's font
    // object.
    EXPECT_EQ(s->getOverlay(Style::OVERLAY_HOVER)->getFont(), font);
    EXPECT_EQ(s->getOverlay(Style::OVERLAY_ACTIVE), nullptr);
    // Style t has no normal font to fall back on, so its failed font stays null.
    EXPECT_EQ(theme->getStyle("t")->getOverlay(Style::OVERLAY_NORMAL)->getFont(), nullptr);
    EXPECT_NE(warnings.text().find("missing.qmf"), std::string::npos) << warnings.text();
    // The extra reference keeps the font alive after the theme goes, so its count can still be
    // read. It is dropped again at the end.
    font->addRef();
    const unsigned int held = font->getRefCount();
    theme->release();
    EXPECT_EQ(font->getRefCount(), held - 2) << "the normal and the hover overlay each held one";
    font->release();
}

TEST_F(ThemeGLTest, ThemesAreSharedByTheirExactUrl)
{
    Theme* first = loadTheme("");
    ASSERT_NE(first, nullptr);
    // A second create with the same URL returns the cached theme and adds a reference, making two.
    EXPECT_EQ(Theme::create("test.theme"), first);
    EXPECT_EQ(first->getRefCount(), 2u);
    folder.write("TEST.theme", test::ui::themeText(""));
    // The cache key is the exact URL string, so this name, differing only in case, loads a
    // separate theme.
    Theme* other = Theme::create("TEST.theme");
    ASSERT_NE(other, nullptr);
    EXPECT_NE(other, first) << "a URL differing in case is another theme";
    other->release();
    // Two releases match the two references, the one from loadTheme and the one from the create
    // above.
    first->release();
    first->release();
    // Once its count reaches zero the theme is no longer handed out, so this call reads the file
    // again and starts at one reference.
    Theme* again = Theme::create("test.theme");
    ASSERT_NE(again, nullptr) << "a released theme is read again";
    EXPECT_EQ(again->getRefCount(), 1u);
    again->release();
}

TEST_F(ThemeGLTest, TheEmptyStyleIsMadeOnceUnlessTheFileHasOne)
{
    Theme* theme = loadTheme("");
    ASSERT_NE(theme, nullptr);
    // The file declares no styles, so the theme builds EMPTY_STYLE itself. Repeated calls return
    // the same object, and getStyle finds it as well.
    Style* empty = theme->getEmptyStyle();
    ASSERT_NE(empty, nullptr);
    EXPECT_STREQ(empty->getId(), "EMPTY_STYLE");
    EXPECT_EQ(theme->getEmptyStyle(), empty);
    EXPECT_EQ(theme->getStyle("empty_style"), empty);
    Overlay* normal = empty->getOverlay(Style::OVERLAY_NORMAL);
    EXPECT_EQ(empty->getOverlay(Style::OVERLAY_FOCUS), normal);
    EXPECT_EQ(empty->getOverlay(Style::OVERLAY_DISABLED), normal);
    EXPECT_EQ(empty->getOverlay(Style::OVERLAY_ACTIVE), nullptr);
    // As with Button, the normal, focus and disabled slots each hold one reference to the shared
    // overlay.
    EXPECT_EQ(normal->getRefCount(), 3u);
    EXPECT_EQ(normal->getTextColor(), Vector4(1, 1, 1, 1));
    EXPECT_FLOAT_EQ(empty->getTexelWidth(), 1.0f / 64.0f);
    theme->release();

    // When the file declares EMPTY_STYLE itself, getEmptyStyle returns that style, which carries
    // the margin the file gave it.
    Theme* own = loadTheme("style EMPTY_STYLE\n{\nmargin\n{\ntop = 7\n}\n}\n", "own.theme");
    ASSERT_NE(own, nullptr);
    EXPECT_FLOAT_EQ(own->getEmptyStyle()->getMargin().top, 7.0f);
    own->release();
}

TEST_F(ThemeGLTest, FilesThatAreNoThemesGiveNull)
{
    // Writes the unreadable .theme files named in the cases below, each of which
    // Properties::create refuses with a warning.
    test::writeHostileFiles(folder, ".theme", FileSystem::MAX_TEXT_FILE_SIZE);
    test::ui::writeAtlas(folder);
    // A file whose top namespace is not "theme" gives null without logging anything.
    folder.write("form.theme", "form\n{\n}\n");
    folder.write("notexture.theme", "theme\n{\n}\n");
    folder.write("missingtexture.theme", "theme\n{\ntexture = nothing.png\n}\n");
    const struct
    {
        const char* url;
        const char* warning;
    } cases[] = {
        {"missing.theme", "tessera::Properties::create"},
        {"folder.theme", "tessera::Properties::create"},
        {"zero.theme", "tessera::Properties::create"},
        {"pipe.theme", "tessera::Properties::create"},
        {"large.theme", "tessera::Properties::create"},
        {"form.theme", nullptr},
        {"notexture.theme", "tessera::Theme::create -- The texture '' of theme 'notexture.theme' was not found."},
        {"missingtexture.theme",
         "tessera::Theme::create -- The texture 'nothing.png' of theme 'missingtexture.theme' was not found."},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.url);
        test::LogCapture warnings;
        EXPECT_EQ(Theme::create(c.url), nullptr);
        // A null warning means the failure must be silent, so the captured text has to stay empty.
        if (c.warning)
            EXPECT_NE(warnings.text().find(c.warning), std::string::npos) << warnings.text();
        else
            EXPECT_EQ(warnings.text(), "");
    }
    EXPECT_EQ(Theme::create(nullptr), nullptr);
    test::LogCapture warnings;
    // Builds the default theme, which has an empty URL, so that create("") is checked while such a
    // theme exists.
    Theme::getDefault();
    EXPECT_EQ(Theme::create(""), nullptr) << "not even while the unnamed stand-by theme lives";
}

TEST_F(ThemeGLTest, AMarginThatIsNoNumberEndsTheProgram)
{
    test::TempFolder stable("ThemeGLTest.margin");
    test::ui::linkEngineResources(stable);
    test::ui::writeTheme(stable, "style s\n{\nmargin\n{\nleft = wide\n}\n}\n");
    // Runs create in a child process, which must exit with status 255 after writing the getFloat
    // error. The message is matched as a regular expression against the child's error output.
    EXPECT_EXIT(Theme::create("test.theme"), ::testing::ExitedWithCode(255),
                "tessera::Properties::getFloat -- Error attempting to parse property 'left' as a float.");
}

TEST_F(ThemeGLTest, TheDefaultThemeIsTheConfiguredOneOrAnEmptyStandBy)
{
    {
        test::LogCapture warnings;
        // No game configuration names a theme here, so the first call logs one warning and builds
        // a theme with only the empty style. Later calls return that same theme.
        Theme* standBy = Theme::getDefault();
        ASSERT_NE(standBy, nullptr);
        EXPECT_EQ(warnings.text(), "tessera::Theme::getDefault -- No default theme detected.\n");
        EXPECT_EQ(Theme::getDefault(), standBy);
        // getDefault adds no reference for its caller, so the test never releases this theme
        // itself. finalizeDefault drops it so that the next call looks again.
        EXPECT_EQ(standBy->getRefCount(), 1u) << "no reference for the caller";
        EXPECT_EQ(standBy->getTexture()->getWidth(), 1u);
        EXPECT_EQ(standBy->getTexture()->getFormat(), Texture::RGBA);
        EXPECT_EQ(standBy->getStyle("Button"), nullptr);
        EXPECT_STREQ(standBy->getEmptyStyle()->getId(), "EMPTY_STYLE");
        EXPECT_FLOAT_EQ(standBy->getTexelWidth(), 1.0f);
        Theme::finalizeDefault();
    }

    test::RecordingGame configured;
    test::ui::writeTheme(folder, "style Label\n{\n}\n", "look.theme");
    folder.write("game.config", "window\n{\n}\nsettings\n{\nui\n{\ntheme = look.theme\n}\n}\n");
    // With the configuration naming look.theme, the default is that file's theme. Because it is
    // cached by URL, create returns the same object with one more reference, which the following
    // release gives back.
    Theme* theme = Theme::getDefault();
    ASSERT_NE(theme, nullptr);
    EXPECT_STREQ(theme->getUrl(), "look.theme");
    EXPECT_NE(theme->getStyle("label"), nullptr);
    EXPECT_EQ(Theme::create("look.theme"), theme);
    theme->release();
    Theme::finalizeDefault();
}

TEST_F(ThemeGLTest, AStyleCopyOwnsDeepCopiesOfItsOverlaysAndSharesTheFont)
{
    Theme* theme = loadTheme("style s\n{\nstateNormal\n{\nskin = frame\nimageList = icons\ncursor = arrow\n"
                             "font = res/Font.qmf\ntextColor = #00ff00ff\n}\n"
                             "padding\n{\nleft = 2\n}\n}\n");
    ASSERT_NE(theme, nullptr);
    Style* shared = theme->getStyle("s");
    // A stack copy of a theme style, destroyed at the end of the test, while the theme keeps its
    // own style.
    Style copy(*shared);
    EXPECT_EQ(copy.getTheme(), theme);
    EXPECT_STREQ(copy.getId(), "s");
    EXPECT_EQ(copy.getPadding(), Theme::SideRegions(0, 0, 2, 0));
    Overlay* normal = copy.getOverlay(Style::OVERLAY_NORMAL);
    Overlay* focus = copy.getOverlay(Style::OVERLAY_FOCUS);
    Overlay* original = shared->getOverlay(Style::OVERLAY_NORMAL);
    EXPECT_NE(normal, original);
    // The copy gives every slot its own overlay, even the focus and disabled slots that shared the
    // normal one in the theme.
    EXPECT_NE(focus, normal) << "slots that shared an overlay get copies of their own";
    EXPECT_EQ(copy.getOverlay(Style::OVERLAY_ACTIVE), nullptr);
    EXPECT_NE(normal->getSkin(), original->getSkin());
    EXPECT_EQ(normal->getSkin()->getBorder(), original->getSkin()->getBorder());
    EXPECT_FLOAT_EQ(normal->getSkin()->getUVs(Theme::Skin::CENTER).u1, 0.125f);
    EXPECT_NE(normal->getImageList(), original->getImageList());
    // The copy's image list holds the same two images as the atlas list, but as distinct objects.
    EXPECT_EQ(normal->getImageList()->getImageCount(), 2u);
    EXPECT_NE(normal->getImageList()->getImage("checked"), original->getImageList()->getImage("checked"));
    EXPECT_NE(normal->getCursor(), original->getCursor());
    // Only the font is shared, so a copy never loads fonts again.
    EXPECT_EQ(normal->getFont(), original->getFont());
    EXPECT_EQ(normal->getTextColor(), Vector4(0, 1, 0, 1));

    // The copy's skin is re-cut to the whole atlas, which proves its geometry is independent of
    // the theme's skin.
    normal->getSkin()->setRegion(Rectangle(0, 0, 64, 64), copy.getTexelWidth(), copy.getTexelHeight());
    EXPECT_EQ(original->getSkin()->getRegion(), Rectangle(0, 0, 32, 32)) << "the theme's skin is untouched";
    theme->release();
}

TEST_F(ThemeGLTest, AnOverlaysOpacityIsAnimatable)
{
    // A standalone overlay starts at opacity 1 and is released by the test itself.
    Overlay* overlay = Overlay::create();
    EXPECT_EQ(overlay->getAnimationPropertyComponentCount(Overlay::ANIMATE_OPACITY), 1);
    // Opacity is the only property id known here, and any other id reports -1 components.
    EXPECT_EQ(overlay->getAnimationPropertyComponentCount(2), -1);
    AnimationValue value(1);
    overlay->getAnimationPropertyValue(Overlay::ANIMATE_OPACITY, &value);
    EXPECT_FLOAT_EQ(value.getFloat(0), 1.0f);
    value.setFloat(0, 0.0f);
    // Blending from the current 1 toward 0 with weight 0.25 gives 1 + (0 - 1) × 0.25 = 0.75.
    overlay->setAnimationPropertyValue(Overlay::ANIMATE_OPACITY, &value, 0.25f);
    EXPECT_FLOAT_EQ(overlay->getOpacity(), 0.75f);
    overlay->release();
}

} // namespace
