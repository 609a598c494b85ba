/*
 * Turns a render Mesh into a Bullet collision shape for the physics controller. parseMesh needs a
 * mesh with a URL and reads its raw vertex and index data through the reader installed by
 * setMeshDataReader. It checks that every read stays inside that data and then copies the
 * positions, scaled, into a packed array. A dynamic body gets a reduced convex hull; any other
 * body gets a BVH triangle mesh over index arrays that the returned shape owns through _meshData.
 * Each new shape is appended to the controller's _shapes, and each failure is reported under
 * createMesh's name.
 */
#include "physics/PhysicsController.h"

#include "foundation/LoadError.h"
#include "graphics/Mesh.h"
#include "graphics/MeshPart.h"

#include <BulletCollision/CollisionShapes/btShapeHull.h>
#include <btBulletDynamicsCommon.h>

#include <cstdint>
#include <cstring>
#include <vector>

namespace tessera
{
namespace
{

// The reports keep the name of the function they are known by.
const char* const CREATE_MESH_REPORTER = "tessera::PhysicsController::createMesh";

// Null until setMeshDataReader is called; while it is null, every parseMesh fails with a load
// error.
PhysicsController::MeshDataReader meshDataReader = nullptr;

// Reads index i at a width of 1, 2 or, for any other size, 4 bytes. memcpy avoids unaligned reads
// and uses native byte order; with size 2 and i = 3, it reads bytes 6 and 7.
uint32_t indexAt(const unsigned char* data, unsigned int size, size_t i)
{
    if (size == 1)
        return data[i];
    if (size == 2)
    {
        uint16_t value;
        std::memcpy(&value, data + i * 2, 2);
        return value;
    }
    uint32_t value;
    std::memcpy(&value, data + i * 4, 4);
    return value;
}

// What the shape will read must lie inside the data: positions inside each vertex, vertices
// inside the buffer, indices inside the vertices.
const char* checkMeshData(const PhysicsController::MeshData& data)
{
    // Only the first three floats of each vertex are read as the position.
    if (data.positionElements < 3)
        return "the first vertex element holds fewer than three floats";
    if (data.vertexSize < data.positionElements * sizeof(float))
        return "the vertex stride is smaller than the position";
    // The 64-bit product cannot overflow: 1000 vertices of 28 bytes need 28000 bytes of data.
    if (static_cast<uint64_t>(data.vertexCount) * data.vertexSize > data.vertexData.size())
        return "the vertex data is shorter than its vertices";
    for (const auto& part : data.parts)
    {
        const unsigned int size = indexSize(part.indexFormat);
        // A size of 0 marks an index format with no known width.
        if (size == 0)
            continue; // reported as an unsupported index format where it is used
        if (static_cast<uint64_t>(part.indexCount) * size > part.indexData.size())
            return "an index array is shorter than its index count";
        // Every index is checked, so a later lookup cannot reach past vertexCount.
        for (size_t i = 0; i < part.indexCount; ++i)
        {
            if (indexAt(part.indexData.data(), size, i) >= data.vertexCount)
                return "an index names a vertex beyond the vertex data";
        }
    }
    return nullptr;
}

// A mesh without parts is judged by its own primitive type; otherwise every part must be
// triangles.
bool isTriangles(Mesh* mesh)
{
    if (mesh->getPartCount() == 0)
        return mesh->getPrimitiveType() == Mesh::TRIANGLES;
    for (unsigned int i = 0; i < mesh->getPartCount(); ++i)
    {
        if (mesh->getPart(i)->getPrimitiveType() != Mesh::TRIANGLES)
            return false;
    }
    return true;
}

PHY_ScalarType bulletIndexType(unsigned int size)
{
    // 1 gives PHY_UCHAR, 2 gives PHY_SHORT, and anything else gives PHY_INTEGER, matching the
    // widths indexAt reads.
    return size == 1 ? PHY_UCHAR : size == 2 ? PHY_SHORT : PHY_INTEGER;
}

} // namespace

void PhysicsController::setMeshDataReader(MeshDataReader reader)
{
    meshDataReader = reader;
}

bool PhysicsController::parseMesh(Mesh* mesh, const Vector3& scale, bool dynamic, PhysicsCollisionShape** result,
                                  LoadError* error)
{
    *result = nullptr;
    // Mesh data lives in bundles, which are read by URL: a mesh made in code has none to read.
    const char* url = mesh ? mesh->getUrl() : nullptr;
    // An empty URL counts as no URL.
    if (!url || url[0] == '\0')
        return LoadError::fail(error, CREATE_MESH_REPORTER,
                               "Cannot create mesh rigid body for mesh without valid URL.");
    // Only the triangle-mesh path needs triangles; the hull is built from vertices alone.
    if (!dynamic && !isTriangles(mesh))
        return LoadError::fail(error, CREATE_MESH_REPORTER,
                               "Mesh rigid bodies are currently only supported on meshes with TRIANGLES primitive "
                               "type.");
    MeshData data;
    // Both a missing reader and a reader that fails end in the same load error.
    if (!meshDataReader || !meshDataReader(mesh, &data))
        return LoadError::fail(error, CREATE_MESH_REPORTER, "Failed to load mesh data from url '%s'.", url);
    if (const char* problem = checkMeshData(data))
        return LoadError::fail(error, CREATE_MESH_REPORTER, "Invalid mesh data from url '%s': %s.", url, problem);

    auto* meshData = new PhysicsCollisionShape::MeshData();
    // Three floats per vertex, each scaled per axis: the position (1, 2, 3) with the scale (2, 2,
    // 2) becomes (2, 4, 6).
    meshData->positions.resize(static_cast<size_t>(data.vertexCount) * 3);
    for (size_t v = 0; v < data.vertexCount; ++v)
    {
        float position[3];
        // Reads the first 12 bytes of each vertex, which checkMeshData has shown to lie inside the
        // data.
        std::memcpy(position, data.vertexData.data() + v * data.vertexSize, sizeof(position));
        meshData->positions[v * 3] = position[0] * scale.x;
        meshData->positions[v * 3 + 1] = position[1] * scale.y;
        meshData->positions[v * 3 + 2] = position[2] * scale.z;
    }

    if (dynamic)
    {
        // The empty case is caught here, after the copy, so meshData must be freed on this path.
        if (data.vertexCount == 0)
        {
            delete meshData;
            return LoadError::fail(error, CREATE_MESH_REPORTER,
                                   "Cannot create a convex hull of mesh '%s': it has no vertices.", url);
        }
        // A temporary hull over all positions; btShapeHull reduces it, and the new
        // btConvexHullShape keeps its own copy of the reduced points, so meshData can be freed
        // right after.
        btConvexHullShape original(meshData->positions.data(), static_cast<int>(data.vertexCount), 3 * sizeof(float));
        btShapeHull hull(&original);
        hull.buildHull(original.getMargin());
        auto* bulletShape = new btConvexHullShape(reinterpret_cast<const btScalar*>(hull.getVertexPointer()),
                                                  hull.numVertices(), sizeof(btVector3));
        delete meshData;
        auto* shape = new PhysicsCollisionShape(PhysicsCollisionShape::SHAPE_MESH, bulletShape);
        _shapes.push_back(shape);
        *result = shape;
        return true;
    }

    // The interface points into meshData's arrays. The shape owns them through _meshData, so they
    // live as long as the Bullet shape.
    auto* meshInterface = new btTriangleIndexVertexArray();
    auto addIndexed = [&](std::vector<unsigned char>& indices, unsigned int indexCount, unsigned int indexSize)
    {
        btIndexedMesh indexed;
        // Leftover indices are dropped: 7 indices make 2 triangles.
        indexed.m_numTriangles = static_cast<int>(indexCount / 3);
        indexed.m_triangleIndexBase = indices.data();
        indexed.m_triangleIndexStride = static_cast<int>(3 * indexSize);
        // The real vertex count: Bullet walks this many vertices when it measures the mesh.
        indexed.m_numVertices = static_cast<int>(data.vertexCount);
        indexed.m_vertexBase = reinterpret_cast<const unsigned char*>(meshData->positions.data());
        indexed.m_vertexStride = 3 * sizeof(float);
        indexed.m_vertexType = PHY_FLOAT;
        meshInterface->addIndexedMesh(indexed, bulletIndexType(indexSize));
    };
    size_t triangles = 0;
    if (!data.parts.empty())
    {
        meshData->indexArrays.reserve(data.parts.size());
        for (auto& part : data.parts)
        {
            const unsigned int size = indexSize(part.indexFormat);
            // An unknown format fails here, and both allocations are freed.
            if (size == 0)
            {
                delete meshInterface;
                delete meshData;
                return LoadError::fail(error, CREATE_MESH_REPORTER, "Unsupported index format (%d).", part.indexFormat);
            }
            // The part's indices move into meshData, so the buffer the interface points at belongs
            // to the shape.
            meshData->indexArrays.push_back(std::move(part.indexData));
            addIndexed(meshData->indexArrays.back(), part.indexCount, size);
            triangles += part.indexCount / 3;
        }
    }
    else
    {
        // Without parts, 32-bit indices 0 to n-1 are made up, so every three consecutive vertices
        // form a triangle: 6 vertices give indices 0 to 5, which is 2 triangles.
        std::vector<unsigned char> indices(static_cast<size_t>(data.vertexCount) * 4);
        for (uint32_t i = 0; i < data.vertexCount; ++i)
            std::memcpy(indices.data() + i * 4, &i, 4);
        meshData->indexArrays.push_back(std::move(indices));
        addIndexed(meshData->indexArrays.back(), data.vertexCount, 4);
        triangles = data.vertexCount / 3;
    }
    // For example, an unindexed mesh of 2 vertices gives 0 triangles and is refused.
    if (triangles == 0)
    {
        delete meshInterface;
        delete meshData;
        return LoadError::fail(error, CREATE_MESH_REPORTER,
                               "Cannot create mesh rigid body for mesh '%s': it has no triangles.", url);
    }
    // Bullet's two flags ask for quantized bounding-box compression and for the BVH to be built
    // now.
    auto* bulletShape = new btBvhTriangleMeshShape(meshInterface, true, true);
    auto* shape = new PhysicsCollisionShape(PhysicsCollisionShape::SHAPE_MESH, bulletShape, meshInterface);
    shape->_meshData = meshData;
    _shapes.push_back(shape);
    *result = shape;
    return true;
}

} // namespace tessera
