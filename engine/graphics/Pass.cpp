/*
 * Gives a technique one way to draw: a pass holds a reference to one effect and one vertex
 * attribute binding, and is the lowest level of a RenderState chain whose parent is its technique.
 * gatherChain walks up to three levels and caches their parameters, state blocks and override
 * bits, stamped with DrawRecord's layout epoch. bind and gatherDrawRecord gather again whenever
 * that epoch has moved since. A draw goes either through bind and unbind, or through a DrawRecord
 * filled by gatherDrawRecord when the chain fits one.
 */
#include "graphics/Pass.h"

#include "foundation/Logger.h"
#include "graphics/DrawRecord.h"
#include "graphics/Effect.h"
#include "graphics/MaterialParameter.h"
#include "graphics/Technique.h"
#include "graphics/VertexAttributeBinding.h"

#include <GL/glew.h>

#include <algorithm>

namespace tessera
{

// A null id becomes the empty string, so getId never returns null.
Pass::Pass(const char* id, Technique* technique) : _technique(technique), _id(id ? id : "")
{
    // Linking the technique as parent is what lets gatherChain walk from the pass up through the
    // technique.
    _parent = technique;
}

Pass::~Pass()
{
    safeRelease(_effect);
    safeRelease(_vaBinding);
}

bool Pass::initialize(const char* vshPath, const char* fshPath, const char* defines)
{
    // clearEffect releases the old effect and binding even when a path is missing, so a refused
    // call leaves the pass with no effect.
    if (!clearEffect(vshPath, fshPath))
        return false;
    _effect = Effect::createFromFile(vshPath, fshPath, defines);
    return true;
}

bool Pass::parseEffect(const char* vshPath, const char* fshPath, const char* defines, LoadError* error)
{
    // A missing path is reported only by clearEffect's warning; true lets the material load go on
    // with this pass left without an effect.
    if (!clearEffect(vshPath, fshPath))
        return true;
    return Effect::parseFile(vshPath, fshPath, defines, &_effect, error);
}

bool Pass::clearEffect(const char* vshPath, const char* fshPath)
{
    safeRelease(_effect);
    safeRelease(_vaBinding);
    // The cached vertex array belonged to the binding just released.
    _vertexArray = 0;
    if (vshPath && fshPath)
        return true;
    TESSERA_WARN("Pass '%s' needs both a vertex and a fragment shader path.", _id.c_str());
    return false;
}

const char* Pass::getId() const
{
    return _id.c_str();
}

Effect* Pass::getEffect() const
{
    return _effect;
}

VertexAttributeBinding* Pass::getVertexAttributeBinding() const
{
    return _vaBinding;
}

void Pass::setVertexAttributeBinding(VertexAttributeBinding* binding)
{
    // Setting the same binding again keeps every draw record valid.
    if (binding == _vaBinding)
        return;
    if (binding)
        binding->addRef();
    safeRelease(_vaBinding);
    _vaBinding = binding;
    // Caching the vertex array lets bind use it directly; 0 makes bind fall back to the binding's
    // own bind.
    _vertexArray = binding ? binding->getVertexArrayObject() : 0;
    // Draw records hold the binding's vertex array.
    DrawRecord::invalidateAll();
}

void Pass::bind()
{
    if (!_effect)
        return;
    _effect->bind();
    RenderState::bind(this);
    if (_vertexArray)
        glBindVertexArray(_vertexArray);
    else if (_vaBinding)
        _vaBinding->bind();
}

void Pass::unbind()
{
    if (_vertexArray)
        glBindVertexArray(0);
    else if (_vaBinding)
        _vaBinding->unbind();
}

void Pass::gatherChain()
{
    // At most three levels are taken, matching the three slots of _chainStates.
    RenderState* chain[3] = {};
    unsigned int depth = 0;
    for (RenderState* level = this; level && depth < 3; level = level->_parent)
        chain[depth++] = level;

    _chainSpill.clear();
    _chainParameterCount = 0;
    _chainStateCount = 0;
    _chainOverrideBits = 0;
    _nodeBindingHint = nullptr;
    size_t total = 0;
    for (unsigned int i = 0; i < depth; ++i)
        total += chain[i]->_parameters.size();
    // Example: the pass has 2 parameters, its technique 1 and the level above 2, so total is 5,
    // above 3: the spill vector is reserved and out stays null.
    if (total > INLINE_CHAIN_PARAMETERS)
        _chainSpill.reserve(total);
    MaterialParameter** out = total > INLINE_CHAIN_PARAMETERS ? nullptr : _inlineChainParameters;
    // Levels are taken from the top down, so the pass's own parameters and state block come last
    // and are sent last.
    while (depth > 0)
    {
        RenderState* level = chain[--depth];
        for (MaterialParameter* parameter : level->_parameters)
        {
            // Only the first automatic node matrix met, in top-first order, sets the hint.
            if (const RenderState* state = parameter->_autoMatrix ? parameter->_autoState.get() : nullptr)
                if (!_nodeBindingHint)
                    _nodeBindingHint = &state->_nodeBinding;
            if (out)
                out[_chainParameterCount] = parameter;
            else
                _chainSpill.push_back(parameter);
            ++_chainParameterCount;
        }
        if (level->_state)
        {
            _chainStates[_chainStateCount++] = level->_state;
            _chainOverrideBits |= level->_state->getOverrideBits();
        }
    }
    _chainEpoch = DrawRecord::layoutEpoch();
}

bool Pass::gatherDrawRecord(DrawRecord* record)
{
    if (_chainEpoch != DrawRecord::layoutEpoch())
        gatherChain();
    // Checked before any write, so a false return leaves the record as it was.
    if (!_effect || !_vertexArray || _chainParameterCount > DrawRecord::CHAIN || _chainStateCount > DrawRecord::CHAIN)
        return false;
    record->vertexArray = _vertexArray;
    record->overrideBits = _chainOverrideBits;
    record->parameterCount = static_cast<unsigned char>(_chainParameterCount);
    std::copy_n(chainParameters(), _chainParameterCount, record->parameters);
    record->stateCount = static_cast<unsigned char>(_chainStateCount);
    std::copy_n(_chainStates, _chainStateCount, record->states);
    record->nodeBindingHint = _nodeBindingHint;
    record->effect = _effect;
    return true;
}

Pass* Pass::clone(Technique* technique, NodeCloneContext& context) const
{
    Pass* pass = new Pass(_id.c_str(), technique);
    // The clone shares the effect with its own reference; it gets no binding, so it has no vertex
    // array until one is set.
    pass->_effect = _effect;
    if (_effect)
        _effect->addRef();
    RenderState::cloneInto(pass, context);
    return pass;
}

} // namespace tessera
