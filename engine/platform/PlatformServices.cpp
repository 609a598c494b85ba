// What the game asks of the platform: vertical sync, multisampling, the cursor, URLs, the
// window's size and the clock.

#include "platform/PlatformInternal.h"

#include <GL/glew.h>

namespace tessera
{

// The flag is stored first and then forced off when no swap interval exists, so isVsync reports
// what is in effect.
void Platform::setVsync(bool enable)
{
    PlatformState& state = platformState();
    state.vsync = enable;
    if (native::hasSwapInterval())
        native::setSwapInterval(enable ? 1 : 0);
    else
        state.vsync = false;
}

bool Platform::isVsync()
{
    return platformState().vsync;
}

void Platform::setMultiSampling(bool enabled)
{
    PlatformState& state = platformState();
    // GL is touched only on a change; the starting flag comes from the pixel format chosen at
    // start-up.
    if (enabled == state.multiSampling)
        return;
    if (enabled)
        glEnable(GL_MULTISAMPLE);
    else
        glDisable(GL_MULTISAMPLE);
    state.multiSampling = enabled;
}

bool Platform::isMultiSampling()
{
    return platformState().multiSampling;
}

void Platform::setCursorVisible(bool visible)
{
    PlatformState& state = platformState();
    // Only a change reaches the native call, so repeated calls never stack shows or hides.
    if (visible == state.cursorVisible)
        return;
    native::showCursor(visible);
    state.cursorVisible = visible;
}

bool Platform::isCursorVisible()
{
    return platformState().cursorVisible;
}

bool Platform::launchURL(const char* url)
{
    if (!url || !*url)
        return false;
    return native::openURL(url);
}

bool Platform::getClientSize(unsigned int& width, unsigned int& height)
{
    native::Rect client;
    PlatformState& state = platformState();
    if (!state.window || !native::getClientRect(state.window, client))
        return false;
    width = static_cast<unsigned int>(client.right - client.left);
    height = static_cast<unsigned int>(client.bottom - client.top);
    return true;
}

int64_t Platform::getPerformanceCounter()
{
    return native::queryPerformanceCounter();
}

int64_t Platform::getPerformanceFrequency()
{
    return native::queryPerformanceFrequency();
}

} // namespace tessera
