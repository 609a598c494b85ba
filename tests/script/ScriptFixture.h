#pragma once

#include "core/FileSystem.h"
#include "core/Logger.h"
#include "platform/Debugger.h"
#include "script/ScriptController.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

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
    static std::string& warnings()
    {
        static std::string text;
        return text;
    }
    static std::string& printed()
    {
        static std::string text;
        return text;
    }
    static void captureWarning(Logger::Level, const char* message) { warnings() += message; }
    static void capturePrint(const char* text) { printed() += text; }

    void SetUp() override
    {
        char folder[] = "/tmp/tessera-script-XXXXXX";
        ASSERT_NE(mkdtemp(folder), nullptr);
        _folder = folder;
        FileSystem::setResourcePath((_folder + "/").c_str());
        warnings().clear();
        printed().clear();
        Logger::set(Logger::LEVEL_WARN, &captureWarning);
        debugger::setOutputHook(&capturePrint);
        controller.initialize();
        L = controller.getLuaState();
    }

    void TearDown() override
    {
        controller.close();
        Logger::set(Logger::LEVEL_WARN, static_cast<Logger::LogFunction>(nullptr));
        Logger::set(Logger::LEVEL_INFO, static_cast<Logger::LogFunction>(nullptr));
        debugger::setOutputHook(nullptr);
        FileSystem::setResourcePath("./");
        std::system(("rm -rf '" + _folder + "'").c_str());
    }

    void writeFile(const std::string& name, const std::string& text)
    {
        std::ofstream(_folder + "/" + name) << text;
    }

    /** Runs a chunk; returns the error text, empty on success. */
    std::string run(const std::string& chunk)
    {
        const int top = lua_gettop(L);
        std::string error;
        if (luaL_dostring(L, chunk.c_str()) != LUA_OK)
            error = lua_tostring(L, -1);
        lua_settop(L, top);
        return error;
    }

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

    ScriptController controller;
    lua_State* L = nullptr;
    std::string _folder;
};

} // namespace test
} // namespace tessera
