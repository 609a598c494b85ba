/*
 * Tests platform code that runs without a display by replacing native calls through
 * native::overrides(). It covers window parameters read from a config, the multisample
 * pixel-format fallback, URL launching, vsync, constant sensor answers, and the fatal report when
 * no X display opens. Each test sets only the overrides it needs. It resets them afterwards,
 * together with PlatformState where that changes, so tests in one process do not see each other's
 * replacements.
 */
#include "platform/Platform.h"
#include "core/Properties.h"
#include "core/Stream.h"
#include "game/Game.h"
#include "platform/PlatformInternal.h"
#include "platform/native/NativeTestSeam.h"
#include "support/LogCapture.h"
#include "support/RecordingGame.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

using namespace tessera;

namespace
{

// Writes the text to a temporary file and reads it back as Properties, which is created here from
// a Stream. The stream is closed before the file is removed. The caller owns the result, which is
// null if the file could not be opened.
Properties* parse(const std::string& text)
{
    // One file per process: ctest runs the cases of this suite side by side.
    const std::string path = ::testing::TempDir() + "window_parameters_" + std::to_string(getpid()) + ".config";
    // The temporary ofstream is flushed and closed at the end of this statement, before the file
    // is opened for reading.
    std::ofstream(path) << text;
    std::unique_ptr<Stream> stream(FileStream::create(path.c_str(), "rb"));
    Properties* properties = stream ? Properties::create(stream.get()) : nullptr;
    stream.reset();
    std::remove(path.c_str());
    return properties;
}

// An attribute list by name: "PF_SAMPLES 4, PF_SAMPLE_BUFFERS 1, ..., PF_PIXEL_TYPE PF_TYPE_RGBA".
std::string describeAttributes(const int* attributes)
{
    const EnumTable& names = enumTable<native::PixelFormatAttribute>();
    std::string text;
    // Attributes come in name and value pairs ended by PF_END, hence the step of two.
    // PF_PIXEL_TYPE values are names themselves; the other values are printed as numbers.
    for (const int* a = attributes; *a != native::PF_END; a += 2)
    {
        const char* name = names.nameOf(a[0]);
        text += text.empty() ? "" : ", ";
        // An attribute with no name in the table prints as its number, so an unexpected attribute
        // still shows in a failure.
        text += *name ? name : "unknown attribute " + std::to_string(a[0]);
        text += " ";
        text += a[0] == native::PF_PIXEL_TYPE ? names.nameOf(a[1]) : std::to_string(a[1]);
    }
    return text;
}

class WindowParametersTest : public ::testing::Test
{
protected:
    // The overrides are global, so they are cleared after each test.
    void TearDown() override { native::overrides() = native::Overrides(); }
};

TEST_F(WindowParametersTest, FromTheWindowNamespace)
{
    struct Case
    {
        const char* config;
        native::Rect rect;
        const char* title;
        bool resizable;
        int samples;
    };
    // Missing keys keep the default of 1024 by 768 at 0,0. The rect is built as right = x + width
    // and bottom = y + height, so x 10, y 20 and 300 by 200 give 10,20,310,220. A width of 0 falls
    // back to 1024, giving right 1034. A namespace other than window is ignored.
    const Case cases[] = {
        {nullptr, {0, 0, 1024, 768}, "", false, 0},
        {"other\n{\n    width = 5\n}\n", {0, 0, 1024, 768}, "", false, 0},
        {"window\n{\n    width = 800\n}\n", {0, 0, 800, 768}, "", false, 0},
        {"window\n{\n    height = 600\n}\n", {0, 0, 1024, 600}, "", false, 0},
        {"window\n{\n    x = 10\n    y = 20\n    width = 300\n    height = 200\n}\n", {10, 20, 310, 220}, "", false, 0},
        {"window\n{\n    x = 10\n    width = 0\n}\n", {10, 0, 1034, 768}, "", false, 0},
        {"window\n{\n    title = Skidder\n    resizable = true\n    samples = 4\n}\n",
         {0, 0, 1024, 768},
         "Skidder",
         true,
         4},
    };
    for (const Case& c : cases)
    {
        // A null config must give the same defaults as a config without a window namespace. The
        // Properties is deleted right after it has been read.
        Properties* config = c.config ? parse(c.config) : nullptr;
        const WindowParameters p = Platform::readWindowParameters(config);
        delete config;
        const std::string name = c.config ? c.config : "(none)";
        EXPECT_EQ(p.rect.left, c.rect.left) << name;
        EXPECT_EQ(p.rect.top, c.rect.top) << name;
        EXPECT_EQ(p.rect.right, c.rect.right) << name;
        EXPECT_EQ(p.rect.bottom, c.rect.bottom) << name;
        EXPECT_EQ(p.title, c.title) << name;
        EXPECT_EQ(p.resizable, c.resizable) << name;
        EXPECT_EQ(p.samples, c.samples) << name;
        EXPECT_FALSE(p.fullscreen) << name;
    }
}

TEST_F(WindowParametersTest, FullScreenNeedsAThirtyTwoBitModeOfThatSize)
{
    // The display has three modes. The override hands them out by index and returns false for any
    // other index.
    const native::DisplayMode modes[] = {{800, 600, 32}, {1280, 1024, 16}, {1600, 900, 32}};
    native::overrides().enumDisplaySettings = [&](int index, native::DisplayMode& mode)
    {
        if (index < 0 || index >= 3)
            return false;
        mode = modes[index];
        return true;
    };
    struct Case
    {
        int width, height, expectedWidth, expectedHeight;
    };
    // Full screen keeps the asked size only when a 32-bit mode of exactly that size exists. 1600
    // by 900 is kept. 1280 by 1024 exists only at 16 bits and 640 by 480 not at all, so both fall
    // back to 1024 by 768.
    for (const Case& c : {Case{1600, 900, 1600, 900}, Case{1280, 1024, 1024, 768}, Case{640, 480, 1024, 768}})
    {
        Properties* config = parse("window\n{\n    fullscreen = true\n    width = " + std::to_string(c.width) +
                                   "\n    height = " + std::to_string(c.height) + "\n}\n");
        const WindowParameters p = Platform::readWindowParameters(config);
        delete config;
        EXPECT_TRUE(p.fullscreen);
        EXPECT_EQ(p.rect.right - p.rect.left, c.expectedWidth) << c.width << "x" << c.height;
        EXPECT_EQ(p.rect.bottom - p.rect.top, c.expectedHeight) << c.width << "x" << c.height;
    }
}

// The attribute-based choice is replaced by a driver that only has formats of some sample counts.
class MultisampleFallbackTest : public ::testing::Test
{
protected:
    std::vector<int> tried;
    std::vector<std::string> attributeLists;
    test::LogCapture warnings;

    void TearDown() override
    {
        native::overrides() = native::Overrides();
        platformState() = PlatformState();
    }

    // Replaces the attribute-based pixel format choice with one that succeeds only for the listed
    // sample counts, giving format 100 plus the count. Every call records the count it was asked
    // for and the full attribute list. It also checks that sample buffers are 1 exactly when
    // samples are at least 1.
    void driverHas(std::vector<int> available)
    {
        native::overrides().choosePixelFormatAttribs =
            [this, available](const int* attributes, int& format, unsigned int& count)
        {
            int samples = -1, sampleBuffers = -1;
            for (const int* a = attributes; *a; a += 2)
            {
                if (a[0] == native::PF_SAMPLES)
                    samples = a[1];
                if (a[0] == native::PF_SAMPLE_BUFFERS)
                    sampleBuffers = a[1];
            }
            EXPECT_EQ(sampleBuffers, samples >= 1 ? 1 : 0) << describeAttributes(attributes);
            tried.push_back(samples);
            attributeLists.push_back(describeAttributes(attributes));
            const bool found = std::find(available.begin(), available.end(), samples) != available.end();
            format = found ? 100 + samples : 0;
            count = found ? 1 : 0;
            return found;
        };
    }
};

TEST_F(MultisampleFallbackTest, HalvesTheSampleCountUntilAFormatIsFound)
{
    struct Case
    {
        int asked;
        std::vector<int> available;
        std::vector<int> tried;
        int samples;
        bool multiSampling;
        std::vector<std::string> warnings;
    };
    const std::string failed =
        "Failed to choose pixel format with WGL_SAMPLES_ARB == %. Attempting to fallback to lower samples setting.";
    auto failedFor = [&](int n)
    {
        std::string text = failed;
        text.replace(text.find('%'), 1, std::to_string(n));
        return text;
    };
    // Asking for 8 with only 0 available tries 8, 4, 2, 1 and 0, halving each time. Asking for 3
    // goes to 1 and then 0. Multisampling ends up on only when a count of at least 1 was found.
    // Warnings are logged only when the first count failed.
    const Case cases[] = {
        {0, {0}, {0}, 0, false, {}},
        {4, {0, 4}, {4}, 4, true, {}},
        {8, {0}, {8, 4, 2, 1, 0}, 0, false, {failedFor(8), "Found pixel format with WGL_SAMPLES_ARB == 0."}},
        {8, {0, 4}, {8, 4}, 4, true, {failedFor(8), "Found pixel format with WGL_SAMPLES_ARB == 4."}},
        {3, {0}, {3, 1, 0}, 0, false, {failedFor(3), "Found pixel format with WGL_SAMPLES_ARB == 0."}},
    };
    for (const Case& c : cases)
    {
        tried.clear();
        warnings.clear();
        driverHas(c.available);
        int samples = c.asked;
        // chooseMultisampleFormat takes samples by reference and writes back the count it settled
        // on.
        EXPECT_NE(chooseMultisampleFormat(nullptr, samples), 0) << c.asked;
        EXPECT_EQ(tried, c.tried) << c.asked;
        EXPECT_EQ(samples, c.samples) << c.asked;
        EXPECT_EQ(platformState().multiSampling, c.multiSampling) << c.asked;
        std::vector<std::string> messages;
        // The captured log is read as groups of three entries with the message second in each. The
        // first entry is the reporting function's prefix.
        for (size_t i = 1; i < warnings.calls().size(); i += 3)
            messages.push_back(warnings.calls()[i]);
        EXPECT_EQ(messages, c.warnings) << c.asked;
        if (!warnings.calls().empty())
        {
            EXPECT_EQ(warnings.calls()[0], "tessera::initializeGL -- ");
        }
    }
}

TEST_F(MultisampleFallbackTest, AsksForADoubleBufferedRgbaFormatWithTheSampleCount)
{
    driverHas({0});
    int samples = 2;
    chooseMultisampleFormat(nullptr, samples);
    // Every attempt asks for a double-buffered window format with 32 colour, 24 depth and 8
    // stencil bits. Only the sample pair changes, and a count of 0 also turns sample buffers off.
    const std::string rest =
        "PF_DRAW_TO_WINDOW 1, PF_SUPPORT_OPENGL 1, PF_DOUBLE_BUFFER 1, PF_PIXEL_TYPE PF_TYPE_RGBA, "
        "PF_COLOR_BITS 32, PF_DEPTH_BITS 24, PF_STENCIL_BITS 8";
    const std::vector<std::string> expected = {"PF_SAMPLES 2, PF_SAMPLE_BUFFERS 1, " + rest,
                                               "PF_SAMPLES 1, PF_SAMPLE_BUFFERS 1, " + rest,
                                               "PF_SAMPLES 0, PF_SAMPLE_BUFFERS 0, " + rest};
    EXPECT_EQ(attributeLists, expected);
}

TEST_F(MultisampleFallbackTest, NoFormatAtAllIsZero)
{
    // With no format at all, the fallback still stops after 0 and returns 0, the failure value.
    driverHas({});
    int samples = 2;
    EXPECT_EQ(chooseMultisampleFormat(nullptr, samples), 0);
    EXPECT_EQ(tried, (std::vector<int>{2, 1, 0}));
}

TEST(LaunchURLTest, StartsTheHandlerWithTheURLAsOneArgument)
{
    std::vector<std::vector<std::string>> started;
    // spawn is replaced, so nothing is started; the replacement records each argument vector it is
    // given.
    native::overrides().spawn = [&](const std::vector<std::string>& arguments)
    {
        started.push_back(arguments);
        return true;
    };
    // A null or empty URL fails before anything is spawned.
    EXPECT_FALSE(Game::launchURL(nullptr));
    EXPECT_FALSE(Game::launchURL(""));
    EXPECT_TRUE(started.empty());
    // The URL, spaces and shell characters included, must arrive as one argument after xdg-open,
    // unsplit and unexpanded.
    EXPECT_TRUE(Game::launchURL("http://example.org/a b;$(rm -rf x)"));
    ASSERT_EQ(started.size(), 1u);
    EXPECT_EQ(started[0], (std::vector<std::string>{"xdg-open", "http://example.org/a b;$(rm -rf x)"}));
    // This test has no fixture, so the override is cleared by hand.
    native::overrides().spawn = nullptr;
}

TEST(LaunchURLTest, FalseWhenTheHandlerCannotStart)
{
    native::overrides().spawn = [](const std::vector<std::string>&) { return false; };
    EXPECT_FALSE(Game::launchURL("http://example.org"));
    native::overrides().spawn = nullptr;
}

TEST(VsyncTest, OffWhenTheDriverHasNoSwapInterval)
{
    std::vector<int> intervals;
    native::overrides().setSwapInterval = [&](int interval)
    {
        intervals.push_back(interval);
        return true;
    };
    // With the swap-interval call available, each setVsync passes 0 or 1 to the driver, and
    // isVsync follows the flag.
    native::overrides().hasSwapInterval = [] { return true; };
    Game::setVsync(false);
    Game::setVsync(true);
    EXPECT_TRUE(Game::isVsync());
    EXPECT_EQ(intervals, (std::vector<int>{0, 1}));
    // Without the swap-interval call, asking for vsync leaves isVsync false.
    native::overrides().hasSwapInterval = [] { return false; };
    Game::setVsync(true);
    EXPECT_FALSE(Game::isVsync());
    // Both the overrides and the state the vsync calls changed are reset for later tests.
    native::overrides() = native::Overrides();
    platformState() = PlatformState();
}

TEST(ConstantPlatformAnswersTest, SensorsReadZeroAndSkipAbsentOutputs)
{
    test::RecordingGame game;
    // The outputs start at 1, so a sum of zero shows every given pointer was written. The null
    // pointers between them must be skipped.
    float a = 1, b = 1, c = 1, d = 1;
    game.getSensorValues(&a, nullptr, &b, nullptr, &c, nullptr);
    game.getAccelerometerValues(&d, nullptr);
    EXPECT_EQ(a + b + c + d, 0.0f);
    EXPECT_TRUE(game.hasMouse());
    EXPECT_FALSE(game.hasAccelerometer());
    EXPECT_FALSE(game.isGestureSupported(Gesture::GESTURE_TAP));
}

TEST(NativeDeathTest, NoDisplayIsAFatalReport)
{
    // The connection runs in a death-test child with DISPLAY set to a display expected not to
    // exist, so the fatal report and exit status 255 end only the child.
    EXPECT_EXIT(
        {
            setenv("DISPLAY", ":9999", 1);
            native::connect();
        },
        ::testing::ExitedWithCode(255), "tessera::native::connect -- Failed to open the X display ':9999'\\.");
}

} // namespace
