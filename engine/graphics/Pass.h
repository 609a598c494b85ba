#pragma once

#include "graphics/RenderState.h"
#include "graphics/VertexAttributeBinding.h"

#include <cstdint>
#include <string>
#include <vector>

namespace tessera
{

class Effect;
class NodeCloneContext;
class Technique;
struct DrawRecord;
struct LoadError;

/** One way through the pipeline: a shader effect, its level of render state, and per mesh a vertex binding. */
class Pass : public RenderState
{
    friend class Material;
    friend class RenderState;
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
    /** Unbinds the vertex binding. */
    void unbind();

    /**
     * Fills in what this pass's chain gives a draw record: the effect, the binding's vertex
     * array, and the parameters, state blocks and override bits of the chain, gathered again
     * when the layout epoch has moved. False, with the record untouched, for a pass that a record
     * cannot draw (no effect, no vertex array, or a chain longer than a record holds): it is
     * drawn through bind and unbind.
     */
    bool gatherDrawRecord(DrawRecord* record);

private:
    Pass(const char* id, Technique* technique);
    ~Pass() override;
    Pass(const Pass&) = delete;
    Pass& operator=(const Pass&) = delete;

    /** Takes the cached effect of the two shader files; false for a missing path. */
    bool initialize(const char* vshPath, const char* fshPath, const char* defines);
    /**
     * As initialize, for a material file: a missing path warns and leaves the pass without an
     * effect; a shader that is refused is false with its report in `error`.
     */
    bool parseEffect(const char* vshPath, const char* fshPath, const char* defines, LoadError* error);
    /** Lets go of the effect and binding; false, with a warning, unless both paths are given. */
    bool clearEffect(const char* vshPath, const char* fshPath);

    Pass* clone(Technique* technique, NodeCloneContext& context) const;

    /** Gathers the parameters and state blocks of the chain, top level first. */
    void gatherChain();
    MaterialParameter* const* chainParameters() const
    {
        return _chainParameterCount <= INLINE_CHAIN_PARAMETERS ? _inlineChainParameters : _chainSpill.data();
    }

    static const unsigned int INLINE_CHAIN_PARAMETERS = 3;

    // Read by every draw: together, next to the render state's own fields.
    Effect* _effect = nullptr;
    // The binding's vertex array, bound without a visit to the binding; 0 without one.
    unsigned int _vertexArray = 0;
    // The chain's walk, gathered at the layout epoch `_chainEpoch`: a draw reads its parameters
    // from here rather than from each level's list (a few in place, more in `_chainSpill`).
    unsigned int _chainParameterCount = 0;
    MaterialParameter* _inlineChainParameters[INLINE_CHAIN_PARAMETERS] = {};
    // Where the chain's first automatic node matrix reads its node: asked for with the pass,
    // rather than after the parameter that leads there (a stale hint only costs a wasted ask).
    const void* _nodeBindingHint = nullptr;
    std::uint64_t _chainEpoch = 0;
    unsigned int _chainOverrideBits = 0;
    unsigned int _chainStateCount = 0;
    StateBlock* _chainStates[3] = {};
    std::vector<MaterialParameter*> _chainSpill;
    VertexAttributeBinding* _vaBinding = nullptr;
    Technique* _technique;
    std::string _id;
};

} // namespace tessera
