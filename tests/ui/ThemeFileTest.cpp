/*
 * Checks how ThemeFile reads a theme namespace from parsed Properties into plain lists: the
 * texture, images, image lists, skins and styles with per-state overlays. It also checks how
 * failures are reported: numbers that fail to parse make the read return false with a LoadError
 * naming the getter. Malformed regions and colours instead log a warning and read as zero. The
 * fixture writes each text to a temporary file and parses it with Properties::create. It then
 * finds the theme namespace with findThemeNamespace and passes that to ThemeFile::read.
 */
#include "ui/ThemeFile.h"

#include "core/Properties.h"
#include "foundation/LoadError.h"
#include "support/LogCapture.h"
#include "support/TempFolder.h"
#include "support/UiFixtures.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

using namespace tessera;

namespace
{

class ThemeFileTest : public ::testing::Test
{
protected:
    /** Reads `text` as a theme file; false with the refusal in `error`. */
    bool read(const std::string& text, ThemeFile* file, LoadError* error)
    {
        // The root is kept in _root because the theme namespace found below points into it. Each
        // call replaces the previous root and rewrites the same file.
        _root.reset(Properties::create(_folder.write("t.theme", text).c_str()));
        Properties* theme = ThemeFile::findThemeNamespace(_root.get());
        EXPECT_NE(theme, nullptr);
        // A root that failed to parse yields no namespace, because findThemeNamespace(nullptr)
        // returns null. The EXPECT above reports that case, and read is then skipped.
        return theme && ThemeFile::read(theme, file, error);
    }

    ThemeFile readOk(const std::string& text)
    {
        ThemeFile file;
        LoadError error;
        // A failed read is reported together with the refusal message.
        EXPECT_TRUE(read(text, &file, &error)) << error.message;
        return file;
    }

    test::TempFolder _folder;
    std::unique_ptr<Properties> _root;
};

// Namespace matching ignores case, and an id after the name is allowed. When a style namespace
// comes first, a later theme namespace is not found. A file with only a key has no namespace at
// all.
TEST_F(ThemeFileTest, TheThemeNamespaceIsTheRootOrItsFirstChildNamedThemeInAnyCase)
{
    const struct
    {
        const char* text;
        bool theme;
    } cases[] = {
        {"theme\n{\n}\n", true},
        {"THEME\n{\n}\n", true},
        {"Theme t\n{\n}\n", true},
        {"form\n{\n}\n", false},
        {"style\n{\n}\ntheme\n{\n}\n", false},
        {"key = value\n", false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.text);
        std::unique_ptr<Properties> root(Properties::create(_folder.write("n.theme", c.text).c_str()));
        ASSERT_NE(root, nullptr);
        EXPECT_EQ(ThemeFile::findThemeNamespace(root.get()) != nullptr, c.theme);
    }
    EXPECT_EQ(ThemeFile::findThemeNamespace(nullptr), nullptr);
}

TEST_F(ThemeFileTest, PiecesAreReadInFileOrderWithTheirDefaults)
{
    // themeText supplies the texture, images, image list and skin checked below; the empty
    // argument adds no styles.
    ThemeFile file = readOk(test::ui::themeText("") + "theme\n{\n}\n");
    EXPECT_EQ(file.texture, "atlas.png");
    ASSERT_EQ(file.images.size(), 2u);
    EXPECT_EQ(file.images[0].id, "arrow");
    EXPECT_EQ(file.images[0].region, Rectangle(32, 0, 16, 16));
    EXPECT_EQ(file.images[0].color, Vector4(1, 1, 1, 1)) << "white when absent";
    EXPECT_EQ(file.images[1].color, Vector4(1, 0, 1, 1));

    ASSERT_EQ(file.imageLists.size(), 1u);
    const ThemeFile::ImageList& list = file.imageLists[0];
    EXPECT_EQ(list.id, "icons");
    ASSERT_EQ(list.images.size(), 2u);
    // A colour channel byte of 128 scaled into 0..1.
    const float half = 128.0f / 255.0f;
    EXPECT_EQ(list.images[0].color, Vector4(half, half, half, 1)) << "the list's colour is its images' default";
    EXPECT_EQ(list.images[1].color, Vector4(1, 1, 1, 1));

    ASSERT_EQ(file.skins.size(), 1u);
    EXPECT_EQ(file.skins[0].region, Rectangle(0, 0, 32, 32));
    EXPECT_EQ(file.skins[0].border, Theme::SideRegions(8, 8, 8, 8));
}

// SideRegions takes top, bottom, left, right. So "top = 1, left = 3" becomes (1, 0, 3, 0). Only
// the skin's first child namespace is read as the border, whatever its case. A border that comes
// after "other" is ignored and reads as zeros.
TEST_F(ThemeFileTest, ASkinBorderCountsOnlyAsTheFirstNamespace)
{
    const struct
    {
        const char* skin;
        Theme::SideRegions border;
    } cases[] = {
        {"skin s\n{\nborder\n{\ntop = 1\nleft = 3\n}\n}\n", Theme::SideRegions(1, 0, 3, 0)},
        {"skin s\n{\nBORDER\n{\nbottom = 2\nright = 4\n}\n}\n", Theme::SideRegions(0, 2, 0, 4)},
        {"skin s\n{\nother\n{\n}\nborder\n{\ntop = 5\n}\n}\n", Theme::SideRegions()},
        {"skin s\n{\n}\n", Theme::SideRegions()},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.skin);
        ThemeFile file = readOk(std::string("theme\n{\n") + c.skin + "}\n");
        ASSERT_EQ(file.skins.size(), 1u);
        EXPECT_EQ(file.skins[0].border, c.border);
        EXPECT_EQ(file.skins[0].color, Vector4(1, 1, 1, 1));
        EXPECT_EQ(file.skins[0].region, Rectangle()) << "zero when absent";
    }
}

TEST_F(ThemeFileTest, StylesNameTheirStatesAndPiecesWithoutRegardToCase)
{
    // Captures what the read logs, for example about the unparseable text colour.
    test::LogCapture warnings;
    ThemeFile file = readOk(test::ui::themeText("style Button\n{\n"
                                                "margin\n{\ntop = 1\nbottom = 2\nleft = 3\nright = 4\n}\n"
                                                "padding\n{\nleft = 5\n}\n"
                                                "stateNormal\n{\nskin = FRAME\nimageList = Icons\ncursor = arrow\n"
                                                "fontSize = 12\ntextAlignment = ALIGN_VCENTER_HCENTER\n}\n"
                                                "stateHover\n{\nskin = missing\nopacity = 0.5\n"
                                                "textColor = #ff0000ff\nrightToLeft = True\n}\n"
                                                "stateActive\n{\ntextColor = bad\n}\n"
                                                "unknown\n{\nskin = frame\n}\n"
                                                "}\n"
                                                "style Label\n{\n}\n"));
    ASSERT_EQ(file.styles.size(), 2u);
    const ThemeFile::Style& button = file.styles[0];
    EXPECT_EQ(button.id, "Button");
    EXPECT_EQ(button.margin, Theme::SideRegions(1, 2, 3, 4));
    EXPECT_EQ(button.padding, Theme::SideRegions(0, 0, 5, 0));
    // The normal, hover and active states fill three of the five slots. The "unknown" namespace
    // fills none.
    const bool present[] = {true, false, true, false, true};
    for (int slot = 0; slot < Theme::Style::OVERLAY_MAX; ++slot)
        EXPECT_EQ(button.present[slot], present[slot]) << slot;

    const ThemeFile::Overlay& normal = button.overlays[Theme::Style::OVERLAY_NORMAL];
    // The ids resolve without regard to case, to indices into the file's lists. "FRAME" finds skin
    // 0, "Icons" finds image list 0 and "arrow" finds image 0.
    EXPECT_EQ(normal.skin, 0);
    EXPECT_EQ(normal.imageList, 0);
    EXPECT_EQ(normal.cursor, 0);
    EXPECT_TRUE(normal.hasFontSize);
    EXPECT_EQ(normal.fontSize, 12u);
    EXPECT_EQ(normal.textAlignment, Font::ALIGN_VCENTER_HCENTER);
    EXPECT_FALSE(normal.hasTextColor);
    EXPECT_FALSE(normal.hasOpacity);

    const ThemeFile::Overlay& hover = button.overlays[Theme::Style::OVERLAY_HOVER];
    EXPECT_EQ(hover.skin, -1) << "an unknown id finds nothing";
    EXPECT_TRUE(hover.hasOpacity);
    EXPECT_FLOAT_EQ(hover.opacity, 0.5f);
    // hasTextColor records that a colour was given; textColorParsed records that it could be read.
    // "bad" sets only the first.
    EXPECT_TRUE(hover.textColorParsed);
    EXPECT_EQ(hover.textColor, Vector4(1, 0, 0, 1));
    EXPECT_TRUE(hover.hasRightToLeft);
    EXPECT_FALSE(hover.rightToLeft) << "only exactly \"true\" is true";

    const ThemeFile::Overlay& active = button.overlays[Theme::Style::OVERLAY_ACTIVE];
    EXPECT_TRUE(active.hasTextColor);
    EXPECT_FALSE(active.textColorParsed);

    const ThemeFile::Style& label = file.styles[1];
    for (bool given : label.present)
        EXPECT_FALSE(given);
}

// The first stateNormal is kept and the second is ignored. The second stateFocus replaces the
// first as a whole, so its fontSize of 3 is lost and only the opacity remains.
TEST_F(ThemeFileTest, TheFirstNormalStateCountsAndALaterOtherStateReplacesAnEarlierOne)
{
    ThemeFile file = readOk("theme\n{\nstyle s\n{\n"
                            "stateNormal\n{\nfontSize = 1\n}\nstateNormal\n{\nfontSize = 2\n}\n"
                            "stateFocus\n{\nfontSize = 3\n}\nstateFocus\n{\nopacity = 0.25\n}\n"
                            "}\n}\n");
    ASSERT_EQ(file.styles.size(), 1u);
    EXPECT_EQ(file.styles[0].overlays[Theme::Style::OVERLAY_NORMAL].fontSize, 1u);
    const ThemeFile::Overlay& focus = file.styles[0].overlays[Theme::Style::OVERLAY_FOCUS];
    EXPECT_FALSE(focus.hasFontSize);
    EXPECT_FLOAT_EQ(focus.opacity, 0.25f);
}

TEST_F(ThemeFileTest, NumbersThatDoNotParseAreRefusedWithTheGettersReport)
{
    const struct
    {
        const char* style;
        const char* reporter;
        const char* message;
    } cases[] = {
        {"margin\n{\ntop = wide\n}\n", "tessera::Properties::getFloat",
         "Error attempting to parse property 'top' as a float."},
        {"padding\n{\nright = \n}\n", "tessera::Properties::getFloat",
         "Error attempting to parse property 'right' as a float."},
        {"stateNormal\n{\nfontSize = big\n}\n", "tessera::Properties::getInt",
         "Error attempting to parse property 'fontSize' as an integer."},
        {"stateFocus\n{\nfontSize = 99999999999\n}\n", "tessera::Properties::getInt",
         "Error attempting to parse property 'fontSize' as an integer."},
        {"stateHover\n{\nopacity = half\n}\n", "tessera::Properties::getFloat",
         "Error attempting to parse property 'opacity' as a float."},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.style);
        ThemeFile file;
        LoadError error;
        EXPECT_FALSE(read(std::string("theme\n{\nstyle s\n{\n") + c.style + "}\n}\n", &file, &error));
        EXPECT_EQ(error.reporter, c.reporter);
        EXPECT_EQ(error.message, c.message);
    }
    ThemeFile file;
    LoadError error;
    // A bad number inside a skin border refuses the whole read in the same way.
    EXPECT_FALSE(read("theme\n{\nskin s\n{\nborder\n{\nleft = x\n}\n}\n}\n", &file, &error));
    EXPECT_EQ(error.message, "Error attempting to parse property 'left' as a float.");
}

TEST_F(ThemeFileTest, MalformedRegionsAndColoursWarnAndReadAsZero)
{
    test::LogCapture warnings;
    // A region with only two numbers and the colour "red" do not fail the read. Both read as zero,
    // and each logs a warning naming its parser.
    ThemeFile file = readOk("theme\n{\nimage a\n{\nregion = 1, 2\ncolor = red\n}\n}\n");
    ASSERT_EQ(file.images.size(), 1u);
    EXPECT_EQ(file.images[0].region, Rectangle());
    EXPECT_EQ(file.images[0].color, Vector4());
    EXPECT_NE(warnings.text().find("tessera::Properties::parseVector4"), std::string::npos) << warnings.text();
    EXPECT_NE(warnings.text().find("tessera::Properties::parseColor"), std::string::npos) << warnings.text();
}

} // namespace
