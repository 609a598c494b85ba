// GL contexts through GLX: legacy, and attribute-based (the version only, no profile or flags).

#include "platform/native/GlxInternal.h"

#include <cstring>
#include <vector>

namespace tessera
{
namespace native
{
namespace
{

using CreateContextAttribsProc = GLXContext (*)(Display*, GLXFBConfig, GLXContext, Bool, const int*);

} // namespace

// Only whole, space-separated names count, so a name that is a prefix of a longer extension does
// not match. Each partial hit resumes the search past it. A null extension string gives false.
bool hasGlxExtension(const char* name)
{
    Display* dpy = display();
    const char* extensions = glXQueryExtensionsString(dpy, DefaultScreen(dpy));
    if (!extensions)
        return false;
    const size_t length = std::strlen(name);
    for (const char* at = std::strstr(extensions, name); at; at = std::strstr(at + length, name))
        if ((at == extensions || at[-1] == ' ') && (at[length] == ' ' || at[length] == '\0'))
            return true;
    return false;
}

void* glxEntryPoint(const char* name)
{
    return reinterpret_cast<void*>(glXGetProcAddressARB(reinterpret_cast<const GLubyte*>(name)));
}

bool hasAttribContext()
{
    // Requires both the advertised extension and a resolvable entry point.
    return hasGlxExtension("GLX_ARB_create_context") && glxEntryPoint("glXCreateContextAttribsARB") != nullptr;
}

GLContext createContext(DeviceContext* dc)
{
    // framebufferConfig returns null for a pixelFormat outside the 1-based range, so a window
    // without a valid format gets no context.
    GLXFBConfig config = isWindow(dc) ? framebufferConfig(dc->pixelFormat) : nullptr;
    if (!config)
        return nullptr;
    GLXContext context = glXCreateNewContext(display(), config, GLX_RGBA_TYPE, nullptr, True);
    // Any recorded X error makes the result null.
    return lastXError() == 0 ? context : nullptr;
}

GLContext createContextAttribs(DeviceContext* dc, GLContext share, const int* attributes)
{
    GLXFBConfig config = isWindow(dc) ? framebufferConfig(dc->pixelFormat) : nullptr;
    auto create = reinterpret_cast<CreateContextAttribsProc>(glxEntryPoint("glXCreateContextAttribsARB"));
    if (!config || !create)
        return nullptr;
    std::vector<int> glx;
    // Only the major and minor version pairs are translated; other pairs are skipped. A null list
    // yields just the None terminator.
    for (const int* a = attributes; a && a[0] != CONTEXT_END; a += 2)
    {
        if (a[0] == CONTEXT_MAJOR_VERSION)
            glx.insert(glx.end(), {GLX_CONTEXT_MAJOR_VERSION_ARB, a[1]});
        else if (a[0] == CONTEXT_MINOR_VERSION)
            glx.insert(glx.end(), {GLX_CONTEXT_MINOR_VERSION_ARB, a[1]});
    }
    glx.push_back(None);
    GLXContext context = create(display(), config, static_cast<GLXContext>(share), True, glx.data());
    if (lastXError() != 0)
        return nullptr;
    return context;
}

bool makeCurrent(DeviceContext* dc, GLContext context)
{
    // A null context releases the current one; dc is not examined.
    if (!context)
        return glXMakeCurrent(display(), None, nullptr) == True;
    if (!isWindow(dc))
        return false;
    return glXMakeCurrent(display(), dc->xid, static_cast<GLXContext>(context)) == True && lastXError() == 0;
}

bool deleteContext(GLContext context)
{
    if (!context)
        return false;
    Display* dpy = display();
    // The context is unbound first when it is current.
    if (glXGetCurrentContext() == static_cast<GLXContext>(context))
        glXMakeCurrent(dpy, None, nullptr);
    glXDestroyContext(dpy, static_cast<GLXContext>(context));
    return true;
}

bool swapBuffers(DeviceContext* dc)
{
    if (!isWindow(dc))
        return false;
    glXSwapBuffers(display(), dc->xid);
    return true;
}

} // namespace native
} // namespace tessera
