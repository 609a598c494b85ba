#pragma once

// The set-up the fuzz targets share: a fatal report trapped as a finding, a game that does
// nothing, and a folder of the run's own for the files the inputs are written to and name.

#include "core/FileSystem.h"
#include "foundation/Logger.h"
#include "game/Game.h"

#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>

namespace tessera
{
namespace fuzz
{

/**
 * The error-level log sink of a target whose loads hand every refusal up as an error: a fatal
 * report is a finding, so the report is written out and the run stops there.
 */
inline void trapOnFatal(Logger::Level level, const char* text)
{
    if (level != Logger::LEVEL_ERROR)
        return;
    std::fputs(text, stderr);
    if (std::strcmp(text, "\n") == 0)
        __builtin_trap();
}

/** Warnings and information go unsaid, and a fatal report traps. */
inline void trapFatalReports()
{
    Logger::setEnabled(Logger::LEVEL_WARN, false);
    Logger::setEnabled(Logger::LEVEL_INFO, false);
    Logger::set(Logger::LEVEL_ERROR, &trapOnFatal);
}

/** A game that does nothing of its own, for loaders that want one running. */
class FuzzGame : public Game
{
protected:
    void initialize() override {}
    void finalize() override {}
    void update(float) override {}
    void render(float) override {}
};

/**
 * The run's own folder, empty until makeFolder names it. It is never destroyed, so that it is
 * still there for the removal at exit.
 */
inline std::filesystem::path& folder()
{
    static std::filesystem::path* path = new std::filesystem::path();
    return *path;
}

inline void removeFolder()
{
    std::error_code ignored;
    std::filesystem::remove_all(folder(), ignored);
}

/**
 * Makes the run's own folder, `prefix` and the process id in the temporary folder, so that
 * runs side by side keep apart, and removes it with all in it at exit.
 */
inline void makeFolder(const std::string& prefix)
{
    folder() = std::filesystem::temp_directory_path() / (prefix + std::to_string(::getpid()));
    std::filesystem::create_directories(folder());
    std::atexit(removeFolder);
}

/**
 * Makes the run's folder the engine's resource path, through which the engine opens every file.
 * The working folder is left alone: libFuzzer names the corpus folders and writes what it finds
 * relative to it.
 */
inline void useFolderForResources()
{
    FileSystem::setResourcePath((folder().string() + "/").c_str());
}

/**
 * Whether an input could climb out of the run's folder (".."): such inputs are passed over,
 * so that no input makes a loader read files elsewhere.
 */
inline bool climbsOut(const std::string& text)
{
    return text.find("..") != std::string::npos;
}

/** Writes `name` in the run's folder. */
inline void write(const char* name, const void* bytes, size_t size)
{
    std::ofstream out(folder() / name, std::ios::binary);
    out.write(static_cast<const char*>(bytes), static_cast<std::streamsize>(size));
}

inline void write(const char* name, const std::string& text)
{
    write(name, text.data(), text.size());
}

/** Writes the input as `name` in the run's folder; false, writing nothing, when it climbs out. */
inline bool writeInput(const char* name, const uint8_t* data, size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    if (climbsOut(text))
        return false;
    write(name, text);
    return true;
}

} // namespace fuzz
} // namespace tessera
