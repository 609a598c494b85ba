#pragma once

#include "foundation/EnumTable.h"
#include "foundation/Ref.h"
#include "foundation/WeakLink.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace tessera
{

class Effect;
class MaterialParameter;
class Matrix;
class Node;
class NodeCloneContext;
class Pass;
class Vector3;
class Vector4;

/**
 * The common base of materials, techniques and passes: named shader parameters, automatic
 * bindings read from the node being drawn, and an optional block of fixed-function GL state.
 * A pass's levels chain up through their parents; binding a pass applies material, technique
 * and pass in that order.
 */
class RenderState : public Ref
{
    friend class Material;
    friend class MaterialParameter;
    friend class WeakLink<RenderState>;
    friend class Technique;
    friend class Pass;

public:
    enum AutoBinding
    {
        NONE = 0,
        WORLD_MATRIX = 1,
        VIEW_MATRIX = 2,
        PROJECTION_MATRIX = 3,
        WORLD_VIEW_MATRIX = 4,
        VIEW_PROJECTION_MATRIX = 5,
        WORLD_VIEW_PROJECTION_MATRIX = 6,
        INVERSE_TRANSPOSE_WORLD_MATRIX = 7,
        INVERSE_TRANSPOSE_WORLD_VIEW_MATRIX = 8,
        CAMERA_WORLD_POSITION = 9,
        CAMERA_VIEW_POSITION = 10,
        MATRIX_PALETTE = 11,
        SCENE_AMBIENT_COLOR = 12
    };

    /** GL values. */
    enum Blend
    {
        BLEND_ZERO = 0,
        BLEND_ONE = 1,
        BLEND_SRC_COLOR = 768,
        BLEND_ONE_MINUS_SRC_COLOR = 769,
        BLEND_SRC_ALPHA = 770,
        BLEND_ONE_MINUS_SRC_ALPHA = 771,
        BLEND_DST_ALPHA = 772,
        BLEND_ONE_MINUS_DST_ALPHA = 773,
        BLEND_DST_COLOR = 774,
        BLEND_ONE_MINUS_DST_COLOR = 775,
        BLEND_SRC_ALPHA_SATURATE = 776,
        BLEND_CONSTANT_ALPHA = 32771,
        BLEND_ONE_MINUS_CONSTANT_ALPHA = 32772
    };

    enum DepthFunction
    {
        DEPTH_NEVER = 512,
        DEPTH_LESS = 513,
        DEPTH_EQUAL = 514,
        DEPTH_LEQUAL = 515,
        DEPTH_GREATER = 516,
        DEPTH_NOTEQUAL = 517,
        DEPTH_GEQUAL = 518,
        DEPTH_ALWAYS = 519
    };

    enum StencilFunction
    {
        STENCIL_NEVER = 512,
        STENCIL_LESS = 513,
        STENCIL_EQUAL = 514,
        STENCIL_LEQUAL = 515,
        STENCIL_GREATER = 516,
        STENCIL_NOTEQUAL = 517,
        STENCIL_GEQUAL = 518,
        STENCIL_ALWAYS = 519
    };

    enum CullFaceSide
    {
        CULL_FACE_SIDE_BACK = 1029,
        CULL_FACE_SIDE_FRONT = 1028,
        CULL_FACE_SIDE_FRONT_AND_BACK = 1032
    };

    enum FrontFace
    {
        FRONT_FACE_CW = 2304,
        FRONT_FACE_CCW = 2305
    };

    enum StencilOperation
    {
        STENCIL_OP_KEEP = 7680,
        STENCIL_OP_ZERO = 0,
        STENCIL_OP_REPLACE = 7681,
        STENCIL_OP_INCR = 7682,
        STENCIL_OP_DECR = 7683,
        STENCIL_OP_INVERT = 5386,
        STENCIL_OP_INCR_WRAP = 34055,
        STENCIL_OP_DECR_WRAP = 34056
    };

    /** Fixed-function GL state (graphics/StateBlock.h). */
    class StateBlock;

    /**
     * Claims automatic-binding names before the built-in ones. Constructing one registers it;
     * destroying it unregisters it.
     */
    class AutoBindingResolver
    {
    public:
        virtual ~AutoBindingResolver();

        /** True when this resolver has bound `parameter` for `autoBinding`. */
        virtual bool resolveAutoBinding(const char* autoBinding, Node* node, MaterialParameter* parameter) = 0;

    protected:
        AutoBindingResolver();

    private:
        AutoBindingResolver(const AutoBindingResolver&) = delete;
        AutoBindingResolver& operator=(const AutoBindingResolver&) = delete;
    };

    /** The parameter of that name, made and appended when there is none (never null). */
    MaterialParameter* getParameter(const char* name) const;
    unsigned int getParameterCount() const;
    MaterialParameter* getParameterByIndex(unsigned int index);
    void addParameter(MaterialParameter* param);
    void removeParameter(const char* name);

    /** A null binding removes the entry; a set node gets the binding at once. */
    void setParameterAutoBinding(const char* name, const char* autoBinding);
    void setParameterAutoBinding(const char* name, AutoBinding autoBinding);

    virtual void setNodeBinding(Node* node);

    void setStateBlock(StateBlock* state);
    /** Made with the defaults on first request. */
    StateBlock* getStateBlock() const;

    /** Applies the whole chain of `pass` after its effect is bound. */
    void bind(Pass* pass);

    /**
     * What a pass's bind applies, as a draw gathered it from the pass's chain: puts back every
     * state not named in `overrideBits`, sends the parameters to `effect` (bound already), then
     * binds the state blocks.
     */
    static void bindChain(Effect* effect, MaterialParameter* const* parameters, unsigned int parameterCount,
                          StateBlock* const* states, unsigned int stateCount, unsigned int overrideBits);

    /** Creates the default block (game start-up). */
    static void initialize();
    /** Releases the default block (game shut-down). */
    static void finalize();

protected:
    RenderState();
    ~RenderState() override;

    void cloneInto(RenderState* state, NodeCloneContext& context) const;

    // Values of the built-in automatic bindings, read from the node binding at each bind.
    const Matrix& autoBindingGetWorldMatrix() const;
    const Matrix& autoBindingGetViewMatrix() const;
    const Matrix& autoBindingGetProjectionMatrix() const;
    const Matrix& autoBindingGetWorldViewMatrix() const;
    const Matrix& autoBindingGetViewProjectionMatrix() const;
    const Matrix& autoBindingGetWorldViewProjectionMatrix() const;
    const Matrix& autoBindingGetInverseTransposeWorldMatrix() const;
    const Matrix& autoBindingGetInverseTransposeWorldViewMatrix() const;
    Vector3 autoBindingGetCameraWorldPosition() const;
    Vector3 autoBindingGetCameraViewPosition() const;
    const Vector4* autoBindingGetMatrixPalette() const;
    unsigned int autoBindingGetMatrixPaletteSize() const;
    const Vector3& autoBindingGetAmbientColor() const;
    /** The matrix of a built-in automatic binding that gives one, by its AutoBinding value. */
    const Matrix& autoBindingGetMatrix(unsigned char autoBinding) const;
    using MatrixGetter = const Matrix& (RenderState::*)() const;
    /** The getter of a binding that gives a node matrix, by AutoBinding value; null for others. */
    static MatrixGetter matrixGetter(int autoBinding);

    using AutoBindingMap = std::map<std::string, std::string>;

    // Ordered for drawing: what every draw reads comes last, so that it lies together with the
    // first fields of the pass, technique or material that derives from this.
    // The automatic bindings by uniform name, null while there are none. A clone shares the table
    // of the state it was copied from, and whichever of them changes its bindings first takes a
    // copy of its own: the hundreds of scenery clones of a race keep one table of names.
    std::shared_ptr<AutoBindingMap> _autoBindings;
    // The auto bindings that read this state; emptied as it goes.
    WeakLink<RenderState>* _links = nullptr;
    WeakLink<RenderState>*& weakLinks() { return _links; }
    // A script may bind a node it then releases.
    WeakLink<Node> _nodeBinding;
    mutable std::vector<MaterialParameter*> _parameters;
    mutable StateBlock* _state = nullptr;
    RenderState* _parent = nullptr;

private:
    RenderState(const RenderState&) = delete;
    RenderState& operator=(const RenderState&) = delete;

    void applyAutoBinding(const char* uniformName, const char* autoBinding);
    /** Appends a parameter the state holds a reference on. */
    void appendParameter(MaterialParameter* parameter) const;
    /** Takes over a reference on the block (or null) in place of the one it holds. */
    void holdStateBlock(StateBlock* state) const;
    /** The table of automatic bindings to change: made when there is none, copied while shared. */
    AutoBindingMap* ownAutoBindings();
};

template <>
const EnumTable& enumTable<RenderState::AutoBinding>();
template <>
const EnumTable& enumTable<RenderState::Blend>();
template <>
const EnumTable& enumTable<RenderState::DepthFunction>();
template <>
const EnumTable& enumTable<RenderState::StencilFunction>();
template <>
const EnumTable& enumTable<RenderState::CullFaceSide>();
template <>
const EnumTable& enumTable<RenderState::FrontFace>();
template <>
const EnumTable& enumTable<RenderState::StencilOperation>();

} // namespace tessera
