/*
 * Builds, caches and applies the mapping from a vertex layout to an effect's attribute locations.
 * Bindings for a mesh are shared through a cache keyed by the mesh and effect pointers; bindings
 * over client memory are never cached. create records each matched element either into a vertex
 * array object or into a per-binding table sized by the driver's attribute limit, and bind/unbind
 * later replay whichever form was chosen. The attribute limit is read from GL on the first create,
 * so a GL context must be current by then.
 */
#include "graphics/VertexAttributeBinding.h"

#include "foundation/Logger.h"
#include "graphics/Effect.h"
#include "graphics/GLBuffer.h"
#include "graphics/Mesh.h"

#include <GL/glew.h>

#include <cstddef>
#include <functional>
#include <string>
#include <unordered_map>

namespace tessera
{

namespace
{

// Driver limit on vertex attributes, queried once by the first create; it also sizes every
// attribute table, so bind and unbind walk exactly this many slots.
GLuint maxVertexAttribs = 0;
// Read only when a binding is created, so changing it leaves existing bindings on the path they
// already took.
bool vertexArrayObjectsAllowed = true;

/** A mesh and an effect, the key of the bindings made for them. */
struct BindingKey
{
    const Mesh* mesh;
    const Effect* effect;
    bool operator==(const BindingKey& other) const { return mesh == other.mesh && effect == other.effect; }
};

// Combines the two pointer hashes unevenly, in the manner of boost::hash_combine, rather than a
// plain XOR that would map swapped or equal pointers to the same value.
struct BindingKeyHash
{
    std::size_t operator()(const BindingKey& key) const
    {
        const std::size_t a = std::hash<const void*>()(key.mesh);
        return a ^ (std::hash<const void*>()(key.effect) + 0x9e3779b97f4a7c15ull + (a << 6) + (a >> 2));
    }
};

/** The binding made for each mesh and effect: a scene of many models finds each in one step. */
std::unordered_map<BindingKey, VertexAttributeBinding*, BindingKeyHash>& bindingCache()
{
    // Never freed: statics must stay trivially destructible.
    static auto* cache = new std::unordered_map<BindingKey, VertexAttributeBinding*, BindingKeyHash>();
    return *cache;
}

/** The effect's location for a vertex usage, -1 when it has no such attribute. */
int attributeLocation(Effect* effect, unsigned int usage)
{
    // Maps a usage to the shader attribute name the effect is expected to declare; a usage the
    // effect lacks gives -1 and the caller skips that element.
    switch (usage)
    {
    case VertexFormat::POSITION:
        return effect->getVertexAttribute("a_position");
    case VertexFormat::NORMAL:
        return effect->getVertexAttribute("a_normal");
    case VertexFormat::COLOR:
        return effect->getVertexAttribute("a_color");
    case VertexFormat::TANGENT:
        return effect->getVertexAttribute("a_tangent");
    case VertexFormat::BINORMAL:
        return effect->getVertexAttribute("a_binormal");
    case VertexFormat::BLENDWEIGHTS:
        return effect->getVertexAttribute("a_blendWeights");
    case VertexFormat::BLENDINDICES:
        return effect->getVertexAttribute("a_blendIndices");
    case VertexFormat::TEXCOORD0:
    {
        // The first texture coordinate answers to either name, with the unnumbered one tried
        // first.
        const int location = effect->getVertexAttribute("a_texCoord");
        return location >= 0 ? location : effect->getVertexAttribute("a_texCoord0");
    }
    default:
        // TEXCOORD1 to TEXCOORD7 build their name from the index, e.g. usage 10 (TEXCOORD2) gives
        // "a_texCoord2"; any other usage gives -1.
        if (usage > VertexFormat::TEXCOORD0 && usage <= VertexFormat::TEXCOORD7)
        {
            const std::string name = "a_texCoord" + std::to_string(usage - VertexFormat::TEXCOORD0);
            return effect->getVertexAttribute(name.c_str());
        }
        return -1;
    }
}

} // namespace

void VertexAttributeBinding::setVertexArrayObjectsAllowed(bool allowed)
{
    vertexArrayObjectsAllowed = allowed;
}

unsigned int VertexAttributeBinding::reserveVertexArray()
{
    return vertexArrayObjectsAllowed ? reserveVertexArrayName() : 0;
}

VertexAttributeBinding::~VertexAttributeBinding()
{
    auto& cache = bindingCache();
    // Looked up before the mesh and effect are released, while the key pointers still name live
    // objects; only an entry pointing at this binding is erased.
    auto found = cache.find(BindingKey{_mesh, _effect});
    if (found != cache.end() && found->second == this)
        cache.erase(found);
    safeRelease(_mesh);
    safeRelease(_effect);
    if (_handle)
        glDeleteVertexArrays(1, &_handle);
}

VertexAttributeBinding* VertexAttributeBinding::create(Mesh* mesh, Effect* effect)
{
    if (!mesh || !effect)
        return nullptr;
    // A reference to the map slot: on a miss operator[] inserts a null entry, which the private
    // create below fills, so later calls for the same pair take the cached branch.
    VertexAttributeBinding*& cached = bindingCache()[BindingKey{mesh, effect}];
    if (cached)
    {
        // Each caller of the cached binding receives its own reference.
        cached->addRef();
        return cached;
    }
    cached = create(mesh, mesh->getVertexFormat(), nullptr, effect);
    return cached;
}

VertexAttributeBinding* VertexAttributeBinding::create(const VertexFormat& vertexFormat, void* vertexPointer,
                                                       Effect* effect)
{
    if (!effect)
        return nullptr;
    return create(nullptr, vertexFormat, vertexPointer, effect);
}

VertexAttributeBinding* VertexAttributeBinding::create(Mesh* mesh, const VertexFormat& vertexFormat,
                                                       void* vertexPointer, Effect* effect)
{
    // A count of 0 or less is reported but still stored, leaving the attribute table empty and
    // every index rejected by setVertexAttribPointer.
    if (maxVertexAttribs == 0)
    {
        GLint count = 0;
        glGetIntegerv(GL_MAX_VERTEX_ATTRIBS, &count);
        if (count <= 0)
            TESSERA_ERROR("The maximum number of vertex attributes supported by OpenGL on the current device is 0 or "
                          "less.");
        maxVertexAttribs = static_cast<GLuint>(count);
    }

    VertexAttributeBinding* b = new VertexAttributeBinding();
    // The vertex array path needs a mesh buffer to record offsets into; client-memory bindings,
    // drivers without glGenVertexArrays, or a disabled switch all fall back to the attribute
    // table.
    if (mesh && glGenVertexArrays && vertexArrayObjectsAllowed)
    {
        glBindBuffer(GL_ARRAY_BUFFER, 0);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
        // The mesh's own, unless it has none: made without, or taken by a binding for another effect.
        b->_handle = mesh->takeVertexArray();
        if (b->_handle == 0)
            b->_handle = reserveVertexArray();
        if (b->_handle == 0)
            TESSERA_ERROR("Failed to create VAO handle.");
        glBindVertexArray(b->_handle);
        // Bound after the vertex array so that each glVertexAttribPointer call records this buffer
        // as the attribute source.
        glBindBuffer(GL_ARRAY_BUFFER, mesh->getVertexBuffer());
    }
    else
        b->_attributes.reset(new VertexAttribute[maxVertexAttribs]);

    if (mesh)
    {
        b->_mesh = mesh;
        mesh->addRef();
    }
    b->_effect = effect;
    effect->addRef();

    // Byte offset of each element within a vertex; it advances for every element, matched or not,
    // so skipped elements still hold their space. For POSITION(3), NORMAL(3), TEXCOORD0(2) the
    // offsets are 0, 12 and 24, with a stride of 32.
    size_t offset = 0;
    for (unsigned int i = 0; i < vertexFormat.getElementCount(); ++i)
    {
        const VertexFormat::Element& element = vertexFormat.getElement(i);
        const int location = attributeLocation(effect, element.usage);
        if (location >= 0)
        {
            // With client memory the pointer is a real address; otherwise it is the byte offset
            // into the bound vertex buffer.
            void* pointer =
                vertexPointer ? static_cast<unsigned char*>(vertexPointer) + offset : reinterpret_cast<void*>(offset);
            b->setVertexAttribPointer(static_cast<unsigned int>(location), static_cast<int>(element.size), GL_FLOAT,
                                      false, vertexFormat.getVertexSize(), pointer);
        }
        offset += element.size * sizeof(float);
    }

    // Unbound so that later GL calls cannot change the recorded layout.
    if (b->_handle)
        glBindVertexArray(0);
    return b;
}

void VertexAttributeBinding::setVertexAttribPointer(unsigned int index, int size, unsigned int type, bool normalize,
                                                    unsigned int stride, void* pointer)
{
    // Indices at or past the driver limit are dropped without an error.
    if (index >= maxVertexAttribs)
        return;
    if (_handle)
    {
        // Recorded into whatever vertex array is bound, which create has just bound to this
        // binding's handle.
        glVertexAttribPointer(index, size, type, normalize ? GL_TRUE : GL_FALSE, static_cast<GLsizei>(stride), pointer);
        glEnableVertexAttribArray(index);
        return;
    }
    VertexAttribute& attribute = _attributes[index];
    attribute.enabled = true;
    attribute.size = size;
    attribute.type = type;
    attribute.normalized = normalize;
    attribute.stride = stride;
    attribute.pointer = pointer;
}

void VertexAttributeBinding::bind()
{
    if (_handle)
    {
        glBindVertexArray(_handle);
        return;
    }
    // Client-memory bindings bind buffer 0 so that the stored pointers are read as addresses
    // rather than offsets.
    glBindBuffer(GL_ARRAY_BUFFER, _mesh ? _mesh->getVertexBuffer() : 0);
    for (GLuint i = 0; i < maxVertexAttribs; ++i)
    {
        const VertexAttribute& a = _attributes[i];
        if (!a.enabled)
            continue;
        glVertexAttribPointer(i, a.size, a.type, a.normalized ? GL_TRUE : GL_FALSE, static_cast<GLsizei>(a.stride),
                              a.pointer);
        glEnableVertexAttribArray(i);
    }
}

void VertexAttributeBinding::unbind()
{
    if (_handle)
    {
        glBindVertexArray(0);
        return;
    }
    if (_mesh)
        glBindBuffer(GL_ARRAY_BUFFER, 0);
    // Only attributes this binding enabled are disabled, leaving the others as they were.
    for (GLuint i = 0; i < maxVertexAttribs; ++i)
        if (_attributes[i].enabled)
            glDisableVertexAttribArray(i);
}

} // namespace tessera
