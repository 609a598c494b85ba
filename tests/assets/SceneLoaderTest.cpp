// Scene files read into node trees: each fixture is a scene file (with the files it names) and
// the tree it must give, described as text; the fatal reports are death tests in a table.
#include "assets/SceneLoader.h"
#include "assets/SceneDescription.h"

#include "animation/Animation.h"
#include "core/FileSystem.h"
#include "physics/PhysicsController.h"
#include "physics/PhysicsRigidBody.h"
#include "scene/Scene.h"
#include "support/LogCapture.h"
#include "support/RecordingGame.h"
#include "support/TempFolder.h"

#include <btBulletDynamicsCommon.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

using namespace tessera;
using namespace tessera::test;

namespace
{

using Files = std::vector<std::pair<const char*, const char*>>;

// Definitions the fixtures name by URL.
const Files SHARED_FILES = {
    {"cams.camera", "camera base\n{\ntype = PERSPECTIVE\nfieldOfView = 45\n}\n"
                    "camera flat\n{\ntype = ORTHOGRAPHIC\n}\n"
                    "camera wide : base\n{\nfieldOfView = 90\n}\n"},
    {"one.camera", "camera\n{\ntype = ORTHOGRAPHIC\nzoomX = 4\nzoomY = 3\n}\n"},
    {"empty.camera", ""},
    {"lights.light", "light sun\n{\ntype = DIRECTIONAL\ncolor = 1,1,1\n}\n"},
    {"box.physics", "collisionObject box\n{\ntype = RIGID_BODY\nshape = BOX\nmass = 0\n}\n"
                    "collisionObject ghost\n{\ntype = GHOST_OBJECT\nshape = SPHERE\nradius = 1\n}\n"},
    {"spin.animation", "animation\n{\nproperty = ANIMATE_TRANSLATE_X\nkeyCount = 2\nkeyTimes = 0 1000\n"
                       "keyValues = 0 10\ncurve = LINEAR\n}\n"},
    {"anims.animation", "group g\n{\nanimation slide\n{\nproperty = ANIMATE_SCALE\nkeyCount = 2\n"
                        "keyTimes = 0 500\nkeyValues = 1 1 1 2 2 2\ncurve = LINEAR\n}\n}\n"},
    {"numbers.animation", "animation\n{\nproperty = ANIMATE_TRANSLATE_X\nkeyCount = two\nkeyTimes = 0 1000\n"
                          "keyValues = 0 10\ncurve = LINEAR\n}\n"},
    {"broken.camera", "camera\n{\n= 1\n}\n"},
    {"bad.animation", "animation nocurve\n{\nproperty = ANIMATE_TRANSLATE_X\nkeyCount = 2\nkeyTimes = 0 1000\n"
                      "keyValues = 0 10\n}\nanimation clips\n{\nproperty = ANIMATE_TRANSLATE_X\nkeyCount = 2\n"
                      "keyTimes = 0 1000\nkeyValues = 0 10\ncurve = LINEAR\nclip c\n{\nbegin = 0\nend = 1\n}\n}\n"},
};

// Every test gets a running game and a fresh folder holding SHARED_FILES. TearDown releases the
// scene while the game is still running and only then shuts the game down.
class SceneLoaderTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A fatal failure here makes gtest skip the test body, so no test runs against a game that
        // did not start.
        ASSERT_EQ(game.run(), 0);
        for (const auto& file : SHARED_FILES)
            folder.write(file.first, file.second);
    }

    void TearDown() override
    {
        // `scene` stays null when a load failed or a test never loaded one, and only a non-null
        // scene is released.
        if (scene)
            scene->release();
        game.shutdown();
    }

    /** Writes the scene file and loads it; the fixture releases the scene. */
    Scene* load(const std::string& text, const char* name = "test.scene")
    {
        folder.write(name, text);
        // The result is kept in `scene` before it is returned, so TearDown releases it even when a
        // later assertion stops the test.
        scene = Scene::load(name);
        return scene;
    }

    RecordingGame game;
    TempFolder folder;
    // The only scene this fixture owns. Tests that call Scene::load directly assign their result
    // here so that it gets released.
    Scene* scene = nullptr;
};

// `tree` is the exact text that `describe` must give for the loaded scene.
struct Fixture
{
    const char* name;
    const char* text;
    const char* tree;
};

// In the tree notation, top-level ids are listed in file order separated by spaces, with children
// in parentheses, {T}, {S} and {R x,y,z,w} for transforms, sorted {tags}, and P, O or D for the
// kind of camera or light. Worked rotation: 90 degrees about z is (0,0,√½,√½) and about x is
// (√½,0,0,√½). Their product q(z)·q(x) has w = ½ and v = (0,0,½) + (½,0,0) + (0,½,0), which gives
// 0.5,0.5,0.5,0.5. The reverse order flips the cross term to (0,−½,0).
const Fixture FIXTURES[] = {
    {"nodes_in_file_order", "scene\n{\nnode b\n{\n}\nnode a\n{\n}\n}", "b a"},
    {"nested_nodes", "scene\n{\nnode a\n{\nnode b\n{\nnode c\n{\n}\n}\nnode d\n{\n}\n}\n}", "a(b(c) d)"},
    {"translate_adds_in_key_order", "scene\n{\nnode a\n{\ntranslate = 1,0,0\ntranslate = 1,0,0\n}\n}", "a{T 2,0,0}"},
    {"scale_multiplies", "scene\n{\nnode a\n{\nscale = 2,2,2\nscale = 1,3,1\n}\n}", "a{S 2,6,2}"},
    // 90 degrees about z, then about x: q(z) x q(x), not the other way round.
    {"rotations_compose_in_key_order", "scene\n{\nnode a\n{\nrotate = 0,0,1,90\nrotate = 1,0,0,90\n}\n}",
     "a{R 0.5,0.5,0.5,0.5}"},
    {"rotations_compose_in_key_order_reversed", "scene\n{\nnode a\n{\nrotate = 1,0,0,90\nrotate = 0,0,1,90\n}\n}",
     "a{R 0.5,-0.5,0.5,0.5}"},
    {"unparsable_transform_is_skipped", "scene\n{\nnode a\n{\ntranslate = 1,2\nscale = x\nrotate = 1,0,0\n}\n}", "a"},
    {"child_transforms_are_its_own", "scene\n{\nnode a\n{\ntranslate = 1,0,0\nnode b\n{\ntranslate = 0,1,0\n}\n}\n}",
     "a{T 1,0,0}(b{T 0,1,0})"},
    {"node_inherits_keys_and_children",
     "scene\n{\nnode base\n{\ntranslate = 1,2,3\ntags\n{\nkind = rock\n}\n}\n"
     "node a : base\n{\nscale = 2,2,2\n}\n}",
     "base{T 1,2,3}{tags kind=rock} a{T 1,2,3}{S 2,2,2}{tags kind=rock}"},
    {"repeated_tag_keeps_the_last", "scene\n{\nnode a\n{\ntags\n{\nb = 2\na = 1\na = 3\n}\n}\n}", "a{tags a=3,b=2}"},
    {"tags_under_every_node", "scene\n{\nnode a\n{\ntags\n{\nkind\n}\nnode b\n{\ntags\n{\nkind = leaf\n}\n}\n}\n}",
     "a{tags kind=}(b{tags kind=leaf})"},
    {"inline_cameras",
     "scene\n{\nnode p\n{\ncamera\n{\ntype = PERSPECTIVE\n}\n}\nnode o\n{\ncamera\n{\ntype = "
     "ORTHOGRAPHIC\n}\n}\n}",
     "p{camera P} o{camera O}"},
    {"cameras_by_url", "scene\n{\nnode a\n{\ncamera = cams.camera#flat\n}\nnode b\n{\ncamera = one.camera\n}\n}",
     "a{camera O} b{camera O}"},
    {"lights_inline_and_by_url",
     "scene\n{\nnode a\n{\nlight\n{\ntype = POINT\ncolor = 1,0,0\nrange = 5\n}\n}\nnode b\n{\nlight = "
     "lights.light#sun\n}\n}",
     "a{light P} b{light D}"},
    {"collision_object_after_transforms_whatever_the_key_order",
     "scene\n{\nnode a\n{\ncollisionObject = box.physics#box\ntranslate = 0,5,0\n}\n}",
     "a{T 0,5,0}{collision RIGID_BODY}"},
    {"inline_collision_object", "scene\n{\nnode a\n{\ncollisionObject\n{\ntype = GHOST_OBJECT\nshape = BOX\n}\n}\n}",
     "a{collision GHOST_OBJECT}"},
    {"url_takes_a_main_scene_node",
     "scene\n{\nnode a\n{\ntranslate = 1,0,0\n}\nnode b\n{\nurl = a\nscale = 2,2,2\n}\n}", "b{T 1,0,0}{S 2,2,2}"},
    {"last_url_wins", "scene\n{\nnode a\n{\n}\nnode c\n{\n}\nnode b\n{\nurl = a\nurl = c\n}\n}", "a b"},
    {"url_prefix_renames_every_match_and_repeats_children",
     "scene\n{\nnode car1\n{\n}\nnode car2\n{\nnode carWheel\n{\n}\n}\n"
     "node bot\n{\nurl = car*\ntranslate = 0,1,0\nnode seat\n{\n}\n}\n}",
     "bot1{T 0,1,0}(seat) bot2{T 0,1,0}(botWheel{T 0,1,0}(seat) seat)"},
    {"nested_url_searches_under_its_parent",
     "scene\n{\nnode a\n{\nnode inner\n{\n}\n}\nnode b\n{\nnode inner\n{\n}\n}\nnode c\n{\nurl = b\nnode x\n{\nurl = "
     "inner\n}\n}\n}",
     "a(inner) c(x)"},
    {"whole_file_uses_its_first_scene", "scene first\n{\nnode a\n{\n}\n}\nscene second\n{\nnode b\n{\n}\n}", "a"},
};

void PrintTo(const Fixture& c, std::ostream* os)
{
    *os << c.name;
}

// Combines the shared fixture with parameter access, so every parameterised case gets the same
// game, folder and cleanup.
class SceneFixture : public SceneLoaderTest, public ::testing::WithParamInterface<Fixture>
{
};

TEST_P(SceneFixture, LoadsTheTree)
{
    // ASSERT rather than EXPECT, so that a null scene never reaches `describe`.
    ASSERT_NE(load(GetParam().text), nullptr);
    // `describe` flattens the loaded node tree into the notation used in FIXTURES, so a wrong
    // order, a wrong transform or a missing attachment shows as a text difference.
    EXPECT_EQ(describe(scene), GetParam().tree);
}

INSTANTIATE_TEST_SUITE_P(Files, SceneFixture, ::testing::ValuesIn(FIXTURES),
                         [](const ::testing::TestParamInfo<Fixture>& info) { return info.param.name; });

TEST_F(SceneLoaderTest, SceneIdActiveCameraAndAmbientColour)
{
    // `activeCamera` names a node, and the scene takes that node's camera. Camera `wide` is
    // declared as ": base", so it starts from base's fieldOfView of 45 and overrides it with 90.
    ASSERT_NE(load("scene level\n{\nactiveCamera = second\nambientColor = 0.25, 0.5, 1\n"
                   "node first\n{\ncamera = cams.camera#base\n}\nnode second\n{\ncamera = cams.camera#wide\n}\n}"),
              nullptr);
    EXPECT_STREQ(scene->getId(), "level");
    ASSERT_NE(scene->getActiveCamera(), nullptr);
    // The same pointer, not a copy: the active camera is the one attached to node "second".
    EXPECT_EQ(scene->getActiveCamera(), scene->findNode("second")->getCamera());
    EXPECT_FLOAT_EQ(scene->getActiveCamera()->getFieldOfView(), 90.0f) << "the camera inherits from 'base'";
    EXPECT_EQ(scene->getAmbientColor(), Vector3(0.25f, 0.5f, 1.0f));
}

TEST_F(SceneLoaderTest, ActiveCameraNamingANodeWithoutCameraChangesNothing)
{
    // `plain` has no camera, so the active camera stays null. The two-component colour fails to
    // parse and leaves the ambient colour at zero rather than ending the load.
    ASSERT_NE(load("scene\n{\nactiveCamera = plain\nambientColor = 1,2\nnode plain\n{\n}\n}"), nullptr);
    EXPECT_EQ(scene->getActiveCamera(), nullptr);
    EXPECT_EQ(scene->getAmbientColor(), Vector3::zero()) << "a colour that does not parse is skipped";
}

TEST_F(SceneLoaderTest, OneUrlGivesEachNodeItsOwnAttachment)
{
    // Both nodes name the same URL, but each must get its own Camera object.
    ASSERT_NE(load("scene\n{\nnode a\n{\ncamera = cams.camera#flat\n}\nnode b\n{\ncamera = cams.camera#flat\n}\n}"),
              nullptr);
    Camera* a = scene->findNode("a")->getCamera();
    Camera* b = scene->findNode("b")->getCamera();
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    EXPECT_NE(a, b);
    // A count of 1 shows that the loader keeps no reference of its own after attaching the camera.
    EXPECT_EQ(a->getRefCount(), 1u) << "the node holds the only reference";
}

TEST_F(SceneLoaderTest, AnimationsTargetTheirNodes)
{
    // spin.animation is read as a whole file. `anims.animation#g/slide` walks into group g and
    // then into animation slide. Each duration is the last key time: 1000 for move and 500 for
    // slide.
    ASSERT_NE(
        load("scene\n{\nnode a\n{\nnode b\n{\n}\n}\nanimations\n{\nanimation move\n{\nurl = "
             "spin.animation\ntarget = a\n}\nanimation grow\n{\nurl = anims.animation#g/slide\ntarget = b\n}\n}\n}"),
        nullptr);
    Node* a = scene->findNode("a");
    Node* b = scene->findNode("b");
    ASSERT_NE(a->getAnimation("move"), nullptr);
    EXPECT_EQ(a->getAnimation("move")->getDuration(), 1000u);
    ASSERT_NE(b->getAnimation("grow"), nullptr);
    EXPECT_EQ(b->getAnimation("grow")->getDuration(), 500u);
}

TEST_F(SceneLoaderTest, StaticBodyStartsWhereTheTransformKeysPutTheNode)
{
    // collisionObject is written before translate and scale, yet the body must start at y = 5.
    // This shows the body is made after every transform key of the node is applied. The scale of 2
    // does not move the origin.
    ASSERT_NE(load("scene\n{\nnode a\n{\ncollisionObject = box.physics#box\ntranslate = 0,5,0\nscale = 2,2,2\n}\n}"),
              nullptr);
    PhysicsCollisionObject* object = scene->findNode("a")->getCollisionObject();
    ASSERT_NE(object, nullptr);
    EXPECT_FLOAT_EQ(object->getCollisionObject()->getWorldTransform().getOrigin().y(), 5.0f);
}

TEST_F(SceneLoaderTest, GravityFromThePhysicsNamespace)
{
    // Two physics namespaces each set gravity, and the expected (0,-20,0) shows that only the
    // first is applied.
    ASSERT_NE(load("scene\n{\nphysics\n{\ngravity = 0,-20,0\n}\nphysics\n{\ngravity = 0,5,0\n}\n}"), nullptr);
    EXPECT_EQ(game.getPhysicsController()->getGravity(), Vector3(0, -20, 0)) << "only the first is read";
}

TEST_F(SceneLoaderTest, ReferencedFileThatCannotBeReadWarnsOnceAndOnlyWarnsUntilUsed)
{
    LogCapture warnings;
    // lost.scene is named twice with different ids, but the last URL wins. `a*` takes node a and
    // renames its matched prefix to b, so only "b" remains and the lost file never ends the load.
    ASSERT_NE(load("scene\n{\nnode a\n{\n}\nnode b\n{\nurl = lost.scene#n\nurl = lost.scene#m\nurl = a*\n}\n}"),
              nullptr);
    EXPECT_EQ(describe(scene), "b");
    const std::string warning =
        "tessera::SceneLoader::loadReferencedFiles -- Failed to load referenced properties file 'lost.scene'.";
    // A second search that starts just past the first match must find nothing, so the warning is
    // logged exactly once even though the file is named twice.
    const size_t first = warnings.text().find(warning);
    ASSERT_NE(first, std::string::npos) << warnings.text();
    EXPECT_EQ(warnings.text().find(warning, first + 1), std::string::npos) << "the file is tried once";
}

TEST_F(SceneLoaderTest, UrlNamespacePathSelectsTheScene)
{
    folder.write("two.scene", "scene first\n{\nnode a\n{\n}\n}\nscene second\n{\nnode b\n{\n}\n}");
    // The part after '#' picks the scene namespace by id. Without it, the first scene in the file
    // is used, as the whole_file_uses_its_first_scene fixture shows.
    scene = Scene::load("two.scene#second");
    ASSERT_NE(scene, nullptr);
    EXPECT_STREQ(scene->getId(), "second");
    EXPECT_EQ(describe(scene), "b");
}

TEST_F(SceneLoaderTest, SceneFileIsReadRelativeToTheResourcePath)
{
    // The camera URL inside the scene is written from the same root as the scene's own path, not
    // relative to the scene's folder.
    folder.write("levels/one/level.scene", "scene\n{\nnode a\n{\ncamera = levels/one/cam.camera\n}\n}");
    folder.write("levels/one/cam.camera", "camera\n{\ntype = PERSPECTIVE\n}\n");
    scene = Scene::load("levels/one/level.scene");
    ASSERT_NE(scene, nullptr);
    EXPECT_EQ(describe(scene), "a{camera P}");
}

// --- fatal reports ------------------------------------------------------------------------

struct FatalCase
{
    // Regular expression matched against both the death test's output and the "reporter --
    // message" text that `parse` returns, which is why parentheses, stars and some dots are
    // escaped.
    const char* name;
    const char* text;
    const char* message;
};

// Every case must do two things: end Scene::load with exit code 255 and this message, and make
// SceneLoader::parse return false with a matching reporter and message. The later cases come from
// readers of the named files, such as Properties::getFloat and getInt.
const FatalCase FATAL_CASES[] = {
    {"empty_file", "",
     "tessera::SceneLoader::loadInternal -- Failed to load scene from properties object: must be "
     "non-null object and have namespace equal to 'scene'."},
    {"first_namespace_not_scene", "node a\n{\n}\nscene\n{\n}", "namespace equal to 'scene'"},
    {"node_without_id", "scene\n{\nnode\n{\n}\n}",
     "tessera::SceneLoader::buildReferenceTables -- Attempting to load a node without an ID."},
    {"unknown_scene_child", "scene\n{\nlights\n{\n}\n}", "Unsupported child namespace \\(of 'scene'\\): lights"},
    {"unknown_animations_child", "scene\n{\nanimations\n{\nclip c\n{\n}\n}\n}",
     "Unsupported child namespace \\(of 'animations'\\): clip"},
    {"animation_without_id", "scene\n{\nanimations\n{\nanimation\n{\nurl = spin.animation\ntarget = a\n}\n}\n}",
     "Attempting to load an animation without an ID."},
    {"animation_without_url", "scene\n{\nanimations\n{\nanimation m\n{\ntarget = a\n}\n}\n}",
     "Attempting to load animation 'm' without a URL."},
    {"animation_without_target", "scene\n{\nanimations\n{\nanimation m\n{\nurl = spin.animation\n}\n}\n}",
     "Attempting to load animation 'm' without a target."},
    {"animation_of_missing_node",
     "scene\n{\nnode a\n{\n}\nanimations\n{\nanimation m\n{\nurl = spin.animation\ntarget = b\n}\n}\n}",
     "tessera::SceneLoader::createAnimations -- Attempting to create an animation targeting node 'b', which does "
     "not exist in the scene."},
    {"animation_data_missing",
     "scene\n{\nnode a\n{\n}\nanimations\n{\nanimation m\n{\nurl = spin.animation#nothing\ntarget = a\n}\n}\n}",
     "The referenced animation data at url 'spin.animation#nothing' failed to load."},
    {"unknown_node_child", "scene\n{\nnode a\n{\nmodel\n{\n}\n}\n}",
     "tessera::SceneLoader::parseNode -- Unsupported child namespace 'model' of 'node' namespace."},
    {"unknown_node_key", "scene\n{\nnode a\n{\ncolour = red\n}\n}",
     "tessera::SceneLoader::parseNode -- Unsupported node property: colour = red"},
    {"unknown_key_in_nested_node", "scene\n{\nnode a\n{\nnode b\n{\nmodel = box\n}\n}\n}",
     "Unsupported node property: model = box"},
    {"url_naming_no_main_scene_node", "scene\n{\nnode a\n{\nurl = ghost\n}\n}",
     "tessera::SceneLoader::applyNodeUrls -- Could not find node 'ghost' in main scene QMF file."},
    {"url_prefix_matching_nothing", "scene\n{\nnode a\n{\nurl = ghost*\n}\n}",
     "Could not find any nodes matching 'ghost' in main scene QMF file."},
    {"url_star_alone_is_an_exact_id", "scene\n{\nnode a\n{\n}\nnode b\n{\nurl = *\n}\n}",
     "Could not find node '\\*' in main scene QMF file."},
    {"url_node_not_under_the_parent", "scene\n{\nnode a\n{\n}\nnode b\n{\nnode c\n{\nurl = a\n}\n}\n}",
     "Could not find node 'a' in main scene QMF file."},
    {"attachment_key_not_a_file", "scene\n{\nnode a\n{\ncamera = flat\n}\n}",
     "tessera::SceneLoader::applyNodeProperty -- The referenced node data at url 'flat' failed to load."},
    {"attachment_file_missing", "scene\n{\nnode a\n{\ncamera = gone.camera#flat\n}\n}",
     "The referenced node data at url 'gone.camera#flat' failed to load."},
    {"attachment_namespace_missing", "scene\n{\nnode a\n{\ncamera = cams.camera#tele\n}\n}",
     "The referenced node data at url 'cams.camera#tele' failed to load."},
    {"attachment_file_without_namespaces", "scene\n{\nnode a\n{\ncamera = empty.camera\n}\n}",
     "The referenced node data at url 'empty.camera' failed to load."},
    {"attachment_url_with_no_file", "scene\n{\nnode a\n{\ncamera = #cams.camera\n}\n}",
     "The referenced node data at url '#cams.camera' failed to load."},
    {"material_on_node_without_model", "scene\n{\nnode a\n{\nmaterial\n{\n}\n}\n}",
     "Attempting to set a material on node 'a', which has no model."},
    {"material_part_on_node_without_model", "scene\n{\nnode a\n{\nmaterial[1] = cams.camera#flat\n}\n}",
     "Attempting to set a material on node 'a', which has no model."},
    {"collision_object_from_other_namespace", "scene\n{\nnode a\n{\ncollisionObject = cams.camera#flat\n}\n}",
     "Attempting to set a physics collision object on a node using a 'camera' definition."},
    {"rigid_body_model_of_missing_node",
     "scene\n{\nnode a\n{\ncollisionObject = box.physics#box\nrigidBodyModel = ghost\n}\n}",
     "Node 'ghost' does not exist; attempting to use its model for collision object creation."},
    {"collision_mesh_of_node_without_model",
     "scene\n{\nnode a\n{\ncollisionObject = box.physics#box\ncollisionMesh = b\n}\nnode b\n{\n}\n}",
     "Node 'b' does not have a model; attempting to use its model for collision object creation."},
    {"camera_definition_refused", "scene\n{\nnode a\n{\ncamera\n{\ntype = fisheye\n}\n}\n}",
     "tessera::Camera::create -- Invalid 'type' parameter for camera definition."},
    {"light_without_type", "scene\n{\nnode a\n{\nlight\n{\ncolor = 1,1,1\n}\n}\n}",
     "tessera::Light::create -- Invalid 'type' parameter for light definition."},
    {"spot_light_without_outer_angle",
     "scene\n{\nnode a\n{\nlight\n{\ntype = SPOT\ncolor = 1,1,1\nrange = 4\ninnerAngle = 10\n}\n}\n}",
     "tessera::Light::create -- Missing valid 'outerAngle' parameter for spot light definition."},
    {"animation_without_curve",
     "scene\n{\nnode a\n{\n}\nanimations\n{\nanimation m\n{\nurl = bad.animation#nocurve\ntarget = a\n}\n}\n}",
     "tessera::AnimationTarget::createAnimation -- Attribute 'curve' must be specified for an animation."},
    {"animation_clip_without_frame_count",
     "scene\n{\nnode a\n{\n}\nanimations\n{\nanimation m\n{\nurl = bad.animation#clips\ntarget = a\n}\n}\n}",
     "tessera::AnimationTarget::createAnimation -- Frame count must be greater than zero for a clip."},
    {"particle_file_missing", "scene\n{\nnode a\n{\nparticle = fire.particle\n}\n}\n",
     "The referenced node data at url 'fire.particle' failed to load."},
    {"inline_particle_emitter_without_sprite", "scene\n{\nnode a\n{\nparticle\n{\n}\n}\n}",
     "tessera::ParticleEmitter::create -- Failed to load particle emitter: required namespace 'sprite' is missing."},
    {"particle_texture_unreadable", "scene\n{\nnode a\n{\nparticle\n{\nsprite\n{\npath = lights.light\n}\n}\n}\n}",
     "tessera::Texture::create -- Failed to load texture from file 'lights.light'."},
    {"collision_object_without_type", "scene\n{\nnode a\n{\ncollisionObject\n{\nshape = BOX\n}\n}\n}",
     "tessera::Node::setCollisionObject -- Failed to load collision object from properties object; required "
     "attribute 'type' is missing."},
    {"collision_object_of_unknown_type", "scene\n{\nnode a\n{\ncollisionObject\n{\ntype = CLOUD\n}\n}\n}",
     "tessera::Node::setCollisionObject -- Unsupported collision object type 'CLOUD'."},
    {"rigid_body_without_shape", "scene\n{\nnode a\n{\ncollisionObject\n{\ntype = RIGID_BODY\n}\n}\n}",
     "tessera::PhysicsCollisionShape::Definition::create -- Missing 'shape' specifier for collision shape "
     "definition."},
    {"terrain_file_missing", "scene\n{\nnode a\n{\nterrain = gone.terrain\n}\n}\n",
     "The referenced node data at url 'gone.terrain' failed to load."},
    // Refused far below the readers of what the scene names, and handed up by them.
    {"light_range_not_a_number", "scene\n{\nnode a\n{\nlight\n{\ntype = POINT\ncolor = 1,1,1\nrange = far\n}\n}\n}",
     "tessera::Properties::getFloat -- Error attempting to parse property 'range' as a float\\."},
    {"camera_plane_not_a_number", "scene\n{\nnode a\n{\ncamera\n{\ntype = PERSPECTIVE\nnearPlane = near\n}\n}\n}",
     "tessera::Properties::getFloat -- Error attempting to parse property 'nearPlane' as a float\\."},
    {"animation_key_count_not_a_number",
     "scene\n{\nnode a\n{\n}\nanimations\n{\nanimation m\n{\nurl = numbers.animation\ntarget = a\n}\n}\n}",
     "tessera::Properties::getInt -- Error attempting to parse property 'keyCount' as an integer\\."},
    {"terrain_patch_size_not_a_number", "scene\n{\nnode a\n{\nterrain\n{\npatchSize = wide\n}\n}\n}",
     "tessera::Properties::getInt -- Error attempting to parse property 'patchSize' as an integer\\."},
    {"particle_frame_width_not_a_number",
     "scene\n{\nnode a\n{\nparticle\n{\nsprite\n{\npath = lights.light\nwidth = wide\n}\n}\n}\n}",
     "tessera::Properties::getInt -- Error attempting to parse property 'width' as an integer\\."},
    {"collision_mass_not_a_number",
     "scene\n{\nnode a\n{\ncollisionObject\n{\ntype = RIGID_BODY\nshape = BOX\nmass = heavy\n}\n}\n}",
     "tessera::Properties::getFloat -- Error attempting to parse property 'mass' as a float\\."},
    {"referenced_file_malformed", "scene\n{\nnode a\n{\ncamera = broken.camera\n}\n}",
     "tessera::Properties::readProperties -- Error parsing properties file: attribute with name \\('1'\\) but no "
     "value\\."},
    {"scene_file_malformed", "scene\n{\n= 1\n}\n",
     "tessera::Properties::readProperties -- Error parsing properties file: attribute with name \\('1'\\) but no "
     "value\\."},
    {"unknown_physics_child", "scene\n{\nphysics\n{\nspring s\n{\n}\n}\n}",
     "tessera::SceneLoader::loadPhysics -- Unsupported 'physics' child namespace 'spring'."},
    {"constraint_without_body", "scene\n{\nphysics\n{\nconstraint c\n{\ntype = FIXED\n}\n}\n}",
     "Missing property 'rigidBodyA' for constraint 'c'."},
};

void PrintTo(const FatalCase& c, std::ostream* os)
{
    *os << c.name;
}

// Same shared fixture as the loading tests. Each FatalCase runs through both tests below.
class SceneFatal : public SceneLoaderTest, public ::testing::WithParamInterface<FatalCase>
{
};

TEST_P(SceneFatal, EndsWithTheReport)
{
    // The file is written in the parent before EXPECT_EXIT forks, so the child finds it in place.
    folder.write("fatal.scene", GetParam().text);
    // Scene::load runs only inside the death-test child, and its report must end that child with
    // 255.
    EXPECT_EXIT(Scene::load("fatal.scene"), ::testing::ExitedWithCode(255), GetParam().message);
}

// The reading under Scene::load hands its refusal back, with the reporter and message the load
// reports, the refusals of the attachments it reads and their collision shapes and textures
// included.
TEST_P(SceneFatal, ReaderReturnsTheReport)
{
    folder.write("fatal.scene", GetParam().text);
    const auto read = [](Scene** loaded, LoadError* error)
    {
        // The loader lives only inside the lambda, so nothing it holds outlives the call before
        // the assertions run.
        SceneLoader loader;
        return loader.parse("fatal.scene", loaded, error);
    };
    Scene* loaded = nullptr;
    LoadError error;
    // parse must return false instead of exiting, and on failure it must leave `loaded` null and
    // fill `error`.
    ASSERT_FALSE(read(&loaded, &error));
    EXPECT_EQ(loaded, nullptr);
    // Joining reporter and message with " -- " rebuilds the form the fatal report prints, so the
    // same pattern serves both tests.
    EXPECT_THAT(error.reporter + " -- " + error.message, ::testing::ContainsRegex(GetParam().message));
}

INSTANTIATE_TEST_SUITE_P(Files, SceneFatal, ::testing::ValuesIn(FATAL_CASES),
                         [](const ::testing::TestParamInfo<FatalCase>& info) { return info.param.name; });

TEST_F(SceneLoaderTest, MissingSceneFileIsFatal)
{
    // A scene path that names no file is reported by loadInternal as fatal, rather than returning
    // null.
    EXPECT_EXIT(Scene::load("missing.scene"), ::testing::ExitedWithCode(255),
                "tessera::SceneLoader::loadInternal -- Failed to load scene file 'missing.scene'.");
}

TEST_F(SceneLoaderTest, SplitUrl)
{
    struct Case
    {
        const char* url;
        const char* file;
        const char* id;
    };
    // Each case gives the URL and the expected file and id. The split happens at the last '#':
    // "a#b.qmf#car*" gives file "a#b.qmf" and id "car*". Without '#', "a.qmf" becomes the file and
    // "car" the id. A leading '#' leaves "#car" whole as the id. An empty URL writes to neither
    // output.
    const Case cases[] = {
        {"", "keep", "keep"},          {"car", "", "car"},
        {"#car", "", "#car"},          {"a.qmf", "a.qmf", ""},
        {"a.qmf#car", "a.qmf", "car"}, {"a#b.qmf#car*", "a#b.qmf", "car*"},
    };
    for (const Case& c : cases)
    {
        // Both outputs are reset to "keep" for every case, so an output that splitURL leaves
        // untouched is caught.
        std::string file = "keep", id = "keep";
        SceneLoader::splitURL(c.url, &file, &id);
        EXPECT_EQ(file, c.file) << c.url;
        EXPECT_EQ(id, c.id) << c.url;
    }
}

} // namespace
