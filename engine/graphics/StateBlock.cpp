/*
 * Turns render-state text into StateBlock settings and applies blocks to GL with as few calls as
 * possible. A block's setters store a value and set that state's override bit only when the value
 * differs from GL's default. The bit is cleared again once the value returns to the default. bind
 * compares each overridden state with the default block, which mirrors what GL was last told, and
 * issues a GL call only on a difference. restore later resets the states that the mirror records
 * as changed but that the next pass does not override. The text path checks a key against a table,
 * reads its value with a typed parser and only then calls the matching setter, so a bad value
 * changes nothing.
 */
#include "graphics/StateBlock.h"

#include "foundation/Logger.h"
#include "foundation/Text.h"
#include "graphics/DrawRecord.h"

#include <GL/glew.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <string>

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
const char* const STATE_BLOCK_SET_STATE_REPORTER = "tessera::RenderState::StateBlock::setState";

// The names of the OverrideBits enumerators, given to makeEnumTable by the enumTable
// specialization below; each entry pairs a name with the enumerator's own value.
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
    // Either pointer may be null, in which case that part of the report is dropped.
    std::string* reporter;
    std::string* message;

    // Returns false so that a parser can end with `return error.fail(...)`.
    bool fail(const char* function, const std::string& text) const
    {
        if (reporter)
            *reporter = function;
        if (message)
            *message = text;
        return false;
    }
};

// Measures with a null buffer first, then prints into a string one char longer so snprintf has
// room for its terminator, then trims that terminator. A negative length from snprintf yields an
// empty string.
std::string format(const char* pattern, const char* value)
{
    const int length = std::snprintf(nullptr, 0, pattern, value);
    std::string text(static_cast<size_t>(std::max(length, 0)) + 1, '\0');
    std::snprintf(&text[0], text.size(), pattern, value);
    text.resize(static_cast<size_t>(std::max(length, 0)));
    return text;
}

// Compares case-insensitively, so "true" and "True" give true; any other text, including "1" or
// "yes", gives false rather than an error.
bool parseBoolean(const char* value)
{
    return upperCase(value) == "TRUE";
}

struct NamedValue
{
    const char* name;
    int value;
};

// A linear, case-insensitive search that stops at the first match. Example: "src_alpha" becomes
// "SRC_ALPHA" and writes BLEND_SRC_ALPHA. On a miss `out` is left untouched.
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

// The text names of blend factors, matched after upper-casing.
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

// The text names of the culled side.
const NamedValue cullFaceSideValues[] = {
    {"BACK", RenderState::CULL_FACE_SIDE_BACK},
    {"FRONT", RenderState::CULL_FACE_SIDE_FRONT},
    {"FRONT_AND_BACK", RenderState::CULL_FACE_SIDE_FRONT_AND_BACK},
};

// The text names of the front-face winding.
const NamedValue frontFaceValues[] = {
    {"CCW", RenderState::FRONT_FACE_CCW},
    {"CW", RenderState::FRONT_FACE_CW},
};

// The text names of stencil operations; "ZERO" here is a different entry from the blend "ZERO".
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
    // A null value is formatted as an empty string so the pattern's %s never receives null.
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
    // Reads from the shared depth table, so the stored number is a DEPTH_ enumerator's value used
    // as a StencilFunction.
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
    // sscanf skips leading whitespace and stops at the first non-digit, so "12px" reads as 12 and
    // succeeds; only text with no leading number fails.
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

// Maps one flag onto glEnable or glDisable for a capability.
void enable(GLenum capability, bool enabled)
{
    if (enabled)
        glEnable(capability);
    else
        glDisable(capability);
}

} // namespace

template <>
const EnumTable& enumTable<RenderState::StateBlock::OverrideBits>()
{
    // Built once, on the first call, and shared by every later call.
    static const EnumTable table = makeEnumTable("RenderState::StateBlock::OverrideBits", overrideBitsNames);
    return table;
}

RenderState::StateBlock* RenderState::StateBlock::_default = nullptr;

// A new block holds the member defaults, which equal GL's defaults, and has no override bits, so
// binding it alone changes nothing.
RenderState::StateBlock* RenderState::StateBlock::create()
{
    return new StateBlock();
}

void RenderState::StateBlock::bind()
{
    // Drawing outside a running game (tools, tests) still needs the mirror of GL's state.
    RenderState::initialize();
    // RenderState::initialize is relied on to leave _default non-null here.
    StateBlock& current = *_default;

    // Each state follows the same pattern: skipped unless this block overrides it. When it does,
    // the GL call is made only when the value differs from the mirror, and the mirror is then
    // updated. Example: a block with RS_BLEND and blending on, bound while the mirror records
    // blending off, calls glEnable(GL_BLEND). Binding the same block again makes no call.
    if ((_bits & RS_BLEND) && _blendEnabled != current._blendEnabled)
    {
        enable(GL_BLEND, _blendEnabled);
        current._blendEnabled = _blendEnabled;
    }
    // Source and destination are set together by one GL call, so a change to either resends both.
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
        // A true/false flag here stands for "writes on" or "writes off", the opposite sense of the
        // RS_DEPTH_WRITE bit, which is set when writes are off.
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
    // The function, its reference value and its mask are one GL call, so any one of the three
    // differing resends all three.
    if ((_bits & RS_STENCIL_FUNC) &&
        (_stencilFunction != current._stencilFunction || _stencilFunctionRef != current._stencilFunctionRef ||
         _stencilFunctionMask != current._stencilFunctionMask))
    {
        glStencilFunc(static_cast<GLenum>(_stencilFunction), _stencilFunctionRef, _stencilFunctionMask);
        current._stencilFunction = _stencilFunction;
        current._stencilFunctionRef = _stencilFunctionRef;
        current._stencilFunctionMask = _stencilFunctionMask;
    }
    // The three stencil operations are likewise a single GL call.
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

    // The mirror collects every bit any bound block overrides, even when no GL call was needed.
    // That is how restore knows which states may be away from their defaults.
    current._bits |= _bits;
}

void RenderState::StateBlock::restore(unsigned int overrideBits)
{
    // With no mirror, or a mirror that records nothing changed, GL already holds its defaults.
    if (!_default || _default->_bits == 0)
        return;
    StateBlock& current = *_default;
    // States GL has away from their defaults that no block of this chain asks for.
    const unsigned int stale = current._bits & ~overrideBits;

    // Each stale state is reset to GL's default in both GL and the mirror. Example: mirror bits
    // RS_BLEND | RS_DEPTH_TEST and overrideBits RS_BLEND make only RS_DEPTH_TEST stale, so depth
    // testing is disabled and the mirror keeps RS_BLEND alone.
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
    // The reset states are at their defaults again, so their bits leave the mirror; the states the
    // caller overrides keep theirs.
    current._bits &= ~stale;
}

void RenderState::StateBlock::enableDepthWrite()
{
    // Depth writes on are GL's default, so after turning them on the mirror's RS_DEPTH_WRITE bit
    // is cleared and restore has nothing to reset for it.
    if (_default && !_default->_depthWriteEnabled)
    {
        glDepthMask(GL_TRUE);
        _default->_bits &= ~RS_DEPTH_WRITE;
        _default->_depthWriteEnabled = true;
    }
}

void RenderState::StateBlock::cloneInto(StateBlock* block) const
{
    // Every stored value is copied, including those whose bit is clear, so the copy reads the same
    // through every getter.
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
    // The bits go through setBits so that a copy whose bits differ from the target's invalidates
    // the draw records.
    block->setBits(_bits);
}

// Writing the same bits again is free; any real change invalidates every draw record.
void RenderState::StateBlock::setBits(unsigned int bits)
{
    // A block's bits are gathered by the passes that bind it: a change to them is a change of layout.
    if (bits != _bits)
        DrawRecord::invalidateAll();
    _bits = bits;
}

void RenderState::StateBlock::setBit(unsigned int bit, bool set)
{
    // Example: _bits RS_BLEND with setBit(RS_DEPTH_TEST, true) gives RS_BLEND | RS_DEPTH_TEST;
    // setBit(RS_BLEND, false) on that leaves RS_DEPTH_TEST.
    setBits(set ? _bits | bit : _bits & ~bit);
}

void RenderState::StateBlock::setBlend(bool enabled)
{
    _blendEnabled = enabled;
    // Blending off is the default, so disabling clears the bit and a bound block then leaves
    // blending as GL has it.
    setBit(RS_BLEND, enabled);
}

void RenderState::StateBlock::setBlendSrc(Blend blend)
{
    _blendSrc = blend;
    // The bit tracks the pair against the default ONE/ZERO. Example: source SRC_ALPHA with
    // destination ZERO sets it; putting the source back to ONE clears it.
    setBit(RS_BLEND_FUNC, _blendSrc != BLEND_ONE || _blendDst != BLEND_ZERO);
}

void RenderState::StateBlock::setBlendDst(Blend blend)
{
    _blendDst = blend;
    setBit(RS_BLEND_FUNC, _blendSrc != BLEND_ONE || _blendDst != BLEND_ZERO);
}

void RenderState::StateBlock::setCullFace(bool enabled)
{
    _cullFaceEnabled = enabled;
    setBit(RS_CULL_FACE, enabled);
}

void RenderState::StateBlock::setCullFaceSide(CullFaceSide side)
{
    _cullFaceSide = side;
    // Only a side other than BACK is an override.
    setBit(RS_CULL_FACE_SIDE, side != CULL_FACE_SIDE_BACK);
}

void RenderState::StateBlock::setFrontFace(FrontFace winding)
{
    _frontFace = winding;
    // Only clockwise winding is an override.
    setBit(RS_FRONT_FACE, winding != FRONT_FACE_CCW);
}

void RenderState::StateBlock::setDepthTest(bool enabled)
{
    _depthTestEnabled = enabled;
    setBit(RS_DEPTH_TEST, enabled);
}

void RenderState::StateBlock::setDepthWrite(bool enabled)
{
    _depthWriteEnabled = enabled;
    // The bit is set when writes are turned off, because on is the default.
    setBit(RS_DEPTH_WRITE, !enabled);
}

void RenderState::StateBlock::setDepthFunction(DepthFunction func)
{
    _depthFunction = func;
    // Only a function other than LESS is an override.
    setBit(RS_DEPTH_FUNC, func != DEPTH_LESS);
}

void RenderState::StateBlock::setStencilTest(bool enabled)
{
    _stencilTestEnabled = enabled;
    setBit(RS_STENCIL_TEST, enabled);
}

void RenderState::StateBlock::setStencilWrite(unsigned int mask)
{
    _stencilWrite = mask;
    // Only a mask other than all bits is an override.
    setBit(RS_STENCIL_WRITE, mask != STENCIL_MASK_ALL);
}

void RenderState::StateBlock::setStencilFunction(StencilFunction func, int ref, unsigned int mask)
{
    _stencilFunction = func;
    _stencilFunctionRef = ref;
    _stencilFunctionMask = mask;
    // Any of the three parts away from ALWAYS, 0 and all bits makes the whole stencil function an
    // override.
    setBit(RS_STENCIL_FUNC, func != STENCIL_ALWAYS || ref != 0 || mask != STENCIL_MASK_ALL);
}

void RenderState::StateBlock::setStencilOperation(StencilOperation sfail, StencilOperation dpfail,
                                                  StencilOperation dppass)
{
    _stencilOpSfail = sfail;
    _stencilOpDpfail = dpfail;
    _stencilOpDppass = dppass;
    // Any operation other than KEEP makes all three an override.
    setBit(RS_STENCIL_OP, sfail != STENCIL_OP_KEEP || dpfail != STENCIL_OP_KEEP || dppass != STENCIL_OP_KEEP);
}

void RenderState::StateBlock::setState(const char* name, const char* value)
{
    std::string reporter;
    std::string message;
    // On failure, the reporter and message filled by trySetState become the fatal log's source and
    // text.
    if (!trySetState(name, value, &reporter, &message))
        Logger::fatal(reporter.c_str(), "%s", message.c_str());
}

namespace
{

using StateBlock = RenderState::StateBlock;

// A state's text as a number wide enough for every value a state holds: an int, an unsigned mask
// or an enumerator.
using StateParser = bool (*)(const char* value, int64_t* out, const ParseError& error);

// Adapts a typed parser to the shared int64_t form. `parsed` starts zeroed, and `out` is written
// only on success. The 64-bit width holds an unsigned mask such as 0xFFFFFFFF as 4294967295
// without a sign change, and the apply step casts it back.
template <class T, bool (*Parse)(const char*, T*, const ParseError&)>
bool parseInto(const char* value, int64_t* out, const ParseError& error)
{
    T parsed{};
    if (!Parse(value, &parsed, error))
        return false;
    *out = parsed;
    return true;
}

// Never fails; see parseBoolean for which text counts as true.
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

// Each key maps to one setter; "srcBlend" and "dstBlend" are further names for "blendSrc" and
// "blendDst". A key for one part of the stencil function or operations reads the block's other
// parts through its getters and passes them back unchanged.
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

// An exact, case-sensitive match against the table's keys, unlike the upper-cased value lookup; a
// miss returns null.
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
    // A null name becomes an empty key, which matches no state and is reported as unsupported.
    const std::string key(name ? name : "");
    const TextState* state = textStateNamed(key);
    if (!state)
        return error.fail(STATE_BLOCK_SET_STATE_REPORTER, format("Unsupported render state string '%s'.", key.c_str()));
    // The value is read before anything is set: a value that does not read leaves the block as it was.
    int64_t parsed = 0;
    if (!state->parse(value, &parsed, error))
        return false;
    // The parsed number is cast to the setter's type inside the table entry; the setter then
    // updates the override bit.
    state->apply(*this, parsed);
    return true;
}

} // namespace tessera
