#include "GameFixture.h"

#include "core/FileSystem.h"
#include "graphics/Material.h"
#include "graphics/MaterialParameter.h"
#include "graphics/Mesh.h"
#include "graphics/Model.h"
#include "scene/Camera.h"
#include "scene/Node.h"
#include "scene/Scene.h"
#include "support/GLContext.h"

#include <GL/glew.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

using namespace tessera;

namespace
{

/**
 * The game in the test window (640 x 480), run from the source tree so that it loads the real
 * font and songs, its first frame run (the menu shows).
 */
class ScreensGLTest : public test::GLTest
{
protected:
    std::string previousPath;
    test::ControllableClock clock;
    MainGame game;

    void SetUp() override
    {
        test::GLTest::SetUp();
        previousPath = FileSystem::getResourcePath();
        FileSystem::setResourcePath((test::sourceDir() + "/").c_str());
        ASSERT_EQ(game.run(), 0);
        game.frame();
    }

    void TearDown() override
    {
        game.shutdown();
        FileSystem::setResourcePath(previousPath.c_str());
    }

    /** Runs a frame; its render leaves the screen in the back buffer. */
    void render()
    {
        clock.advance(16);
        game.frame();
        glFinish();
    }

    /** The pixels of the window, rows from the top as the screens count them. */
    std::vector<unsigned int> readWindow() const
    {
        const int w = test::GLContext::WIDTH, h = test::GLContext::HEIGHT;
        std::vector<unsigned char> rgba(static_cast<size_t>(w * h * 4));
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
        std::vector<unsigned int> pixels(static_cast<size_t>(w * h));
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
            {
                const unsigned char* p = &rgba[static_cast<size_t>(((h - 1 - y) * w + x) * 4)];
                pixels[static_cast<size_t>(y * w + x)] = (p[0] << 16) | (p[1] << 8) | p[2];
            }
        return pixels;
    }

    /** Whether the colours 0xRRGGBB differ by at most `tolerance` in every channel. */
    static bool near(unsigned int a, unsigned int b, int tolerance)
    {
        for (int shift = 0; shift < 24; shift += 8)
            if (std::abs(static_cast<int>((a >> shift) & 0xFF) - static_cast<int>((b >> shift) & 0xFF)) > tolerance)
                return false;
        return true;
    }

    /**
     * How many pixels of the box (x, y from the top left) have the colour 0xRRGGBB, give or take
     * the tolerance (small glyphs are filtered, so their pixels rarely reach the full colour).
     */
    static int count(const std::vector<unsigned int>& pixels, int x0, int y0, int x1, int y1, unsigned int rgb,
                     int tolerance = 0)
    {
        int n = 0;
        for (int y = std::max(y0, 0); y < std::min(y1, test::GLContext::HEIGHT); ++y)
            for (int x = std::max(x0, 0); x < std::min(x1, test::GLContext::WIDTH); ++x)
                n += near(pixels[static_cast<size_t>(y * test::GLContext::WIDTH + x)], rgb, tolerance) ? 1 : 0;
        return n;
    }

    /**
     * Every line is drawn in its colour in the band it starts at (its size high, from its x to
     * the window's right edge), and nothing is drawn above the first line or left of them all.
     */
    void expectLines(const std::vector<ScreenText>& lines, const char* screen)
    {
        const std::vector<unsigned int> pixels = readWindow();
        int left = test::GLContext::WIDTH, top = test::GLContext::HEIGHT;
        for (const ScreenText& line : lines)
        {
            const int bottom = line.y + static_cast<int>(line.size);
            EXPECT_GT(count(pixels, line.x, line.y, test::GLContext::WIDTH, bottom, line.color >> 8, 40), 0)
                << screen << ": \"" << line.text << "\" is not drawn in its colour at its place";
            EXPECT_EQ(count(pixels, 0, line.y, line.x, bottom, line.color >> 8, 40), 0)
                << screen << ": \"" << line.text << "\" reaches left of its x";
            left = std::min(left, line.x);
            top = std::min(top, line.y);
        }
        const int all = test::GLContext::WIDTH * test::GLContext::HEIGHT;
        EXPECT_EQ(count(pixels, 0, 0, test::GLContext::WIDTH, top, 0x000000), test::GLContext::WIDTH * top)
            << screen << ": something is drawn above the text";
        EXPECT_EQ(count(pixels, 0, 0, left, test::GLContext::HEIGHT, 0x000000), left * test::GLContext::HEIGHT)
            << screen << ": something is drawn left of the text";
        EXPECT_LT(count(pixels, 0, 0, test::GLContext::WIDTH, test::GLContext::HEIGHT, 0x000000), all)
            << screen << ": the screen is all black";
    }
};

TEST_F(ScreensGLTest, ScreensClearToBlackWhateverTheLastClearColour)
{
    // The race covers the whole window with its sky; its drawing is checked with the race.
    const int states[] = {MainGame::MENU, MainGame::RACE_LOST, MainGame::RACE_WON, MainGame::GAME_WON};
    for (int state : states)
    {
        game.switchToState(state);
        game.clear(Game::CLEAR_COLOR_DEPTH, Vector4(1, 0.5f, 0, 1), 0.5f, 0);
        render();
        // The corner is left of and above every text.
        const std::vector<unsigned int> pixels = readWindow();
        EXPECT_EQ(pixels[0], 0x000000u) << "state " << state;
        GLfloat depth = 0.0f;
        glGetFloatv(GL_DEPTH_CLEAR_VALUE, &depth);
        EXPECT_EQ(depth, 1.0f) << "state " << state;
    }
}

TEST_F(ScreensGLTest, EveryScreenDrawsItsLinesInTheirColoursAtTheirPlaces)
{
    ASSERT_NE(game.getFont(), nullptr);
    const float w = test::GLContext::WIDTH, h = test::GLContext::HEIGHT;
    render();
    expectLines(static_cast<MainMenu*>(game.getScreen())->texts(w, h), "MainMenu");
    game.switchToState(MainGame::RACE_WON);
    render();
    expectLines(static_cast<WinScreen*>(game.getScreen())->texts(w, h), "race won");
    game.switchToState(MainGame::GAME_WON);
    render();
    expectLines(static_cast<WinScreen*>(game.getScreen())->texts(w, h), "game won");
    game.switchToState(MainGame::RACE_LOST);
    render();
    expectLines(static_cast<LostScreen*>(game.getScreen())->texts(w, h), "LostScreen");
}

class SceneScreen : public GameScreen
{
public:
    using GameScreen::GameScreen;
    using GameScreen::setScene;
};

class CountingComponent : public GameComponent
{
public:
    using GameComponent::GameComponent;
    void update(float) override { ++updates; }
    int updates = 0;
};

/** A node with a flat quad in clip space (the scene has no camera), in one colour. */
Node* quadNode(Scene* scene, const char* id, float x, float y, const Vector4& colour)
{
    Mesh* mesh = Mesh::createQuad(x, y, 1.0f, 1.0f);
    Model* model = Model::create(mesh);
    mesh->release();
    Material* material = model->setMaterial("res/shaders/colored.vert", "res/shaders/colored.frag");
    material->setParameterAutoBinding("u_worldViewProjectionMatrix", "WORLD_VIEW_PROJECTION_MATRIX");
    material->getParameter("u_diffuseColor")->setValue(colour);
    Node* node = scene->addNode(id);
    node->setModel(model);
    model->release();
    return node;
}

TEST_F(ScreensGLTest, SceneIsDrawnBelowInactiveNodesAndThenTheChildrenAreUpdated)
{
    SceneScreen screen(&game);
    auto* child = new CountingComponent(&game);
    screen.addChild(child);
    screen.render(16);
    EXPECT_EQ(child->updates, 0) << "without a scene, render updates nothing";

    Scene* scene = Scene::create("screen");
    // Left half red; the bottom right quarter on an inactive node; the top right quarter on
    // that node's child.
    quadNode(scene, "left", -1.0f, -1.0f, Vector4(1, 0, 0, 1));
    quadNode(scene, "left2", -1.0f, 0.0f, Vector4(1, 0, 0, 1));
    Node* hidden = quadNode(scene, "hidden", 0.0f, -1.0f, Vector4(0, 1, 0, 1));
    Node* shown = quadNode(scene, "shown", 0.0f, 0.0f, Vector4(0, 0, 1, 1));
    hidden->addChild(shown);
    hidden->setActive(false);
    screen.setScene(scene);
    scene->release();

    screen.render(16);
    glFinish();
    EXPECT_EQ(child->updates, 1);
    const std::vector<unsigned int> pixels = readWindow();
    const int w = test::GLContext::WIDTH, h = test::GLContext::HEIGHT;
    EXPECT_EQ(count(pixels, 0, 0, w / 2, h, 0xFF0000), w / 2 * h) << "the left half";
    EXPECT_EQ(count(pixels, w / 2, 0, w, h / 2, 0x0000FF), w / 2 * h / 2) << "the inactive node's child";
    EXPECT_EQ(count(pixels, w / 2, h / 2, w, h, 0x000000), w / 2 * h / 2) << "the inactive node";
    EXPECT_EQ(screen.getDrawCalls(), 3u) << "without a camera every active node is drawn";
}

/** A unit-less 2 x 2 quad about its node in one colour; with `bounded`, its mesh knows its bounds. */
Node* boundedQuadNode(Scene* scene, const char* id, const Vector3& at, const Vector4& colour, bool bounded = true)
{
    Node* node = quadNode(scene, id, -1.0f, -1.0f, colour);
    Mesh* mesh = node->getModel()->getMesh();
    // createQuad makes a 1 x 1 quad; scale it about its corner to 2 x 2 centred on the node.
    node->setScale(2.0f, 2.0f, 1.0f);
    if (bounded)
        mesh->setBoundingSphere(BoundingSphere(Vector3(-0.5f, -0.5f, 0.0f), 0.75f));
    node->setTranslation(at);
    return node;
}

/** A scene seen by a 60-degree camera at the origin, looking down -z. */
Scene* sceneWithCamera()
{
    Scene* scene = Scene::create("view");
    Camera* camera = Camera::createPerspective(
        60.0f, static_cast<float>(test::GLContext::WIDTH) / test::GLContext::HEIGHT, 0.1f, 100.0f);
    scene->addNode("camera")->setCamera(camera);
    scene->setActiveCamera(camera);
    camera->release();
    return scene;
}

TEST_F(ScreensGLTest, NodesOutsideTheCameraViewAreNotDrawn)
{
    struct Case
    {
        const char* id;
        Vector3 at;
        bool bounded;
        bool drawn;
    };
    const Case cases[] = {
        {"ahead", Vector3(0, 0, -5), true, true},
        {"behind", Vector3(0, 0, 5), true, false},
        {"aside", Vector3(50, 0, -5), true, false},
        {"above", Vector3(0, 50, -5), true, false},
        {"past the far plane", Vector3(0, 0, -200), true, false},
        // Without bounds a mesh could be anywhere: it is always drawn.
        {"unbounded, behind", Vector3(0, 0, 5), false, true},
    };
    SceneScreen screen(&game);
    Scene* scene = sceneWithCamera();
    unsigned int expected = 0;
    for (const Case& c : cases)
    {
        boundedQuadNode(scene, c.id, c.at, Vector4(1, 0, 0, 1), c.bounded);
        expected += c.drawn ? 1u : 0u;
    }
    screen.setScene(scene);
    scene->release();

    screen.render(16);
    glFinish();
    EXPECT_EQ(screen.getDrawCalls(), expected);
    const std::vector<unsigned int> pixels = readWindow();
    const int w = test::GLContext::WIDTH, h = test::GLContext::HEIGHT;
    EXPECT_GT(count(pixels, w / 2 - 10, h / 2 - 10, w / 2 + 10, h / 2 + 10, 0xFF0000), 0) << "the quad ahead";
}

TEST_F(ScreensGLTest, ChildInViewIsDrawnUnderAParentOutsideIt)
{
    SceneScreen screen(&game);
    Scene* scene = sceneWithCamera();
    Node* parent = boundedQuadNode(scene, "behind", Vector3(0, 0, 5), Vector4(1, 0, 0, 1));
    // At x = -2.5, 8 ahead: left of the window's centre, well inside the view.
    Node* child = boundedQuadNode(scene, "child", Vector3(-2.5f, 0, -13), Vector4(0, 0, 1, 1));
    parent->addChild(child);
    screen.setScene(scene);
    scene->release();

    screen.render(16);
    glFinish();
    const std::vector<unsigned int> pixels = readWindow();
    const int w = test::GLContext::WIDTH, h = test::GLContext::HEIGHT;
    EXPECT_GT(count(pixels, 0, h / 2 - 10, w / 2, h / 2 + 10, 0x0000FF), 0) << "the child";
    EXPECT_EQ(count(pixels, 0, 0, w, h, 0xFF0000), 0) << "the parent behind the camera";
}

// Once the countdown is over the race lets the driver's shader compiler go: the race still draws,
// and a shader first needed after that still compiles and draws.
TEST_F(ScreensGLTest, AfterTheRaceStartsItStillDrawsAndNewShadersStillCompile)
{
    game.switchToState(MainGame::RACE);
    LevelBase* race = LevelBase::current(&game);
    ASSERT_NE(race, nullptr);
    for (int tick = 0; tick < 4; ++tick)
    {
        clock.advance(1000);
        game.frame();
    }
    ASSERT_LT(race->getCountdown(), 0);
    render();
    const int w = test::GLContext::WIDTH, h = test::GLContext::HEIGHT;
    std::vector<unsigned int> pixels = readWindow();
    EXPECT_LT(count(pixels, 0, 0, w, h, 0x000000), w * h / 2) << "the race after its start";
    EXPECT_GT(count(pixels, 10, 10, w, 50, 0xFF00FF, 40), 0) << "the race clock";

    // A define nothing else uses: this pair of shaders is compiled now, not found in the cache.
    SceneScreen screen(&game);
    Scene* scene = Scene::create("after the start");
    Mesh* mesh = Mesh::createQuad(-1.0f, -1.0f, 2.0f, 2.0f);
    Model* model = Model::create(mesh);
    mesh->release();
    Material* material =
        model->setMaterial("res/shaders/colored.vert", "res/shaders/colored.frag", "COMPILED_AFTER_THE_START");
    ASSERT_NE(material, nullptr);
    material->setParameterAutoBinding("u_worldViewProjectionMatrix", "WORLD_VIEW_PROJECTION_MATRIX");
    material->getParameter("u_diffuseColor")->setValue(Vector4(0, 1, 0, 1));
    scene->addNode("quad")->setModel(model);
    model->release();
    screen.setScene(scene);
    scene->release();

    screen.render(16);
    glFinish();
    pixels = readWindow();
    EXPECT_EQ(count(pixels, 0, 0, w, h, 0x00FF00), w * h) << "the shader compiled after the start";
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

} // namespace
