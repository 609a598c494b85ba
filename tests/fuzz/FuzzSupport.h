#pragma once

// The set-up the fuzz targets share: a fatal report trapped as a finding (or, for targets whose
// loads still end the process below them, turned into a clean refusal), a game that does
// nothing, and a folder of the run's own for the files the inputs are written to and name.

#include "core/FileSystem.h"
#include "foundation/Logger.h"
#include "game/Game.h"

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>

#if defined(__SANITIZE_ADDRESS__)
#define TESSERA_FUZZ_LEAK_CHECKED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define TESSERA_FUZZ_LEAK_CHECKED 1
#endif
#endif
#ifdef TESSERA_FUZZ_LEAK_CHECKED
#include <sanitizer/lsan_interface.h>
// The sanitizers' runtime has it whichever compiler built the program; not every compiler
// ships the header that declares it.
extern "C" int __sanitizer_install_malloc_and_free_hooks(void (*malloc_hook)(const volatile void*, size_t),
                                                         void (*free_hook)(const volatile void*));
#endif

namespace tessera
{
namespace fuzz
{

/**
 * A fatal report, thrown by the log sink instead of ending the process, so that one run sees
 * many inputs: what a loader refuses this way is a clean refusal, not a finding.
 */
struct Refused
{
};

/**
 * The error-level log sink: a report is logged in three calls (name, message, "\n"), and the
 * last one throws Refused before the report would end the process.
 */
inline void refuseOnFatal(Logger::Level level, const char* text)
{
    if (level == Logger::LEVEL_ERROR && std::strcmp(text, "\n") == 0)
        throw Refused();
}

/** Warnings and information go unsaid, and a fatal report throws Refused. */
inline void refuseFatalReports()
{
    Logger::setEnabled(Logger::LEVEL_WARN, false);
    Logger::setEnabled(Logger::LEVEL_INFO, false);
    Logger::set(Logger::LEVEL_ERROR, &refuseOnFatal);
}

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

#ifdef TESSERA_FUZZ_LEAK_CHECKED
/**
 * The blocks allocated while a refusable run goes on. A fatal report ends the engine where it
 * stands: what the run had half built is never handed back, and that is no leak, since the
 * process would end there. Thrown out of instead, the run leaves those blocks behind, and the
 * leak check is told to pass them over; a run that ends normally is checked as any other.
 */
class RunAllocations
{
public:
    static RunAllocations& get()
    {
        // Made on the first refusable run, never destroyed: the allocator's hooks may run until
        // the process is gone.
        if (!instance.load(std::memory_order_acquire))
            instance.store(new RunAllocations(), std::memory_order_release);
        return *instance.load(std::memory_order_acquire);
    }

    void start()
    {
        installHooks();
        _count.store(0, std::memory_order_relaxed);
        _recording.store(true, std::memory_order_release);
    }

    void stop() { _recording.store(false, std::memory_order_release); }

    /**
     * Every block the run allocated and still holds is left out of the leak check (the run's
     * freed blocks are no longer the allocator's live ones and are passed over).
     */
    void forgetRun()
    {
        const size_t count = std::min(_count.load(std::memory_order_acquire), CAPACITY);
        for (size_t i = 0; i < count; ++i)
            __lsan_ignore_object(const_cast<const void*>(_blocks[i]));
    }

private:
    // A run that allocates more than this leaves the rest to the leak check.
    static constexpr size_t CAPACITY = size_t(1) << 21;

    RunAllocations() : _blocks(new const volatile void*[CAPACITY]) {}

    static void installHooks()
    {
        static const bool installed = __sanitizer_install_malloc_and_free_hooks(&allocated, &freed) != 0;
        (void)installed;
    }

    // Run inside the allocator, on any thread: they record, and allocate nothing.
    static void allocated(const volatile void* block, size_t)
    {
        RunAllocations* self = instance.load(std::memory_order_acquire);
        if (!self || !self->_recording.load(std::memory_order_acquire))
            return;
        const size_t at = self->_count.fetch_add(1, std::memory_order_relaxed);
        if (at < CAPACITY)
            self->_blocks[at] = block;
    }
    static void freed(const volatile void*) {}

    static inline std::atomic<RunAllocations*> instance{nullptr};
    const volatile void** _blocks;
    std::atomic<size_t> _count{0};
    std::atomic<bool> _recording{false};
};
#endif

/** Runs `f`; a refusal ends it early and is no failure. True when `f` ran to its end. */
template <class F>
bool refusable(F f)
{
#ifdef TESSERA_FUZZ_LEAK_CHECKED
    RunAllocations& allocations = RunAllocations::get();
    allocations.start();
#endif
    bool finished = true;
    try
    {
        f();
    }
    catch (const Refused&)
    {
        finished = false;
    }
#ifdef TESSERA_FUZZ_LEAK_CHECKED
    allocations.stop();
    if (!finished)
        allocations.forgetRun();
#endif
    return finished;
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
