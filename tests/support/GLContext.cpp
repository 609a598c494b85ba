#include "support/GLContext.h"

#include "platform/PlatformInternal.h"

#include <cstdlib>
#include <cstring>

#include <dlfcn.h>
#include <link.h>

namespace tessera
{
namespace test
{
namespace
{

// Ends the context and closes the display before the process's exit-time checks run (this
// handler is registered after LeakSanitizer's, so it runs first): the software renderer then
// joins its worker threads, and the leak check finds the process with one thread and no context.
// The GL driver's libraries stay loaded once the display closes: what they keep for the life of
// the process is then still theirs by name, as the leak suppressions expect.
int keepDriverLoaded(dl_phdr_info* info, size_t, void*)
{
    const char* name = info->dlpi_name;
    if (name && (std::strstr(name, "_dri.so") || std::strstr(name, "libgallium") || std::strstr(name, "libLLVM")))
        dlopen(name, RTLD_LAZY | RTLD_NOLOAD | RTLD_NODELETE);
    return 0;
}

void releaseContext()
{
    PlatformState& state = platformState();
    if (state.context)
        native::deleteContext(state.context);
    state.context = nullptr;
    dl_iterate_phdr(&keepDriverLoaded, nullptr);
    native::disconnect();
}

} // namespace

bool GLContext::require()
{
    PlatformState& state = platformState();
    if (state.context && native::isWindow(state.window))
        return true;
    if (!native::hasDisplay())
    {
        const char* display = std::getenv("DISPLAY");
        ADD_FAILURE() << "GL tests need an X display; DISPLAY is '" << (display ? display : "") << "'.";
        return false;
    }
    native::connect();
    native::registerClass("tessera", windowProcedure);
    WindowParameters parameters;
    parameters.rect = {0, 0, WIDTH, HEIGHT};
    parameters.title = "tessera test";
    if (!initializeGL(&parameters))
    {
        ADD_FAILURE() << "initializeGL failed.";
        return false;
    }
    native::showWindow(state.window);
    std::atexit(releaseContext);
    return true;
}

native::Window* GLContext::window()
{
    return platformState().window;
}

} // namespace test
} // namespace tessera
