// The swap interval through whichever of the EXT, MESA and SGI entry points the driver has.

#include "platform/native/GlxInternal.h"
#include "platform/native/NativeTestSeam.h"

namespace tessera
{
namespace native
{
namespace
{

using SwapIntervalEXTProc = void (*)(Display*, GLXDrawable, int);
using SwapIntervalMESAProc = int (*)(unsigned int);
using SwapIntervalSGIProc = int (*)(int);

} // namespace

bool hasSwapInterval()
{
    // A test override answers instead of the driver.
    if (overrides().hasSwapInterval)
        return overrides().hasSwapInterval();
    // Any one of the three extensions is enough.
    return hasGlxExtension("GLX_EXT_swap_control") || hasGlxExtension("GLX_MESA_swap_control") ||
           hasGlxExtension("GLX_SGI_swap_control");
}

bool setSwapInterval(int interval)
{
    if (overrides().setSwapInterval)
        return overrides().setSwapInterval(interval);
    if (hasGlxExtension("GLX_EXT_swap_control"))
    {
        auto swap = reinterpret_cast<SwapIntervalEXTProc>(glxEntryPoint("glXSwapIntervalEXT"));
        // The EXT entry point acts on the current drawable; with none current, the MESA and SGI
        // routes are tried next.
        GLXDrawable drawable = glXGetCurrentDrawable();
        if (swap && drawable)
        {
            swap(display(), drawable, interval);
            return lastXError() == 0;
        }
    }
    if (hasGlxExtension("GLX_MESA_swap_control"))
        if (auto swap = reinterpret_cast<SwapIntervalMESAProc>(glxEntryPoint("glXSwapIntervalMESA")))
            return swap(static_cast<unsigned int>(interval)) == 0;
    // SGI's entry point cannot turn the interval off.
    if (hasGlxExtension("GLX_SGI_swap_control") && interval > 0)
        if (auto swap = reinterpret_cast<SwapIntervalSGIProc>(glxEntryPoint("glXSwapIntervalSGI")))
            return swap(interval) == 0;
    // False when no route was available or none applied.
    return false;
}

} // namespace native
} // namespace tessera
