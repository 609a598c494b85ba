// The race's scene files as the engine loads them: the template scene's nodes come with their
// models and per-part materials and carry no collision objects; each race scene has its floor,
// its sun and its ambient colour. Each race is then put together as the race does it (templates
// cloned to the map's places, the sky, the course line in its brightest highlight) and drawn
// from the player's seat on the grid; the picture is left as scene_L<n>.png in the build folder.
#include "RaceDrive.h"
#include "tools/PngOut.h"

#include "core/FileSystem.h"
#include "graphics/Material.h"
#include "graphics/Mesh.h"
#include "graphics/Model.h"
#include "graphics/RenderState.h"
#include "scene/Camera.h"
#include "scene/Light.h"
#include "scene/Node.h"
#include "scene/Scene.h"
#include "support/GLContext.h"

#include <GL/glew.h>
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

using namespace tessera;
using namespace course_test;

namespace
{

const char* const TEMPLATES[] = {"BotRed", "BotBlue", "Rock", "Boulder", "Pine", "Tree", "Barrier", "WIND", "Sky"};

void drawTree(Node* node)
{
    for (; node; node = node->getNextSibling())
    {
        if (Model* model = node->getModel())
            model->draw();
        drawTree(node->getFirstChild());
    }
}

class CourseScenesGLTest : public test::GLTest
{
protected:
    void SetUp() override
    {
        test::GLTest::SetUp();
        _previous = FileSystem::getResourcePath();
        FileSystem::setResourcePath(TESSERA_RESOURCE_DIR "/../");
        RenderState::finalize();
        RenderState::initialize();
    }

    void TearDown() override
    {
        RenderState::finalize();
        FileSystem::setResourcePath(_previous.c_str());
    }

    /** A clone of a template placed as the race places it. */
    static void place(Scene* scene, Scene* templates, const char* name, Vec at, float degrees)
    {
        Node* source = templates->findNode(name);
        ASSERT_NE(source, nullptr) << name;
        Node* clone = source->clone();
        clone->setTranslation(at.x, at.y, clone->getTranslation().z);
        clone->rotateZ(degrees * 0.017453292f);
        scene->addNode(clone);
        clone->release();
    }

    /** The whole window, rows top-down, written as a PNG; returns the pixels. */
    static std::vector<std::uint8_t> screenshot(const std::string& path)
    {
        const int w = test::GLContext::WIDTH;
        const int h = test::GLContext::HEIGHT;
        std::vector<std::uint8_t> rgb(static_cast<std::size_t>(w) * h * 3);
        glFinish();
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(0, 0, w, h, GL_RGB, GL_UNSIGNED_BYTE, rgb.data());
        std::vector<std::uint8_t> flipped(rgb.size());
        for (int y = 0; y < h; ++y)
            std::copy_n(&rgb[static_cast<std::size_t>(h - 1 - y) * w * 3], w * 3,
                        &flipped[static_cast<std::size_t>(y) * w * 3]);
        EXPECT_TRUE(bundle_test::writePng(path, w, h, 3, flipped));
        return flipped;
    }

private:
    std::string _previous;
};

TEST_F(CourseScenesGLTest, TemplatesComeWithModelsAndMaterialsAndNoCollisionObjects)
{
    Scene* templates = Scene::load("res/StaticObjects.scene");
    ASSERT_NE(templates, nullptr);
    for (const char* name : TEMPLATES)
    {
        SCOPED_TRACE(name);
        Node* node = templates->findNode(name);
        ASSERT_NE(node, nullptr);
        EXPECT_EQ(node->getCollisionObject(), nullptr);
        Model* model = node->getModel();
        ASSERT_NE(model, nullptr);
        // Every part draws with its own material from the file beside its bundle, so a material
        // for the whole model would never be drawn, yet each clone would copy it and bind it.
        ASSERT_GT(model->getMeshPartCount(), 0u);
        EXPECT_EQ(model->getMaterial(), nullptr);
        for (unsigned int part = 0; part < model->getMeshPartCount(); ++part)
            EXPECT_TRUE(model->hasMaterial(part)) << "part " << part << " from the material file beside its bundle";
    }
    templates->release();
}

TEST_F(CourseScenesGLTest, RaceScenesHaveAFloorASunAndAmbientLight)
{
    for (int level = 1; level <= 4; ++level)
    {
        SCOPED_TRACE(level);
        const std::string n = std::to_string(level);
        Scene* scene = Scene::load(("res/L" + n + "/L" + n + ".scene").c_str());
        ASSERT_NE(scene, nullptr);
        Node* ground = scene->findNode("Ground");
        ASSERT_NE(ground, nullptr);
        Model* floor = ground->getModel();
        ASSERT_NE(floor, nullptr);
        // Drawn part by part with the materials beside its bundle, as the templates are.
        ASSERT_GT(floor->getMeshPartCount(), 0u);
        EXPECT_EQ(floor->getMaterial(), nullptr);
        for (unsigned int part = 0; part < floor->getMeshPartCount(); ++part)
            EXPECT_TRUE(floor->hasMaterial(part)) << "part " << part;
        EXPECT_EQ(ground->getCollisionObject(), nullptr);
        Node* sun = scene->findNode("Sun");
        ASSERT_NE(sun, nullptr);
        ASSERT_NE(sun->getLight(), nullptr);
        EXPECT_EQ(sun->getLight()->getLightType(), Light::DIRECTIONAL);
        const Vector3& ambient = scene->getAmbientColor();
        EXPECT_GT(ambient.x + ambient.y + ambient.z, 0.9f);
        scene->release();
    }
}

TEST_F(CourseScenesGLTest, EachRaceDrawsFromTheDriversSeatOnTheGrid)
{
    Scene* templates = Scene::load("res/StaticObjects.scene");
    ASSERT_NE(templates, nullptr);
    for (int level = 1; level <= 4; ++level)
    {
        SCOPED_TRACE(level);
        const std::string n = std::to_string(level);
        TmxMap map;
        map.parseFile(std::string(TESSERA_RESOURCE_DIR) + "/L" + n + "/L" + n + "Map.tmx");
        ASSERT_FALSE(map.hasError());
        const Course course = readCourse(map);
        ASSERT_FALSE(course.lines.empty());
        Scene* scene = Scene::load(("res/L" + n + "/L" + n + ".scene").c_str());
        ASSERT_NE(scene, nullptr);

        for (const Piece& piece : course.pieces)
            place(scene, templates, piece.name.c_str(), piece.at, piece.angle);
        place(scene, templates, "Sky", {0, 0}, 0);
        // The computer-driven bots on the grid, turned half round as the race turns them.
        const Vec grid = {course.start.x - 1.5f, course.start.y};
        place(scene, templates, "BotRed", {grid.x + 3, grid.y + 3}, course.heading - 180);
        place(scene, templates, "BotBlue", {grid.x + 6, grid.y + 3}, course.heading - 180);
        std::vector<Vector3> points;
        for (const Vec& p : course.lines.front())
            points.emplace_back(p.x, p.y, 0.1f);
        Mesh* lineMesh = Mesh::createLines(points.data(), static_cast<unsigned int>(points.size()));
        Model* line = Model::create(lineMesh);
        lineMesh->release();
        line->setMaterial("res/Materials.material#Track4");
        Node* lineNode = Node::create();
        lineNode->setModel(line);
        line->release();
        scene->addNode(lineNode);
        lineNode->release();

        // The player's seat: the bot's node one tile up, turned to the grid's heading, the
        // camera pitched to look just below the horizon.
        Node* root = Node::create("FirstPersonCamera_root");
        Node* pitch = Node::create("FirstPersonCamera_pitch");
        root->addChild(pitch);
        Camera* camera = Camera::createPerspective(
            60, static_cast<float>(test::GLContext::WIDTH) / test::GLContext::HEIGHT, 0.1f, 5000.0f);
        pitch->setCamera(camera);
        root->setTranslation(grid.x, grid.y, 1.0f);
        root->rotateZ(-3.14159274f + course.heading * 0.017453292f);
        pitch->rotateX(1.3962634f);
        scene->addNode(root);
        scene->setActiveCamera(camera);
        camera->release();
        pitch->release();
        root->release();

        glViewport(0, 0, test::GLContext::WIDTH, test::GLContext::HEIGHT);
        glDepthMask(GL_TRUE);
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        glLineWidth(5.0f);
        drawTree(scene->getFirstNode());
        const std::vector<std::uint8_t> image = screenshot("scene_L" + n + ".png");
        auto pixel = [&](int x, int y)
        {
            const std::uint8_t* p = &image[(static_cast<std::size_t>(y) * test::GLContext::WIDTH + x) * 3];
            return std::array<int, 3>{p[0], p[1], p[2]};
        };
        const std::array<int, 3> sky = pixel(test::GLContext::WIDTH / 2, 10);
        EXPECT_GT(sky[2], sky[0]) << "blue overhead";
        const std::array<int, 3> floor = pixel(30, test::GLContext::HEIGHT - 10);
        EXPECT_GT(floor[0] + floor[1] + floor[2], 60) << "the floor, lit, under the seat";
        scene->release();
    }
    templates->release();
}

} // namespace
