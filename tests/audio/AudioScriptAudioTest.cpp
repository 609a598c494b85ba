// Scripts reach sources, buffers, the listener and the controller through the bindings.
#include "audio/AudioFixture.h"
#include "audio/AudioListener.h"
#include "script/ScriptController.h"

#include <gtest/gtest.h>
#include <lua.hpp>

#include <string>

using namespace tessera;
using namespace tessera::test;

namespace
{

class AudioScriptTest : public AudioGameTest
{
protected:
    // Runs a chunk in the game's interpreter; the chunk's error text, or its result as text.
    std::string run(const std::string& chunk)
    {
        lua_State* L = game.getScriptController()->getLuaState();
        const int top = lua_gettop(L);
        std::string result;
        if (luaL_dostring(L, chunk.c_str()) != LUA_OK)
            result = std::string("error: ") + lua_tostring(L, -1);
        else if (lua_gettop(L) > top)
            result = luaL_tolstring(L, -1, nullptr);
        lua_settop(L, top);
        return result;
    }
};

TEST_F(AudioScriptTest, ScriptsPlaySourcesAndMoveTheListener)
{
    writeWav("beep.wav", 8000);
    EXPECT_EQ(run("source = AudioSource.create('beep.wav')\n"
                  "source:setLooped(true)\n"
                  "source:setGain(0.5)\n"
                  "source:play()\n"
                  "return source:getState()"),
              "PLAYING");
    EXPECT_EQ(run("return AudioSource.PAUSED"), "PAUSED");
    EXPECT_EQ(run("source:pause() return source:getState() .. ' ' .. tostring(source:isLooped())"), "PAUSED true");
    EXPECT_EQ(run("node = Node.create('n') node:setAudioSource(source) node:setTranslation(1, 2, 3)\n"
                  "return source:getNode():getId()"),
              "n");
    EXPECT_EQ(run("local copy = source:clone(NodeCloneContext.new()) local gain = copy:getGain() copy = nil "
                  "collectgarbage()\n"
                  "return gain"),
              "0.5");
    EXPECT_EQ(run("local b = AudioBuffer.create('beep.wav') return b:getRefCount()"), "2");

    EXPECT_EQ(run("local l = AudioListener.getInstance() l:setPosition(4, 5, 6) l:setGain(0.25)\n"
                  "return l:getGain()"),
              "0.25");
    EXPECT_EQ(game.getAudioListener()->getPosition(), Vector3(4.0f, 5.0f, 6.0f));
    EXPECT_EQ(run("return Game.getInstance():getAudioListener():getPosition():x()"), "4");
    EXPECT_EQ(run("Game.getInstance():getAudioController():pause() return 'ok'"), "ok");
    EXPECT_EQ(run("source:stop() node:setAudioSource(nil) source = nil node = nil collectgarbage() return 'done'"),
              "done");
}

// Mistakes a script may make with a source's node and the source itself: each ends in a Lua
// error or a clean run, never in a read of freed memory.
TEST_F(AudioScriptTest, ASourceOutlivesNodesAndReleasesItWasGiven)
{
    writeWav("beep.wav", 8000);
    // A node the script set alone (it holds no reference on the source) and then released.
    EXPECT_EQ(run("source = AudioSource.create('beep.wav') n = Node.create('n') source:setNode(n) n:release() "
                  "collectgarbage() return tostring(source:getNode())"),
              "nil");
    EXPECT_EQ(run("source:play() source:stop() return 'ok'"), "ok");
    // Released by the script while a node still holds it: the script's value is empty at once.
    EXPECT_EQ(run("holder = Node.create('holder') holder:setAudioSource(source) source:release() return 'ok'"), "ok");
    EXPECT_NE(run("return source:getGain()").find("'AudioSource' expected."), std::string::npos);
    EXPECT_EQ(run("holder:translate(1, 0, 0) holder:release() source = nil collectgarbage() return 'done'"), "done");
}

} // namespace
