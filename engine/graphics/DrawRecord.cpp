#include "graphics/DrawRecord.h"

#include "graphics/Effect.h"
#include "graphics/MaterialParameter.h"

#include <GL/glew.h>

namespace tessera
{

// Starts above the zero of a pass or model that has gathered nothing yet.
std::uint64_t DrawRecord::_layoutEpoch = 1;

void DrawRecord::prefetch() const
{
    for (unsigned int i = 0; i < parameterCount; ++i)
        parameters[i]->prefetch();
    if (nodeBindingHint)
        __builtin_prefetch(nodeBindingHint);
}

void DrawRecord::draw() const
{
    effect->bind();
    RenderState::bindChain(effect, parameters, parameterCount, states, stateCount, overrideBits);
    glBindVertexArray(vertexArray);
    // The index buffer is bound at every draw, though the vertex array keeps it: code of others
    // may have bound another into it since.
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, indexBuffer);
    if (indexType)
        glDrawElements(static_cast<GLenum>(mode), static_cast<GLsizei>(count), static_cast<GLenum>(indexType), nullptr);
    else
        glDrawArrays(static_cast<GLenum>(mode), 0, static_cast<GLsizei>(count));
    glBindVertexArray(0);
}

} // namespace tessera
