#pragma once

#include "foundation/Ref.h"
#include "graphics/VertexFormat.h"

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

    /** Binds the vertex array, or issues the attribute pointers. */
    void bind();
    /**
     * Binds no vertex array, or disables the attributes: what code calls GL to do after a draw
     * cannot reach into this binding's vertex array.
     */
    void unbind();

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

    unsigned int _handle = 0;
    std::unique_ptr<VertexAttribute[]> _attributes;
    Mesh* _mesh = nullptr;
    Effect* _effect = nullptr;
};

} // namespace tessera
