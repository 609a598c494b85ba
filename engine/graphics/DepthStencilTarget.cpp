/*
 * Creates depth and depth-stencil render buffers for frame buffers and keeps every created target
 * in one process-wide list, so a target can be found again by its id; the destructor deletes the
 * target's GL buffers and takes it out of the list. create first asks for a packed buffer with 24
 * depth bits and 8 stencil bits, and reads the GL error to see whether the driver accepted it.
 * Otherwise it makes a separate depth buffer, 24-bit when the extension is listed and 16-bit when
 * not, plus an 8-bit stencil buffer when DEPTH_STENCIL was asked for.
 */
#include "graphics/DepthStencilTarget.h"

#include <GL/glew.h>

#include <algorithm>
#include <cstring>
#include <vector>

namespace tessera
{
namespace
{

std::vector<DepthStencilTarget*>& depthStencilTargets()
{
    // Allocated once and never freed, so the list stays usable for a target destroyed during
    // static teardown, after ordinary statics may already be gone.
    static auto* list = new std::vector<DepthStencilTarget*>();
    return *list;
}

/** Errors left behind by earlier calls would read as this call's failure. */
void drainErrors()
{
    // Capped at 64 reads so the loop ends even if the driver keeps reporting errors; each read
    // clears one recorded error flag.
    for (int i = 0; i < 64 && glGetError() != GL_NO_ERROR; ++i)
    {
    }
}

bool hasExtension(const char* name)
{
    // The extension string of a core context is gone; list them one by one there.
    const char* all = reinterpret_cast<const char*>(glGetString(GL_EXTENSIONS));
    if (all)
    {
        const size_t length = std::strlen(name);
        // A hit counts only as a whole space-separated token. Searching for GL_OES_depth24 in
        // "GL_OES_depth24x GL_OES_depth24" rejects the first hit, whose next character is 'x', and
        // accepts the second.
        for (const char* at = std::strstr(all, name); at; at = std::strstr(at + 1, name))
        {
            if ((at == all || at[-1] == ' ') && (at[length] == ' ' || at[length] == '\0'))
                return true;
        }
        return false;
    }
    // A null string means the query was refused, which records a GL error; it is cleared here so
    // later checks, such as the one in create, do not read it as their own.
    drainErrors();
    GLint count = 0;
    glGetIntegerv(GL_NUM_EXTENSIONS, &count);
    // glGetStringi is a loaded function pointer that can be null where the context lacks it, so it
    // is checked before each call.
    for (GLint i = 0; glGetStringi && i < count; ++i)
    {
        const char* extension = reinterpret_cast<const char*>(glGetStringi(GL_EXTENSIONS, static_cast<GLuint>(i)));
        if (extension && std::strcmp(extension, name) == 0)
            return true;
    }
    return false;
}

const EnumName formatNames[] = {{"DEPTH", DepthStencilTarget::DEPTH},
                                {"DEPTH_STENCIL", DepthStencilTarget::DEPTH_STENCIL}};

} // namespace

template <>
const EnumTable& enumTable<DepthStencilTarget::Format>()
{
    static const EnumTable table = makeEnumTable("DepthStencilTarget::Format", formatNames);
    return table;
}

DepthStencilTarget::DepthStencilTarget(const char* id, Format format, unsigned int width, unsigned int height)
    : _id(id ? id : ""), _format(format), _width(width), _height(height)
{
}

DepthStencilTarget::~DepthStencilTarget()
{
    if (_depthBuffer)
        glDeleteRenderbuffers(1, &_depthBuffer);
    if (_stencilBuffer)
        glDeleteRenderbuffers(1, &_stencilBuffer);
    auto& list = depthStencilTargets();
    auto found = std::find(list.begin(), list.end(), this);
    if (found != list.end())
        list.erase(found);
}

DepthStencilTarget* DepthStencilTarget::create(const char* id, Format format, unsigned int width, unsigned int height)
{
    auto* target = new DepthStencilTarget(id, format, width, height);
    const auto w = static_cast<GLsizei>(width);
    const auto h = static_cast<GLsizei>(height);

    glGenRenderbuffers(1, &target->_depthBuffer);
    glBindRenderbuffer(GL_RENDERBUFFER, target->_depthBuffer);
    // Stale errors are cleared first, so the check below reflects only this storage call.
    drainErrors();
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, w, h);
    if (glGetError() == GL_NO_ERROR)
    {
        target->_packed = true;
    }
    else if (hasExtension("GL_OES_packed_depth_stencil"))
    {
        glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, w, h);
        target->_packed = true;
    }
    else
    {
        glRenderbufferStorage(GL_RENDERBUFFER,
                              hasExtension("GL_OES_depth24") ? GL_DEPTH_COMPONENT24 : GL_DEPTH_COMPONENT16, w, h);
        // A stencil buffer is made only when one is asked for; a DEPTH target has none, and
        // getStencilBuffer stays 0.
        if (format == DEPTH_STENCIL)
        {
            glGenRenderbuffers(1, &target->_stencilBuffer);
            glBindRenderbuffer(GL_RENDERBUFFER, target->_stencilBuffer);
            glRenderbufferStorage(GL_RENDERBUFFER, GL_STENCIL_INDEX8, w, h);
        }
    }
    // Registered only once its storage is set up. Ids may repeat, and a lookup then returns the
    // first target listed.
    depthStencilTargets().push_back(target);
    return target;
}

DepthStencilTarget* DepthStencilTarget::getDepthStencilTarget(const char* id)
{
    if (!id)
        return nullptr;
    for (DepthStencilTarget* target : depthStencilTargets())
    {
        if (target->_id == id)
            return target;
    }
    return nullptr;
}

const char* DepthStencilTarget::getId() const
{
    return _id.c_str();
}

DepthStencilTarget::Format DepthStencilTarget::getFormat() const
{
    return _format;
}

unsigned int DepthStencilTarget::getWidth() const
{
    return _width;
}

unsigned int DepthStencilTarget::getHeight() const
{
    return _height;
}

bool DepthStencilTarget::isPacked() const
{
    return _packed;
}

} // namespace tessera
