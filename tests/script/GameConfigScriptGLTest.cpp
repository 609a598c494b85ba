// gtest first: the X headers define macros (None, Bool) that clash with its names.
#include <gtest/gtest.h>

#include "game/Game.h"
#include "platform/Platform.h"
#include "platform/PlatformInternal.h"
#include "platform/native/X11Internal.h"
#include "script/ScriptController.h"
#include "support/ControllableClock.h"
#include "support/LogCapture.h"
#include "support/RecordingGame.h"
#include "support/TempFolder.h"

#include <X11/keysym.h>

#include <filesystem>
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
    void SetUp() override
    {
        ASSERT_TRUE(native::hasDisplay()) << "GL tests need an X display.";
        folder.write("game.config", gameConfig);
        folder.write("game.lua", gameScript);
        _previous = std::filesystem::current_path();
        std::filesystem::current_path(folder.path());
        // Key translation state is process-wide; start from no shift and no caps lock.
        platformState().shiftDown = false;
        platformState().capsLockOn = false;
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
        XSync(native::display(), False);
        native::Message message;
        while (native::peekMessage(message, true))
        {
            native::translateMessage(message);
            native::dispatchMessage(message);
        }
        game.frame();
        Platform::swapBuffers();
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

} // namespace
