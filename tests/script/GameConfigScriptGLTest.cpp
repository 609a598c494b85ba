// gtest first: the X headers define macros (None, Bool) that clash with its names.
#include <gtest/gtest.h>

#include "game/Game.h"
#include "platform/Platform.h"
#include "platform/PlatformInternal.h"
#include "platform/native/X11Internal.h"
#include "script/ScriptController.h"
#include "support/ControllableClock.h"
#include "support/Desktop.h"
#include "support/LogCapture.h"
#include "support/RecordingGame.h"
#include "support/SourceDir.h"
#include "support/TempFolder.h"
#include "support/UiFixtures.h"

#include <GL/glew.h>
#include <X11/keysym.h>
#include <lua.hpp>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

using namespace tessera;

namespace
{

// The script a game names in its game.config; it leaves what it saw in globals.
const char* const gameScript = R"(
inits = 0
size = ''
updates = {}
keys = {}
function onInitialize()
    inits = inits + 1
    local game = Game.getInstance()
    size = game:getWidth() .. 'x' .. game:getHeight()
end
function onUpdate(elapsed)
    updates[#updates + 1] = elapsed
end
function onKey(evt, key)
    keys[#keys + 1] = evt .. ' ' .. key
end
)";

const char* const gameConfig = "window\n{\n    title = Scripted\n    width = 320\n    height = 240\n}\n"
                               "scripts\n{\n    initialize = game.lua#onInitialize\n    update = game.lua#onUpdate\n"
                               "    keyEvent = game.lua#onKey\n}\n";

// A game started the way the entry point starts one: Platform::create reads game.config from
// the working directory, which is a fresh folder holding the configuration and its script.
// Frames and messages are taken in the message pump's own steps, one at a time, so the game
// clock and the order of events stay under the test's control.
class GameConfigScriptGLTest : public ::testing::Test
{
protected:
    /** Writes the game's files into the folder before the platform reads its game.config. */
    virtual void writeGame()
    {
        folder.write("game.config", gameConfig);
        folder.write("game.lua", gameScript);
    }

    void SetUp() override
    {
        ASSERT_TRUE(native::hasDisplay()) << "GL tests need an X display.";
        writeGame();
        _previous = std::filesystem::current_path();
        std::filesystem::current_path(folder.path());
        test::resetKeyTranslation();
        _platform = Platform::create(&game);
    }

    void TearDown() override
    {
        game.shutdown();
        delete _platform;
        if (!_previous.empty())
            std::filesystem::current_path(_previous);
    }

    // One turn of the message pump: every waiting message through translation and the window
    // procedure, then a frame when none is left.
    void pumpAndFrame()
    {
        test::pumpMessages();
        game.frame();
        Platform::swapBuffers();
    }

    // Sent to the window itself, so no other window can take the button by holding the focus.
    void sendButton(int type, int x, int y)
    {
        XEvent e = {};
        e.type = type;
        e.xbutton.display = native::display();
        e.xbutton.window = platformState().window->xid;
        e.xbutton.root = DefaultRootWindow(native::display());
        e.xbutton.button = Button1;
        e.xbutton.x = x;
        e.xbutton.y = y;
        e.xbutton.same_screen = True;
        XSendEvent(native::display(), e.xbutton.window, False, 0, &e);
    }

    // Sent to the window itself, so no other window can take the key by holding the focus.
    void sendKey(int type, KeySym keysym)
    {
        XEvent e = {};
        e.type = type;
        e.xkey.display = native::display();
        e.xkey.window = platformState().window->xid;
        e.xkey.root = DefaultRootWindow(native::display());
        e.xkey.keycode = XKeysymToKeycode(native::display(), keysym);
        e.xkey.same_screen = True;
        XSendEvent(native::display(), e.xkey.window, False, 0, &e);
    }

    /** A script expression's value as text (tostring), in the game's own interpreter. */
    std::string scriptValue(const char* expression)
    {
        lua_State* L = game.getScriptController()->getLuaState();
        const int top = lua_gettop(L);
        std::string text = "error";
        if (luaL_dostring(L, (std::string("return tostring(") + expression + ")").c_str()) == LUA_OK)
            text = lua_tostring(L, -1);
        lua_settop(L, top);
        return text;
    }

    test::TempFolder folder;
    test::LogCapture warnings;
    test::ControllableClock clock;
    test::RecordingGame game;
    Platform* _platform = nullptr;
    std::filesystem::path _previous;
};

TEST_F(GameConfigScriptGLTest, ConfiguredScriptsDriveTheWindowedGame)
{
    ASSERT_NE(_platform, nullptr);
    ASSERT_EQ(game.run(), 0);
    pumpAndFrame();
    clock.advance(16);
    pumpAndFrame();

    sendKey(KeyPress, XK_a);
    sendKey(KeyRelease, XK_a);
    sendKey(KeyPress, XK_Escape);
    clock.advance(20);
    pumpAndFrame();

    EXPECT_EQ(scriptValue("inits"), "1");
    EXPECT_EQ(scriptValue("size"), "320x240");
    EXPECT_EQ(scriptValue("table.concat(updates, ',')"), "0,16,20");
    // Character messages reach the script as key names as well.
    EXPECT_EQ(scriptValue("table.concat(keys, ',')"),
              "KEY_PRESS KEY_A,KEY_CHAR KEY_A,KEY_RELEASE KEY_A,KEY_PRESS KEY_ESCAPE,KEY_CHAR KEY_ESCAPE");
    const std::vector<std::string> gameKeys = {"keyEvent KEY_PRESS KEY_A", "keyEvent KEY_CHAR 97",
                                               "keyEvent KEY_RELEASE KEY_A", "keyEvent KEY_PRESS KEY_ESCAPE",
                                               "keyEvent KEY_CHAR 27"};
    EXPECT_EQ(game.callsStartingWith("keyEvent"), gameKeys);
    EXPECT_EQ(warnings.text(), "");
}

// The tour example (tests/script/examples/tour): a scene with a material, physics, audio and a
// form, all set up by its script, with the atlas its theme cuts and the sound its crate plays
// written beside it.
class GameConfigTourGLTest : public GameConfigScriptGLTest
{
protected:
    void writeGame() override
    {
        for (const auto& entry : std::filesystem::directory_iterator(test::sourceDir() + "/tests/script/examples/tour"))
        {
            std::ifstream in(entry.path());
            std::stringstream text;
            text << in.rdbuf();
            folder.write(entry.path().filename().string(), text.str());
        }
        test::ui::linkEngineResources(folder);
        test::ui::writeAtlas(folder);
        folder.writeBytes("hit.wav", wave());
    }

    // Half a second of a quiet 16-bit mono tone at 8000 Hz.
    static std::vector<unsigned char> wave()
    {
        const uint32_t samples = 4000;
        std::vector<unsigned char> bytes;
        auto text = [&](const char* t) { bytes.insert(bytes.end(), t, t + 4); };
        auto number = [&](uint32_t value, int size)
        {
            for (int i = 0; i < size; ++i)
                bytes.push_back(static_cast<unsigned char>(value >> (8 * i)));
        };
        text("RIFF");
        number(36 + samples * 2, 4);
        text("WAVE");
        text("fmt ");
        number(16, 4);
        number(1, 2);
        number(1, 2);
        number(8000, 4);
        number(16000, 4);
        number(2, 2);
        number(16, 2);
        text("data");
        number(samples * 2, 4);
        for (uint32_t i = 0; i < samples; ++i)
            number(static_cast<uint32_t>((i % 16 < 8 ? 1000 : -1000) & 0xffff), 2);
        return bytes;
    }
};

TEST_F(GameConfigTourGLTest, TheTourFallsPlaysClicksAndDraws)
{
    ASSERT_NE(_platform, nullptr);
    ASSERT_EQ(game.run(), 0);
    pumpAndFrame();
    ASSERT_EQ(scriptValue("frames"), "1") << warnings.text();

    // Two seconds of game time: the crate falls a metre onto the floor and lands.
    for (int i = 0; i < 120; ++i)
    {
        clock.advance(16);
        pumpAndFrame();
    }
    EXPECT_NE(scriptValue("landed"), "0");
    EXPECT_EQ(scriptValue("hitState"), "PLAYING");

    // A click on the button, through the window's own input.
    sendButton(ButtonPress, 60, 30);
    sendButton(ButtonRelease, 60, 30);
    clock.advance(16);
    pumpAndFrame();
    clock.advance(16);
    pumpAndFrame();
    EXPECT_EQ(scriptValue("clicks"), "1");

    // The rock is drawn in the tour's material, and nothing the script did was refused.
    clock.advance(16);
    pumpAndFrame();
    EXPECT_EQ(scriptValue("materialOfRock"), "res/shaders/colored.vert;res/shaders/colored.frag;");
    EXPECT_EQ(warnings.text(), "");

    // The frame as drawn, before it is shown: the rock's flat green (0.2, 0.8, 0.3) fills the
    // middle, and the middle of the button is the blue centre of the atlas's frame skin.
    clock.advance(16);
    game.frame();
    unsigned char middle[4] = {};
    glReadPixels(160, 120, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, middle);
    EXPECT_EQ(std::vector<int>(middle, middle + 3), (std::vector<int>{51, 204, 76}));
    unsigned char button[4] = {};
    glReadPixels(60, 240 - 30, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, button);
    EXPECT_EQ(std::vector<int>(button, button + 3), (std::vector<int>{0, 0, 255}));
}

} // namespace
