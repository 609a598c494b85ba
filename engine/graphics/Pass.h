#pragma once

#include "graphics/RenderState.h"
#include "graphics/VertexAttributeBinding.h"

#include <string>

namespace tessera
{

class Effect;
class NodeCloneContext;
class Technique;

/** One way through the pipeline: a shader effect, its level of render state, and per mesh a vertex binding. */
class Pass : public RenderState
{
    friend class Material;
    friend class Technique;

public:
    const char* getId() const;
    Effect* getEffect() const;

    /** The binding of the mesh being drawn; null until a model or batch sets one. */
    VertexAttributeBinding* getVertexAttributeBinding() const;
    /** Takes a reference to the new binding and drops the old one; null clears. */
    void setVertexAttributeBinding(VertexAttributeBinding* binding);

    /** Binds the effect, the whole chain of render state, then the vertex binding. */
    void bind();
    // Inline: a binding with a vertex array has nothing to undo, and that is every draw where
    // the driver has them.
    void unbind()
    {
        if (_vaBinding && !_vertexArray)
            _vaBinding->unbind();
    }

private:
    Pass(const char* id, Technique* technique);
    ~Pass() override;
    Pass(const Pass&) = delete;
    Pass& operator=(const Pass&) = delete;

    /** Takes the cached effect of the two shader files; false for a missing path. */
    bool initialize(const char* vshPath, const char* fshPath, const char* defines);

    Pass* clone(Technique* technique, NodeCloneContext& context) const;

    // Read by every draw: first, next to the render state's own fields.
    Effect* _effect = nullptr;
    VertexAttributeBinding* _vaBinding = nullptr;
    // The binding's vertex array, bound without a visit to the binding; 0 without one.
    unsigned int _vertexArray = 0;
    Technique* _technique;
    std::string _id;
};

} // namespace tessera
