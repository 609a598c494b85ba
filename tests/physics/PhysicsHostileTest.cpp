// Hostile physics files: each is loaded onto a node and the world stepped in a child process,
// which must end either loaded (status 0) or with a clean fatal report (status 255 and the
// engine's message); never with a crash or a sanitizer report.
#include "physics/PhysicsFixture.h"

#include "core/Properties.h"
#include "foundation/LoadError.h"
#include "physics/PhysicsVehicle.h"
#include "support/TempFolder.h"

#include <btBulletDynamicsCommon.h>

#include <cstdlib>
#include <memory>
#include <ostream>

using namespace tessera;

namespace
{

// One corpus entry: name becomes the test name, text is the whole physics file, status is the
// expected exit code, and message is a regular expression searched for in the child's stderr; an
// empty message matches any output.
struct HostileCase
{
    const char* name;
    const char* text;
    int status;
    const char* message;
};

const HostileCase HOSTILE_CASES[] = {
    {"huge_and_nan_extents",
     "collisionObject\n{\ntype = RIGID_BODY\nshape = BOX\nextents = 1e30, -1e30, nan\nmass = 1e38\n}", 0, ""},
    {"negative_radius_and_mass", "collisionObject\n{\ntype = RIGID_BODY\nshape = SPHERE\nradius = -5\nmass = -1\n}", 0,
     ""},
    {"capsule_shorter_than_caps",
     "collisionObject\n{\ntype = RIGID_BODY\nshape = CAPSULE\nradius = 3\nheight = 1\nmass = 1\n}", 0, ""},
    {"raw_width_from_minus_one",
     "collisionObject\n{\ntype = RIGID_BODY\nshape = HEIGHTFIELD\nimage = h.raw\nwidth = -1\nheight = 4\n}", 255,
     "Failed to create collision shape during rigid body creation"},
    {"raw_width_beyond_unsigned",
     "collisionObject\n{\ntype = RIGID_BODY\nshape = HEIGHTFIELD\nimage = h.raw\nwidth = 1e20\nheight = 4\n}", 255,
     "Failed to create collision shape during rigid body creation"},
    {"raw_huge_grid_small_file",
     "collisionObject\n{\ntype = RIGID_BODY\nshape = HEIGHTFIELD\nimage = h.raw\nwidth = 100000\nheight = 100000\n}",
     255, "Failed to create collision shape during rigid body creation"},
    {"raw_without_size", "collisionObject\n{\ntype = GHOST_OBJECT\nshape = HEIGHTFIELD\nimage = h.raw\n}", 255,
     "Failed to create collision shape during ghost object creation"},
    {"raw_too_short",
     "collisionObject\n{\ntype = RIGID_BODY\nshape = HEIGHTFIELD\nimage = short.raw\nwidth = 4\nheight = 4\n}", 255,
     "Failed to create collision shape during rigid body creation"},
    {"raw_missing",
     "collisionObject\n{\ntype = RIGID_BODY\nshape = HEIGHTFIELD\nimage = gone.raw\nwidth = 4\nheight = 4\n}", 255,
     "gone.raw"},
    {"raw_smallest",
     "collisionObject\n{\ntype = RIGID_BODY\nshape = HEIGHTFIELD\nimage = tiny.raw\nwidth = 2\nheight = 2\n}", 0, ""},
    {"heightfield_of_unknown_format", "collisionObject\n{\ntype = RIGID_BODY\nshape = HEIGHTFIELD\nimage = h.tga\n}",
     255, "Failed to create collision shape during rigid body creation"},
    {"mesh_without_model", "collisionObject\n{\ntype = RIGID_BODY\nshape = MESH\n}", 255, "without model/mesh"},
    {"lower_case_shape", "collisionObject\n{\ntype = RIGID_BODY\nshape = box\n}", 255, "unsupported value"},
    {"no_shape", "collisionObject\n{\ntype = GHOST_OBJECT\n}", 255, "Missing 'shape' specifier"},
    {"no_type", "collisionObject\n{\nshape = BOX\n}", 255, "required attribute 'type' is missing"},
    {"unknown_type", "collisionObject\n{\ntype = rigid_body\nshape = BOX\n}", 255, "Unsupported collision object type"},
    {"vehicle_not_available", "collisionObject\n{\ntype = VEHICLE\nshape = BOX\n}", 0, ""},
    {"wrong_namespace", "physics\n{\ntype = RIGID_BODY\nshape = BOX\n}", 255, "namespace equal to 'collisionObject'"},
    {"empty_file", "", 255, ""},
    {"unparsable_mass", "collisionObject\n{\ntype = RIGID_BODY\nshape = BOX\nmass = heavy\n}", 255, "as a float"},
    {"unbalanced_braces", "collisionObject\n{\ntype = RIGID_BODY\n{\n{\n", 255, ""},
    {"binary_garbage", "\x01\xff\x7f{}}\x00\x10=\n=", 255, ""},
};

// Lets gtest print a case by its name in failure output instead of dumping the struct's bytes.
void PrintTo(const HostileCase& c, std::ostream* os)
{
    *os << c.name;
}

// Each instance gets its own started game from the fixture and one corpus entry as its parameter.
class PhysicsHostileFile : public test::PhysicsTest, public ::testing::WithParamInterface<HostileCase>
{
};

} // namespace

TEST_P(PhysicsHostileFile, LoadsOrEndsInACleanReport)
{
    const HostileCase& c = GetParam();
    test::TempFolder folder;
    // These files are written before the death test, so the child process finds them on disk.
    folder.writeBytes("h.raw", std::vector<unsigned char>(32, 200));
    folder.writeBytes("short.raw", std::vector<unsigned char>(3, 1));
    folder.writeBytes("tiny.raw", std::vector<unsigned char>{0, 64, 128, 255});
    folder.writeBytes("h.tga", std::vector<unsigned char>(32, 0));
    folder.write("hostile.physics", std::string(c.text));
    // Runs in a child process. Reaching std::exit(0) means the file loaded and 30 frames (half a
    // second) were stepped, with the object at y = 5 above a static 10 x 1 x 10 ground box. Any
    // fatal report must exit with the case's status and matching text.
    EXPECT_EXIT(
        {
            Node* n = node();
            n->setTranslation(0, 5, 0);
            n->setCollisionObject("hostile.physics");
            box(Vector3::zero(), Vector3(10, 1, 10), 0.0f);
            step(30);
            std::exit(0);
        },
        ::testing::ExitedWithCode(c.status), c.message);
}

// Test names come from the case names, so each name must be unique and made only of letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(Corpus, PhysicsHostileFile, ::testing::ValuesIn(HOSTILE_CASES),
                         [](const ::testing::TestParamInfo<HostileCase>& info) { return info.param.name; });

namespace
{

using PhysicsParseForms = test::PhysicsTest;

} // namespace

// What the fatal forms above end the process for, a node's parse form hands up: false with the
// report, and nothing of the refused object left on the node, its vehicle or in the world.
TEST_F(PhysicsParseForms, HandARefusedValueUpAndLeaveNothingBehind)
{
    // Each case is the body of one collisionObject section; reporter and message are compared
    // exactly with the LoadError that the parse fills.
    const struct
    {
        const char* name;
        const char* keys;
        const char* reporter;
        const char* message;
    } cases[] = {
        {"wheel", "type = VEHICLE_WHEEL\nstrutRestLength = 0.5\nwheelRadius = round", "tessera::Properties::getFloat",
         "Error attempting to parse property 'wheelRadius' as a float."},
        {"vehicle", "type = VEHICLE\nshape = BOX\nmass = 800\nsteeringGain = much", "tessera::Properties::getFloat",
         "Error attempting to parse property 'steeringGain' as a float."},
        {"rigid body", "type = RIGID_BODY\nshape = BOX\nmass = heavy", "tessera::Properties::getFloat",
         "Error attempting to parse property 'mass' as a float."},
        {"ghost shape", "type = GHOST_OBJECT\nshape = SPHERE\nradius = wide", "tessera::Properties::getFloat",
         "Error attempting to parse property 'radius' as a float."},
        {"character", "type = CHARACTER\nshape = CAPSULE\nmaxStepHeight = high", "tessera::Properties::getFloat",
         "Error attempting to parse property 'maxStepHeight' as a float."},
        {"character on a height field",
         "type = CHARACTER\nshape = HEIGHTFIELD\nimage = tiny.raw\nwidth = 2\nheight = 2",
         "tessera::PhysicsCharacter::PhysicsCharacter",
         "A character's collision shape must be convex (a box, sphere or capsule); node 'subject' has a "
         "SHAPE_HEIGHTFIELD shape."},
    };
    test::TempFolder folder;
    // The 2 x 2 grid that the height-field character case loads.
    folder.writeBytes("tiny.raw", std::vector<unsigned char>{0, 64, 128, 255});
    // A car with a wheel node beside it, which a wheel section would join.
    Node* root = node("root");
    Node* car = Node::create("car");
    root->addChild(car);
    car->release();
    // The car's vehicle starts with no wheels, so a wheel count still at 0 after each case shows
    // that a refused wheel section joined nothing.
    car->setCollisionObject(PhysicsCollisionObject::VEHICLE, PhysicsCollisionShape::box());
    PhysicsVehicle* vehicle = car->getCollisionObject()->asVehicle();
    Node* subject = Node::create("subject");
    root->addChild(subject);
    subject->release();
    // Counted after the car's vehicle is in the world, so each refusal must leave exactly this
    // many objects.
    const int objects = physics->getWorld()->getNumCollisionObjects();
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        // The same file is rewritten for each case and read anew just below.
        folder.write("refused.physics", std::string("collisionObject\n{\n") + c.keys + "\n}\n");
        std::unique_ptr<Properties> file(Properties::create("refused.physics"));
        ASSERT_NE(file, nullptr);
        LoadError error;
        // getNextNamespace yields the file's only section, the collisionObject one.
        EXPECT_FALSE(subject->parseCollisionObject(file->getNextNamespace(), &error));
        EXPECT_EQ(error.reporter, c.reporter);
        EXPECT_EQ(error.message, c.message);
        EXPECT_EQ(subject->getCollisionObject(), nullptr);
        EXPECT_EQ(vehicle->getNumWheels(), 0u);
        EXPECT_EQ(physics->getWorld()->getNumCollisionObjects(), objects);
    }
    // Two frames are stepped with the world as the refusals left it.
    step(2);
}
