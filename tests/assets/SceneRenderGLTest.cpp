// A scene file that stitches its models from a bundle draws as it says: the camera it makes
// active frames the models, each model wears the materials the file gives it (per mesh part or
// whole), and the scene's ambient colour reaches the shaders.
#include "assets/SceneDescription.h"

#include "bundle/BundleWriter.h"
#include "graphics/GLDraw.h"
#include "graphics/Model.h"
#include "graphics/RenderState.h"
#include "scene/Scene.h"
#include "support/GLContext.h"
#include "support/RecordingGame.h"
#include "support/TempFolder.h"

#include <GL/glew.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

using namespace tessera;
using namespace tessera::test;
namespace b = tessera::bundle;

namespace
{

const char* const FRAGMENT_SHADER = R"(uniform vec4 u_diffuseColor;
uniform vec3 u_ambientColor;
void main()
{
    gl_FragColor = vec4(u_diffuseColor.rgb * u_ambientColor, 1.0);
}
)";

const char* const MATERIALS = R"(
material base
{
    u_worldViewProjectionMatrix = WORLD_VIEW_PROJECTION_MATRIX
    u_ambientColor = SCENE_AMBIENT_COLOR
    u_diffuseColor = 1, 1, 1, 1
    technique
    {
        pass
        {
            vertexShader = shaders/flat.vert
            fragmentShader = shaders/flat.frag
        }
    }
}
material red : base
{
    u_diffuseColor = 1, 0, 0, 1
}
material green : base
{
    u_diffuseColor = 0, 1, 0, 1
}
material blue : base
{
    u_diffuseColor = 0, 0, 1, 1
}
)";

// The camera sees x from -4 to 4 and y from -3 to 3: one world unit is 80 pixels.
const char* const SCENE = R"(
scene view
{
    activeCamera = eye
    ambientColor = 1, 0.5, 1

    node eye
    {
        camera
        {
            type = ORTHOGRAPHIC
            zoomX = 8
            zoomY = 6
            aspectRatio = 1.3333
            nearPlane = 0.1
            farPlane = 100
        }
        translate = 0, 0, 10
    }
    node sun
    {
        light
        {
            type = DIRECTIONAL
            color = 1, 1, 1
        }
        rotate = 1, 0, 0, -45
    }
    node pair
    {
        url = shapes.qmf#pair
        material[1] = colors.material#green
        material[0] = colors.material#red
        material[7] = colors.material#blue
        material[99999999999] = colors.material#blue
        translate = -2, 0, 0
    }
    node block
    {
        url = shapes.qmf#square
        material = colors.material#blue
        translate = 2, 0, 0
        scale = 0.5, 1, 1
    }
}
)";

/** A square from x0 to x0 + width, y -1 to 1, as vertices appended to the mesh. */
void addSquare(b::Mesh& mesh, float x0, float width)
{
    // The index of the next vertex to be added, since each vertex takes three floats: after one
    // square (12 floats) this is 4, so the second square's indices start at 4.
    const unsigned int first = static_cast<unsigned int>(mesh.vertices.size() / 3);
    // The corners run counter-clockwise from the bottom left as (x, y) pairs, and z is added as 0
    // below.
    const float corners[] = {x0, -1, x0 + width, -1, x0 + width, 1, x0, 1};
    for (int i = 0; i < 4; ++i)
        mesh.vertices.insert(mesh.vertices.end(), {corners[2 * i], corners[2 * i + 1], 0.0f});
    // Each square becomes a mesh part of its own, so an index in the scene's material[i] picks one
    // square. The two triangles (0, 1, 2) and (0, 2, 3) cover the quad.
    b::MeshPart part;
    part.indices = {first, first + 1, first + 2, first, first + 2, first + 3};
    mesh.parts.push_back(part);
}

// The pair mesh has two squares one unit wide, x -1 to 0 as part 0 and x 0 to 1 as part 1. The
// square mesh is one part from x -1 to 1. Bounds are computed after the vertices are in place. The
// node ids are the names after '#' in the scene's urls.
void writeShapes(const TempFolder& folder)
{
    b::Mesh pair;
    pair.format = {{b::POSITION, 3}};
    addSquare(pair, -1, 1);
    addSquare(pair, 0, 1);
    pair.computeBounds();
    b::Mesh square;
    square.format = {{b::POSITION, 3}};
    addSquare(square, -1, 2);
    square.computeBounds();

    b::BundleWriter writer;
    writer.addMesh("pairMesh", pair);
    writer.addMesh("squareMesh", square);
    b::Node pairNode;
    pairNode.id = "pair";
    pairNode.model.mesh = "pairMesh";
    writer.addNode(pairNode);
    b::Node squareNode;
    squareNode.id = "square";
    squareNode.model.mesh = "squareMesh";
    writer.addNode(squareNode);
    // ASSERT_TRUE in a void helper only returns from this helper; SetUp carries on after it.
    ASSERT_TRUE(writer.writeFile(folder.path() + "/shapes.qmf"));
}

// Walks the tree depth-first and draws each model it finds. Nodes without a model, such as the
// camera and the light, are skipped, but their children are still visited.
void drawTree(Node* node)
{
    for (; node; node = node->getNextSibling())
    {
        if (Model* model = node->getModel())
            model->draw();
        drawTree(node->getFirstChild());
    }
}

class SceneRenderGLTest : public GLTest
{
protected:
    // All files are written before any test loads the scene. The render state is finalized before
    // the screen is cleared and initialized after it.
    void SetUp() override
    {
        GLTest::SetUp();
        folder.write("shaders/flat.vert", graphicstest::PLACED_VERTEX_SHADER);
        folder.write("shaders/flat.frag", FRAGMENT_SHADER);
        folder.write("colors.material", MATERIALS);
        folder.write("view.scene", SCENE);
        writeShapes(folder);
        RenderState::finalize();
        graphicstest::clearScreen();
        RenderState::initialize();
    }

    void TearDown() override
    {
        // The scene is released only if a test loaded one. The finalize matches the initialize in
        // SetUp.
        if (scene)
            scene->release();
        RenderState::finalize();
    }

    /** The pixel at world (x, y) of the test camera's view. */
    static graphicstest::Pixel at(float x, float y)
    {
        // The world x range -4..4 and y range -3..3 become pixels at 80 per unit; for example
        // at(-2.5, 0) reads pixel (120, 240).
        return graphicstest::readPixel(static_cast<int>((x + 4) * 80), static_cast<int>((y + 3) * 80));
    }

    TempFolder folder;
    // Set by each test so that TearDown can release it.
    Scene* scene = nullptr;
};

TEST_F(SceneRenderGLTest, CameraLightAndModelsDrawAsTheFileSays)
{
    scene = Scene::load("view.scene");
    ASSERT_NE(scene, nullptr);
    // The rotation of -45 degrees about x shows as the quaternion (-sin 22.5°, 0, 0, cos 22.5°) ≈
    // (-0.38, 0, 0, 0.92). The materials do not show in this text.
    EXPECT_EQ(describe(scene), "eye{T 0,0,10}{camera O} sun{R -0.38,0,0,0.92}{light D} pair{T -2,0,0} "
                               "block{T 2,0,0}{S 0.5,1,1}");
    ASSERT_NE(scene->getActiveCamera(), nullptr);
    EXPECT_EQ(scene->getActiveCamera()->getNode(), scene->findNode("eye"));

    Model* pair = scene->findNode("pair")->getModel();
    ASSERT_NE(pair, nullptr);
    // The pair mesh has parts 0 and 1 only, so material[7] and material[99999999999] fall past its
    // parts. Only indexed materials are set, so the model-wide material stays null.
    EXPECT_TRUE(pair->hasMaterial(0));
    EXPECT_TRUE(pair->hasMaterial(1));
    EXPECT_EQ(pair->getMaterial(), nullptr) << "part indices past the mesh's parts set nothing";
    EXPECT_NE(pair->getMaterial(0), pair->getMaterial(1));
    Model* block = scene->findNode("block")->getModel();
    ASSERT_NE(block, nullptr);
    // The block's material has no index, so it is set for the whole model.
    EXPECT_NE(block->getMaterial(), nullptr);

    // The pair is moved by -2, so part 0 covers x -3..-2 and part 1 covers x -2..-1. The green of
    // part 1 is multiplied by the ambient 0.5, giving about 128.
    drawTree(scene->getFirstNode());
    EXPECT_EQ(at(-2.5f, 0), (graphicstest::Pixel{255, 0, 0, 255})) << "part 0 of the pair";
    const graphicstest::Pixel green = at(-1.5f, 0);
    EXPECT_EQ(green[0], 0);
    EXPECT_NEAR(green[1], 128, 1) << "green halved by the ambient colour";
    EXPECT_EQ(at(2, 0.5f), (graphicstest::Pixel{0, 0, 255, 255})) << "the block";
    // The square's x range -1..1, scaled by 0.5 and moved by 2, covers 1.5..2.5, so x 2.75 is
    // outside it.
    EXPECT_EQ(at(2.75f, 0), (graphicstest::Pixel{0, 0, 0, 255})) << "the block's scale keeps it narrow";
    // x 0 lies between the pair's right edge at -1 and the block's left edge at 1.5, and y 2 is
    // above the squares' top at 1.
    EXPECT_EQ(at(0, 0), (graphicstest::Pixel{0, 0, 0, 255})) << "nothing between them";
    EXPECT_EQ(at(-2.5f, 2), (graphicstest::Pixel{0, 0, 0, 255})) << "nothing above them";
}

TEST_F(SceneRenderGLTest, CollisionObjectBorrowsAModelOnlyWhileItIsMade)
{
    // The game is started before the load. It is shut down at the end of the test, after the scene
    // is released.
    RecordingGame game;
    ASSERT_EQ(game.run(), 0);
    // The trigger's rigidBodyModel and the marker's collisionMesh both name ground. The marker
    // also has a model of its own from the pair.
    folder.write("lend.scene", R"(
scene
{
    node ground
    {
        url = shapes.qmf#square
    }
    node trigger
    {
        collisionObject
        {
            type = GHOST_OBJECT
            shape = BOX
        }
        rigidBodyModel = ground
    }
    node marker
    {
        url = shapes.qmf#pair
        collisionObject = lend.physics#ghost
        collisionMesh = ground
    }
}
)");
    // Gives the ghost object that the marker's collisionObject url names after '#'.
    folder.write("lend.physics", "collisionObject ghost\n{\ntype = GHOST_OBJECT\nshape = SPHERE\n}\n");
    scene = Scene::load("lend.scene");
    ASSERT_NE(scene, nullptr);
    Node* ground = scene->findNode("ground");
    Node* trigger = scene->findNode("trigger");
    Node* marker = scene->findNode("marker");
    ASSERT_NE(ground->getModel(), nullptr);
    EXPECT_EQ(ground->getModel()->getNode(), ground) << "the lent model is back with its node";
    EXPECT_NE(trigger->getCollisionObject(), nullptr);
    EXPECT_EQ(trigger->getModel(), nullptr);
    EXPECT_NE(marker->getCollisionObject(), nullptr);
    ASSERT_NE(marker->getModel(), nullptr);
    EXPECT_NE(marker->getModel(), ground->getModel());
    EXPECT_EQ(marker->getModel()->getNode(), marker);
    // A count of 1 means that only the ground node holds its model after loading.
    EXPECT_EQ(ground->getModel()->getRefCount(), 1u) << "the lending leaves no reference behind";
    scene->release();
    // Nulled so that TearDown does not release the scene a second time.
    scene = nullptr;
    game.shutdown();
}

} // namespace
