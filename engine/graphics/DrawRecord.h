#pragma once

#include "graphics/RenderState.h"

#include <cstdint>

namespace tessera
{

class Effect;
class MaterialParameter;

/**
 * The whole of one draw of one pass from a vertex array: its GL names and counts, and the
 * parameters and state blocks of the pass's chain. The pass fills in what its chain gives
 * (Pass::gatherDrawRecord), the drawing model what its mesh part gives. A draw from the record
 * then reads the record, the parameters and the node, and not the pass, its binding and the part,
 * each a line of memory of its own that GL's work since the last draw has most likely pushed out
 * of the cache.
 *
 * A record holds for as long as the layout epoch has not moved. Everything a record is gathered
 * from (parameters added to or removed from a state, state blocks set or changed, techniques
 * switched, vertex bindings or mesh parts set) moves it through invalidateAll(); a change to a
 * parameter's value is read at the draw and moves nothing.
 */
struct DrawRecord
{
    static const unsigned int CHAIN = 3;

    unsigned int vertexArray = 0;
    unsigned int indexBuffer = 0;
    int count = 0;
    unsigned int overrideBits = 0;
    unsigned short mode = 0;
    // 0 for vertices drawn in order; else the index type of the part.
    unsigned short indexType = 0;
    unsigned char parameterCount = 0;
    unsigned char stateCount = 0;
    // Null for a record that holds no draw: the pass is then drawn through its bind and unbind.
    Effect* effect = nullptr;
    MaterialParameter* parameters[CHAIN] = {};
    RenderState::StateBlock* states[CHAIN] = {};
    // Where the chain's node matrices read their node: asked for with the parameters.
    const void* nodeBindingHint = nullptr;

    /** Asks for the parameters and the node binding the draw reads, each in a block of its own. */
    void prefetch() const;
    /** Binds the effect, the chain and the vertex array, draws, and unbinds the vertex array. */
    void draw() const;

    /** The count of changes to what records are gathered from; it starts above 0. */
    static std::uint64_t layoutEpoch() { return _layoutEpoch; }
    /** Moves the layout epoch: every pass and model gathers its record again at its next draw. */
    static void invalidateAll() { ++_layoutEpoch; }

private:
    static std::uint64_t _layoutEpoch;
};

} // namespace tessera
