#pragma once

// The one place where tests replace parts of the native layer: the entries whose answers depend
// on the driver, the display or the passing of time, and the starting of other programs.

#include "platform/native/Native.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace tessera
{
namespace native
{

/** Replacements for the entries tests must vary; an empty function means the real one. */
struct Overrides
{
    // Multisample formats: the attribute-based pixel-format choice.
    std::function<bool(const int* attributes, int& format, unsigned int& count)> choosePixelFormatAttribs;
    // The swap interval.
    std::function<bool()> hasSwapInterval;
    std::function<bool(int interval)> setSwapInterval;
    // Display modes.
    std::function<bool(int index, DisplayMode& mode)> enumDisplaySettings;
    std::function<bool(const DisplayMode& mode, bool fullscreen)> changeDisplaySettings;
    // The clock.
    std::function<int64_t()> counter;
    std::function<int64_t()> frequency;
    std::function<void(unsigned int milliseconds)> sleep;
    // The URL spawner: starts a program with its argument vector; true when it was started.
    std::function<bool(const std::vector<std::string>& arguments)> spawn;
};

Overrides& overrides();

} // namespace native
} // namespace tessera
