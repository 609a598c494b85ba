// A scene file whose static course is shaped by its model's mesh, read from the bundle the
// model came from; and the meshes from files that cannot make a shape.
#include "bundle/BundleWriter.h"
#include "graphics/Mesh.h"
#include "physics/PhysicsController.h"
#include "physics/PhysicsRigidBody.h"
#include "scene/Node.h"
#include "scene/Scene.h"
#include "support/GLContext.h"
#include "support/RecordingGame.h"
#include "support/TempFolder.h"

#include <BulletCollision/CollisionShapes/btBvhTriangleMeshShape.h>
#include <gtest/gtest.h>

#include <string>

using namespace tessera;
using namespace tessera::test;
namespace b = tessera::bundle;

namespace
{

// The first %s is the bundle node id that the course node is built from, and the second is the
// collisionObject in course.physics that shapes it. The crate starts at y = 2, above the 20 x 20
// square at y = 0.
const char* const SCENE = R"(
scene course
{
    node course
    {
        url = course.qmf#%s
        collisionObject = course.physics#%s
    }
    node crate
    {
        translate = 3, 2, -4
        collisionObject = course.physics#crate
    }
}
)";

// `static` sets no mass and the test expects isStatic(). `dynamic` has mass 1, so its mesh shape
// is turned into a convex hull, as the last case shows.
const char* const PHYSICS = R"(
collisionObject static
{
    type = RIGID_BODY
    shape = MESH
}
collisionObject dynamic
{
    type = RIGID_BODY
    shape = MESH
    mass = 1
}
collisionObject crate
{
    type = RIGID_BODY
    shape = BOX
    extents = 1, 1, 1
    mass = 1
}
)";

/** A 20 x 20 square at y = 0 in two triangles; positions of `size` floats (x, z when 2). */
b::Mesh square(unsigned int size)
{
    b::Mesh mesh;
    // Each vertex holds `size` position floats followed by 3 normal floats: 6 floats in total when
    // size is 3, and 5 when it is 2.
    mesh.format = {{b::POSITION, size}, {b::NORMAL, 3}};
    const float corners[4][2] = {{-10, -10}, {-10, 10}, {10, 10}, {10, -10}};
    for (const auto& corner : corners)
    {
        // With size 2, only x and z are written, so the position element has two floats, which the
        // shape builders refuse.
        if (size == 2)
            mesh.vertices.insert(mesh.vertices.end(), {corner[0], corner[1]});
        else
            mesh.vertices.insert(mesh.vertices.end(), {corner[0], 0.0f, corner[1]});
        mesh.vertices.insert(mesh.vertices.end(), {0.0f, 1.0f, 0.0f});
    }
    b::MeshPart part;
    // The two triangles (0,1,2) and (0,2,3) split the square along the diagonal from (-10,-10) to
    // (10,10).
    part.indices = {0, 1, 2, 0, 2, 3};
    mesh.parts.push_back(part);
    mesh.computeBounds();
    return mesh;
}

class SceneMeshShapeGLTest : public GLTest
{
protected:
    void SetUp() override
    {
        GLTest::SetUp();
        ASSERT_EQ(game.run(), 0);
        folder.write("course.physics", PHYSICS);

        b::Mesh flat = square(3);
        b::Mesh flatland = square(2);
        // Fewer vertex bytes than one vertex: a mesh of no vertices at all.
        b::Mesh empty = square(3);
        // Two floats are fewer than the 6 of one vertex, so the mesh holds no vertices, and with
        // its parts cleared it has no triangles either.
        empty.vertices.resize(2);
        empty.parts.clear();
        b::Mesh lines = square(3);
        // The same triangle indices, now marked as lines, so only a triangle-based shape refuses
        // them.
        lines.parts[0].primitiveType = b::LINES;

        b::BundleWriter writer;
        for (auto& [id, mesh] : {std::pair<const char*, b::Mesh*>{"flat", &flat},
                                 {"flatland", &flatland},
                                 {"empty", &empty},
                                 {"lines", &lines}})
        {
            // Each mesh is stored as "<id>Mesh" under a node <id> whose model uses it.
            // `course.qmf#flat` therefore brings in a node with that model, and the reports name,
            // for example, 'course.qmf#emptyMesh'.
            writer.addMesh(std::string(id) + "Mesh", *mesh);
            b::Node holder;
            holder.id = id;
            holder.model.mesh = std::string(id) + "Mesh";
            writer.addNode(holder);
        }
        ASSERT_TRUE(writer.writeFile(folder.path() + "/course.qmf"));
    }

    void TearDown() override
    {
        if (scene)
            scene->release();
        game.shutdown();
    }

    /** The scene with the course node taken from the bundle node `model`, shaped as `object`. */
    Scene* load(const char* model, const char* object)
    {
        char text[512];
        // Fills the model id and then the object id, in that order, into the two %s of SCENE. The
        // short ids keep the text well within 512 bytes.
        std::snprintf(text, sizeof(text), SCENE, model, object);
        folder.write("course.scene", text);
        // The scene is returned, not stored. Callers that expect success assign it to `scene` so
        // that TearDown releases it.
        return Scene::load("course.scene");
    }

    RecordingGame game;
    TempFolder folder;
    Scene* scene = nullptr;
};

} // namespace

TEST_F(SceneMeshShapeGLTest, AStaticCourseIsShapedByItsModel)
{
    scene = load("flat", "static");
    ASSERT_NE(scene, nullptr);
    PhysicsCollisionObject* course = scene->findNode("course")->getCollisionObject();
    ASSERT_NE(course, nullptr);
    EXPECT_EQ(course->getShapeType(), PhysicsCollisionShape::SHAPE_MESH);
    EXPECT_TRUE(course->isStatic());
    auto* shape = static_cast<btBvhTriangleMeshShape*>(course->getCollisionShape()->getShape());
    // One subpart, made from the bundle mesh's single part.
    EXPECT_EQ(shape->getMeshInterface()->getNumSubParts(), 1);

    Node* crate = scene->findNode("crate");
    // 120 steps of 1000/60 ≈ 16.67 ms simulate two seconds, long enough for the crate to fall from
    // y = 2 and settle with its centre near 0.5 above the square.
    for (int i = 0; i < 120; ++i)
        game.getPhysicsController()->update(1000.0f / 60.0f);
    EXPECT_NEAR(crate->getTranslationY(), 0.5f, 0.05f) << "resting on the course";
    EXPECT_TRUE(crate->getCollisionObject()->collidesWith(course));
}

TEST_F(SceneMeshShapeGLTest, AMeshThatCannotMakeAShapeIsAClearFatalReport)
{
    struct Case
    {
        const char* model;
        const char* object;
        const char* message;
    };
    const Case cases[] = {
        {"flatland", "static", "first vertex element holds fewer than three floats"},
        {"flatland", "dynamic", "first vertex element holds fewer than three floats"},
        {"empty", "dynamic", "convex hull of mesh 'course.qmf#emptyMesh': it has no vertices"},
        {"empty", "static", "'course.qmf#emptyMesh': it has no triangles"},
        {"lines", "static", "only supported on meshes with TRIANGLES primitive type"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::string(c.model) + " " + c.object);
        // Each case runs in its own death-test child, so one fatal report does not stop the
        // remaining cases.
        EXPECT_EXIT(load(c.model, c.object), ::testing::ExitedWithCode(255), c.message);
    }
    // A mesh made in code was never in a bundle: it has no URL to read its data by.
    const VertexFormat::Element position(VertexFormat::POSITION, 3);
    // Three vertices with 3-float positions, built directly instead of loaded from a bundle file.
    Mesh* made = Mesh::createMesh(VertexFormat(&position, 1), 3);
    Node* holder = Node::create("holder");
    // Giving this mesh to a rigid body must end with the report instead of building a shape.
    EXPECT_EXIT(holder->setCollisionObject(PhysicsCollisionObject::RIGID_BODY, PhysicsCollisionShape::mesh(made)),
                ::testing::ExitedWithCode(255), "Cannot create mesh rigid body for mesh without valid URL\\.");
    holder->release();
    made->release();
    // A dynamic body takes the hull of the points, whatever they were drawn as.
    scene = load("lines", "dynamic");
    ASSERT_NE(scene, nullptr);
    EXPECT_EQ(scene->findNode("course")->getCollisionObject()->getCollisionShape()->getShape()->getShapeType(),
              CONVEX_HULL_SHAPE_PROXYTYPE);
}
