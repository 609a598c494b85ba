#pragma once

#include "bindings/Bindings.h"
#include "core/FileSystem.h"
#include "foundation/Debugger.h"
#include "foundation/Logger.h"
#include "script/ScriptController.h"
#include "support/LogCapture.h"
#include "support/LuaChunk.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <string>

namespace tessera
{
namespace test
{

/**
 * An initialized script controller whose resource path is a fresh temporary folder, with
 * every warning and everything printed recorded.
 */
class ScriptFixture : public ::testing::Test
{
protected:
    /** Every warning logged since the test began (or the last clear), each report's three parts joined. */
    const std::string& warnings() const { return _warnings.text(); }
    void clearWarnings() { _warnings.clear(); }

    static std::string& printed()
    {
        static std::string text;
        return text;
    }
    static void capturePrint(const char* text) { printed() += text; }

    void SetUp() override
    {
        printed().clear();
        debugger::setOutputHook(&capturePrint);
        controller.setBindingRegistration(&registerEngineBindings);
        controller.initialize();
        L = controller.getLuaState();
    }

    void TearDown() override
    {
        controller.close();
        Logger::set(Logger::LEVEL_INFO, static_cast<Logger::LogFunction>(nullptr));
        debugger::setOutputHook(nullptr);
    }

    void writeFile(const std::string& name, const std::string& text) { _files.write(name, text); }

    /** Runs a chunk; returns the error text, empty on success. */
    std::string run(const std::string& chunk) { return test::runChunk(L, chunk.c_str()); }

    /** A global as text (tostring), "nil" when absent. */
    std::string global(const char* expression)
    {
        const int top = lua_gettop(L);
        std::string text = "nil";
        if (luaL_dostring(L, (std::string("return tostring(") + expression + ")").c_str()) == LUA_OK)
            text = lua_tostring(L, -1);
        lua_settop(L, top);
        return text;
    }

    // Before the controller, so they outlive its shut-down. A death test's child runs the
    // whole test again and ends without tearing down: the stable name lets the parent remove
    // what the child left.
    TempFolder _files{"script"};
    LogCapture _warnings;
    ScriptController controller;
    lua_State* L = nullptr;
};

} // namespace test
} // namespace tessera
