#pragma once

#include "foundation/Ref.h"
#include "graphics/VertexFormat.h"

#include <cstdint>
#include <memory>

namespace tessera
{

class Effect;
class Mesh;

/**
 * Feeds the interleaved vertices of a mesh (or of client memory) to the attributes of one
 * effect. Where the driver has vertex array objects the layout is recorded once; otherwise the
 * attribute pointers are issued again at every bind.
 */
class VertexAttributeBinding : public Ref
{
public:
    /** Shared: the same mesh and effect give the same binding. */
    static VertexAttributeBinding* create(Mesh* mesh, Effect* effect);

    /** Uncached, over client memory that must outlive the binding's use. */
    static VertexAttributeBinding* create(const VertexFormat& vertexFormat, void* vertexPointer, Effect* effect);

    /** Binds the vertex array, or issues the attribute pointers with no vertex array bound. */
    void bind();
    /** Disables the attributes of a binding without a vertex array; a vertex array stays bound. */
    void unbind();

    /**
     * Binds no vertex array. Draws leave theirs bound, so code that sets attribute pointers or
     * an element buffer without a vertex array of its own calls this first, or it would change
     * the engine's; the game's frame does it once each frame.
     */
    static void unbindVertexArray();

    /**
     * Makes `buffer` the element buffer of this binding's vertex array, which the caller has
     * bound. GL keeps the element buffer with the vertex array, so a vertex array drawn again with
     * the index buffer it already holds needs no bind at all.
     */
    void bindElementBuffer(unsigned int buffer)
    {
        if (buffer != _elementBuffer || _elementEpoch != elementEpoch)
            rebindElementBuffer(buffer);
    }

    /**
     * Element buffers were bound with some vertex array bound, or deleted (whose names GL hands
     * out again): no vertex array is known to hold any, and each binds its own at its next draw.
     */
    static void forgetElementBuffers() { ++elementEpoch; }
    /** Moves whenever element buffers are forgotten: what a vertex array held as of one still holds. */
    static std::uint64_t getElementEpoch() { return elementEpoch; }

    /** Whether the layout lives in a vertex array object. */
    bool usesVertexArrayObject() const { return _handle != 0; }
    /** The vertex array object's GL name; 0 without one. */
    unsigned int getVertexArrayObject() const { return _handle; }

    /**
     * Tests and tools compare both paths on one driver: with this off, new bindings keep
     * their own attribute table even where vertex array objects exist.
     */
    static void setVertexArrayObjectsAllowed(bool allowed);

private:
    struct VertexAttribute
    {
        bool enabled = false;
        int size = 4;
        unsigned int type = 0x1406; // GL_FLOAT
        bool normalized = false;
        unsigned int stride = 0;
        void* pointer = nullptr;
    };

    friend class Mesh;
    /**
     * A new vertex array object for a mesh to hold until its first binding takes it, from the
     * batch made ahead (see reserveVertexArrayName); 0 where bindings make none.
     */
    static unsigned int reserveVertexArray();

    VertexAttributeBinding() = default;
    ~VertexAttributeBinding() override;
    VertexAttributeBinding(const VertexAttributeBinding&) = delete;
    VertexAttributeBinding& operator=(const VertexAttributeBinding&) = delete;

    static VertexAttributeBinding* create(Mesh* mesh, const VertexFormat& vertexFormat, void* vertexPointer,
                                          Effect* effect);

    void setVertexAttribPointer(unsigned int index, int size, unsigned int type, bool normalize, unsigned int stride,
                                void* pointer);
    void rebindElementBuffer(unsigned int buffer);

    // Counts from 1, so that a binding that has bound no element buffer (epoch 0) knows none.
    static inline std::uint64_t elementEpoch = 1;

    unsigned int _handle = 0;
    // The element buffer the vertex array holds, as of `_elementEpoch`.
    unsigned int _elementBuffer = 0;
    std::uint64_t _elementEpoch = 0;
    std::unique_ptr<VertexAttribute[]> _attributes;
    Mesh* _mesh = nullptr;
    Effect* _effect = nullptr;
};

} // namespace tessera
