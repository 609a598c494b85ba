#pragma once

namespace tessera
{

/**
 * The process's link to a debugger: the debugger-output channel, whether a debugger is
 * attached, and breaking into it. The output channel is a replaceable hook so that tests can
 * capture what the engine sends there.
 */
namespace debugger
{

using OutputHook = void (*)(const char* text);

/** Sends text to the debugger output (a no-op unless a hook is installed). */
void output(const char* text);

/** Installs a hook for the debugger output; null restores the default no-op. */
void setOutputHook(OutputHook hook);

/** True when a tracer (a debugger) is attached to this process. */
bool isAttached();

/** Stops in the attached debugger; does nothing when none is attached. */
void breakIfAttached();

} // namespace debugger
} // namespace tessera
