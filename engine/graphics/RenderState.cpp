#include "graphics/RenderState.h"

#include "foundation/Logger.h"
#include "foundation/Text.h"
#include "graphics/MaterialParameter.h"
#include "graphics/MeshSkin.h"
#include "graphics/Model.h"
#include "graphics/Pass.h"
#include "graphics/Technique.h"
#include "math/Matrix.h"
#include "math/Vector3.h"
#include "math/Vector4.h"
#include "scene/Camera.h"
#include "scene/Node.h"
#include "scene/Scene.h"

#include <GL/glew.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdio>
#include <cstring>

namespace tessera
{

namespace
{

// Every bit of a stencil value: the masks' default.
const unsigned int STENCIL_MASK_ALL = 0xFFFFFFFFu;

// Reporter names are part of the log format that tests and log readers match, so they are fixed
// text rather than the name of whichever function happens to send the report.
const char* const PARSE_BLEND_REPORTER = "tessera::parseBlend";
const char* const PARSE_DEPTH_FUNC_REPORTER = "tessera::parseDepthFunc";
const char* const PARSE_CULL_FACE_SIDE_REPORTER = "tessera::parseCullFaceSide";
const char* const PARSE_FRONT_FACE_REPORTER = "tessera::parseFrontFace";
const char* const PARSE_STENCIL_FUNC_REPORTER = "tessera::parseStencilFunc";
const char* const PARSE_STENCIL_OP_REPORTER = "tessera::parseStencilOp";
const char* const PARSE_INT_REPORTER = "tessera::parseInt";
const char* const PARSE_UINT_REPORTER = "tessera::parseUInt";
const char* const RENDER_STATE_APPLY_AUTO_BINDING_REPORTER = "tessera::RenderState::applyAutoBinding";
const char* const STATE_BLOCK_SET_STATE_REPORTER = "tessera::RenderState::StateBlock::setState";

RenderState::StateBlock* defaultState = nullptr;

std::vector<RenderState::AutoBindingResolver*>& resolvers()
{
    // Never freed: statics must stay trivially destructible.
    static auto* list = new std::vector<RenderState::AutoBindingResolver*>();
    return *list;
}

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

const EnumName overrideBitsNames[] = {
    {"RS_BLEND", RenderState::StateBlock::RS_BLEND},
    {"RS_BLEND_FUNC", RenderState::StateBlock::RS_BLEND_FUNC},
    {"RS_CULL_FACE", RenderState::StateBlock::RS_CULL_FACE},
    {"RS_DEPTH_TEST", RenderState::StateBlock::RS_DEPTH_TEST},
    {"RS_DEPTH_WRITE", RenderState::StateBlock::RS_DEPTH_WRITE},
    {"RS_DEPTH_FUNC", RenderState::StateBlock::RS_DEPTH_FUNC},
    {"RS_CULL_FACE_SIDE", RenderState::StateBlock::RS_CULL_FACE_SIDE},
    {"RS_STENCIL_TEST", RenderState::StateBlock::RS_STENCIL_TEST},
    {"RS_STENCIL_WRITE", RenderState::StateBlock::RS_STENCIL_WRITE},
    {"RS_STENCIL_FUNC", RenderState::StateBlock::RS_STENCIL_FUNC},
    {"RS_STENCIL_OP", RenderState::StateBlock::RS_STENCIL_OP},
    {"RS_FRONT_FACE", RenderState::StateBlock::RS_FRONT_FACE},
    {"RS_ALL_ONES", static_cast<int>(RenderState::StateBlock::RS_ALL_ONES)},
};

// ---- the text form of state values ----------------------------------------------------------

/** A failed value: the reporting function and its message. */
struct ParseError
{
    std::string* reporter;
    std::string* message;

    bool fail(const char* function, const std::string& text) const
    {
        if (reporter)
            *reporter = function;
        if (message)
            *message = text;
        return false;
    }
};

std::string format(const char* pattern, const char* value)
{
    const int length = std::snprintf(nullptr, 0, pattern, value);
    std::string text(static_cast<size_t>(std::max(length, 0)) + 1, '\0');
    std::snprintf(&text[0], text.size(), pattern, value);
    text.resize(static_cast<size_t>(std::max(length, 0)));
    return text;
}

bool parseBoolean(const char* value)
{
    return upperCase(value) == "TRUE";
}

struct NamedValue
{
    const char* name;
    int value;
};

template <size_t N>
bool lookUp(const NamedValue (&table)[N], const char* value, int* out)
{
    const std::string text = upperCase(value);
    for (const NamedValue& entry : table)
        if (text == entry.name)
        {
            *out = entry.value;
            return true;
        }
    return false;
}

const NamedValue blendValues[] = {
    {"ZERO", RenderState::BLEND_ZERO},
    {"ONE", RenderState::BLEND_ONE},
    {"SRC_COLOR", RenderState::BLEND_SRC_COLOR},
    {"ONE_MINUS_SRC_COLOR", RenderState::BLEND_ONE_MINUS_SRC_COLOR},
    {"DST_COLOR", RenderState::BLEND_DST_COLOR},
    {"ONE_MINUS_DST_COLOR", RenderState::BLEND_ONE_MINUS_DST_COLOR},
    {"SRC_ALPHA", RenderState::BLEND_SRC_ALPHA},
    {"ONE_MINUS_SRC_ALPHA", RenderState::BLEND_ONE_MINUS_SRC_ALPHA},
    {"DST_ALPHA", RenderState::BLEND_DST_ALPHA},
    {"ONE_MINUS_DST_ALPHA", RenderState::BLEND_ONE_MINUS_DST_ALPHA},
    {"CONSTANT_ALPHA", RenderState::BLEND_CONSTANT_ALPHA},
    {"ONE_MINUS_CONSTANT_ALPHA", RenderState::BLEND_ONE_MINUS_CONSTANT_ALPHA},
    {"SRC_ALPHA_SATURATE", RenderState::BLEND_SRC_ALPHA_SATURATE},
};

// Depth and stencil functions share their names and GL values.
const NamedValue functionValues[] = {
    {"NEVER", RenderState::DEPTH_NEVER},     {"LESS", RenderState::DEPTH_LESS},
    {"EQUAL", RenderState::DEPTH_EQUAL},     {"LEQUAL", RenderState::DEPTH_LEQUAL},
    {"GREATER", RenderState::DEPTH_GREATER}, {"NOTEQUAL", RenderState::DEPTH_NOTEQUAL},
    {"GEQUAL", RenderState::DEPTH_GEQUAL},   {"ALWAYS", RenderState::DEPTH_ALWAYS},
};

const NamedValue cullFaceSideValues[] = {
    {"BACK", RenderState::CULL_FACE_SIDE_BACK},
    {"FRONT", RenderState::CULL_FACE_SIDE_FRONT},
    {"FRONT_AND_BACK", RenderState::CULL_FACE_SIDE_FRONT_AND_BACK},
};

const NamedValue frontFaceValues[] = {
    {"CCW", RenderState::FRONT_FACE_CCW},
    {"CW", RenderState::FRONT_FACE_CW},
};

const NamedValue stencilOpValues[] = {
    {"KEEP", RenderState::STENCIL_OP_KEEP},           {"ZERO", RenderState::STENCIL_OP_ZERO},
    {"REPLACE", RenderState::STENCIL_OP_REPLACE},     {"INCR", RenderState::STENCIL_OP_INCR},
    {"DECR", RenderState::STENCIL_OP_DECR},           {"INVERT", RenderState::STENCIL_OP_INVERT},
    {"INCR_WRAP", RenderState::STENCIL_OP_INCR_WRAP}, {"DECR_WRAP", RenderState::STENCIL_OP_DECR_WRAP},
};

/** A named value, or the report of its parser. */
template <size_t N>
bool parseNamed(const NamedValue (&table)[N], const char* value, int* out, const char* reporter, const char* message,
                const ParseError& error)
{
    if (lookUp(table, value, out))
        return true;
    return error.fail(reporter, format(message, value ? value : ""));
}

bool parseBlend(const char* value, int* out, const ParseError& error)
{
    return parseNamed(blendValues, value, out, PARSE_BLEND_REPORTER,
                      "Unsupported blend value (%s). (Will default to BLEND_ONE if errors are treated as warnings)",
                      error);
}

bool parseDepthFunc(const char* value, int* out, const ParseError& error)
{
    return parseNamed(
        functionValues, value, out, PARSE_DEPTH_FUNC_REPORTER,
        "Unsupported depth function value (%s). Will default to DEPTH_LESS if errors are treated as warnings)", error);
}

bool parseCullFaceSide(const char* value, int* out, const ParseError& error)
{
    return parseNamed(cullFaceSideValues, value, out, PARSE_CULL_FACE_SIDE_REPORTER,
                      "Unsupported cull face side value (%s). Will default to BACK if errors are treated as warnings.",
                      error);
}

bool parseFrontFace(const char* value, int* out, const ParseError& error)
{
    return parseNamed(frontFaceValues, value, out, PARSE_FRONT_FACE_REPORTER,
                      "Unsupported front face side value (%s). Will default to CCW if errors are treated as warnings.",
                      error);
}

bool parseStencilFunc(const char* value, int* out, const ParseError& error)
{
    return parseNamed(functionValues, value, out, PARSE_STENCIL_FUNC_REPORTER,
                      "Unsupported stencil function value (%s). Will default to STENCIL_ALWAYS if errors are treated "
                      "as warnings)",
                      error);
}

bool parseStencilOp(const char* value, int* out, const ParseError& error)
{
    return parseNamed(stencilOpValues, value, out, PARSE_STENCIL_OP_REPORTER,
                      "Unsupported stencil operation value (%s). Will default to STENCIL_OP_KEEP if errors are "
                      "treated as warnings)",
                      error);
}

bool parseInt(const char* value, int* out, const ParseError& error)
{
    if (value && std::sscanf(value, "%d", out) == 1)
        return true;
    return error.fail(PARSE_INT_REPORTER,
                      format("Error attempting to parse int '%s'. (Will default to 0 if errors are treated as "
                             "warnings)",
                             value ? value : ""));
}

bool parseUInt(const char* value, unsigned int* out, const ParseError& error)
{
    if (value && std::sscanf(value, "%u", out) == 1)
        return true;
    return error.fail(PARSE_UINT_REPORTER,
                      format("Error attempting to parse unsigned int '%s'. (Will default to 0 if errors are treated "
                             "as warnings)",
                             value ? value : ""));
}

void enable(GLenum capability, bool enabled)
{
    if (enabled)
        glEnable(capability);
    else
        glDisable(capability);
}

} // namespace

template <>
const EnumTable& enumTable<RenderState::AutoBinding>()
{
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
const EnumTable& enumTable<RenderState::StateBlock::OverrideBits>()
{
    static const EnumTable table = makeEnumTable("RenderState::StateBlock::OverrideBits", overrideBitsNames);
    return table;
}

template <>
const EnumTable& enumTable<RenderState::StencilOperation>()
{
    static const EnumTable table = makeEnumTable("RenderState::StencilOperation", stencilOperationNames);
    return table;
}

// ---- RenderState ------------------------------------------------------------------------------

// Starts above the zero of a pass or model that has gathered nothing yet.
std::uint64_t RenderState::_layoutEpoch = 1;

RenderState::RenderState() = default;

RenderState::~RenderState()
{
    WeakLink<RenderState>::emptyAll(_links);
    safeRelease(_state);
    for (MaterialParameter* parameter : _parameters)
        parameter->release();
}

void RenderState::initialize()
{
    if (!defaultState)
        defaultState = StateBlock::create();
}

void RenderState::finalize()
{
    safeRelease(defaultState);
}

MaterialParameter* RenderState::getParameter(const char* name) const
{
    const char* key = name ? name : "";
    for (MaterialParameter* parameter : _parameters)
        if (std::strcmp(parameter->getName(), key) == 0)
            return parameter;
    MaterialParameter* parameter = new MaterialParameter(key);
    _parameters.push_back(parameter);
    layoutChanged();
    return parameter;
}

unsigned int RenderState::getParameterCount() const
{
    return static_cast<unsigned int>(_parameters.size());
}

MaterialParameter* RenderState::getParameterByIndex(unsigned int index)
{
    return index < _parameters.size() ? _parameters[index] : nullptr;
}

void RenderState::addParameter(MaterialParameter* param)
{
    if (!param)
        return;
    _parameters.push_back(param);
    param->addRef();
    layoutChanged();
}

void RenderState::removeParameter(const char* name)
{
    if (!name)
        return;
    for (auto it = _parameters.begin(); it != _parameters.end(); ++it)
        if (std::strcmp((*it)->getName(), name) == 0)
        {
            MaterialParameter* parameter = *it;
            _parameters.erase(it);
            parameter->release();
            layoutChanged();
            return;
        }
}

void RenderState::setParameterAutoBinding(const char* name, AutoBinding autoBinding)
{
    if (autoBinding == NONE)
    {
        setParameterAutoBinding(name, static_cast<const char*>(nullptr));
        return;
    }
    setParameterAutoBinding(name, enumTable<AutoBinding>().nameOf(autoBinding));
}

void RenderState::setParameterAutoBinding(const char* name, const char* autoBinding)
{
    if (!name)
        return;
    const auto found = _autoBindings ? _autoBindings->find(name) : AutoBindingMap::iterator();
    const bool present = _autoBindings && found != _autoBindings->end();
    if (!autoBinding)
    {
        if (present)
            ownAutoBindings()->erase(name);
        return;
    }
    if (!present || found->second != autoBinding)
        (*ownAutoBindings())[name] = autoBinding;
    if (_nodeBinding)
        applyAutoBinding(name, autoBinding);
}

RenderState::AutoBindingMap* RenderState::ownAutoBindings()
{
    if (!_autoBindings)
        _autoBindings = std::make_shared<AutoBindingMap>();
    else if (_autoBindings.use_count() > 1)
        _autoBindings = std::make_shared<AutoBindingMap>(*_autoBindings);
    return _autoBindings.get();
}

void RenderState::setNodeBinding(Node* node)
{
    if (_nodeBinding == node)
        return;
    _nodeBinding = node;
    if (!_nodeBinding || !_autoBindings)
        return;
    // Held for the walk: a resolver may change this state's bindings while it runs.
    const std::shared_ptr<AutoBindingMap> bindings = _autoBindings;
    for (const auto& binding : *bindings)
        applyAutoBinding(binding.first.c_str(), binding.second.c_str());
}

void RenderState::applyAutoBinding(const char* uniformName, const char* autoBinding)
{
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

    if (!resolved)
    {
        const std::string name(autoBinding);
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
        param->_autoState = this;
        param->_autoMatrix = static_cast<unsigned char>(matrix);
        // Passes gather where their node matrices lead.
        layoutChanged();
    }

    // Cloning skips these: the clone re-creates them from its own map.
    if (param->_type == MaterialParameter::METHOD && param->_value.method)
        param->_value.method->_autoBinding = true;
}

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
    return autoBinding > 0 && autoBinding <= INVERSE_TRANSPOSE_WORLD_VIEW_MATRIX ? getters[autoBinding] : nullptr;
}

const Matrix& RenderState::autoBindingGetMatrix(unsigned char autoBinding) const
{
    const MatrixGetter getter = matrixGetter(autoBinding);
    return getter ? (this->*getter)() : Matrix::identity();
}

const Matrix& RenderState::autoBindingGetWorldMatrix() const
{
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
    return skin ? skin->getMatrixPaletteSize() : 0;
}

const Vector3& RenderState::autoBindingGetAmbientColor() const
{
    Scene* scene = _nodeBinding ? _nodeBinding->getScene() : nullptr;
    return scene ? scene->getAmbientColor() : Vector3::zero();
}

void RenderState::setStateBlock(StateBlock* state)
{
    if (_state == state)
        return;
    safeRelease(_state);
    _state = state;
    if (_state)
        _state->addRef();
    layoutChanged();
}

RenderState::StateBlock* RenderState::getStateBlock() const
{
    if (!_state)
    {
        _state = StateBlock::create();
        layoutChanged();
    }
    return _state;
}

void RenderState::bind(Pass* pass)
{
    if (!pass)
        return;
    if (pass->_chainEpoch != _layoutEpoch)
        pass->gatherChain();
    MaterialParameter* const* parameters = pass->chainParameters();
    // Each parameter lies on its own: asked for together, they arrive together.
    for (unsigned int i = 0, n = pass->_chainParameterCount; i < n; ++i)
        parameters[i]->prefetch();
    if (pass->_nodeBindingHint)
        __builtin_prefetch(pass->_nodeBindingHint);
    bindChain(pass->getEffect(), parameters, pass->_chainParameterCount, pass->_chainStates, pass->_chainStateCount,
              pass->_chainOverrideBits);
}

void RenderState::bindChain(Effect* effect, MaterialParameter* const* parameters, unsigned int parameterCount,
                            StateBlock* const* states, unsigned int stateCount, unsigned int overrideBits)
{
    // Most draws leave every state at its default: then there is nothing to put back.
    if (defaultState && (defaultState->_bits & ~overrideBits))
        StateBlock::restore(overrideBits);
    const std::uint64_t epoch = _layoutEpoch;
    for (unsigned int i = 0; i < parameterCount; ++i)
    {
        // A method binding that adds or removes parameters (or state blocks) leaves these lists
        // behind: what is left of them is sent at the next bind, gathered afresh.
        if (_layoutEpoch != epoch)
            return;
        parameters[i]->bind(effect);
    }
    if (_layoutEpoch != epoch)
        return;
    for (unsigned int i = 0; i < stateCount; ++i)
        states[i]->bind();
}

void RenderState::cloneInto(RenderState* renderState, NodeCloneContext& context) const
{
    if (_autoBindings && !renderState->_autoBindings && !renderState->_nodeBinding)
        renderState->_autoBindings = _autoBindings;
    else if (const std::shared_ptr<AutoBindingMap> bindings = _autoBindings)
        for (const auto& binding : *bindings)
            renderState->setParameterAutoBinding(binding.first.c_str(), binding.second.c_str());

    for (MaterialParameter* parameter : _parameters)
    {
        if (parameter->isAutoBinding())
            continue;
        MaterialParameter* copy = new MaterialParameter(parameter->getName());
        parameter->cloneInto(copy, context);
        renderState->_parameters.push_back(copy);
        layoutChanged();
    }

    if (_state)
        _state->cloneInto(renderState->getStateBlock());
}

// ---- AutoBindingResolver ------------------------------------------------------------------------

RenderState::AutoBindingResolver::AutoBindingResolver()
{
    resolvers().push_back(this);
}

RenderState::AutoBindingResolver::~AutoBindingResolver()
{
    std::vector<AutoBindingResolver*>& list = resolvers();
    auto found = std::find(list.begin(), list.end(), this);
    if (found != list.end())
        list.erase(found);
}

// ---- StateBlock ---------------------------------------------------------------------------------

RenderState::StateBlock* RenderState::StateBlock::create()
{
    return new StateBlock();
}

RenderState::StateBlock* RenderState::StateBlock::getDefault()
{
    return defaultState;
}

void RenderState::StateBlock::bind()
{
    // Drawing outside a running game (tools, tests) still needs the mirror of GL's state.
    RenderState::initialize();
    StateBlock& current = *defaultState;

    if ((_bits & RS_BLEND) && _blendEnabled != current._blendEnabled)
    {
        enable(GL_BLEND, _blendEnabled);
        current._blendEnabled = _blendEnabled;
    }
    if ((_bits & RS_BLEND_FUNC) && (_blendSrc != current._blendSrc || _blendDst != current._blendDst))
    {
        glBlendFunc(static_cast<GLenum>(_blendSrc), static_cast<GLenum>(_blendDst));
        current._blendSrc = _blendSrc;
        current._blendDst = _blendDst;
    }
    if ((_bits & RS_CULL_FACE) && _cullFaceEnabled != current._cullFaceEnabled)
    {
        enable(GL_CULL_FACE, _cullFaceEnabled);
        current._cullFaceEnabled = _cullFaceEnabled;
    }
    if ((_bits & RS_CULL_FACE_SIDE) && _cullFaceSide != current._cullFaceSide)
    {
        glCullFace(static_cast<GLenum>(_cullFaceSide));
        current._cullFaceSide = _cullFaceSide;
    }
    if ((_bits & RS_FRONT_FACE) && _frontFace != current._frontFace)
    {
        glFrontFace(static_cast<GLenum>(_frontFace));
        current._frontFace = _frontFace;
    }
    if ((_bits & RS_DEPTH_TEST) && _depthTestEnabled != current._depthTestEnabled)
    {
        enable(GL_DEPTH_TEST, _depthTestEnabled);
        current._depthTestEnabled = _depthTestEnabled;
    }
    if ((_bits & RS_DEPTH_WRITE) && _depthWriteEnabled != current._depthWriteEnabled)
    {
        glDepthMask(_depthWriteEnabled ? GL_TRUE : GL_FALSE);
        current._depthWriteEnabled = _depthWriteEnabled;
    }
    if ((_bits & RS_DEPTH_FUNC) && _depthFunction != current._depthFunction)
    {
        glDepthFunc(static_cast<GLenum>(_depthFunction));
        current._depthFunction = _depthFunction;
    }
    if ((_bits & RS_STENCIL_TEST) && _stencilTestEnabled != current._stencilTestEnabled)
    {
        enable(GL_STENCIL_TEST, _stencilTestEnabled);
        current._stencilTestEnabled = _stencilTestEnabled;
    }
    if ((_bits & RS_STENCIL_WRITE) && _stencilWrite != current._stencilWrite)
    {
        glStencilMask(_stencilWrite);
        current._stencilWrite = _stencilWrite;
    }
    if ((_bits & RS_STENCIL_FUNC) &&
        (_stencilFunction != current._stencilFunction || _stencilFunctionRef != current._stencilFunctionRef ||
         _stencilFunctionMask != current._stencilFunctionMask))
    {
        glStencilFunc(static_cast<GLenum>(_stencilFunction), _stencilFunctionRef, _stencilFunctionMask);
        current._stencilFunction = _stencilFunction;
        current._stencilFunctionRef = _stencilFunctionRef;
        current._stencilFunctionMask = _stencilFunctionMask;
    }
    if ((_bits & RS_STENCIL_OP) &&
        (_stencilOpSfail != current._stencilOpSfail || _stencilOpDpfail != current._stencilOpDpfail ||
         _stencilOpDppass != current._stencilOpDppass))
    {
        glStencilOp(static_cast<GLenum>(_stencilOpSfail), static_cast<GLenum>(_stencilOpDpfail),
                    static_cast<GLenum>(_stencilOpDppass));
        current._stencilOpSfail = _stencilOpSfail;
        current._stencilOpDpfail = _stencilOpDpfail;
        current._stencilOpDppass = _stencilOpDppass;
    }

    current._bits |= _bits;
}

void RenderState::StateBlock::restore(unsigned int overrideBits)
{
    if (!defaultState || defaultState->_bits == 0)
        return;
    StateBlock& current = *defaultState;
    // States GL has away from their defaults that no block of this chain asks for.
    const unsigned int stale = current._bits & ~overrideBits;

    if (stale & RS_BLEND)
    {
        glDisable(GL_BLEND);
        current._blendEnabled = false;
    }
    if (stale & RS_BLEND_FUNC)
    {
        glBlendFunc(GL_ONE, GL_ZERO);
        current._blendSrc = BLEND_ONE;
        current._blendDst = BLEND_ZERO;
    }
    if (stale & RS_CULL_FACE)
    {
        glDisable(GL_CULL_FACE);
        current._cullFaceEnabled = false;
    }
    if (stale & RS_CULL_FACE_SIDE)
    {
        glCullFace(GL_BACK);
        current._cullFaceSide = CULL_FACE_SIDE_BACK;
    }
    if (stale & RS_FRONT_FACE)
    {
        glFrontFace(GL_CCW);
        current._frontFace = FRONT_FACE_CCW;
    }
    if (stale & RS_DEPTH_TEST)
    {
        glDisable(GL_DEPTH_TEST);
        current._depthTestEnabled = false;
    }
    if (stale & RS_DEPTH_WRITE)
    {
        glDepthMask(GL_TRUE);
        current._depthWriteEnabled = true;
    }
    if (stale & RS_DEPTH_FUNC)
    {
        glDepthFunc(GL_LESS);
        current._depthFunction = DEPTH_LESS;
    }
    if (stale & RS_STENCIL_TEST)
    {
        glDisable(GL_STENCIL_TEST);
        current._stencilTestEnabled = false;
    }
    if (stale & RS_STENCIL_WRITE)
    {
        glStencilMask(STENCIL_MASK_ALL);
        current._stencilWrite = STENCIL_MASK_ALL;
    }
    if (stale & RS_STENCIL_FUNC)
    {
        glStencilFunc(GL_ALWAYS, 0, STENCIL_MASK_ALL);
        current._stencilFunction = STENCIL_ALWAYS;
        current._stencilFunctionRef = 0;
        current._stencilFunctionMask = STENCIL_MASK_ALL;
    }
    if (stale & RS_STENCIL_OP)
    {
        glStencilOp(GL_KEEP, GL_KEEP, GL_KEEP);
        current._stencilOpSfail = STENCIL_OP_KEEP;
        current._stencilOpDpfail = STENCIL_OP_KEEP;
        current._stencilOpDppass = STENCIL_OP_KEEP;
    }
    current._bits &= ~stale;
}

void RenderState::StateBlock::enableDepthWrite()
{
    if (defaultState && !defaultState->_depthWriteEnabled)
    {
        glDepthMask(GL_TRUE);
        defaultState->_bits &= ~RS_DEPTH_WRITE;
        defaultState->_depthWriteEnabled = true;
    }
}

void RenderState::StateBlock::cloneInto(StateBlock* block) const
{
    block->_cullFaceEnabled = _cullFaceEnabled;
    block->_depthTestEnabled = _depthTestEnabled;
    block->_depthWriteEnabled = _depthWriteEnabled;
    block->_depthFunction = _depthFunction;
    block->_blendEnabled = _blendEnabled;
    block->_blendSrc = _blendSrc;
    block->_blendDst = _blendDst;
    block->_cullFaceSide = _cullFaceSide;
    block->_frontFace = _frontFace;
    block->_stencilTestEnabled = _stencilTestEnabled;
    block->_stencilWrite = _stencilWrite;
    block->_stencilFunction = _stencilFunction;
    block->_stencilFunctionRef = _stencilFunctionRef;
    block->_stencilFunctionMask = _stencilFunctionMask;
    block->_stencilOpSfail = _stencilOpSfail;
    block->_stencilOpDpfail = _stencilOpDpfail;
    block->_stencilOpDppass = _stencilOpDppass;
    block->_bits = _bits;
    RenderState::layoutChanged();
}

namespace
{

// A block's bits are gathered by the passes that bind it: a change to them is a change of layout.
void setBit(unsigned int& bits, unsigned int bit, bool set)
{
    const unsigned int changed = set ? bits | bit : bits & ~bit;
    if (changed != bits)
        RenderState::layoutChanged();
    bits = changed;
}

} // namespace

void RenderState::StateBlock::setBlend(bool enabled)
{
    _blendEnabled = enabled;
    setBit(_bits, RS_BLEND, enabled);
}

void RenderState::StateBlock::setBlendSrc(Blend blend)
{
    _blendSrc = blend;
    setBit(_bits, RS_BLEND_FUNC, _blendSrc != BLEND_ONE || _blendDst != BLEND_ZERO);
}

void RenderState::StateBlock::setBlendDst(Blend blend)
{
    _blendDst = blend;
    setBit(_bits, RS_BLEND_FUNC, _blendSrc != BLEND_ONE || _blendDst != BLEND_ZERO);
}

void RenderState::StateBlock::setCullFace(bool enabled)
{
    _cullFaceEnabled = enabled;
    setBit(_bits, RS_CULL_FACE, enabled);
}

void RenderState::StateBlock::setCullFaceSide(CullFaceSide side)
{
    _cullFaceSide = side;
    setBit(_bits, RS_CULL_FACE_SIDE, side != CULL_FACE_SIDE_BACK);
}

void RenderState::StateBlock::setFrontFace(FrontFace winding)
{
    _frontFace = winding;
    setBit(_bits, RS_FRONT_FACE, winding != FRONT_FACE_CCW);
}

void RenderState::StateBlock::setDepthTest(bool enabled)
{
    _depthTestEnabled = enabled;
    setBit(_bits, RS_DEPTH_TEST, enabled);
}

void RenderState::StateBlock::setDepthWrite(bool enabled)
{
    _depthWriteEnabled = enabled;
    setBit(_bits, RS_DEPTH_WRITE, !enabled);
}

void RenderState::StateBlock::setDepthFunction(DepthFunction func)
{
    _depthFunction = func;
    setBit(_bits, RS_DEPTH_FUNC, func != DEPTH_LESS);
}

void RenderState::StateBlock::setStencilTest(bool enabled)
{
    _stencilTestEnabled = enabled;
    setBit(_bits, RS_STENCIL_TEST, enabled);
}

void RenderState::StateBlock::setStencilWrite(unsigned int mask)
{
    _stencilWrite = mask;
    setBit(_bits, RS_STENCIL_WRITE, mask != STENCIL_MASK_ALL);
}

void RenderState::StateBlock::setStencilFunction(StencilFunction func, int ref, unsigned int mask)
{
    _stencilFunction = func;
    _stencilFunctionRef = ref;
    _stencilFunctionMask = mask;
    setBit(_bits, RS_STENCIL_FUNC, func != STENCIL_ALWAYS || ref != 0 || mask != STENCIL_MASK_ALL);
}

void RenderState::StateBlock::setStencilOperation(StencilOperation sfail, StencilOperation dpfail,
                                                  StencilOperation dppass)
{
    _stencilOpSfail = sfail;
    _stencilOpDpfail = dpfail;
    _stencilOpDppass = dppass;
    setBit(_bits, RS_STENCIL_OP, sfail != STENCIL_OP_KEEP || dpfail != STENCIL_OP_KEEP || dppass != STENCIL_OP_KEEP);
}

void RenderState::StateBlock::setState(const char* name, const char* value)
{
    std::string reporter;
    std::string message;
    if (!trySetState(name, value, &reporter, &message))
        Logger::fatal(reporter.c_str(), "%s", message.c_str());
}

namespace
{

using StateBlock = RenderState::StateBlock;

// A state's text as a number wide enough for every value a state holds: an int, an unsigned mask
// or an enumerator.
using StateParser = bool (*)(const char* value, int64_t* out, const ParseError& error);

template <class T, bool (*Parse)(const char*, T*, const ParseError&)>
bool parseInto(const char* value, int64_t* out, const ParseError& error)
{
    T parsed{};
    if (!Parse(value, &parsed, error))
        return false;
    *out = parsed;
    return true;
}

bool parseSwitch(const char* value, int64_t* out, const ParseError& /*error*/)
{
    *out = parseBoolean(value);
    return true;
}

const StateParser parseFlag = parseSwitch;
const StateParser parseBlendValue = parseInto<int, parseBlend>;
const StateParser parseCullFaceSideValue = parseInto<int, parseCullFaceSide>;
const StateParser parseFrontFaceValue = parseInto<int, parseFrontFace>;
const StateParser parseDepthFuncValue = parseInto<int, parseDepthFunc>;
const StateParser parseStencilFuncValue = parseInto<int, parseStencilFunc>;
const StateParser parseStencilOpValue = parseInto<int, parseStencilOp>;
const StateParser parseIntValue = parseInto<int, parseInt>;
const StateParser parseMaskValue = parseInto<unsigned int, parseUInt>;

// A state of the text form: its key, how its value reads, and what the block is then told. A part
// of a grouped state (the stencil function and operations) keeps the group's other parts.
struct TextState
{
    const char* name;
    StateParser parse;
    void (*apply)(StateBlock& block, int64_t value);
};

using Blend = RenderState::Blend;
using StencilOperation = RenderState::StencilOperation;

const TextState textStates[] = {
    {"blend", parseFlag, [](StateBlock& b, int64_t v) { b.setBlend(v != 0); }},
    {"blendSrc", parseBlendValue, [](StateBlock& b, int64_t v) { b.setBlendSrc(static_cast<Blend>(v)); }},
    {"srcBlend", parseBlendValue, [](StateBlock& b, int64_t v) { b.setBlendSrc(static_cast<Blend>(v)); }},
    {"blendDst", parseBlendValue, [](StateBlock& b, int64_t v) { b.setBlendDst(static_cast<Blend>(v)); }},
    {"dstBlend", parseBlendValue, [](StateBlock& b, int64_t v) { b.setBlendDst(static_cast<Blend>(v)); }},
    {"cullFace", parseFlag, [](StateBlock& b, int64_t v) { b.setCullFace(v != 0); }},
    {"cullFaceSide", parseCullFaceSideValue,
     [](StateBlock& b, int64_t v) { b.setCullFaceSide(static_cast<RenderState::CullFaceSide>(v)); }},
    {"frontFace", parseFrontFaceValue,
     [](StateBlock& b, int64_t v) { b.setFrontFace(static_cast<RenderState::FrontFace>(v)); }},
    {"depthTest", parseFlag, [](StateBlock& b, int64_t v) { b.setDepthTest(v != 0); }},
    {"depthWrite", parseFlag, [](StateBlock& b, int64_t v) { b.setDepthWrite(v != 0); }},
    {"depthFunc", parseDepthFuncValue,
     [](StateBlock& b, int64_t v) { b.setDepthFunction(static_cast<RenderState::DepthFunction>(v)); }},
    {"stencilTest", parseFlag, [](StateBlock& b, int64_t v) { b.setStencilTest(v != 0); }},
    {"stencilWrite", parseMaskValue, [](StateBlock& b, int64_t v) { b.setStencilWrite(static_cast<unsigned int>(v)); }},
    {"stencilFunc", parseStencilFuncValue,
     [](StateBlock& b, int64_t v)
     {
         b.setStencilFunction(static_cast<RenderState::StencilFunction>(v), b.getStencilFunctionRef(),
                              b.getStencilFunctionMask());
     }},
    {"stencilFuncRef", parseIntValue,
     [](StateBlock& b, int64_t v)
     { b.setStencilFunction(b.getStencilFunction(), static_cast<int>(v), b.getStencilFunctionMask()); }},
    {"stencilFuncMask", parseMaskValue,
     [](StateBlock& b, int64_t v)
     { b.setStencilFunction(b.getStencilFunction(), b.getStencilFunctionRef(), static_cast<unsigned int>(v)); }},
    {"stencilOpSfail", parseStencilOpValue,
     [](StateBlock& b, int64_t v)
     { b.setStencilOperation(static_cast<StencilOperation>(v), b.getStencilOpDpfail(), b.getStencilOpDppass()); }},
    {"stencilOpDpfail", parseStencilOpValue,
     [](StateBlock& b, int64_t v)
     { b.setStencilOperation(b.getStencilOpSfail(), static_cast<StencilOperation>(v), b.getStencilOpDppass()); }},
    {"stencilOpDppass", parseStencilOpValue,
     [](StateBlock& b, int64_t v)
     { b.setStencilOperation(b.getStencilOpSfail(), b.getStencilOpDpfail(), static_cast<StencilOperation>(v)); }},
};

const TextState* textStateNamed(const std::string& key)
{
    for (const TextState& state : textStates)
        if (key == state.name)
            return &state;
    return nullptr;
}

} // namespace

bool RenderState::StateBlock::trySetState(const char* name, const char* value, std::string* reporter,
                                          std::string* message)
{
    const ParseError error{reporter, message};
    const std::string key(name ? name : "");
    const TextState* state = textStateNamed(key);
    if (!state)
        return error.fail(STATE_BLOCK_SET_STATE_REPORTER, format("Unsupported render state string '%s'.", key.c_str()));
    // The value is read before anything is set: a value that does not read leaves the block as it was.
    int64_t parsed = 0;
    if (!state->parse(value, &parsed, error))
        return false;
    state->apply(*this, parsed);
    return true;
}

} // namespace tessera
