// Mesh shapes: the mesh lives in GL, its data comes through the mesh-data reader (bundles install
// theirs; here the test supplies the data for a mesh loaded from a small bundle, which gives it
// its URL).
#include "physics/PhysicsFixture.h"

#include "assets/Bundle.h"
#include "bundle/BundleWriter.h"
#include "core/Properties.h"
#include "foundation/LoadError.h"
#include "graphics/Mesh.h"
#include "graphics/MeshPart.h"
#include "graphics/Model.h"
#include "support/GLContext.h"
#include "support/TempFolder.h"

#include <btBulletDynamicsCommon.h>

#include <cstring>
#include <memory>
#include <string>

using namespace tessera;

namespace
{

using Shape = PhysicsCollisionShape;

// Data handed out by readTestData. Each test fills it before creating a mesh shape, since the
// reader is a bare function and cannot carry data of its own.
PhysicsController::MeshData meshData;

// Copies meshData into the request and reports success for any mesh, so every mesh with a URL
// reads as the current square.
bool readTestData(const Mesh*, PhysicsController::MeshData* data)
{
    *data = meshData;
    return true;
}

/** Two triangles of a 20 x 20 square at y = 0, with a normal after each position. */
PhysicsController::MeshData square(bool indexed)
{
    // The corners go around the square; order splits it into triangles 0-1-2 and 0-2-3 along the
    // diagonal from (-10, 0, -10) to (10, 0, 10).
    const float corners[4][3] = {{-10, 0, -10}, {-10, 0, 10}, {10, 0, 10}, {10, 0, -10}};
    const int order[6] = {0, 1, 2, 0, 2, 3};
    PhysicsController::MeshData data;
    data.positionElements = 3;
    // A stride of six floats, 24 bytes: position x, y, z, then the normal (0, 1, 0).
    data.vertexSize = 6 * sizeof(float);
    // Indexed data keeps the 4 corners and adds a part of 6 indices; otherwise the 6 triangle
    // corners are written out in order, with no parts.
    data.vertexCount = indexed ? 4 : 6;
    data.vertexData.resize(data.vertexCount * data.vertexSize);
    for (unsigned int v = 0; v < data.vertexCount; ++v)
    {
        // For example, unindexed v = 3 takes order[3] = 0, the corner (-10, 0, -10).
        const float* p = corners[indexed ? v : order[v]];
        const float vertex[6] = {p[0], p[1], p[2], 0, 1, 0};
        std::memcpy(data.vertexData.data() + v * data.vertexSize, vertex, sizeof(vertex));
    }
    if (indexed)
    {
        PhysicsController::MeshData::Part part;
        // Two bytes per index in host byte order, so the part holds 6 x 2 = 12 bytes.
        part.indexFormat = Mesh::INDEX16;
        part.indexCount = 6;
        for (int i : order)
        {
            const uint16_t index = static_cast<uint16_t>(i);
            part.indexData.insert(part.indexData.end(), reinterpret_cast<const unsigned char*>(&index),
                                  reinterpret_cast<const unsigned char*>(&index) + 2);
        }
        data.parts.push_back(part);
    }
    return data;
}

class PhysicsMeshTest : public test::PhysicsTest
{
protected:
    void SetUp() override
    {
        // Checked before the game starts, and the reader is installed only after the base SetUp.
        ASSERT_TRUE(test::GLContext::require());
        test::PhysicsTest::SetUp();
        PhysicsController::setMeshDataReader(&readTestData);
        // Six vertices of a position and a normal; what they hold comes from meshData.
        bundle::Mesh six;
        // Six floats a vertex, matching square()'s stride. The zeroed vertices only give the mesh
        // its size, since the reader supplies the data.
        six.format = {{bundle::POSITION, 3}, {bundle::NORMAL, 3}};
        six.vertices.resize(6 * 6);
        bundle::BundleWriter writer;
        writer.addMesh("six", six);
        ASSERT_TRUE(writer.writeFile(folder.path() + "/meshes.qmf"));
        // Loading through a bundle gives the mesh its URL; a mesh without one is refused, as a
        // later test shows.
        Bundle* meshes = Bundle::create("meshes.qmf");
        ASSERT_NE(meshes, nullptr);
        mesh = meshes->loadMesh("six");
        // The test keeps only the mesh, and TearDown releases it.
        meshes->release();
        ASSERT_NE(mesh, nullptr);
    }

    void TearDown() override
    {
        // Nodes are released and the game is shut down before the reader is cleared and the mesh
        // released, so no later test inherits this reader.
        test::PhysicsTest::TearDown();
        PhysicsController::setMeshDataReader(nullptr);
        safeRelease(mesh);
    }

    test::TempFolder folder;
    Mesh* mesh = nullptr;
};

} // namespace

TEST_F(PhysicsMeshTest, StaticMeshOfTwoTrianglesAnswersContacts)
{
    // Both layouts are expected to give one sub-part and the same contact.
    for (bool indexed : {false, true})
    {
        SCOPED_TRACE(indexed ? "indexed" : "without parts");
        meshData = square(indexed);
        Node* ground = node("ground");
        // With no parameters the body is static (checked below) and is built as a triangle-mesh
        // shape.
        ground->setCollisionObject(PhysicsCollisionObject::RIGID_BODY, Shape::mesh(mesh));
        ASSERT_NE(ground->getCollisionObject(), nullptr);
        EXPECT_EQ(ground->getCollisionObject()->getShapeType(), Shape::SHAPE_MESH);
        EXPECT_TRUE(ground->getCollisionObject()->isStatic());
        auto* shape =
            static_cast<btBvhTriangleMeshShape*>(ground->getCollisionObject()->getCollisionShape()->getShape());
        EXPECT_EQ(shape->getMeshInterface()->getNumSubParts(), 1);

        // A 1 x 1 x 1 box over the square (|x| and |z| below 10) drops 2 units and should rest
        // with its centre at y = 0.5, half its height.
        Node* falling = box(Vector3(3, 2, -4), Vector3(1, 1, 1), 1.0f);
        falling->setId("box");
        test::RecordingListener listener;
        // Over two seconds of frames, the landing must give exactly one event, a COLLIDING one,
        // with no NOT_COLLIDING while the box rests.
        ground->getCollisionObject()->addCollisionListener(&listener);
        step(120);
        ASSERT_EQ(listener.events.size(), 1u);
        EXPECT_EQ(listener.events[0].rfind("COLLIDING", 0), 0u);
        EXPECT_NEAR(falling->getTranslationY(), 0.5f, 0.05f);
        EXPECT_TRUE(falling->getCollisionObject()->collidesWith(ground->getCollisionObject()));
        // Removing both objects lets the second pass build its own ground and box; the nodes
        // themselves stay until TearDown.
        ground->setCollisionObject(PhysicsCollisionObject::NONE);
        falling->setCollisionObject(PhysicsCollisionObject::NONE);
    }
}

TEST_F(PhysicsMeshTest, DynamicMeshIsTheHullOfItsPoints)
{
    meshData = square(false);
    // Set before the shape is made; a static mesh with LINES is refused in the next test.
    mesh->setPrimitiveType(Mesh::LINES); // accepted: only the points count
    Node* n = node();
    // Half scale maps the square's x = 10 to 5, and the 0.2 tolerance below allows for the hull's
    // collision margin.
    n->setScale(0.5f);
    PhysicsRigidBody::Parameters parameters;
    parameters.mass = 2.0f;
    // Mass 2 makes the body dynamic and its mesh shape a convex hull of the six points.
    n->setCollisionObject(PhysicsCollisionObject::RIGID_BODY, Shape::mesh(mesh), &parameters);
    auto* hull = static_cast<btConvexHullShape*>(n->getCollisionObject()->getCollisionShape()->getShape());
    EXPECT_EQ(hull->getShapeType(), CONVEX_HULL_SHAPE_PROXYTYPE);
    btVector3 min, max;
    btTransform identity;
    identity.setIdentity();
    hull->getAabb(identity, min, max);
    EXPECT_NEAR(max.x(), 5.0f, 0.2f); // with the collision margin
}

TEST_F(PhysicsMeshTest, MeshDataThatDoesNotHoldTogetherIsRefused)
{
    // spoil breaks one field of a valid indexed square; dynamic picks mass 1 over 0; message is a
    // regular expression looked for in the child's stderr.
    struct Case
    {
        const char* name;
        void (*spoil)(PhysicsController::MeshData&);
        bool dynamic;
        const char* message;
    };
    // Worked sizes against 4 vertices and 12 index bytes: setting the first byte of index 0 to 9
    // points past vertex 3; 60 indices need 120 bytes; 40 vertices of 24 bytes need 960 bytes
    // against 96; a stride of 8 is under the 12 bytes of three floats; 2 indices make no triangle.
    // Parentheses in the regex are escaped.
    const Case cases[] = {
        {"index beyond the vertices", [](PhysicsController::MeshData& d) { d.parts[0].indexData[0] = 9; }, false,
         "an index names a vertex beyond"},
        {"short index data", [](PhysicsController::MeshData& d) { d.parts[0].indexCount = 60; }, false,
         "shorter than its index count"},
        {"short vertex data", [](PhysicsController::MeshData& d) { d.vertexCount = 40; }, false,
         "shorter than its vertices"},
        {"position of two floats", [](PhysicsController::MeshData& d) { d.positionElements = 2; }, false,
         "fewer than three floats"},
        {"stride inside the position", [](PhysicsController::MeshData& d) { d.vertexSize = 8; }, false,
         "stride is smaller"},
        {"unknown index format",
         [](PhysicsController::MeshData& d) { d.parts[0].indexFormat = static_cast<Mesh::IndexFormat>(7); }, false,
         "Unsupported index format \\(7\\)"},
        {"no triangles", [](PhysicsController::MeshData& d) { d.parts[0].indexCount = 2; }, false, "no triangles"},
        {"empty hull",
         [](PhysicsController::MeshData& d)
         {
             d.vertexCount = 0;
             d.parts.clear();
         },
         true, "no vertices"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        meshData = square(true);
        c.spoil(meshData);
        PhysicsRigidBody::Parameters parameters;
        parameters.mass = c.dynamic ? 1.0f : 0.0f;
        // Each case runs in a child process, which must exit with status 255 and the case's
        // message.
        EXPECT_EXIT(node()->setCollisionObject(PhysicsCollisionObject::RIGID_BODY, Shape::mesh(mesh), &parameters),
                    ::testing::ExitedWithCode(255), c.message);
    }
    // A mesh made in code has no URL to read its data by, whatever reader is installed.
    Mesh* made = Mesh::createMesh(mesh->getVertexFormat(), 6);
    // The installed reader and an empty one fail with the same URL message, so this refusal does
    // not depend on the reader.
    for (PhysicsController::MeshDataReader reader : {&readTestData, PhysicsController::MeshDataReader()})
    {
        PhysicsController::setMeshDataReader(reader);
        EXPECT_EXIT(node()->setCollisionObject(PhysicsCollisionObject::RIGID_BODY, Shape::mesh(made)),
                    ::testing::ExitedWithCode(255), "Cannot create mesh rigid body for mesh without valid URL\\.");
    }
    made->release();
    // A static body needs a triangle mesh: LINES, accepted for a hull above, is refused here.
    mesh->setPrimitiveType(Mesh::LINES);
    PhysicsController::setMeshDataReader(&readTestData);
    EXPECT_EXIT(node()->setCollisionObject(PhysicsCollisionObject::RIGID_BODY, Shape::mesh(mesh)),
                ::testing::ExitedWithCode(255), "only supported on meshes with TRIANGLES");
}

namespace
{

// A reader that finds no data for any mesh.
bool readNothing(const Mesh*, PhysicsController::MeshData*)
{
    return false;
}

} // namespace

// A file's mesh shape whose data cannot be had is the reader's refusal, made before the body is:
// nothing of it is left on the node or in the world.
TEST_F(PhysicsMeshTest, AFilesMeshShapeWithoutItsDataIsRefusedBeforeTheBodyIsMade)
{
    test::TempFolder files;
    // Two named sections, a rigid body and a ghost, each asking for a mesh shape taken from the
    // node's model.
    files.write("shape.physics", "collisionObject body\n{\n    type = RIGID_BODY\n    shape = MESH\n}\n"
                                 "collisionObject ghost\n{\n    type = GHOST_OBJECT\n    shape = MESH\n}\n");
    Mesh* made = Mesh::createMesh(mesh->getVertexFormat(), 6);
    const std::string url = mesh->getUrl();
    struct Case
    {
        const char* name;
        const char* section;
        Mesh* mesh;
        PhysicsController::MeshDataReader reader;
        std::string message;
    };
    // The code-made mesh is refused on its URL whatever the reader, even for the ghost. A mesh
    // with a URL fails on a refusing or absent reader, and with readTestData it fails on the
    // spoiled data set below.
    const Case cases[] = {
        {"made in code", "body", made, &readTestData, "Cannot create mesh rigid body for mesh without valid URL."},
        {"ghost made in code", "ghost", made, &readTestData,
         "Cannot create mesh rigid body for mesh without valid URL."},
        {"unreadable", "body", mesh, &readNothing, "Failed to load mesh data from url '" + url + "'."},
        {"no reader", "body", mesh, nullptr, "Failed to load mesh data from url '" + url + "'."},
        {"index beyond the vertices", "body", mesh, &readTestData,
         "Invalid mesh data from url '" + url + "': an index names a vertex beyond the vertex data."},
    };
    const int objects = physics->getWorld()->getNumCollisionObjects();
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        meshData = square(true);
        // Setting the first byte of index 0 to 9 points beyond the four vertices; only the last
        // case's reader hands this data over.
        meshData.parts[0].indexData[0] = 9;
        PhysicsController::setMeshDataReader(c.reader);
        // Each case gives a new node a model of the case's mesh, which is where the section's mesh
        // shape comes from.
        Model* model = Model::create(c.mesh);
        Node* n = node("n");
        n->setModel(model);
        model->release();
        // The '#name' suffix picks the section with that id from shape.physics.
        std::unique_ptr<Properties> section(Properties::create(("shape.physics#" + std::string(c.section)).c_str()));
        LoadError error;
        EXPECT_FALSE(n->parseCollisionObject(section.get(), &error));
        // Every refusal comes from createMesh during shape creation, so no body or ghost is left
        // behind.
        EXPECT_EQ(error.reporter, "tessera::PhysicsController::createMesh");
        EXPECT_EQ(error.message, c.message);
        EXPECT_EQ(n->getCollisionObject(), nullptr);
        EXPECT_EQ(physics->getWorld()->getNumCollisionObjects(), objects);
    }
    made->release();
}

// parent's box spans y -1..1 and grandchild's 0..4, which merge to -1..4: 2 wide and 5 high. The
// sphere of radius 1 at the origin and the one of radius 2 at y 2 reach from y -1 to 4, so a
// merged sphere needs a radius of at least 2.5.
TEST_F(PhysicsMeshTest, ImplicitShapesAreSizedByTheModelsOfTheSubtree)
{
    // The parent's model spans x -1..1, a grandchild's y 0..4: the implicit box covers both,
    // the capsule takes its height from the merged box, the sphere merges the two spheres.
    Mesh* other = Mesh::createMesh(mesh->getVertexFormat(), 6);
    mesh->setBoundingBox(BoundingBox(Vector3(-1, -1, -1), Vector3(1, 1, 1)));
    mesh->setBoundingSphere(BoundingSphere(Vector3::zero(), 1.0f));
    other->setBoundingBox(BoundingBox(Vector3(-1, 0, -1), Vector3(1, 4, 1)));
    other->setBoundingSphere(BoundingSphere(Vector3(0, 2, 0), 2.0f));

    Node* parent = node("parent");
    Node* child = node("child");
    Node* grandchild = node("grandchild");
    // child has no model, so the grandchild's model is reached through it.
    parent->addChild(child);
    child->addChild(grandchild);
    Model* parentModel = Model::create(mesh);
    Model* grandchildModel = Model::create(other);
    parent->setModel(parentModel);
    grandchild->setModel(grandchildModel);

    btTransform identity;
    identity.setIdentity();
    btVector3 min, max;

    // A box without extents, sized from the models of the node and its subtree.
    parent->setCollisionObject(PhysicsCollisionObject::GHOST_OBJECT, Shape::box());
    parent->getCollisionObject()->getCollisionShape()->getShape()->getAabb(identity, min, max);
    EXPECT_NEAR(max.x() - min.x(), 2.0f, 0.1f);
    EXPECT_NEAR(max.y() - min.y(), 5.0f, 0.1f);
    // The object is removed before the next shape is made on the same node.
    parent->setCollisionObject(PhysicsCollisionObject::NONE);

    parent->setCollisionObject(PhysicsCollisionObject::GHOST_OBJECT, Shape::sphere());
    auto* sphere = static_cast<btSphereShape*>(parent->getCollisionObject()->getCollisionShape()->getShape());
    EXPECT_GT(sphere->getRadius(), 2.0f);
    parent->setCollisionObject(PhysicsCollisionObject::NONE);

    // A subtree without models keeps the zero volume.
    child->setModel(nullptr);
    Node* bare = node("bare");
    // bare has neither a model nor children.
    bare->setCollisionObject(PhysicsCollisionObject::GHOST_OBJECT, Shape::box());
    bare->getCollisionObject()->getCollisionShape()->getShape()->getAabb(identity, min, max);
    EXPECT_NEAR(max.x() - min.x(), 0.0f, 0.2f); // the collision margin only
    bare->setCollisionObject(PhysicsCollisionObject::NONE);

    // The models are detached from the nodes before they are released, and the second mesh is
    // released last.
    parent->setModel(nullptr);
    grandchild->setModel(nullptr);
    safeRelease(parentModel);
    safeRelease(grandchildModel);
    safeRelease(other);
}

TEST_F(PhysicsMeshTest, ExplicitShapesWithARelativeCentreAreOffsetFromTheModelsBounds)
{
    // The model's box runs from 0 to 2 (centre 1, 1, 1), its sphere is centred there too.
    mesh->setBoundingBox(BoundingBox(Vector3(0, 0, 0), Vector3(2, 2, 2)));
    mesh->setBoundingSphere(BoundingSphere(Vector3(1, 1, 1), 1.8f));
    Model* model = Model::create(mesh);
    struct Case
    {
        const char* name;
        Shape::Definition shape;
        Vector3 scale;
        Vector3 offset; // minus (the bounds' centre plus the shape's centre) times the scale
    };
    // Traced cases: 'box, centred and scaled' is -((1, 1, 1) + (1, 0, 0)) x (2, 3, 1) = (-4, -3,
    // -1); 'sphere' is -((1, 1, 1) + (0, 1, 0)) = (-1, -2, -1); with an absolute centre, the
    // bounds and the scale drop out, leaving -(0, 3, 0).
    const Case cases[] = {
        {"box", Shape::box(Vector3(1, 1, 1)), Vector3::one(), Vector3(-1, -1, -1)},
        {"box, centred and scaled", Shape::box(Vector3(1, 1, 1), Vector3(1, 0, 0)), Vector3(2, 3, 1),
         Vector3(-4, -3, -1)},
        {"sphere", Shape::sphere(0.5f, Vector3(0, 1, 0)), Vector3::one(), Vector3(-1, -2, -1)},
        {"capsule", Shape::capsule(0.5f, 2.0f), Vector3(1, 2, 1), Vector3(-1, -2, -1)},
        {"absolute centre", Shape::box(Vector3(1, 1, 1), Vector3(0, 3, 0), true), Vector3(2, 2, 2), Vector3(0, -3, 0)},
        {"implicit box", Shape::box(), Vector3(1, 2, 1), Vector3(-1, -2, -1)},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Node* n = node();
        n->setModel(model);
        n->setScale(c.scale);
        // The node sits at x = 10, y = 0, so the body's origin should be the node's position minus
        // the offset.
        n->setTranslation(10, 0, 0);
        n->setCollisionObject(PhysicsCollisionObject::GHOST_OBJECT, c.shape);
        const Vector3 offset = n->getCollisionObject()->getMotionState()->getCenterOfMassOffset();
        EXPECT_NEAR(offset.x, c.offset.x, 1e-5f);
        EXPECT_NEAR(offset.y, c.offset.y, 1e-5f);
        EXPECT_NEAR(offset.z, c.offset.z, 1e-5f);
        // The body sits over the model's centre, not over the node's origin.
        const btVector3& at = n->getCollisionObject()->getCollisionObject()->getWorldTransform().getOrigin();
        // For the plain box this is 10 - (-1) = 11.
        EXPECT_NEAR(at.x(), 10.0f - c.offset.x, 1e-4f);
        EXPECT_NEAR(at.y(), -c.offset.y, 1e-4f);
        // The object and model are removed so the next case starts from a bare node.
        n->setCollisionObject(PhysicsCollisionObject::NONE);
        n->setModel(nullptr);
    }
    model->release();
}

TEST_F(PhysicsMeshTest, MeshShapesFromAFileTakeTheNodesModel)
{
    test::TempFolder folder;
    // course is static; hull has mass 1, so its mesh shape becomes a convex hull.
    folder.write("course.physics", "collisionObject course\n{\n    type = RIGID_BODY\n    shape = MESH\n}\n"
                                   "collisionObject hull\n{\n    type = RIGID_BODY\n    shape = MESH\n"
                                   "    mass = 1\n}\n");
    meshData = square(true);
    Model* model = Model::create(mesh);
    Node* course = node("course");
    course->setModel(model);
    // The shape takes the mesh of the node's model. meshData must be set first, because the reader
    // is called while the body is made.
    ASSERT_NE(course->setCollisionObject("course.physics#course"), nullptr);
    EXPECT_EQ(course->getCollisionObject()->getShapeType(), Shape::SHAPE_MESH);
    EXPECT_TRUE(course->getCollisionObject()->isStatic());
    // The same drop as in the two-triangle test, now onto a shape read from a file.
    Node* falling = box(Vector3(3, 2, -4), Vector3(1, 1, 1), 1.0f);
    step(120);
    EXPECT_NEAR(falling->getTranslationY(), 0.5f, 0.05f) << "resting on the course";

    Node* hull = node("hull");
    hull->setModel(model);
    ASSERT_NE(hull->setCollisionObject("course.physics#hull"), nullptr);
    EXPECT_EQ(hull->getCollisionObject()->getCollisionShape()->getShape()->getShapeType(), CONVEX_HULL_SHAPE_PROXYTYPE);

    // Only triangle meshes make mesh shapes; the reading refuses the other primitive types.
    std::unique_ptr<Properties> section(Properties::create("course.physics#course"));
    for (Mesh::PrimitiveType type : {Mesh::POINTS, Mesh::LINES, Mesh::LINE_STRIP, Mesh::TRIANGLE_STRIP})
    {
        SCOPED_TRACE(static_cast<int>(type));
        mesh->setPrimitiveType(type);
        // Each refused type ends a child process with status 255.
        EXPECT_EXIT(Shape::Definition::create(course, section.get()), ::testing::ExitedWithCode(255),
                    "only supported on meshes with primitive type equal to TRIANGLES");
    }
    mesh->setPrimitiveType(static_cast<Mesh::PrimitiveType>(6));
    // An unlisted primitive value gives an empty definition instead of a fatal report.
    EXPECT_TRUE(Shape::Definition::create(course, section.get()).isEmpty());
    // Back to TRIANGLES, so the next refusal is for the missing model.
    mesh->setPrimitiveType(Mesh::TRIANGLES);
    course->setModel(nullptr);
    EXPECT_EXIT(Shape::Definition::create(course, section.get()), ::testing::ExitedWithCode(255), "without model/mesh");
    // Both nodes drop the model before the test's reference to it is released.
    hull->setModel(nullptr);
    model->release();
}
