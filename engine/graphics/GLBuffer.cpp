#include "graphics/GLBuffer.h"

#include <GL/glew.h>

namespace tessera
{

namespace
{

GLenum usageOf(bool dynamic)
{
    return dynamic ? GL_DYNAMIC_DRAW : GL_STATIC_DRAW;
}

} // namespace

void fillBuffer(unsigned int target, unsigned int buffer, const void* data, unsigned int start, unsigned int count,
                unsigned int totalCount, unsigned int elementSize, bool dynamic)
{
    glBindBuffer(target, buffer);
    if (start == 0 && count == 0)
    {
        glBufferData(target, static_cast<GLsizeiptr>(totalCount) * elementSize, data, usageOf(dynamic));
        return;
    }
    if (count == 0)
        count = totalCount - start;
    glBufferSubData(target, static_cast<GLintptr>(start) * elementSize, static_cast<GLsizeiptr>(count) * elementSize,
                    data);
}

unsigned int createBuffer(unsigned int target, unsigned long size, bool dynamic)
{
    GLuint buffer = 0;
    glGenBuffers(1, &buffer);
    glBindBuffer(target, buffer);
    glBufferData(target, static_cast<GLsizeiptr>(size), nullptr, usageOf(dynamic));
    return buffer;
}

} // namespace tessera
