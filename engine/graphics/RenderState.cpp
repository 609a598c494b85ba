/*
 * Keeps one level of a material chain: named parameters, an optional state block, and a map from
 * uniform names to auto binding names that clones share until one of them writes to it. When a
 * node is bound, each auto binding is applied: registered resolvers are asked first, then built-in
 * getters that read matrices, camera positions, the skin palette or the scene's ambient colour
 * from that node. Every change to parameters, state blocks or node matrix bindings calls
 * DrawRecord::invalidateAll, and passes gather their chains again whenever DrawRecord::layoutEpoch
 * differs from the one they stamped. bind sends a pass's gathered parameters then state blocks,
 * stopping if the epoch moves part way. The enum tables give names to the render state
 * enumerations.
 */
#include "graphics/RenderState.h"

#include "foundation/Logger.h"
#include "graphics/DrawRecord.h"
#include "graphics/MaterialParameter.h"
#include "graphics/MeshSkin.h"
#include "graphics/Model.h"
#include "graphics/Pass.h"
#include "graphics/StateBlock.h"
#include "graphics/Technique.h"
#include "math/Matrix.h"
#include "math/Vector3.h"
#include "math/Vector4.h"
#include "scene/Camera.h"
#include "scene/Node.h"
#include "scene/Scene.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace tessera
{

namespace
{

// Reporter names are part of the log format that tests and log readers match, so they are fixed
// text rather than the name of whichever function happens to send the report.
const char* const RENDER_STATE_APPLY_AUTO_BINDING_REPORTER = "tessera::RenderState::applyAutoBinding";

// Resolvers are asked in registration order, and the first whose resolveAutoBinding returns true
// ends the search.
std::vector<RenderState::AutoBindingResolver*>& resolvers()
{
    // Never freed: statics must stay trivially destructible.
    static auto* list = new std::vector<RenderState::AutoBindingResolver*>();
    return *list;
}

// applyAutoBinding turns an auto binding name back into its value through this table, then asks
// matrixGetter whether that value has a node matrix getter.
const EnumName autoBindingNames[] = {
    {"NONE", RenderState::NONE},
    {"WORLD_MATRIX", RenderState::WORLD_MATRIX},
    {"VIEW_MATRIX", RenderState::VIEW_MATRIX},
    {"PROJECTION_MATRIX", RenderState::PROJECTION_MATRIX},
    {"WORLD_VIEW_MATRIX", RenderState::WORLD_VIEW_MATRIX},
    {"VIEW_PROJECTION_MATRIX", RenderState::VIEW_PROJECTION_MATRIX},
    {"WORLD_VIEW_PROJECTION_MATRIX", RenderState::WORLD_VIEW_PROJECTION_MATRIX},
    {"INVERSE_TRANSPOSE_WORLD_MATRIX", RenderState::INVERSE_TRANSPOSE_WORLD_MATRIX},
    {"INVERSE_TRANSPOSE_WORLD_VIEW_MATRIX", RenderState::INVERSE_TRANSPOSE_WORLD_VIEW_MATRIX},
    {"CAMERA_WORLD_POSITION", RenderState::CAMERA_WORLD_POSITION},
    {"CAMERA_VIEW_POSITION", RenderState::CAMERA_VIEW_POSITION},
    {"MATRIX_PALETTE", RenderState::MATRIX_PALETTE},
    {"SCENE_AMBIENT_COLOR", RenderState::SCENE_AMBIENT_COLOR},
};

const EnumName blendNames[] = {
    {"BLEND_ZERO", RenderState::BLEND_ZERO},
    {"BLEND_ONE", RenderState::BLEND_ONE},
    {"BLEND_SRC_COLOR", RenderState::BLEND_SRC_COLOR},
    {"BLEND_ONE_MINUS_SRC_COLOR", RenderState::BLEND_ONE_MINUS_SRC_COLOR},
    {"BLEND_SRC_ALPHA", RenderState::BLEND_SRC_ALPHA},
    {"BLEND_ONE_MINUS_SRC_ALPHA", RenderState::BLEND_ONE_MINUS_SRC_ALPHA},
    {"BLEND_DST_ALPHA", RenderState::BLEND_DST_ALPHA},
    {"BLEND_ONE_MINUS_DST_ALPHA", RenderState::BLEND_ONE_MINUS_DST_ALPHA},
    {"BLEND_DST_COLOR", RenderState::BLEND_DST_COLOR},
    {"BLEND_ONE_MINUS_DST_COLOR", RenderState::BLEND_ONE_MINUS_DST_COLOR},
    {"BLEND_SRC_ALPHA_SATURATE", RenderState::BLEND_SRC_ALPHA_SATURATE},
    {"BLEND_CONSTANT_ALPHA", RenderState::BLEND_CONSTANT_ALPHA},
    {"BLEND_ONE_MINUS_CONSTANT_ALPHA", RenderState::BLEND_ONE_MINUS_CONSTANT_ALPHA},
};

const EnumName depthFunctionNames[] = {
    {"DEPTH_NEVER", RenderState::DEPTH_NEVER},     {"DEPTH_LESS", RenderState::DEPTH_LESS},
    {"DEPTH_EQUAL", RenderState::DEPTH_EQUAL},     {"DEPTH_LEQUAL", RenderState::DEPTH_LEQUAL},
    {"DEPTH_GREATER", RenderState::DEPTH_GREATER}, {"DEPTH_NOTEQUAL", RenderState::DEPTH_NOTEQUAL},
    {"DEPTH_GEQUAL", RenderState::DEPTH_GEQUAL},   {"DEPTH_ALWAYS", RenderState::DEPTH_ALWAYS},
};

const EnumName stencilFunctionNames[] = {
    {"STENCIL_NEVER", RenderState::STENCIL_NEVER},     {"STENCIL_LESS", RenderState::STENCIL_LESS},
    {"STENCIL_EQUAL", RenderState::STENCIL_EQUAL},     {"STENCIL_LEQUAL", RenderState::STENCIL_LEQUAL},
    {"STENCIL_GREATER", RenderState::STENCIL_GREATER}, {"STENCIL_NOTEQUAL", RenderState::STENCIL_NOTEQUAL},
    {"STENCIL_GEQUAL", RenderState::STENCIL_GEQUAL},   {"STENCIL_ALWAYS", RenderState::STENCIL_ALWAYS},
};

const EnumName cullFaceSideNames[] = {
    {"CULL_FACE_SIDE_BACK", RenderState::CULL_FACE_SIDE_BACK},
    {"CULL_FACE_SIDE_FRONT", RenderState::CULL_FACE_SIDE_FRONT},
    {"CULL_FACE_SIDE_FRONT_AND_BACK", RenderState::CULL_FACE_SIDE_FRONT_AND_BACK},
};

const EnumName frontFaceNames[] = {
    {"FRONT_FACE_CW", RenderState::FRONT_FACE_CW},
    {"FRONT_FACE_CCW", RenderState::FRONT_FACE_CCW},
};

const EnumName stencilOperationNames[] = {
    {"STENCIL_OP_KEEP", RenderState::STENCIL_OP_KEEP},
    {"STENCIL_OP_ZERO", RenderState::STENCIL_OP_ZERO},
    {"STENCIL_OP_REPLACE", RenderState::STENCIL_OP_REPLACE},
    {"STENCIL_OP_INCR", RenderState::STENCIL_OP_INCR},
    {"STENCIL_OP_DECR", RenderState::STENCIL_OP_DECR},
    {"STENCIL_OP_INVERT", RenderState::STENCIL_OP_INVERT},
    {"STENCIL_OP_INCR_WRAP", RenderState::STENCIL_OP_INCR_WRAP},
    {"STENCIL_OP_DECR_WRAP", RenderState::STENCIL_OP_DECR_WRAP},
};

} // namespace

template <>
const EnumTable& enumTable<RenderState::AutoBinding>()
{
    // Each table is built once, on first use, by a function-local static.
    static const EnumTable table = makeEnumTable("RenderState::AutoBinding", autoBindingNames);
    return table;
}

template <>
const EnumTable& enumTable<RenderState::Blend>()
{
    static const EnumTable table = makeEnumTable("RenderState::Blend", blendNames);
    return table;
}

template <>
const EnumTable& enumTable<RenderState::DepthFunction>()
{
    static const EnumTable table = makeEnumTable("RenderState::DepthFunction", depthFunctionNames);
    return table;
}

template <>
const EnumTable& enumTable<RenderState::StencilFunction>()
{
    static const EnumTable table = makeEnumTable("RenderState::StencilFunction", stencilFunctionNames);
    return table;
}

template <>
const EnumTable& enumTable<RenderState::CullFaceSide>()
{
    static const EnumTable table = makeEnumTable("RenderState::CullFaceSide", cullFaceSideNames);
    return table;
}

template <>
const EnumTable& enumTable<RenderState::FrontFace>()
{
    static const EnumTable table = makeEnumTable("RenderState::FrontFace", frontFaceNames);
    return table;
}

template <>
const EnumTable& enumTable<RenderState::StencilOperation>()
{
    static const EnumTable table = makeEnumTable("RenderState::StencilOperation", stencilOperationNames);
    return table;
}

// ---- RenderState ------------------------------------------------------------------------------

RenderState::RenderState() = default;

RenderState::~RenderState()
{
    WeakLink<RenderState>::emptyAll(_links);
    safeRelease(_state);
    // Each listed parameter holds one reference taken by this state: new in getParameter or
    // cloneInto, or addRef in addParameter.
    for (MaterialParameter* parameter : _parameters)
        parameter->release();
}

void RenderState::initialize()
{
    // Created once and kept until finalize; bindChain reads it to decide whether defaults must be
    // restored.
    if (!StateBlock::_default)
        StateBlock::_default = StateBlock::create();
}

void RenderState::finalize()
{
    safeRelease(StateBlock::_default);
}

MaterialParameter* RenderState::getParameter(const char* name) const
{
    // A null name is looked up as the empty string.
    const char* key = name ? name : "";
    for (MaterialParameter* parameter : _parameters)
        if (std::strcmp(parameter->getName(), key) == 0)
            return parameter;
    // A missing name is created and appended, so this never returns null: asking twice for the
    // same name returns the same parameter.
    MaterialParameter* parameter = new MaterialParameter(key);
    appendParameter(parameter);
    return parameter;
}

void RenderState::appendParameter(MaterialParameter* parameter) const
{
    // Passes cache pointers into this list, so every draw record must be gathered again.
    _parameters.push_back(parameter);
    // Passes gather the parameters of their chain.
    DrawRecord::invalidateAll();
}

unsigned int RenderState::getParameterCount() const
{
    return static_cast<unsigned int>(_parameters.size());
}

MaterialParameter* RenderState::getParameterByIndex(unsigned int index)
{
    // An index at or past the end gives null rather than failing.
    return index < _parameters.size() ? _parameters[index] : nullptr;
}

void RenderState::addParameter(MaterialParameter* param)
{
    if (!param)
        return;
    // The reference taken here is the one the destructor or removeParameter gives back.
    param->addRef();
    appendParameter(param);
}

void RenderState::removeParameter(const char* name)
{
    if (!name)
        return;
    // Only the first parameter with the name is removed; a second added under the same name stays.
    for (auto it = _parameters.begin(); it != _parameters.end(); ++it)
        if (std::strcmp((*it)->getName(), name) == 0)
        {
            MaterialParameter* parameter = *it;
            _parameters.erase(it);
            parameter->release();
            DrawRecord::invalidateAll();
            return;
        }
}

void RenderState::setParameterAutoBinding(const char* name, AutoBinding autoBinding)
{
    if (autoBinding == NONE)
    {
        // NONE means remove: it goes through the null-name path, which erases the map entry.
        setParameterAutoBinding(name, static_cast<const char*>(nullptr));
        return;
    }
    setParameterAutoBinding(name, enumTable<AutoBinding>().nameOf(autoBinding));
}

void RenderState::setParameterAutoBinding(const char* name, const char* autoBinding)
{
    if (!name)
        return;
    // The default iterator is never dereferenced: present is false whenever it is used.
    const auto found = _autoBindings ? _autoBindings->find(name) : AutoBindingMap::iterator();
    const bool present = _autoBindings && found != _autoBindings->end();
    if (!autoBinding)
    {
        // Only the map entry is erased; the parameter keeps whatever value it was bound to.
        if (present)
            ownAutoBindings()->erase(name);
        return;
    }
    // ownAutoBindings copies a shared map before the write, so states sharing it through cloneInto
    // do not see the change.
    if (!present || found->second != autoBinding)
        (*ownAutoBindings())[name] = autoBinding;
    // Without a node the binding is only recorded; setNodeBinding applies it once a node is set.
    if (_nodeBinding)
        applyAutoBinding(name, autoBinding);
}

RenderState::AutoBindingMap* RenderState::ownAutoBindings()
{
    // Copy on write: a map held by more than one state (use_count above 1) is copied before this
    // state changes it.
    if (!_autoBindings)
        _autoBindings = std::make_shared<AutoBindingMap>();
    else if (_autoBindings.use_count() > 1)
        _autoBindings = std::make_shared<AutoBindingMap>(*_autoBindings);
    return _autoBindings.get();
}

void RenderState::setNodeBinding(Node* node)
{
    // Setting the same node again applies nothing.
    if (_nodeBinding == node)
        return;
    _nodeBinding = node;
    // Clearing the node leaves parameters bound; their getters then give identity, zero or no
    // palette.
    if (!_nodeBinding || !_autoBindings)
        return;
    // Held for the walk: a resolver may change this state's bindings while it runs.
    const std::shared_ptr<AutoBindingMap> bindings = _autoBindings;
    for (const auto& binding : *bindings)
        applyAutoBinding(binding.first.c_str(), binding.second.c_str());
}

void RenderState::applyAutoBinding(const char* uniformName, const char* autoBinding)
{
    // Creates the parameter if the state has none of that name.
    MaterialParameter* param = getParameter(uniformName);

    bool resolved = false;
    AutoBinding matrix = NONE;
    // A copy: a resolver may register or unregister others while it runs.
    const std::vector<AutoBindingResolver*> registered = resolvers();
    for (AutoBindingResolver* resolver : registered)
        if (resolver->resolveAutoBinding(autoBinding, _nodeBinding, param))
        {
            resolved = true;
            break;
        }

    // The built-in bindings are used only when no resolver took the name.
    if (!resolved)
    {
        const std::string name(autoBinding);
        // valueOf gives the enum value for the name; matrixGetter returns a getter only for the
        // node matrix values.
        const int kind = enumTable<AutoBinding>().valueOf(autoBinding);
        if (const MatrixGetter getter = matrixGetter(kind))
        {
            param->bindValue(this, getter);
            matrix = static_cast<AutoBinding>(kind);
        }
        else if (name == "CAMERA_WORLD_POSITION")
            param->bindValue(this, &RenderState::autoBindingGetCameraWorldPosition);
        else if (name == "CAMERA_VIEW_POSITION")
            param->bindValue(this, &RenderState::autoBindingGetCameraViewPosition);
        else if (name == "MATRIX_PALETTE")
            param->bindValue(this, &RenderState::autoBindingGetMatrixPalette,
                             &RenderState::autoBindingGetMatrixPaletteSize);
        else if (name == "SCENE_AMBIENT_COLOR")
            param->bindValue(this, &RenderState::autoBindingGetAmbientColor);
        else
            Logger::report(Logger::LEVEL_WARN, RENDER_STATE_APPLY_AUTO_BINDING_REPORTER,
                           "Unsupported auto binding type (%s).", autoBinding);
    }

    // The node matrices are read by the parameter itself at each bind, from this state's node.
    if (matrix != NONE)
    {
        // The parameter reads its matrix from this state at each bind, and gatherChain takes this
        // state's node for the pass's prefetch hint.
        param->_autoState = this;
        param->_autoMatrix = static_cast<unsigned char>(matrix);
        // Passes gather where their node matrices lead.
        DrawRecord::invalidateAll();
    }

    // Cloning skips these: the clone re-creates them from its own map.
    if (param->_type == MaterialParameter::METHOD && param->_value.method)
        param->_value.method->_autoBinding = true;
}

// Indexed by value: the static_assert fixes INVERSE_TRANSPOSE_WORLD_VIEW_MATRIX at 8, the last
// slot, and slot 0 is null.
RenderState::MatrixGetter RenderState::matrixGetter(int autoBinding)
{
    // By AutoBinding value: the bindings that give a node matrix.
    static const MatrixGetter getters[] = {nullptr,
                                           &RenderState::autoBindingGetWorldMatrix,
                                           &RenderState::autoBindingGetViewMatrix,
                                           &RenderState::autoBindingGetProjectionMatrix,
                                           &RenderState::autoBindingGetWorldViewMatrix,
                                           &RenderState::autoBindingGetViewProjectionMatrix,
                                           &RenderState::autoBindingGetWorldViewProjectionMatrix,
                                           &RenderState::autoBindingGetInverseTransposeWorldMatrix,
                                           &RenderState::autoBindingGetInverseTransposeWorldViewMatrix};
    static_assert(sizeof(getters) / sizeof(getters[0]) == INVERSE_TRANSPOSE_WORLD_VIEW_MATRIX + 1,
                  "one getter for each node matrix binding");
    // Values outside 1 to 8, such as 0 or any camera, palette or ambient binding, give null.
    return autoBinding > 0 && autoBinding <= INVERSE_TRANSPOSE_WORLD_VIEW_MATRIX ? getters[autoBinding] : nullptr;
}

const Matrix& RenderState::autoBindingGetMatrix(unsigned char autoBinding) const
{
    const MatrixGetter getter = matrixGetter(autoBinding);
    // A value with no matrix getter reads as the identity.
    return getter ? (this->*getter)() : Matrix::identity();
}

const Matrix& RenderState::autoBindingGetWorldMatrix() const
{
    // Every getter below gives a neutral value (identity or zero) while no node is bound.
    return _nodeBinding ? _nodeBinding->getWorldMatrix() : Matrix::identity();
}

const Matrix& RenderState::autoBindingGetViewMatrix() const
{
    return _nodeBinding ? _nodeBinding->getViewMatrix() : Matrix::identity();
}

const Matrix& RenderState::autoBindingGetProjectionMatrix() const
{
    return _nodeBinding ? _nodeBinding->getProjectionMatrix() : Matrix::identity();
}

const Matrix& RenderState::autoBindingGetWorldViewMatrix() const
{
    return _nodeBinding ? _nodeBinding->getWorldViewMatrix() : Matrix::identity();
}

const Matrix& RenderState::autoBindingGetViewProjectionMatrix() const
{
    return _nodeBinding ? _nodeBinding->getViewProjectionMatrix() : Matrix::identity();
}

const Matrix& RenderState::autoBindingGetWorldViewProjectionMatrix() const
{
    return _nodeBinding ? _nodeBinding->getWorldViewProjectionMatrix() : Matrix::identity();
}

const Matrix& RenderState::autoBindingGetInverseTransposeWorldMatrix() const
{
    return _nodeBinding ? _nodeBinding->getInverseTransposeWorldMatrix() : Matrix::identity();
}

const Matrix& RenderState::autoBindingGetInverseTransposeWorldViewMatrix() const
{
    return _nodeBinding ? _nodeBinding->getInverseTransposeWorldViewMatrix() : Matrix::identity();
}

Vector3 RenderState::autoBindingGetCameraWorldPosition() const
{
    return _nodeBinding ? _nodeBinding->getActiveCameraTranslationWorld() : Vector3::zero();
}

Vector3 RenderState::autoBindingGetCameraViewPosition() const
{
    return _nodeBinding ? _nodeBinding->getActiveCameraTranslationView() : Vector3::zero();
}

namespace
{

MeshSkin* skinOf(const Node* node)
{
    // Null for no node, a node without a model, or a model without a skin.
    Model* model = node ? node->getModel() : nullptr;
    return model ? model->getSkin() : nullptr;
}

} // namespace

// The palette of the skin of the node's model; nothing is sent without one.
const Vector4* RenderState::autoBindingGetMatrixPalette() const
{
    MeshSkin* skin = skinOf(_nodeBinding);
    return skin ? skin->getMatrixPalette() : nullptr;
}

unsigned int RenderState::autoBindingGetMatrixPaletteSize() const
{
    MeshSkin* skin = skinOf(_nodeBinding);
    // Size 0 goes with the null palette, so nothing is sent.
    return skin ? skin->getMatrixPaletteSize() : 0;
}

const Vector3& RenderState::autoBindingGetAmbientColor() const
{
    Scene* scene = _nodeBinding ? _nodeBinding->getScene() : nullptr;
    // Zero when there is no node or the node is in no scene.
    return scene ? scene->getAmbientColor() : Vector3::zero();
}

void RenderState::setStateBlock(StateBlock* state)
{
    if (_state == state)
        return;
    // The reference taken here passes to holdStateBlock, which keeps it in place of the old block.
    if (state)
        state->addRef();
    holdStateBlock(state);
}

RenderState::StateBlock* RenderState::getStateBlock() const
{
    // Created on first ask, so this never returns null; the const method writes the mutable field.
    if (!_state)
        holdStateBlock(StateBlock::create());
    return _state;
}

void RenderState::holdStateBlock(StateBlock* state) const
{
    // The old block is released before the new one takes its place.
    safeRelease(_state);
    _state = state;
    // Passes gather the state blocks of their chain.
    DrawRecord::invalidateAll();
}

void RenderState::bind(Pass* pass)
{
    // A null pass binds nothing.
    if (!pass)
        return;
    // A stale chain is gathered again before its lists are read.
    if (pass->_chainEpoch != DrawRecord::layoutEpoch())
        pass->gatherChain();
    MaterialParameter* const* parameters = pass->chainParameters();
    // Each parameter lies on its own: asked for together, they arrive together.
    for (unsigned int i = 0, n = pass->_chainParameterCount; i < n; ++i)
        parameters[i]->prefetch();
    // The hint is only prefetched, never read here, so a stale one costs nothing but the wasted
    // fetch.
    if (pass->_nodeBindingHint)
        __builtin_prefetch(pass->_nodeBindingHint);
    bindChain(pass->getEffect(), parameters, pass->_chainParameterCount, pass->_chainStates, pass->_chainStateCount,
              pass->_chainOverrideBits);
}

void RenderState::bindChain(Effect* effect, MaterialParameter* const* parameters, unsigned int parameterCount,
                            StateBlock* const* states, unsigned int stateCount, unsigned int overrideBits)
{
    // Most draws leave every state at its default: then there is nothing to put back.
    const StateBlock* mirror = StateBlock::_default;
    // Restores only when the default block has bits outside the chain's override bits: bits 0b0110
    // and override bits 0b0010 leave 0b0100, so restore runs; with override bits 0b0110 nothing is
    // restored.
    if (mirror && (mirror->_bits & ~overrideBits))
        StateBlock::restore(overrideBits);
    // The epoch is taken before the first parameter is sent and compared before each later one.
    const std::uint64_t epoch = DrawRecord::layoutEpoch();
    for (unsigned int i = 0; i < parameterCount; ++i)
    {
        // A method binding that adds or removes parameters (or state blocks) leaves these lists
        // behind: what is left of them is sent at the next bind, gathered afresh.
        if (DrawRecord::layoutEpoch() != epoch)
            return;
        parameters[i]->bind(effect);
    }
    // A change made by the last parameter's binding also stops the state blocks.
    if (DrawRecord::layoutEpoch() != epoch)
        return;
    // State blocks are bound after every parameter, in top-first chain order.
    for (unsigned int i = 0; i < stateCount; ++i)
        states[i]->bind();
}

void RenderState::cloneInto(RenderState* renderState, NodeCloneContext& context) const
{
    // A target with no map and no node can share this map as it is: nothing needs applying until
    // it gets a node.
    if (_autoBindings && !renderState->_autoBindings && !renderState->_nodeBinding)
        renderState->_autoBindings = _autoBindings;
    else if (const std::shared_ptr<AutoBindingMap> bindings = _autoBindings)
        for (const auto& binding : *bindings)
            renderState->setParameterAutoBinding(binding.first.c_str(), binding.second.c_str());

    for (MaterialParameter* parameter : _parameters)
    {
        // Auto-bound parameters are skipped; the target re-creates them from its map when it gets
        // a node.
        if (parameter->isAutoBinding())
            continue;
        MaterialParameter* copy = new MaterialParameter(parameter->getName());
        parameter->cloneInto(copy, context);
        renderState->appendParameter(copy);
    }

    if (_state)
        _state->cloneInto(renderState->getStateBlock());
}

// ---- AutoBindingResolver ------------------------------------------------------------------------

RenderState::AutoBindingResolver::AutoBindingResolver()
{
    // Registration lasts until the destructor removes this resolver from the list.
    resolvers().push_back(this);
}

RenderState::AutoBindingResolver::~AutoBindingResolver()
{
    std::vector<AutoBindingResolver*>& list = resolvers();
    // Removes the one entry for this resolver, and does nothing if it is not listed.
    auto found = std::find(list.begin(), list.end(), this);
    if (found != list.end())
        list.erase(found);
}

} // namespace tessera
