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

/** Names made a batch at a time, handed out one by one. */
class Reserve
{
public:
    static const unsigned int BATCH = 64;

    /** The next name, after `make(count, names)` makes a batch when none is left; 0 when it made none. */
    template <class Make>
    GLuint take(Make make)
    {
        if (_next == BATCH)
        {
            for (GLuint& name : _names)
                name = 0;
            make(static_cast<GLsizei>(BATCH), _names);
            _next = 0;
        }
        const GLuint name = _names[_next++];
        // A batch GL did not make (no context yet) is not handed out: the next call tries again.
        if (name == 0)
            _next = BATCH;
        return name;
    }

    /** `drop(count, names)` on the names not handed out. */
    template <class Drop>
    void release(Drop drop)
    {
        if (_next < BATCH)
            drop(static_cast<GLsizei>(BATCH - _next), _names + _next);
        _next = BATCH;
    }

private:
    GLuint _names[BATCH] = {};
    unsigned int _next = BATCH;
};

Reserve buffers;
Reserve vertexArrays;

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
    const GLuint buffer = buffers.take(
        [](GLsizei count, GLuint* names)
        {
            glGenBuffers(count, names);
            // A buffer's object is made at its first binding: each is bound once here, to a
            // target nothing else in the engine binds, and that target is put back.
            GLint previous = 0;
            glGetIntegerv(GL_COPY_READ_BUFFER_BINDING, &previous);
            for (GLsizei i = 0; i < count; ++i)
                glBindBuffer(GL_COPY_READ_BUFFER, names[i]);
            glBindBuffer(GL_COPY_READ_BUFFER, static_cast<GLuint>(previous));
        });
    glBindBuffer(target, buffer);
    glBufferData(target, static_cast<GLsizeiptr>(size), nullptr, usageOf(dynamic));
    return buffer;
}

unsigned int reserveVertexArrayName()
{
    if (!glGenVertexArrays)
        return 0;
    return vertexArrays.take([](GLsizei count, GLuint* names) { glGenVertexArrays(count, names); });
}

void releaseReservedNames()
{
    buffers.release([](GLsizei count, const GLuint* names) { glDeleteBuffers(count, names); });
    if (glDeleteVertexArrays)
        vertexArrays.release([](GLsizei count, const GLuint* names) { glDeleteVertexArrays(count, names); });
}

} // namespace tessera
