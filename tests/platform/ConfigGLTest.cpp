/*
 * Builds a Platform from a fresh working directory, once with no game.config and once with a
 * window namespace in it. Each time it checks the X window's client size, its horizontal centring
 * and its title. Without a config the window is 1024×768 with an empty title. Each case gets its
 * own temporary directory named by process id and index. The previous working directory is
 * restored after each case, and deleting the platform must destroy the window.
 */
#include <gtest/gtest.h>

#include "core/Properties.h"
#include "game/Game.h"
#include "platform/Platform.h"
#include "platform/PlatformInternal.h"
#include "platform/native/X11Internal.h"
#include "support/RecordingGame.h"

#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <string>

using namespace tessera;

namespace
{

// Platform::create reads "game.config" from the working directory.
TEST(ConfigGLTest, WindowNamespaceOfGameConfigShapesTheWindow)
{
    // An X display is required before anything else runs.
    ASSERT_TRUE(native::hasDisplay()) << "GL tests need an X display.";
    struct Case
    {
        const char* config; // null: no game.config at all
        int width, height;
        const char* title;
    };
    const Case cases[] = {
        {nullptr, 1024, 768, ""},
        {"window\n{\n    title = Config Test\n    width = 320\n    height = 200\n    x = 50\n}\n", 320, 200,
         "Config Test"},
    };
    // The working directory is saved here, because Platform::create reads from the current
    // directory.
    char previous[4096];
    ASSERT_NE(getcwd(previous, sizeof(previous)), nullptr);
    int index = 0;
    for (const Case& c : cases)
    {
        const std::string dir =
            ::testing::TempDir() + "config_gl_" + std::to_string(getpid()) + "_" + std::to_string(index++);
        // The directory is fresh, so a case with a null config really has no game.config.
        mkdir(dir.c_str(), 0700);
        if (c.config)
            std::ofstream(dir + "/game.config") << c.config;
        ASSERT_EQ(chdir(dir.c_str()), 0);

        test::RecordingGame game;
        Platform* platform = Platform::create(&game);
        ASSERT_NE(game.getConfig(), nullptr);
        native::Window* window = platformState().window;
        native::Rect client, placed;
        ASSERT_TRUE(native::getClientRect(window, client));
        ASSERT_TRUE(native::getWindowRect(window, placed));
        EXPECT_EQ(client.right, c.width);
        EXPECT_EQ(client.bottom, c.height);
        // The x in the config does not move the window: it stays centred horizontally.
        EXPECT_EQ(placed.left, (native::getScreenWidth() - c.width) / 2);
        char* title = nullptr;
        ASSERT_TRUE(XFetchName(native::display(), window->xid, &title));
        EXPECT_EQ(std::string(title ? title : ""), c.title);
        XFree(title);
        delete platform;
        // Deleting the platform must destroy its window.
        EXPECT_FALSE(native::isWindow(window));
        ASSERT_EQ(chdir(previous), 0);
    }
}

} // namespace
