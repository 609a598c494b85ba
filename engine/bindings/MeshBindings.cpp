/*
 * Registers VertexFormat, VertexFormat::Element, Mesh and MeshPart with Lua, checking what scripts
 * pass before the engine sees it. Element sizes are held to 1..4 in Element's new, VertexFormat's
 * new and the size setter. Vertex and index uploads go through setVertices and setIndices:
 * checkedRange turns the script's start and count into the number of entries to replace, and
 * checkedArray checks the script's array against it. Indices are also checked against the vertex
 * count and the width of the part's index format, then narrowed. bindMeshClasses binds formats
 * before meshes, then tracks MeshPart values.
 */
#include "bindings/BindingChecks.h"
#include "bindings/Bindings.h"
#include "graphics/Mesh.h"
#include "graphics/MeshPart.h"
#include "graphics/VertexFormat.h"
#include "math/BoundingBox.h"
#include "math/BoundingSphere.h"
#include "math/Vector3.h"
#include "script/ScriptValues.h"

#include <algorithm>
#include <limits>
#include <vector>

namespace tessera
{
namespace
{

using binding::checkedIndex;
using binding::checkedRange;
using binding::refuse;
using Element = VertexFormat::Element;

// Shared by VertexFormat's new, Element's new and the size setter, so each of them rejects the
// same sizes.
void checkElementSize(unsigned int size)
{
    // Only 1, 2, 3 and 4 pass; for example, 0 and 5 are refused with the size in the message.
    if (size < 1 || size > 4)
        refuse("A vertex element has 1 to 4 components, not %u.", size);
}

void bindVertexFormat(lua_State* L)
{
    ClassBinding<VertexFormat>(L, "VertexFormat")
        .staticMethod("new",
                      [](LuaArray<Element> elements, unsigned int elementCount)
                      {
                          // The array is checked to hold elementCount entries before the loop
                          // below reads that many.
                          const Element* given = checkedArray(elements, elementCount, 1);
                          // Each element is checked, so a format is never built from an element
                          // that has a bad size.
                          for (unsigned int i = 0; i < elementCount; ++i)
                              checkElementSize(given[i].size);
                          return owned(new VertexFormat(given, elementCount));
                      })
        // A copy: the format of a mesh the script drops goes with the mesh.
        .method("getElement",
                [](const VertexFormat* self, unsigned int index) -> Element
                {
                    // The index is checked against the format's own element count before the
                    // engine is asked for the element.
                    checkedIndex(index, self->getElementCount(), 1, "elements");
                    return self->getElement(index);
                })
        .method("getElementCount", &VertexFormat::getElementCount)
        .method("getVertexSize", &VertexFormat::getVertexSize)
        .method("__eq", [](const VertexFormat& self, const VertexFormat& other) { return self == other; })
        .staticMethod("toString", &VertexFormat::toString)
        .enumeration<VertexFormat::Usage>();

    // The fields read as obj:usage() and obj:size(), and are written as obj:usage('NORMAL').
    ClassBinding<Element>(L, "VertexFormat::Element")
        .constructor<>()
        .staticMethod("new",
                      [](VertexFormat::Usage usage, unsigned int size)
                      {
                          // The same 1..4 check as the size setter, so new cannot build what the
                          // setter would refuse.
                          checkElementSize(size);
                          return owned(new Element(usage, size));
                      })
        .method(
            "usage", [](const Element* self) { return static_cast<VertexFormat::Usage>(self->usage); },
            [](Element* self, VertexFormat::Usage usage) { self->usage = usage; })
        .method(
            "size", [](const Element* self) { return self->size; },
            [](Element* self, unsigned int size)
            {
                // The check runs before the store, so a refused size leaves the element's old size
                // in place.
                checkElementSize(size);
                self->size = size;
            })
        .method("__eq", [](const Element& self, const Element& other) { return self == other; });
}

/** Fills `count` vertices from `start` (the engine's range rule) after checking the range and the data. */
void setVertices(Mesh* mesh, const LuaArray<float>& vertices, unsigned int start, unsigned int count)
{
    // replaced is the number of vertices the range covers, not the raw count argument, which may
    // be 0.
    const size_t replaced = checkedRange(start, count, mesh->getVertexCount(), "vertices");
    // Converts vertices to floats: a 32-byte vertex with 4-byte floats is 8 floats, so 10 vertices
    // need 80.
    const size_t floats = replaced * (mesh->getVertexSize() / sizeof(float));
    // The original start and count are passed on, so the engine applies its own range rule to the
    // same span that was checked.
    mesh->setVertexData(checkedArray(vertices, floats, 1), start, count);
}

// Narrows checked 32-bit indices into the part's own index width before upload.
template <class Index>
void setIndicesAs(MeshPart* part, const unsigned int* values, size_t count, unsigned int start, unsigned int given)
{
    // Each value is converted to Index. setIndices has already held every value under that width's
    // limit, so no value changes.
    const std::vector<Index> narrowed(values, values + count);
    // given is the script's count, not the narrowed length, so the engine reads the range the same
    // way checkedRange did.
    part->setIndexData(narrowed.data(), start, given);
}

/**
 * Fills indices from `start` (the engine's range rule). A table's indices must each name a vertex of
 * the mesh and fit the part's index format; they are narrowed to it. A light userdata is the C
 * side's own array, already in the part's format.
 */
void setIndices(MeshPart* part, const LuaArray<unsigned int>& indices, unsigned int start, unsigned int count)
{
    // replaced is how many indices the range covers; the script's array must hold that many.
    const size_t replaced = checkedRange(start, count, part->getIndexCount(), "indices");
    const unsigned int* values = checkedArray(indices, replaced, 1);
    // An empty size marks the light-userdata case. Those values skip the vertex check and the
    // narrowing and go to the engine as they are.
    if (indices.size() == 0)
    {
        part->setIndexData(values, start, count);
        return;
    }
    const Mesh::IndexFormat format = part->getIndexFormat();
    // 64 bits keep the 65536 cap and any vertex count comparable without wrapping.
    uint64_t limit = part->getMesh()->getVertexCount();
    // The limit is the smaller of the vertex count and the width's range. An 8-bit part on a
    // 1000-vertex mesh gets 256, so index 300 is refused. A 16-bit part gets at most 65536, and a
    // 32-bit part keeps the vertex count.
    if (format == Mesh::INDEX8)
        limit = std::min<uint64_t>(limit, std::numeric_limits<uint8_t>::max() + 1u);
    else if (format == Mesh::INDEX16)
        limit = std::min<uint64_t>(limit, std::numeric_limits<uint16_t>::max() + 1u);
    // Every value is checked before any upload, so a bad index leaves the part's data unchanged.
    // Element numbers in the message are 1-based.
    for (size_t i = 0; i < replaced; ++i)
        if (values[i] >= limit)
            refuse("Index %u (element %zu) names no vertex: the part addresses %llu.", values[i], i + 1,
                   static_cast<unsigned long long>(limit));
    // The narrowing width follows the part's index format; any format other than 8 or 16 bits is
    // sent as 32-bit.
    if (format == Mesh::INDEX8)
        setIndicesAs<uint8_t>(part, values, replaced, start, count);
    else if (format == Mesh::INDEX16)
        setIndicesAs<uint16_t>(part, values, replaced, start, count);
    else
        setIndicesAs<uint32_t>(part, values, replaced, start, count);
}

// Several lambdas under one name are registered together as that method's forms: createMesh,
// createQuad, setVertexData and addPart.
void bindMesh(lua_State* L)
{
    using Floats = LuaArray<float>;
    // The one- and two-argument setVertexData forms pass start 0 and count 0, leaving the span to
    // checkedRange's rule for those values.
    ClassBinding<Mesh>(L, "Mesh")
        .staticMethod(
            "createMesh",
            [](const VertexFormat& format, unsigned int vertexCount)
            { return owned(Mesh::createMesh(format, vertexCount)); },
            [](const VertexFormat& format, unsigned int vertexCount, bool dynamic)
            { return owned(Mesh::createMesh(format, vertexCount, dynamic)); })
        .staticMethod(
            "createQuad",
            [](float x, float y, float width, float height) { return owned(Mesh::createQuad(x, y, width, height)); },
            [](float x, float y, float width, float height, float s1)
            { return owned(Mesh::createQuad(x, y, width, height, s1)); },
            [](float x, float y, float width, float height, float s1, float t1)
            { return owned(Mesh::createQuad(x, y, width, height, s1, t1)); },
            [](float x, float y, float width, float height, float s1, float t1, float s2)
            { return owned(Mesh::createQuad(x, y, width, height, s1, t1, s2)); },
            [](float x, float y, float width, float height, float s1, float t1, float s2, float t2)
            { return owned(Mesh::createQuad(x, y, width, height, s1, t1, s2, t2)); },
            [](const Vector3& p1, const Vector3& p2, const Vector3& p3, const Vector3& p4)
            { return owned(Mesh::createQuad(p1, p2, p3, p4)); })
        .staticMethod("createQuadFullscreen", []() { return owned(Mesh::createQuadFullscreen()); })
        .staticMethod("createLines", [](LuaArray<Vector3> points, unsigned int pointCount)
                      { return owned(Mesh::createLines(checkedArray(points, pointCount, 1), pointCount)); })
        .staticMethod("createBoundingBox", [](const BoundingBox& box) { return owned(Mesh::createBoundingBox(box)); })
        .method("getUrl", &Mesh::getUrl)
        // Copies: what a mesh holds goes with the mesh when the script drops it.
        .method("getVertexFormat", [](const Mesh* self) { return self->getVertexFormat(); })
        .method("getVertexCount", &Mesh::getVertexCount)
        .method("getVertexSize", &Mesh::getVertexSize)
        .method("getVertexBuffer", &Mesh::getVertexBuffer)
        .method("isDynamic", &Mesh::isDynamic)
        .method("getPrimitiveType", &Mesh::getPrimitiveType)
        .method("setPrimitiveType", &Mesh::setPrimitiveType)
        .method(
            "setVertexData", [](Mesh* self, Floats vertices) { setVertices(self, vertices, 0, 0); },
            [](Mesh* self, Floats vertices, unsigned int start) { setVertices(self, vertices, start, 0); },
            [](Mesh* self, Floats vertices, unsigned int start, unsigned int count)
            { setVertices(self, vertices, start, count); })
        .method(
            "addPart",
            [](Mesh* self, Mesh::PrimitiveType type, Mesh::IndexFormat format, unsigned int indexCount)
            { return self->addPart(type, format, indexCount); },
            [](Mesh* self, Mesh::PrimitiveType type, Mesh::IndexFormat format, unsigned int indexCount, bool dynamic)
            { return self->addPart(type, format, indexCount, dynamic); })
        .method("getPartCount", &Mesh::getPartCount)
        .method("getPart",
                [](Mesh* self, unsigned int index)
                {
                    // The index is checked against getPartCount before getPart is called.
                    checkedIndex(index, self->getPartCount(), 1, "parts");
                    return self->getPart(index);
                })
        .method("getBoundingBox", [](const Mesh* self) { return self->getBoundingBox(); })
        .method("setBoundingBox", &Mesh::setBoundingBox)
        .method("getBoundingSphere", [](const Mesh* self) { return self->getBoundingSphere(); })
        .method("setBoundingSphere", &Mesh::setBoundingSphere)
        .enumeration<Mesh::PrimitiveType>()
        .enumeration<Mesh::IndexFormat>();

    // setIndexData is the only MeshPart method taking script data, and it goes through setIndices.
    ClassBinding<MeshPart>(L, "MeshPart")
        .method("getMesh", &MeshPart::getMesh)
        .method("getMeshIndex", &MeshPart::getMeshIndex)
        .method("getPrimitiveType", &MeshPart::getPrimitiveType)
        .method("getIndexFormat", &MeshPart::getIndexFormat)
        .method("getIndexCount", &MeshPart::getIndexCount)
        .method("getIndexBuffer", &MeshPart::getIndexBuffer)
        .method("isDynamic", &MeshPart::isDynamic)
        .method("setIndexData", [](MeshPart* self, LuaArray<unsigned int> indices, unsigned int start,
                                   unsigned int count) { setIndices(self, indices, start, count); });
}

} // namespace

void bindMeshClasses(lua_State* L)
{
    // VertexFormat and Element are bound before Mesh, whose createMesh takes a VertexFormat and
    // whose getVertexFormat returns one.
    bindVertexFormat(L);
    bindMesh(L);
    // A part is part of its mesh: the values scripts were lent of it empty when the mesh goes.
    scriptValues::track(L, binding::ClassInfo<MeshPart>::metatable());
}

} // namespace tessera
