// Scene files stitched from bundles: the main scene a "path" names, nodes a "url" takes from
// another bundle by id or by prefix, and the reports when a bundle does not give what is named.
#include "assets/SceneDescription.h"

#include "bundle/BundleWriter.h"
#include "scene/Scene.h"
#include "support/LogCapture.h"
#include "support/RecordingGame.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

using namespace tessera;
using namespace tessera::test;
namespace b = tessera::bundle;

namespace
{

// Makes a node with an id that is only moved along x. The default x of 0 gives no translation, and
// describe then shows no T (as for eye).
b::Node plainNode(const std::string& id, float x = 0.0f)
{
    b::Node node;
    node.id = id;
    node.transform = b::translationMatrix(x, 0, 0);
    return node;
}

/** main.qmf: a scene of car1, car2 (with carWheel) and eye (a camera, active); parts.qmf: loose nodes. */
void writeBundles(const TempFolder& folder)
{
    // The main scene holds car1 at x 1 and car2 at x 2, with carWheel at x 3 as car2's child. It
    // also holds eye, a perspective camera, which is made the active camera, and an ambient colour
    // of 0.5.
    b::Scene main;
    main.nodes.push_back(plainNode("car1", 1));
    b::Node car2 = plainNode("car2", 2);
    car2.children.push_back(plainNode("carWheel", 3));
    main.nodes.push_back(car2);
    b::Node eye = plainNode("eye");
    eye.camera.type = b::CAMERA_PERSPECTIVE;
    main.nodes.push_back(eye);
    main.activeCamera = "eye";
    main.ambientColor = {0.5f, 0.5f, 0.5f};
    b::BundleWriter mainWriter;
    mainWriter.addScene("main", main);
    ASSERT_TRUE(mainWriter.writeFile(folder.path() + "/main.qmf"));

    // The parts bundle holds loose nodes and no scene. car, carWheel and carBody share the prefix
    // "car", so the url car* matches all three. lamp is a point light.
    b::BundleWriter parts;
    parts.addNode(plainNode("car", 1));
    parts.addNode(plainNode("carWheel", 2));
    parts.addNode(plainNode("carBody", 3));
    b::Node lamp = plainNode("lamp");
    lamp.light.type = b::LIGHT_POINT;
    lamp.light.range = 4;
    parts.addNode(lamp);
    ASSERT_TRUE(parts.writeFile(folder.path() + "/parts.qmf"));

    b::Mesh mesh;
    mesh.format = {{b::POSITION, 3}};
    mesh.vertices = {0, 0, 0, 1, 0, 0, 0, 1, 0};
    mesh.computeBounds();
    // mixed holds a node "car" and a mesh "carMesh". Both names start with "car", so the prefix
    // car* also meets a mesh; the case prefix_matching_a_mesh expects that to end the process.
    b::BundleWriter mixed;
    mixed.addNode(plainNode("car"));
    mixed.addMesh("carMesh", mesh);
    ASSERT_TRUE(mixed.writeFile(folder.path() + "/mixed.qmf"));
}

class SceneStitchTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // An ASSERT in SetUp stops the test before its body runs if the game does not start.
        ASSERT_EQ(game.run(), 0);
        writeBundles(folder);
    }

    void TearDown() override
    {
        if (scene)
            scene->release();
        game.shutdown();
    }

    // Overwrites test.scene and stores the result in scene for TearDown. A second call replaces
    // the pointer without releasing the first scene, so a caller must release it first.
    Scene* load(const std::string& text)
    {
        folder.write("test.scene", text);
        scene = Scene::load("test.scene");
        return scene;
    }

    RecordingGame game;
    TempFolder folder;
    Scene* scene = nullptr;
};

// name is the test's name, text is the scene file, and tree is the describe output the test
// expects.
struct Fixture
{
    const char* name;
    const char* text;
    const char* tree;
};

// A translate adds to a node's own translation: car1 at 1,0,0 becomes 1,1,0. Nodes the main scene
// lacks, such as extra, go at the end. With a prefix url, the matched prefix is replaced by the
// record's id (car1 becomes bot1, carWheel becomes botWheel). The record's keys and child records
// reach each match, and child records act once on each node, not once per match.
const Fixture FIXTURES[] = {
    {"main_scene_from_path", "scene\n{\npath = main.qmf\n}",
     "car1{T 1,0,0} car2{T 2,0,0}(carWheel{T 3,0,0}) eye{camera P}"},
    {"file_keys_act_on_main_scene_nodes",
     "scene\n{\npath = main.qmf\nnode car1\n{\ntranslate = 0,1,0\ntags\n{\nkind = red\n}\n}\nnode extra\n{\n}\n}",
     "car1{T 1,1,0}{tags kind=red} car2{T 2,0,0}(carWheel{T 3,0,0}) eye{camera P} extra"},
    {"main_scene_prefix_match", "scene\n{\npath = main.qmf\nnode bot\n{\nurl = car*\nscale = 2,2,2\n}\n}",
     "bot1{T 1,0,0}{S 2,2,2} bot2{T 2,0,0}{S 2,2,2}(botWheel{T 3,0,0}{S 2,2,2}) eye{camera P}"},
    {"node_from_another_bundle", "scene\n{\nnode light\n{\nurl = parts.qmf#lamp\ntranslate = 0,0,1\n}\n}",
     "light{T 0,0,1}{light P}"},
    {"nested_node_from_a_bundle", "scene\n{\nnode holder\n{\nnode wheel\n{\nurl = parts.qmf#carWheel\n}\n}\n}",
     "holder(wheel{T 2,0,0})"},
    {"prefix_match_in_another_bundle", "scene\n{\nnode bot\n{\nurl = parts.qmf#car*\nnode seat\n{\n}\n}\n}",
     "bot{T 1,0,0}(seat) botWheel{T 2,0,0}(seat) botBody{T 3,0,0}(seat)"},
    {"records_below_a_prefix_match_act_once_on_each_node",
     "scene\n{\nnode bot\n{\nurl = parts.qmf#car*\nnode seat\n{\nnode belt\n{\ntranslate = 0,1,0\n}\n}\n}\n}",
     "bot{T 1,0,0}(seat(belt{T 0,1,0})) botWheel{T 2,0,0}(seat(belt{T 0,1,0})) botBody{T 3,0,0}(seat(belt{T 0,1,0}))"},
};

// Makes gtest print the case's name instead of the raw bytes of the struct.
void PrintTo(const Fixture& c, std::ostream* os)
{
    *os << c.name;
}

class StitchFixture : public SceneStitchTest, public ::testing::WithParamInterface<Fixture>
{
};

TEST_P(StitchFixture, LoadsTheTree)
{
    ASSERT_NE(load(GetParam().text), nullptr);
    EXPECT_EQ(describe(scene), GetParam().tree);
}

// Each case's name becomes its test name, so names must be unique and made only of letters, digits
// and underscores.
INSTANTIATE_TEST_SUITE_P(Files, StitchFixture, ::testing::ValuesIn(FIXTURES),
                         [](const ::testing::TestParamInfo<Fixture>& info) { return info.param.name; });

TEST_F(SceneStitchTest, MainSceneKeepsItsIdCameraAndColourUnlessTheFileSaysOtherwise)
{
    // The file's own id "other" gives way to the bundle scene's id "main". The camera and the
    // ambient colour also come from the bundle.
    ASSERT_NE(load("scene other\n{\npath = main.qmf\n}"), nullptr);
    EXPECT_STREQ(scene->getId(), "main");
    ASSERT_NE(scene->getActiveCamera(), nullptr);
    EXPECT_EQ(scene->getActiveCamera()->getNode(), scene->findNode("eye"));
    EXPECT_EQ(scene->getAmbientColor(), Vector3(0.5f, 0.5f, 0.5f));
    // Released here because the next load overwrites the scene pointer.
    scene->release();

    ASSERT_NE(load("scene\n{\npath = main.qmf\nambientColor = 1,0,0\n}"), nullptr);
    EXPECT_EQ(scene->getAmbientColor(), Vector3(1, 0, 0));
}

TEST_F(SceneStitchTest, ARecordMayActOnEveryNodeOfABigMainScene)
{
    // 5,000 nodes, each given a translation and fourteen tags: more than a small scene's budget
    // for what its records do, which grows with the nodes the main scene brings.
    b::Scene big;
    // The nodes rock0 to rock4999 all match rock* and are renamed stone0 to stone4999. The loop
    // below checks the first and the last.
    for (int i = 0; i < 5000; ++i)
        big.nodes.push_back(plainNode("rock" + std::to_string(i)));
    b::BundleWriter writer;
    writer.addScene("big", big);
    ASSERT_TRUE(writer.writeFile(folder.path() + "/big.qmf"));
    // The record stone has a prefix url, a translation and fourteen tags, t0 to t13, each set to
    // x.
    std::string text = "scene\n{\npath = big.qmf\nnode stone\n{\nurl = rock*\ntranslate = 0,1,0\ntags\n{\n";
    for (int t = 0; t < 14; ++t)
        text += "t" + std::to_string(t) + " = x\n";
    text += "}\n}\n}";

    ASSERT_NE(load(text), nullptr);
    for (const char* id : {"stone0", "stone4999"})
    {
        const Node* node = scene->findNode(id);
        ASSERT_NE(node, nullptr) << id;
        EXPECT_EQ(node->getTranslation(), Vector3(0, 1, 0)) << id;
        EXPECT_TRUE(node->hasTag("t13")) << id;
    }
}

TEST_F(SceneStitchTest, MainBundleThatCannotBeOpenedGivesNullAfterThreeWarnings)
{
    folder.write("broken.qmf", "not a bundle");
    LogCapture warnings;
    // An unreadable main bundle makes load return null with three warnings; it does not end the
    // process as the stitching failures below do.
    EXPECT_EQ(load("scene\n{\npath = broken.qmf\nnode a\n{\n}\n}"), nullptr);
    EXPECT_NE(warnings.text().find("tessera::Bundle::create -- "), std::string::npos) << warnings.text();
    EXPECT_NE(warnings.text().find("tessera::SceneLoader::loadMainSceneData -- Failed to load scene QMF file"),
              std::string::npos)
        << warnings.text();
    EXPECT_NE(warnings.text().find("tessera::SceneLoader::loadInternal -- Failed to load main scene from bundle."),
              std::string::npos)
        << warnings.text();
}

TEST_F(SceneStitchTest, LoadDispatchesOnTheExtension)
{
    // The upper-case extension is still sent to the bundle loader, which the Bundle::create
    // warning shows.
    folder.write("plain.QMF", "not a bundle");
    LogCapture warnings;
    EXPECT_EQ(Scene::load("plain.QMF"), nullptr);
    EXPECT_NE(warnings.text().find("tessera::Bundle::create -- "), std::string::npos) << warnings.text();

    scene = Scene::load("main.qmf");
    ASSERT_NE(scene, nullptr);
    EXPECT_STREQ(scene->getId(), "main");
    // A name that is only "qmf", with no dot, is not taken as a bundle. It ends the process with
    // the scene-file report.
    EXPECT_EXIT(Scene::load("qmf"), ::testing::ExitedWithCode(255), "Failed to load scene file 'qmf'.");
}

// message is a regular expression for EXPECT_EXIT, so its parentheses are escaped.
struct FatalCase
{
    const char* name;
    const char* text;
    const char* message;
};

// A url without '#' names a node of the main scene from path, and car3 is not one of them. A url
// with '#' loads the bundle before the '#' and looks up the name or prefix after it.
const FatalCase FATAL_CASES[] = {
    {"bundle_missing", "scene\n{\nnode a\n{\nurl = gone.qmf#x\n}\n}",
     "tessera::SceneLoader::applyNodeUrls -- Failed to load QMF file 'gone.qmf' for node stitching."},
    {"node_missing_from_bundle", "scene\n{\nnode a\n{\nurl = parts.qmf#ghost\n}\n}", "No object with name 'ghost'"},
    {"prefix_matching_nothing_in_bundle", "scene\n{\nnode a\n{\nurl = parts.qmf#ghost*\n}\n}",
     "Could not find any nodes matching 'ghost' in QMF file 'parts.qmf'."},
    {"prefix_matching_a_mesh", "scene\n{\nnode a\n{\nurl = mixed.qmf#car*\n}\n}", "has type 34 \\(expected type 2\\)"},
    {"path_without_main_scene_node", "scene\n{\npath = main.qmf\nnode a\n{\nurl = car3\n}\n}",
     "Could not find node 'car3' in main scene QMF file."},
};

void PrintTo(const FatalCase& c, std::ostream* os)
{
    *os << c.name;
}

class StitchFatal : public SceneStitchTest, public ::testing::WithParamInterface<FatalCase>
{
};

TEST_P(StitchFatal, EndsWithTheReport)
{
    folder.write("fatal.scene", GetParam().text);
    // Each case ends the process with exit code 255, and its report must match message in the
    // output that EXPECT_EXIT checks.
    EXPECT_EXIT(Scene::load("fatal.scene"), ::testing::ExitedWithCode(255), GetParam().message);
}

INSTANTIATE_TEST_SUITE_P(Files, StitchFatal, ::testing::ValuesIn(FATAL_CASES),
                         [](const ::testing::TestParamInfo<FatalCase>& info) { return info.param.name; });

} // namespace
