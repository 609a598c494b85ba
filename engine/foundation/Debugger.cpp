/*
 * Forwards debugger output to a hook kept in file-level state, and detects a debugger from the
 * TracerPid line of the process's status file, which breakIfAttached checks before raising
 * SIGTRAP.
 */
#include "foundation/Debugger.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace tessera
{
namespace debugger
{
namespace
{
OutputHook outputHook = nullptr;
}

void output(const char* text)
{
    if (outputHook)
        outputHook(text);
}

void setOutputHook(OutputHook hook)
{
    outputHook = hook;
}

bool isAttached()
{
    // A status file that cannot be opened, or one with no TracerPid line, counts as no debugger; a
    // TracerPid of 0 means no tracer, and any other number means one.
    std::FILE* status = std::fopen("/proc/self/status", "r");
    if (!status)
        return false;
    char line[256];
    bool attached = false;
    while (std::fgets(line, sizeof(line), status))
    {
        if (std::strncmp(line, "TracerPid:", 10) == 0)
        {
            attached = std::strtol(line + 10, nullptr, 10) != 0;
            break;
        }
    }
    std::fclose(status);
    return attached;
}

void breakIfAttached()
{
    if (isAttached())
        std::raise(SIGTRAP);
}

} // namespace debugger
} // namespace tessera
