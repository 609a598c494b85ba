// Pixel formats as GLX framebuffer configs: a pixel format is a 1-based index into the screen's
// configs. X fixes a window's visual at creation, so setting one re-creates the window.

#include "platform/native/GlxInternal.h"
#include "platform/native/NativeTestSeam.h"

#include <vector>

namespace tessera
{
namespace native
{
namespace
{

// Fetched once and cached; a config's position in this vector is its pixel format minus 1. An
// empty fetch leaves the vector empty, so the next call tries again.
std::vector<GLXFBConfig>& configs()
{
    static std::vector<GLXFBConfig> all;
    if (all.empty())
    {
        Display* dpy = display();
        int count = 0;
        GLXFBConfig* list = glXGetFBConfigs(dpy, DefaultScreen(dpy), &count);
        if (list)
        {
            all.assign(list, list + count);
            XFree(list);
        }
    }
    return all;
}

// Matches by handle equality and returns the 1-based index, or 0 when the config is not in the
// cached list.
int formatOf(GLXFBConfig config)
{
    const std::vector<GLXFBConfig>& all = configs();
    for (size_t i = 0; i < all.size(); ++i)
        if (all[i] == config)
            return static_cast<int>(i) + 1;
    return 0;
}

// The first config that fits a GLX attribute list, 0 for none.
int chooseConfig(const std::vector<int>& attributes)
{
    Display* dpy = display();
    int count = 0;
    GLXFBConfig* list = glXChooseFBConfig(dpy, DefaultScreen(dpy), attributes.data(), &count);
    int format = 0;
    if (list && count > 0)
        format = formatOf(list[0]);
    if (list)
        XFree(list);
    return format;
}

std::vector<int> baseAttributes(int colorBits, int depthBits, int stencilBits)
{
    // At 32 bits or more there are 8 bits per channel and 8 of alpha; below that, a third per
    // channel and no alpha, so 24 gives 8 and 16 gives 5.
    const int channel = colorBits >= 32 ? 8 : colorBits / 3;
    return {GLX_X_RENDERABLE, True,         GLX_DRAWABLE_TYPE, GLX_WINDOW_BIT,
            GLX_RENDER_TYPE,  GLX_RGBA_BIT, GLX_DOUBLEBUFFER,  True,
            GLX_RED_SIZE,     channel,      GLX_GREEN_SIZE,    channel,
            GLX_BLUE_SIZE,    channel,      GLX_ALPHA_SIZE,    colorBits >= 32 ? 8 : 0,
            GLX_DEPTH_SIZE,   depthBits,    GLX_STENCIL_SIZE,  stencilBits};
}

} // namespace

GLXFBConfig framebufferConfig(int format)
{
    const std::vector<GLXFBConfig>& all = configs();
    if (format < 1 || static_cast<size_t>(format) > all.size())
        return nullptr;
    return all[static_cast<size_t>(format) - 1];
}

int choosePixelFormat(DeviceContext* dc, const PixelFormatDescriptor& descriptor)
{
    if (!isWindow(dc))
        return 0;
    // The descriptor's flags are not read; the base attributes already ask for a double-buffered
    // RGBA window config.
    std::vector<int> attributes = baseAttributes(descriptor.colorBits, descriptor.depthBits, descriptor.stencilBits);
    attributes.push_back(None);
    return chooseConfig(attributes);
}

bool choosePixelFormatAttribs(DeviceContext* dc, const int* attributes, int& format, unsigned int& count)
{
    // A test override replaces the whole choice.
    if (overrides().choosePixelFormatAttribs)
        return overrides().choosePixelFormatAttribs(attributes, format, count);
    format = 0;
    count = 0;
    if (!isWindow(dc) || !attributes)
        return false;
    // Defaults for absent pairs: 32 colour, 24 depth and 8 stencil bits, with no multisampling.
    int samples = 0, sampleBuffers = 0, colorBits = 32, depthBits = 24, stencilBits = 8;
    // The list must end with PF_END. Pairs other than the five read here are skipped.
    for (const int* a = attributes; a[0] != PF_END; a += 2)
    {
        switch (a[0])
        {
        case PF_SAMPLES:
            samples = a[1];
            break;
        case PF_SAMPLE_BUFFERS:
            sampleBuffers = a[1];
            break;
        case PF_COLOR_BITS:
            colorBits = a[1];
            break;
        case PF_DEPTH_BITS:
            depthBits = a[1];
            break;
        case PF_STENCIL_BITS:
            stencilBits = a[1];
            break;
        default:
            break;
        }
    }
    std::vector<int> glx = baseAttributes(colorBits, depthBits, stencilBits);
    glx.insert(glx.end(), {GLX_SAMPLE_BUFFERS, sampleBuffers, GLX_SAMPLES, samples, None});
    format = chooseConfig(glx);
    // GLX takes the sample count as a minimum; the count asked for is the count wanted.
    if (format && getPixelFormatSamples(format) != samples)
        format = 0;
    count = format ? 1 : 0;
    return format != 0;
}

int getPixelFormatSamples(int format)
{
    GLXFBConfig config = framebufferConfig(format);
    if (!config)
        return 0;
    int buffers = 0, samples = 0;
    glXGetFBConfigAttrib(display(), config, GLX_SAMPLE_BUFFERS, &buffers);
    glXGetFBConfigAttrib(display(), config, GLX_SAMPLES, &samples);
    // A sample count counts only when the config has a sample buffer.
    return buffers > 0 ? samples : 0;
}

bool setPixelFormat(DeviceContext* dc, int format, const PixelFormatDescriptor&)
{
    GLXFBConfig config = framebufferConfig(format);
    if (!isWindow(dc) || !config)
        return false;
    Display* dpy = display();
    XVisualInfo* visual = glXGetVisualFromFBConfig(dpy, config);
    if (!visual)
        return false;
    // createXWindow works on the same dc. The old handles are kept so they can be freed once the
    // new window exists; if creation fails, the old window stays.
    const ::Window old = dc->xid;
    const Colormap oldColormap = dc->colormap;
    const bool created = createXWindow(dc, visual);
    XFree(visual);
    if (!created)
        return false;
    XDestroyWindow(dpy, old);
    XFreeColormap(dpy, oldColormap);
    // Flushes the destruction before the new format is recorded.
    XSync(dpy, False);
    dc->pixelFormat = format;
    return true;
}

bool hasAttribPixelFormat()
{
    // Framebuffer configs chosen by attributes came with GLX 1.3.
    int major = 0, minor = 0;
    // Needs 1.3 or later: 2.0 passes through the major check, 1.2 fails.
    return glXQueryVersion(display(), &major, &minor) && (major > 1 || minor >= 3);
}

} // namespace native
} // namespace tessera
