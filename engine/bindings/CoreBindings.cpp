#include "bindings/Bindings.h"

#include "core/FileSystem.h"
#include "core/Properties.h"
#include "foundation/Logger.h"
#include "foundation/Ref.h"
#include "script/ScriptBinding.h"

#include <string>

namespace tessera
{
namespace
{

// The whole file as a script string; a file that cannot be read whole is fatal, as for C++ callers.
std::string readAllText(const char* path, int* length)
{
    size_t size = 0;
    char* data = FileSystem::readAll(path ? path : "", &size);
    std::string text(data, size);
    delete[] data;
    if (length)
        *length = static_cast<int>(size);
    return text;
}

void bindLogger(lua_State* L)
{
    // A script's message is text, never a format.
    ClassBinding<Logger>(L, "Logger")
        .staticMethod("isEnabled", &Logger::isEnabled)
        .staticMethod("log", [](Logger::Level level, const char* message)
                      { Logger::log(level, "%s", message ? message : ""); })
        .staticMethod("set", [](Logger::Level level, const char* function) { Logger::set(level, function); })
        .staticMethod("setEnabled", &Logger::setEnabled)
        .enumeration<Logger::Level>();
}

void bindRef(lua_State* L)
{
    ClassBinding<Ref>(L, "Ref").members(refMembers<Ref>);
}

void bindFileSystem(lua_State* L)
{
    ClassBinding<FileSystem>(L, "FileSystem")
        .staticMethod("setResourcePath", &FileSystem::setResourcePath)
        .staticMethod("getResourcePath", &FileSystem::getResourcePath)
        .staticMethod("resolvePath", &FileSystem::resolvePath)
        .staticMethod("fileExists", &FileSystem::fileExists)
        .staticMethod("getDirectoryName", &FileSystem::getDirectoryName)
        .staticMethod("getExtension", &FileSystem::getExtension)
        .staticMethod("isAbsolutePath", &FileSystem::isAbsolutePath)
        .staticMethod("createFileFromAsset", &FileSystem::createFileFromAsset)
        .staticMethod(
            "loadResourceAliases", [](const char* path) { FileSystem::loadResourceAliases(path); },
            [](Properties* aliases) { FileSystem::loadResourceAliases(aliases); })
        .staticMethod(
            "readAll", [](const char* path) { return readAllText(path, nullptr); },
            [](const char* path, LuaArray<int> length) { return readAllText(path, length.get()); });
}

} // namespace

void bindCoreClasses(lua_State* L)
{
    bindRef(L);
    bindLogger(L);
    bindFileSystem(L);
}

} // namespace tessera
