#pragma once

#include "foundation/EnumTable.h"
#include "foundation/Ref.h"
#include "graphics/RenderState.h"

#include <string>

namespace tessera
{

/**
 * Fixed-function GL state. Only states whose override bit is set are applied, and only
 * where they differ from the default block, which mirrors what GL has been told.
 */
class RenderState::StateBlock : public Ref
{
    friend class RenderState;

public:
    enum OverrideBits
    {
        RS_BLEND = 0x1,
        RS_BLEND_FUNC = 0x2,
        RS_CULL_FACE = 0x4,
        RS_DEPTH_TEST = 0x8,
        RS_DEPTH_WRITE = 0x10,
        RS_DEPTH_FUNC = 0x20,
        RS_CULL_FACE_SIDE = 0x40,
        RS_STENCIL_TEST = 0x80,
        RS_STENCIL_WRITE = 0x100,
        RS_STENCIL_FUNC = 0x200,
        RS_STENCIL_OP = 0x400,
        RS_FRONT_FACE = 0x800,
        RS_ALL_ONES = 0xFFFFFFFF
    };

    static StateBlock* create();

    /**
     * Applies this block's own overridden states; the states it leaves alone keep what GL
     * has, so blocks bound one after another add up (a pass's chain restores first).
     */
    void bind();

    /** Puts every state not named in `overrideBits` back to its default. */
    static void restore(unsigned int overrideBits);

    void setBlend(bool enabled);
    void setBlendSrc(Blend blend);
    void setBlendDst(Blend blend);
    void setCullFace(bool enabled);
    void setCullFaceSide(CullFaceSide side);
    void setFrontFace(FrontFace winding);
    void setDepthTest(bool enabled);
    void setDepthWrite(bool enabled);
    void setDepthFunction(DepthFunction func);
    void setStencilTest(bool enabled);
    void setStencilWrite(unsigned int mask);
    void setStencilFunction(StencilFunction func, int ref, unsigned int mask);
    void setStencilOperation(StencilOperation sfail, StencilOperation dpfail, StencilOperation dppass);

    /** The text form of material files; an unknown key or value is fatal. */
    void setState(const char* name, const char* value);

    /**
     * setState without the fatal report: false, with the report's function and message,
     * for a key or value the block does not know. The block is unchanged then.
     */
    bool trySetState(const char* name, const char* value, std::string* reporter, std::string* message);

    unsigned int getOverrideBits() const { return _bits; }
    bool getBlend() const { return _blendEnabled; }
    Blend getBlendSrc() const { return _blendSrc; }
    Blend getBlendDst() const { return _blendDst; }
    bool getCullFace() const { return _cullFaceEnabled; }
    CullFaceSide getCullFaceSide() const { return _cullFaceSide; }
    FrontFace getFrontFace() const { return _frontFace; }
    bool getDepthTest() const { return _depthTestEnabled; }
    bool getDepthWrite() const { return _depthWriteEnabled; }
    DepthFunction getDepthFunction() const { return _depthFunction; }
    bool getStencilTest() const { return _stencilTestEnabled; }
    unsigned int getStencilWrite() const { return _stencilWrite; }
    StencilFunction getStencilFunction() const { return _stencilFunction; }
    int getStencilFunctionRef() const { return _stencilFunctionRef; }
    unsigned int getStencilFunctionMask() const { return _stencilFunctionMask; }
    StencilOperation getStencilOpSfail() const { return _stencilOpSfail; }
    StencilOperation getStencilOpDpfail() const { return _stencilOpDpfail; }
    StencilOperation getStencilOpDppass() const { return _stencilOpDppass; }

    /** The block that mirrors GL's state; null outside a running game unless made by a bind. */
    static StateBlock* getDefault() { return _default; }

    /**
     * A clear needs depth writes: turns them on in GL when the default block records them
     * as off, and records that.
     */
    static void enableDepthWrite();

private:
    // The mirror of GL's state: made by RenderState::initialize or the first bind.
    static StateBlock* _default;

    StateBlock() = default;
    StateBlock(const StateBlock&) = delete;
    StateBlock& operator=(const StateBlock&) = delete;
    ~StateBlock() override = default;

    void cloneInto(StateBlock* block) const;
    void setBits(unsigned int bits);
    void setBit(unsigned int bit, bool set);

    bool _cullFaceEnabled = false;
    bool _depthTestEnabled = false;
    bool _depthWriteEnabled = true;
    DepthFunction _depthFunction = DEPTH_LESS;
    bool _blendEnabled = false;
    Blend _blendSrc = BLEND_ONE;
    Blend _blendDst = BLEND_ZERO;
    CullFaceSide _cullFaceSide = CULL_FACE_SIDE_BACK;
    FrontFace _frontFace = FRONT_FACE_CCW;
    bool _stencilTestEnabled = false;
    unsigned int _stencilWrite = 0xFFFFFFFF;
    StencilFunction _stencilFunction = STENCIL_ALWAYS;
    int _stencilFunctionRef = 0;
    unsigned int _stencilFunctionMask = 0xFFFFFFFF;
    StencilOperation _stencilOpSfail = STENCIL_OP_KEEP;
    StencilOperation _stencilOpDpfail = STENCIL_OP_KEEP;
    StencilOperation _stencilOpDppass = STENCIL_OP_KEEP;
    unsigned int _bits = 0;
};

template <>
const EnumTable& enumTable<RenderState::StateBlock::OverrideBits>();

} // namespace tessera
