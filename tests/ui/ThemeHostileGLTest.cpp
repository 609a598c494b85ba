// Theme files are outside input: each hostile file below either loads (status 0, the theme
// released again) or ends in a clean report (status 255 with its message); none may crash,
// hang, read out of bounds or allocate without bound.
#include "UiGLFixture.h"
#include "support/HostileFiles.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ostream>
#include <string>

using namespace tessera;

namespace
{

// Status is the exit code expected from the child process, 0 when loading ends normally and 255
// after a fatal report. The message is a pattern searched for in the child's error output, and an
// empty pattern matches any output.
struct HostileCase
{
    const char* name;
    std::string text;
    int status;
    const char* message;
};

std::string withStyles(const std::string& styles, const std::string& texture = "atlas.png")
{
    return test::ui::themeText(styles, texture);
}

// 5000 styles, each naming a skin and image list and a hover skin that does not exist, which check
// that a large theme still loads with status 0.
std::string manyStyles()
{
    std::string styles;
    for (int i = 0; i < 5000; ++i)
        styles += "style s" + std::to_string(i) +
                  "\n{\nstateNormal\n{\nskin = frame\nimageList = icons\n}\n"
                  "stateHover\n{\nskin = nothing\n}\n}\n";
    return styles;
}

// 300 nested namespaces inside stateNormal, more than the properties reader accepts, so the case
// expects its nesting error.
std::string deepNesting()
{
    std::string open, close;
    for (int i = 0; i < 300; ++i)
    {
        open += "n\n{\n";
        close += "}\n";
    }
    return "style deep\n{\nstateNormal\n{\n" + open + close + "}\n}\n";
}

// Binary bytes including zeros, meant to be read as a theme file.
const char GARBAGE[] = "\x89PNG\r\n\x1a\n\0\0\0\rIHDR{{{{}}}}\xff\xfe theme { texture = ";

const HostileCase HOSTILE_CASES[] = {
    {"numbers_out_of_range", withStyles("image big\n{\nregion = 1e39, -1e39, nan, 1e-45\ncolor = #ffffffff\n}\n"), 0,
     ""},
    {"negative_and_empty_regions",
     withStyles("skin odd\n{\nregion = -5, -5, -10, 0\nborder\n{\ntop = -3\nleft = 1e30\n}\n}\n"
                "style s\n{\nstateNormal\n{\nskin = odd\n}\n}\n"),
     0, ""},
    {"margin_not_a_number", withStyles("style s\n{\nmargin\n{\ntop = wide\n}\n}\n"), 255,
     "tessera::Properties::getFloat -- Error attempting to parse property 'top' as a float."},
    {"font_size_out_of_range", withStyles("style s\n{\nstateNormal\n{\nfontSize = 99999999999\n}\n}\n"), 255,
     "tessera::Properties::getInt -- Error attempting to parse property 'fontSize' as an integer."},
    {"many_styles", withStyles(manyStyles()), 0, ""},
    {"deep_nesting", withStyles(deepNesting()), 255,
     "tessera::Properties::readProperties -- Error parsing properties file: namespaces nested too deeply"},
    {"font_is_a_pipe", withStyles("style s\n{\nstateNormal\n{\nfont = pipe.qmf\n}\n}\n"), 0, ""},
    {"font_is_endless", withStyles("style s\n{\nstateNormal\n{\nfont = zero.qmf\n}\n}\n"), 0, ""},
    {"texture_is_a_folder", withStyles("", "folder.png"), 255, "Failed to open image file 'folder.png'"},
    {"texture_is_a_pipe", withStyles("", "pipe.png"), 255, "Failed to open image file 'pipe.png'"},
    {"texture_is_endless", withStyles("", "zero.png"), 255, "Failed to open image file 'zero.png'"},
    {"texture_is_too_large", withStyles("", "large.png"), 255, "tessera::"},
    {"texture_is_no_image", withStyles("", "test.theme"), 255, "tessera::"},
    {"binary_garbage", std::string(GARBAGE, sizeof(GARBAGE) - 1), 255,
     "tessera::Properties::readProperties -- Error parsing properties file"},
};

// Lets gtest print a case by its name alone instead of dumping its whole file text.
void PrintTo(const HostileCase& c, std::ostream* os)
{
    *os << c.name;
}

class ThemeHostileFile : public ::testing::TestWithParam<HostileCase>
{
protected:
    // Every case needs a GL context, so a missing one fails the case before the file is written.
    void SetUp() override { ASSERT_TRUE(test::GLContext::require()); }
};

} // namespace

TEST_P(ThemeHostileFile, LoadsOrEndsInACleanReport)
{
    const HostileCase& c = GetParam();
    // Each case gets its own folder named after it, holding the engine resources, the hostile .png
    // and .qmf files, the atlas and its own test.theme.
    test::TempFolder folder(std::string("ThemeHostile.") + c.name);
    test::ui::linkEngineResources(folder);
    test::writeHostileFiles(folder, ".png", FileSystem::MAX_IMAGE_FILE_SIZE);
    test::writeHostileFiles(folder, ".qmf", 1024);
    test::ui::writeAtlas(folder);
    folder.write("test.theme", c.text);
    // The game, the load and the release all happen in the child process. Reaching exit(0) means
    // loading and releasing finished without a fatal report.
    EXPECT_EXIT(
        {
            test::RecordingGame game;
            game.setViewport(Rectangle(0, 0, test::GLContext::WIDTH, test::GLContext::HEIGHT));
            Theme* theme = Theme::create("test.theme");
            if (theme)
                theme->release();
            std::exit(0);
        },
        ::testing::ExitedWithCode(c.status), c.message);
}

// Case names become the test names, so each must be a valid gtest name.
INSTANTIATE_TEST_SUITE_P(Corpus, ThemeHostileFile, ::testing::ValuesIn(HOSTILE_CASES),
                         [](const ::testing::TestParamInfo<HostileCase>& info) { return info.param.name; });
