/*
 * Builds the collision shapes the physics controller hands to bodies, from a shape definition and
 * the node it is for. parseShape chooses by type: boxes, spheres and capsules are sized either by
 * the definition or by the model bounds of the node's subtree, height fields go to
 * parseHeightfield, and meshes go to parseMesh. Each path also writes the centre-of-mass offset
 * that places the shape against the node. Box, sphere and capsule shapes of equal size are shared
 * through `_shapes` by taking another reference, and height-field shapes join that list without
 * ever being shared.
 */
#include "physics/PhysicsController.h"

#include "foundation/LoadError.h"
#include "graphics/HeightField.h"
#include "graphics/Mesh.h"
#include "graphics/Model.h"
#include "graphics/Terrain.h"
#include "math/BoundingBox.h"
#include "math/BoundingSphere.h"
#include "math/Matrix.h"
#include "physics/BulletMath.h"
#include "scene/Node.h"

#include <BulletCollision/CollisionShapes/btHeightfieldTerrainShape.h>
#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <vector>

namespace tessera
{
namespace
{

// The reports keep the name of the function they are known by.
const char* const CREATE_SHAPE_REPORTER = "tessera::PhysicsController::createShape";
const char* const CREATE_HEIGHTFIELD_REPORTER = "tessera::PhysicsController::createHeightfield";

// Scales each component separately, so a centre in model space follows a node scaled unevenly on
// each axis.
Vector3 multiply(const Vector3& a, const Vector3& b)
{
    return Vector3(a.x * b.x, a.y * b.y, a.z * b.z);
}

// The bounding volume of the models on a node and its subtree, depth first (the node, then each
// child in order with its own subtree): the first model sets the volume, later ones merge into it.
// Nodes without models leave it as it was (zero when none is found). The walk keeps its own stack,
// so a deep tree from a file cannot exhaust the call stack.
void modelBounds(Node* root, BoundingBox* box, BoundingSphere* sphere)
{
    bool found = false;
    std::vector<Node*> pending{root};
    while (!pending.empty())
    {
        Node* node = pending.back();
        // Taking from the back makes the walk last-in first-out, which with the reversal below
        // gives depth-first order.
        pending.pop_back();
        Model* model = node->getModel();
        if (model && model->getMesh())
        {
            const Mesh* mesh = model->getMesh();
            if (found)
            {
                box->merge(mesh->getBoundingBox());
                sphere->merge(mesh->getBoundingSphere());
            }
            else
            {
                box->set(mesh->getBoundingBox());
                sphere->set(mesh->getBoundingSphere());
                found = true;
            }
        }
        // Children go on in reverse so that the first child is walked first.
        const size_t mark = pending.size();
        for (Node* child = node->getFirstChild(); child; child = child->getNextSibling())
            pending.push_back(child);
        std::reverse(pending.begin() + static_cast<std::ptrdiff_t>(mark), pending.end());
    }
}

} // namespace

void PhysicsController::removeShape(PhysicsCollisionShape* shape)
{
    // Only the first match is dropped, and a shape that is not listed leaves the list as it was;
    // the shape itself is not destroyed here.
    auto it = std::find(_shapes.begin(), _shapes.end(), shape);
    if (it != _shapes.end())
        _shapes.erase(it);
}

// parseShape run through loadOrReport, with the same arguments.
PhysicsCollisionShape* PhysicsController::createShape(Node* node, const PhysicsCollisionShape::Definition& shape,
                                                      Vector3* centerOfMassOffset, bool dynamic)
{
    return loadOrReport<PhysicsCollisionShape>(
        [&](PhysicsCollisionShape** result, LoadError* error)
        { return parseShape(node, shape, centerOfMassOffset, dynamic, result, error); });
}

bool PhysicsController::parseShape(Node* node, const PhysicsCollisionShape::Definition& shape,
                                   Vector3* centerOfMassOffset, bool dynamic, PhysicsCollisionShape** result,
                                   LoadError* error)
{
    *result = nullptr;
    // The node's world scale sizes implicit shapes and scales relative centres, but explicit sizes
    // are built at unit scale.
    Vector3 scale;
    node->getWorldMatrix().getScale(&scale);
    BoundingBox box;
    BoundingSphere sphere;
    // Implicit sizes come from the models' bounds, and so do the centres that explicit sizes
    // give relative to them.
    const bool sized = shape.type == PhysicsCollisionShape::SHAPE_BOX ||
                       shape.type == PhysicsCollisionShape::SHAPE_SPHERE ||
                       shape.type == PhysicsCollisionShape::SHAPE_CAPSULE;
    // Bounds are gathered only when a size or centre depends on them; otherwise `box` is left as
    // constructed, and boxCenter is then read only by paths that do not use it.
    if (sized && (!shape.explicitSize || !shape.centerAbsolute))
        modelBounds(node, &box, &sphere);
    const Vector3 boxCenter = box.getCenter();

    switch (shape.type)
    {
    case PhysicsCollisionShape::SHAPE_BOX:
    {
        if (shape.explicitSize)
        {
            // A relative centre adds to the models' box centre and is then scaled: box centre
            // (1,0,0), given centre (0,2,0) and scale (2,2,2) give an offset of -(2,4,0). An
            // absolute centre is negated without scaling.
            const Vector3 center(shape.data.box.center[0], shape.data.box.center[1], shape.data.box.center[2]);
            const Vector3 extents(shape.data.box.extents[0], shape.data.box.extents[1], shape.data.box.extents[2]);
            *centerOfMassOffset = shape.centerAbsolute ? -center : -multiply(boxCenter + center, scale);
            *result = createBox(extents, Vector3::one());
            return true;
        }
        // Full widths of the bounds, which createBox halves: min (-1,0,-1) and max (1,4,1) give
        // extents (2,4,2).
        const Vector3 extents(std::fabs(box.max.x - box.min.x), std::fabs(box.max.y - box.min.y),
                              std::fabs(box.max.z - box.min.z));
        *centerOfMassOffset = -multiply(boxCenter, scale);
        *result = createBox(extents, scale);
        return true;
    }
    case PhysicsCollisionShape::SHAPE_SPHERE:
    {
        if (shape.explicitSize)
        {
            // Spheres take their relative centre from the bounding sphere, not from the box as
            // boxes and capsules do.
            const Vector3 center(shape.data.sphere.center[0], shape.data.sphere.center[1], shape.data.sphere.center[2]);
            *centerOfMassOffset = shape.centerAbsolute ? -center : -multiply(sphere.center + center, scale);
            *result = createSphere(shape.data.sphere.radius, Vector3::one());
            return true;
        }
        *centerOfMassOffset = -multiply(sphere.center, scale);
        *result = createSphere(sphere.radius, scale);
        return true;
    }
    case PhysicsCollisionShape::SHAPE_CAPSULE:
    {
        if (shape.explicitSize)
        {
            const Vector3 center(shape.data.capsule.center[0], shape.data.capsule.center[1],
                                 shape.data.capsule.center[2]);
            *centerOfMassOffset = shape.centerAbsolute ? -center : -multiply(boxCenter + center, scale);
            *result = createCapsule(shape.data.capsule.radius, shape.data.capsule.height, Vector3::one());
            return true;
        }
        // The radius is the larger half-width across x and z, and the height is the full y span:
        // widths 2 and 3 with a height of 5 give radius 1.5 and height 5.
        const float radius = std::max(std::fabs(box.max.x - box.min.x) * 0.5f, std::fabs(box.max.z - box.min.z) * 0.5f);
        const float height = std::fabs(box.max.y - box.min.y);
        *centerOfMassOffset = -multiply(boxCenter, scale);
        *result = createCapsule(radius, height, scale);
        return true;
    }
    case PhysicsCollisionShape::SHAPE_HEIGHTFIELD:
        // Explicit heights come from the definition; without them, the node's terrain supplies the
        // field.
        if (shape.explicitSize)
            return parseHeightfield(node, shape.data.heightfield, centerOfMassOffset, result, error);
        if (!node || !node->getTerrain())
            return LoadError::fail(
                error, CREATE_SHAPE_REPORTER,
                "Empty heightfield collision shapes can only be used on nodes that have an attached Terrain.");
        return parseHeightfield(node, node->getTerrain()->getHeightField(), centerOfMassOffset, result, error);
    case PhysicsCollisionShape::SHAPE_MESH:
        // Meshes take the world scale and whether the body is dynamic, and report their own
        // failures.
        return parseMesh(shape.data.mesh, scale, dynamic, result, error);
    default:
        // Any other type fails and reports its number.
        return LoadError::fail(error, CREATE_SHAPE_REPORTER, "Unsupported collision shape type (%d).", shape.type);
    }
}

PhysicsCollisionShape* PhysicsController::createBox(const Vector3& extents, const Vector3& scale)
{
    // Extents (2,4,2) at scale (1,1,1) give half extents (1,2,1).
    const btVector3 halfExtents(scale.x * extents.x * 0.5f, scale.y * extents.y * 0.5f, scale.z * extents.z * 0.5f);
    for (PhysicsCollisionShape* shape : _shapes)
    {
        if (shape->getType() != PhysicsCollisionShape::SHAPE_BOX)
            continue;
        auto* box = static_cast<btBoxShape*>(shape->getShape());
        // The sizes must match exactly as floats, so two sizes that differ only by rounding each
        // get a shape of their own.
        if (box->getHalfExtentsWithMargin() == halfExtents)
        {
            shape->addRef();
            return shape;
        }
    }
    // A new shape is recorded so that later requests of the same size can reuse it.
    auto* shape = new PhysicsCollisionShape(PhysicsCollisionShape::SHAPE_BOX, new btBoxShape(halfExtents));
    _shapes.push_back(shape);
    return shape;
}

PhysicsCollisionShape* PhysicsController::createSphere(float radius, const Vector3& scale)
{
    // The largest scale axis keeps the sphere round: radius 1 at scale (1,3,2) gives 3.
    const float r = radius * std::max(std::max(scale.x, scale.y), scale.z);
    for (PhysicsCollisionShape* shape : _shapes)
    {
        if (shape->getType() != PhysicsCollisionShape::SHAPE_SPHERE)
            continue;
        if (static_cast<btSphereShape*>(shape->getShape())->getRadius() == r)
        {
            shape->addRef();
            return shape;
        }
    }
    auto* shape = new PhysicsCollisionShape(PhysicsCollisionShape::SHAPE_SPHERE, new btSphereShape(r));
    _shapes.push_back(shape);
    return shape;
}

PhysicsCollisionShape* PhysicsController::createCapsule(float radius, float height, const Vector3& scale)
{
    // The radius scales by the larger of x and z; the height left after both caps is the straight
    // part: radius 1 and height 5 at unit scale give a straight part of 3.
    const float r = radius * std::max(scale.x, scale.z);
    // A capsule shorter than its two caps is a sphere, not a cylinder of negative height.
    const float h = std::max(0.0f, height * scale.y - 2.0f * radius);
    // Bullet's capsule keeps half of the straight part, so the lookup compares against h * 0.5.
    for (PhysicsCollisionShape* shape : _shapes)
    {
        if (shape->getType() != PhysicsCollisionShape::SHAPE_CAPSULE)
            continue;
        auto* capsule = static_cast<btCapsuleShape*>(shape->getShape());
        if (capsule->getRadius() == r && capsule->getHalfHeight() == h * 0.5f)
        {
            shape->addRef();
            return shape;
        }
    }
    auto* shape = new PhysicsCollisionShape(PhysicsCollisionShape::SHAPE_CAPSULE, new btCapsuleShape(r, h));
    _shapes.push_back(shape);
    return shape;
}

bool PhysicsController::parseHeightfield(Node* node, HeightField* heightfield, Vector3* centerOfMassOffset,
                                         PhysicsCollisionShape** result, LoadError* error)
{
    *result = nullptr;
    // Bullet needs at least one cell; a field made by code is checked here as files are on loading.
    if (!heightfield || heightfield->getColumnCount() < 2 || heightfield->getRowCount() < 2)
        return LoadError::fail(error, CREATE_HEIGHTFIELD_REPORTER,
                               "Heightfield collision shapes need at least 2 x 2 heights.");
    // The product is taken in size_t so that a large grid does not overflow unsigned int.
    const unsigned int columns = heightfield->getColumnCount();
    const unsigned int rows = heightfield->getRowCount();
    const float* heights = heightfield->getArray();
    float minHeight = FLT_MAX;
    float maxHeight = -FLT_MAX;
    for (size_t i = 0, n = static_cast<size_t>(columns) * rows; i < n; ++i)
    {
        minHeight = std::min(minHeight, heights[i]);
        maxHeight = std::max(maxHeight, heights[i]);
    }
    // The offset below puts the field's mid-height at the node: heights 0 to 10 with a y scale of
    // 2 give -(0 + 5) * 2 = -10.
    Vector3 scale;
    node->getWorldMatrix().getScale(&scale);
    // The heights are in grid steps and height units: a terrain's scale turns them into its size.
    if (const Terrain* terrain = node->getTerrain())
    {
        const Vector3& local = terrain->getLocalScale();
        scale.set(scale.x * local.x, scale.y * local.y, scale.z * local.z);
    }
    *centerOfMassOffset = Vector3(0.0f, -(minHeight + (maxHeight - minHeight) * 0.5f) * scale.y, 0.0f);

    // The data holds a reference to the field along with its height range, from which
    // PhysicsRigidBody::transformChanged works out the scaling and offset again when the node
    // moves, and which getHeight reads through its cached inverse.
    auto* data = new PhysicsCollisionShape::HeightfieldData();
    data->heightField = heightfield;
    heightfield->addRef();
    data->minHeight = minHeight;
    data->maxHeight = maxHeight;

    // Bullet reads the heights in place, which is why the field is kept referenced above; it
    // places the field midway between minHeight and maxHeight, with y (axis 1) as up and float
    // heights at scale 1.
    auto* bulletShape = new btHeightfieldTerrainShape(static_cast<int>(columns), static_cast<int>(rows), heights, 1.0f,
                                                      minHeight, maxHeight, 1, PHY_FLOAT, false);
    bulletShape->setLocalScaling(toBullet(scale));
    auto* shape = new PhysicsCollisionShape(PhysicsCollisionShape::SHAPE_HEIGHTFIELD, bulletShape);
    shape->_heightfieldData = data;
    // Listed like the other shapes, but never found by the size lookups, so every height field
    // gets a shape of its own.
    _shapes.push_back(shape);
    *result = shape;
    return true;
}

} // namespace tessera
