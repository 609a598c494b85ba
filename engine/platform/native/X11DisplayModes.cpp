// Display modes through XRandR.

#include "platform/native/NativeTestSeam.h"
#include "platform/native/X11Internal.h"

#include <X11/extensions/Xrandr.h>

namespace tessera
{
namespace native
{
namespace
{

// The depth itself is returned when no pixmap format lists it; otherwise the last listed format of
// that depth wins, e.g. a depth-24 format stored in 32 bits gives 32.
int bitsPerPixel(Display* dpy, int depth)
{
    int count = 0;
    XPixmapFormatValues* formats = XListPixmapFormats(dpy, &count);
    int bits = depth;
    for (int i = 0; i < count; ++i)
        if (formats[i].depth == depth)
            bits = formats[i].bits_per_pixel;
    if (formats)
        XFree(formats);
    return bits;
}

int screenBitsPerPixel(Display* dpy)
{
    return bitsPerPixel(dpy, DefaultDepth(dpy, DefaultScreen(dpy)));
}

} // namespace

// The index runs over every mode the server reports across all outputs, so it can name the same
// size more than once; out-of-range or negative indices give false. XRandR modes carry no depth,
// so bitsPerPixel is always the current screen's.
bool enumDisplaySettings(int index, DisplayMode& mode)
{
    if (overrides().enumDisplaySettings)
        return overrides().enumDisplaySettings(index, mode);
    Display* dpy = display();
    XRRScreenResources* resources = XRRGetScreenResources(dpy, DefaultRootWindow(dpy));
    if (!resources)
        return false;
    const bool found = index >= 0 && index < resources->nmode;
    if (found)
    {
        mode.width = static_cast<int>(resources->modes[index].width);
        mode.height = static_cast<int>(resources->modes[index].height);
        mode.bitsPerPixel = screenBitsPerPixel(dpy);
    }
    XRRFreeScreenResources(resources);
    return found;
}

// A mode of another bit depth is refused, since only the size can change. Each CRTC with at least
// one output is tried in order: the first mode of the asked size is set on it, keeping its
// position, rotation and outputs, and the walk stops at the first success. fullscreen is only
// passed to the override.
bool changeDisplaySettings(const DisplayMode& mode, bool fullscreen)
{
    if (overrides().changeDisplaySettings)
        return overrides().changeDisplaySettings(mode, fullscreen);
    Display* dpy = display();
    if (mode.bitsPerPixel != screenBitsPerPixel(dpy))
        return false;
    XRRScreenResources* resources = XRRGetScreenResources(dpy, DefaultRootWindow(dpy));
    if (!resources)
        return false;
    bool changed = false;
    for (int c = 0; c < resources->ncrtc && !changed; ++c)
    {
        XRRCrtcInfo* crtc = XRRGetCrtcInfo(dpy, resources, resources->crtcs[c]);
        if (!crtc)
            continue;
        for (int m = 0; m < resources->nmode && crtc->noutput > 0; ++m)
        {
            const XRRModeInfo& info = resources->modes[m];
            if (static_cast<int>(info.width) != mode.width || static_cast<int>(info.height) != mode.height)
                continue;
            changed = XRRSetCrtcConfig(dpy, resources, resources->crtcs[c], CurrentTime, crtc->x, crtc->y, info.id,
                                       crtc->rotation, crtc->outputs, crtc->noutput) == Success;
            break;
        }
        XRRFreeCrtcInfo(crtc);
    }
    XRRFreeScreenResources(resources);
    return changed;
}

} // namespace native
} // namespace tessera
