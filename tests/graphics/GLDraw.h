#pragma once

// Drawing and read-back for the graphics GL tests: a mesh's elements are fed to the effect's
// attributes by their usual names, and pixels are read from the window's back buffer.

#include "graphics/Effect.h"
#include "graphics/Mesh.h"
#include "graphics/MeshPart.h"
#include "graphics/RenderState.h"
#include "graphics/StateBlock.h"
#include "support/GLContext.h"

#include <GL/glew.h>

#include <array>
#include <string>

namespace graphicstest
{

using Pixel = std::array<unsigned char, 4>;

inline std::string attributeName(unsigned int usage)
{
    switch (usage)
    {
    case tessera::VertexFormat::POSITION:
        return "a_position";
    case tessera::VertexFormat::NORMAL:
        return "a_normal";
    case tessera::VertexFormat::COLOR:
        return "a_color";
    case tessera::VertexFormat::TEXCOORD0:
        return "a_texCoord";
    default:
        return "";
    }
}

inline void bindAttributes(tessera::Mesh* mesh, tessera::Effect* effect)
{
    const tessera::VertexFormat& format = mesh->getVertexFormat();
    glBindBuffer(GL_ARRAY_BUFFER, mesh->getVertexBuffer());
    size_t offset = 0;
    for (unsigned int i = 0; i < format.getElementCount(); ++i)
    {
        const tessera::VertexFormat::Element& element = format.getElement(i);
        const int location = effect->getVertexAttribute(attributeName(element.usage).c_str());
        if (location >= 0)
        {
            glEnableVertexAttribArray(static_cast<GLuint>(location));
            glVertexAttribPointer(static_cast<GLuint>(location), static_cast<GLint>(element.size), GL_FLOAT, GL_FALSE,
                                  static_cast<GLsizei>(format.getVertexSize()), reinterpret_cast<const void*>(offset));
        }
        offset += element.size * sizeof(float);
    }
}

inline void unbindAttributes()
{
    for (GLuint i = 0; i < 8; ++i)
        glDisableVertexAttribArray(i);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
}

/** Draws the mesh's parts, or the whole vertex range when it has none. */
inline void drawMesh(tessera::Mesh* mesh, tessera::Effect* effect)
{
    effect->bind();
    bindAttributes(mesh, effect);
    if (mesh->getPartCount() == 0)
        glDrawArrays(mesh->getPrimitiveType(), 0, static_cast<GLsizei>(mesh->getVertexCount()));
    for (unsigned int i = 0; i < mesh->getPartCount(); ++i)
    {
        tessera::MeshPart* part = mesh->getPart(i);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, part->getIndexBuffer());
        glDrawElements(part->getPrimitiveType(), static_cast<GLsizei>(part->getIndexCount()), part->getIndexFormat(),
                       nullptr);
    }
    unbindAttributes();
}

/**
 * Clears the window to black with every fixed-function state at its default. The states go back
 * through the render-state cache, never behind it: a state turned off behind the cache's back
 * would not be turned on again by the next block that believes it on (in this test or a later
 * one of the same process).
 */
inline void clearScreen()
{
    glViewport(0, 0, tessera::test::GLContext::WIDTH, tessera::test::GLContext::HEIGHT);
    tessera::RenderState::StateBlock::restore(0);
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
}

/** The pixel at window coordinates (origin bottom left). */
inline Pixel readPixel(int x, int y)
{
    Pixel pixel{};
    glFinish();
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(x, y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, pixel.data());
    return pixel;
}

/** The pixel at a point of clip space, x and y in [-1, 1]. */
inline Pixel readClipPixel(float x, float y)
{
    const int px = static_cast<int>((x + 1) * 0.5f * tessera::test::GLContext::WIDTH);
    const int py = static_cast<int>((y + 1) * 0.5f * tessera::test::GLContext::HEIGHT);
    return readPixel(px, py);
}

/** The bytes of a GL buffer, read back through the array-buffer binding. */
template <class T>
std::vector<T> bufferContents(GLenum target, GLuint buffer)
{
    glBindBuffer(target, buffer);
    GLint size = 0;
    glGetBufferParameteriv(target, GL_BUFFER_SIZE, &size);
    std::vector<T> contents(static_cast<size_t>(size) / sizeof(T));
    glGetBufferSubData(target, 0, static_cast<GLsizeiptr>(contents.size() * sizeof(T)), contents.data());
    glBindBuffer(target, 0);
    return contents;
}

inline GLint bufferParameter(GLenum target, GLuint buffer, GLenum name)
{
    glBindBuffer(target, buffer);
    GLint value = 0;
    glGetBufferParameteriv(target, name, &value);
    glBindBuffer(target, 0);
    return value;
}

/** Vertex and fragment shaders in the engine's dialect: no #version, defines come first. */
const char* const COLOR_VERTEX_SHADER = R"(
attribute vec2 a_position;
attribute vec3 a_color;
varying vec3 v_color;
void main()
{
    v_color = a_color;
    gl_Position = vec4(a_position, 0.0, 1.0);
}
)";

const char* const COLOR_FRAGMENT_SHADER = R"(
varying vec3 v_color;
void main()
{
    gl_FragColor = vec4(v_color, 1.0);
}
)";

/** The position through the `u_worldViewProjectionMatrix` uniform, as a node's auto binding places it. */
const char* const PLACED_VERTEX_SHADER = R"(attribute vec4 a_position;
uniform mat4 u_worldViewProjectionMatrix;
void main()
{
    gl_Position = u_worldViewProjectionMatrix * a_position;
}
)";

/** One colour for every fragment, from the `u_color` uniform. */
const char* const FLAT_FRAGMENT_SHADER = R"(uniform vec4 u_color;
void main()
{
    gl_FragColor = u_color;
}
)";

} // namespace graphicstest
