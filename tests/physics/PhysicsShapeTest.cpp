// Shape definitions read from collisionObject sections, the shapes made from them, their
// offsets and the shape cache; height fields.
#include "physics/PhysicsFixture.h"

#include "core/Properties.h"
#include "graphics/HeightField.h"
#include "graphics/ImageFiles.h"
#include "support/TempFolder.h"

#include <btBulletDynamicsCommon.h>

#include <cmath>
#include <memory>

using namespace tessera;
using test::PhysicsTest;

namespace
{

using Shape = PhysicsCollisionShape;

// Writes the keys as the body of one collisionObject namespace named box, parses the file and
// returns a clone of that namespace. The clone is needed because the namespace belongs to the
// parsed file, which is destroyed on return. A file that fails to parse yields null, and every
// call overwrites object.physics.
std::unique_ptr<Properties> section(test::TempFolder& folder, const std::string& keys)
{
    const std::string path = folder.write("object.physics", "collisionObject box\n{\n" + keys + "\n}\n");
    std::unique_ptr<Properties> file(Properties::create(path.c_str()));
    return std::unique_ptr<Properties>(file ? file->getNextNamespace()->clone() : nullptr);
}

// Reads the Bullet world transform rather than the node, so the result includes any offset that
// the shape's centre adds to the body.
Vector3 origin(Node* node)
{
    const btVector3& o = node->getCollisionObject()->getCollisionObject()->getWorldTransform().getOrigin();
    return Vector3(o.x(), o.y(), o.z());
}

// Compares component by component with a tolerance of 1e-4 for float rounding.
void expectVector(const Vector3& actual, const Vector3& expected)
{
    EXPECT_NEAR(actual.x, expected.x, 1e-4f);
    EXPECT_NEAR(actual.y, expected.y, 1e-4f);
    EXPECT_NEAR(actual.z, expected.z, 1e-4f);
}

} // namespace

TEST_F(PhysicsTest, DefinitionKeysTable)
{
    struct Case
    {
        const char* keys;
        Shape::Type type;
        bool explicitSize;
        // The definition keeps this flag only when a centre is also given, as the fourth row
        // shows.
        bool centerAbsolute;
        float values[4]; // box: extents; sphere: radius; capsule: radius, height
        float center[3];
    };
    // Keys may come in any order, and centerAbsolute without a centre stays false. Extents that do
    // not parse still count as explicit but leave zeros. A sphere needs a radius, and a capsule
    // both radius and height, before its size is explicit. Unrelated keys such as mass and type
    // are ignored. Height fields with a .bmp image or unusable dimensions come back as SHAPE_NONE.
    const Case cases[] = {
        {"shape = BOX", Shape::SHAPE_BOX, false, false, {0, 0, 0}, {0, 0, 0}},
        {"shape = BOX\nextents = 1, 2, 3", Shape::SHAPE_BOX, true, false, {1, 2, 3}, {0, 0, 0}},
        {"extents = 1, 2, 3\ncenter = 4, 5, 6\ncenterAbsolute = true\nshape = BOX",
         Shape::SHAPE_BOX,
         true,
         true,
         {1, 2, 3},
         {4, 5, 6}},
        {"shape = BOX\nextents = 1, 2, 3\ncenterAbsolute = true", Shape::SHAPE_BOX, true, false, {1, 2, 3}, {0, 0, 0}},
        {"shape = BOX\nextents = one", Shape::SHAPE_BOX, true, false, {0, 0, 0}, {0, 0, 0}},
        {"shape = SPHERE\ncenter = 1, 2, 3", Shape::SHAPE_SPHERE, false, false, {0}, {0, 0, 0}},
        {"shape = SPHERE\nradius = 2\ncenter = 1, 2, 3", Shape::SHAPE_SPHERE, true, false, {2}, {1, 2, 3}},
        {"shape = CAPSULE\nradius = 1", Shape::SHAPE_CAPSULE, false, false, {0, 0}, {0, 0, 0}},
        {"shape = CAPSULE\nradius = 1\nheight = 4\nmass = 3\ntype = RIGID_BODY",
         Shape::SHAPE_CAPSULE,
         true,
         false,
         {1, 4},
         {0, 0, 0}},
        {"shape = HEIGHTFIELD\nimage = field.bmp", Shape::SHAPE_NONE, false, false, {0}, {0, 0, 0}},
        {"shape = HEIGHTFIELD\nimage = field.raw", Shape::SHAPE_NONE, false, false, {0}, {0, 0, 0}},
        {"shape = HEIGHTFIELD\nimage = field.raw\nwidth = -4\nheight = 4",
         Shape::SHAPE_NONE,
         false,
         false,
         {0},
         {0, 0, 0}},
    };
    test::TempFolder folder;
    // A 16-byte field.raw exists, so the raw rows depend on their width and height keys rather
    // than on a missing file.
    folder.writeBytes("field.raw", std::vector<unsigned char>(16, 7));
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.keys);
        std::unique_ptr<Properties> properties = section(folder, c.keys);
        ASSERT_TRUE(properties);
        const Shape::Definition d = Shape::Definition::create(node(), properties.get());
        EXPECT_EQ(d.type, c.type);
        EXPECT_EQ(d.explicitSize, c.explicitSize);
        EXPECT_EQ(d.centerAbsolute, c.centerAbsolute);
        // Only the data member matching the type is compared. Sphere and capsule data are compared
        // only when their size was explicit, so the centre in the sphere row without a radius goes
        // unchecked.
        if (d.type == Shape::SHAPE_BOX)
        {
            for (int i = 0; i < 3; ++i)
            {
                EXPECT_FLOAT_EQ(d.data.box.extents[i], c.values[i]);
                EXPECT_FLOAT_EQ(d.data.box.center[i], c.center[i]);
            }
        }
        else if (d.type == Shape::SHAPE_SPHERE && d.explicitSize)
        {
            EXPECT_FLOAT_EQ(d.data.sphere.radius, c.values[0]);
            EXPECT_FLOAT_EQ(d.data.sphere.center[0], c.center[0]);
        }
        else if (d.type == Shape::SHAPE_CAPSULE && d.explicitSize)
        {
            EXPECT_FLOAT_EQ(d.data.capsule.radius, c.values[0]);
            EXPECT_FLOAT_EQ(d.data.capsule.height, c.values[1]);
        }
    }
}

// 32 bytes hold 16 samples of 16 bits, one for each cell of a 4 x 4 grid. Sample 0 is 0 and maps
// to minHeight 2, and the last sample is 0xFFFF, the largest value, which maps to maxHeight 6.
TEST_F(PhysicsTest, RawHeightFieldDefinitionHoldsItsField)
{
    test::TempFolder folder;
    std::vector<unsigned char> bytes(32, 0);
    bytes[30] = 0xFF;
    bytes[31] = 0xFF; // the last sample, 16-bit little-endian
    folder.writeBytes("field.r16", bytes);
    std::unique_ptr<Properties> properties =
        section(folder, "shape = HEIGHTFIELD\nimage = field.r16\nwidth = 4\nheight = 4\nminHeight = 2\nmaxHeight = 6");
    Shape::Definition d = Shape::Definition::create(node(), properties.get());
    ASSERT_EQ(d.type, Shape::SHAPE_HEIGHTFIELD);
    ASSERT_NE(d.data.heightfield, nullptr);
    // The definition holds the only reference to the field it made.
    EXPECT_EQ(d.data.heightfield->getRefCount(), 1u);
    EXPECT_EQ(d.data.heightfield->getColumnCount(), 4u);
    EXPECT_FLOAT_EQ(d.data.heightfield->getArray()[0], 2.0f);
    EXPECT_FLOAT_EQ(d.data.heightfield->getArray()[15], 6.0f);
    // Copying a definition shares its field and adds a reference, taking the count from 1 to 2.
    Shape::Definition copy = d;
    EXPECT_EQ(d.data.heightfield->getRefCount(), 2u);
}

TEST_F(PhysicsTest, PngHeightFieldDefinitionSpansItsHeightRange)
{
    test::TempFolder folder;
    imagefiles::PngSpec picture; // 2 x 2 RGB: top row black, bottom row white
    picture.pixels = {0, 0, 0, 0, 0, 0, 255, 255, 255, 255, 255, 255};
    folder.writeBytes("field.png", imagefiles::png(picture));
    std::unique_ptr<Properties> properties =
        section(folder, "shape = HEIGHTFIELD\nimage = field.png\nminHeight = 2\nmaxHeight = 6");
    Shape::Definition d = Shape::Definition::create(node(), properties.get());
    ASSERT_EQ(d.type, Shape::SHAPE_HEIGHTFIELD);
    ASSERT_NE(d.data.heightfield, nullptr);
    EXPECT_EQ(d.data.heightfield->getRefCount(), 1u);
    EXPECT_EQ(d.data.heightfield->getColumnCount(), 2u);
    EXPECT_EQ(d.data.heightfield->getRowCount(), 2u);
    // Index 0 holds 6 (white) and index 3 holds 2 (black), so the array's first row comes from the
    // image's bottom row. The looser tolerance allows for scaling 255 onto the range.
    EXPECT_NEAR(d.data.heightfield->getArray()[0], 6.0f, 1e-3f);
    EXPECT_FLOAT_EQ(d.data.heightfield->getArray()[3], 2.0f);
}

TEST_F(PhysicsTest, ExplicitCentresAreScaledByTheNodeUnlessAbsolute)
{
    struct Case
    {
        const char* name;
        Shape::Definition definition;
        Vector3 bodyOrigin;
    };
    const Vector3 center(1, 2, 3);
    // The node's scale (2, 3, 4) times the centre (1, 2, 3) gives (2, 6, 12) for relative centres.
    // Absolute centres stay at (1, 2, 3), and a definition without a centre leaves the body at the
    // node's origin.
    const Case cases[] = {
        {"box, relative", Shape::box(Vector3(1, 1, 1), center), Vector3(2, 6, 12)},
        {"box, absolute", Shape::box(Vector3(1, 1, 1), center, true), Vector3(1, 2, 3)},
        {"sphere, relative", Shape::sphere(1, center), Vector3(2, 6, 12)},
        {"capsule, absolute", Shape::capsule(1, 4, center, true), Vector3(1, 2, 3)},
        {"box, no centre", Shape::box(Vector3(1, 1, 1)), Vector3(0, 0, 0)},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Each case gets a fresh node, scaled before its body is made.
        Node* n = node();
        n->setScale(2, 3, 4);
        n->setCollisionObject(PhysicsCollisionObject::RIGID_BODY, c.definition);
        expectVector(origin(n), c.bodyOrigin);
    }
    // Explicit sizes are not scaled: the box keeps half extents of 0.5.
    auto* boxShape = static_cast<btBoxShape*>(nodes[0]->getCollisionObject()->getCollisionShape()->getShape());
    EXPECT_FLOAT_EQ(boxShape->getHalfExtentsWithMargin().x(), 0.5f);
}

// Equal explicit definitions share one cached shape even though b is scaled by 5, because explicit
// sizes ignore the scale.
TEST_F(PhysicsTest, ExplicitShapesAreSharedAndLeaveTheCacheWithTheirLastUser)
{
    Node* a = node();
    Node* b = node();
    b->setScale(5);
    a->setCollisionObject(PhysicsCollisionObject::RIGID_BODY, Shape::box(Vector3(1, 2, 3)));
    b->setCollisionObject(PhysicsCollisionObject::RIGID_BODY, Shape::box(Vector3(1, 2, 3)));
    PhysicsCollisionShape* shape = a->getCollisionObject()->getCollisionShape();
    EXPECT_EQ(b->getCollisionObject()->getCollisionShape(), shape);
    // Each collision object holds one reference, and the controller's cache counts the shape once.
    EXPECT_EQ(shape->getRefCount(), 2u);
    EXPECT_EQ(physics->getShapeCount(), 1u);

    // Dropping a's object leaves b's reference, so the shape stays cached.
    a->setCollisionObject(PhysicsCollisionObject::NONE);
    EXPECT_EQ(physics->getShapeCount(), 1u);
    // A reference held elsewhere outlives the last object; the shape leaves the cache when it goes.
    shape->addRef();
    b->setCollisionObject(PhysicsCollisionObject::NONE);
    EXPECT_EQ(physics->getShapeCount(), 1u);
    shape->release();
    // Releasing that last reference removes the shape from the cache.
    EXPECT_EQ(physics->getShapeCount(), 0u);
    a->setCollisionObject(PhysicsCollisionObject::RIGID_BODY, Shape::box(Vector3(1, 2, 3)));
    // The same definition now makes a new cached shape.
    EXPECT_EQ(physics->getShapeCount(), 1u);
}

TEST_F(PhysicsTest, ACapsuleShorterThanItsCapsHasNoNegativeCylinder)
{
    Node* n = node();
    // With radius 1 and height 1, the cylinder between the caps would be 1 - 2 x 1 = -1. It is
    // clamped to 0, so Bullet's half height is 0.
    n->setCollisionObject(PhysicsCollisionObject::RIGID_BODY, Shape::capsule(1.0f, 1.0f));
    auto* capsule = static_cast<btCapsuleShape*>(n->getCollisionObject()->getCollisionShape()->getShape());
    EXPECT_FLOAT_EQ(capsule->getHalfHeight(), 0.0f);
    EXPECT_FLOAT_EQ(capsule->getRadius(), 1.0f);

    Node* scaled = node();
    scaled->setScale(2, 3, 1);
    // A sphere on a node scaled (2, 3, 1) keeps its explicit radius of 1.5, with none of the scale
    // applied.
    scaled->setCollisionObject(PhysicsCollisionObject::RIGID_BODY, Shape::sphere(1.5f));
    EXPECT_FLOAT_EQ(
        static_cast<btSphereShape*>(scaled->getCollisionObject()->getCollisionShape()->getShape())->getRadius(), 1.5f);
}

TEST_F(PhysicsTest, HeightFieldBodySitsAtMidHeightAndAnswersHeights)
{
    HeightField* field = HeightField::create(2, 2);
    ASSERT_NE(field, nullptr);
    float* h = field->getArray();
    // With index x + 2y, the first column holds 10 and the second holds 30.
    h[0] = 10;
    h[1] = 30;
    h[2] = 10;
    h[3] = 30;
    Node* n = node();
    n->setCollisionObject(PhysicsCollisionObject::RIGID_BODY, Shape::heightfield(field));
    PhysicsRigidBody* rigid = body(n);
    // The body sits at the middle of the height range: (10 + 30) / 2 = 20.
    expectVector(origin(n), Vector3(0, 20, 0));
    EXPECT_FLOAT_EQ(rigid->getHeight(0, 0), 20.0f);
    // The body's getHeight takes world x and z, and the two columns lie at x = -0.5 and x = 0.5.
    // So x = -0.5 reads the 10 column, while the centre averages to 20.
    EXPECT_FLOAT_EQ(rigid->getHeight(-0.5f, 0), 10.0f);
    EXPECT_FLOAT_EQ(rigid->getHeight(0.5f, 0.5f), 30.0f);

    // The node's scale stretches the heights and keeps the body at mid-height.
    Node* scaled = node();
    scaled->setScale(1, 2, 1);
    scaled->setCollisionObject(PhysicsCollisionObject::RIGID_BODY, Shape::heightfield(field));
    // A y scale of 2 turns the range into 20..60, so both the body and the centre height sit at
    // 40. The scale is applied to the Bullet shape as local scaling.
    expectVector(origin(scaled), Vector3(0, 40, 0));
    EXPECT_FLOAT_EQ(body(scaled)->getHeight(0, 0), 40.0f);
    EXPECT_FLOAT_EQ(body(scaled)->getCollisionShape()->getShape()->getLocalScaling().y(), 2.0f);
    // Drops the reference that create returned.
    field->release();

    Node* plain = box(Vector3::zero(), Vector3(1, 1, 1), 0.0f);
    // A body that is not a height field answers 0.
    EXPECT_EQ(body(plain)->getHeight(0, 0), 0.0f);
}

TEST_F(PhysicsTest, BadShapeDefinitionsAreFatal)
{
    struct Case
    {
        const char* keys;
        const char* message;
    };
    const Case cases[] = {
        // Every fault of the section is reported under the name of the reader.
        {"shape = box", "Definition::create -- .*unsupported value for collision shape type: 'box'"},
        {"extents = 1, 1, 1", "Definition::create -- Missing 'shape' specifier"},
        {"shape = MESH", "Definition::create -- .*without model/mesh"},
        {"shape = HEIGHTFIELD", "Definition::create -- .*nodes that have a valid terrain"},
        {"shape = SPHERE\nradius = big", "as a float"},
    };
    test::TempFolder folder;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.keys);
        std::unique_ptr<Properties> properties = section(folder, c.keys);
        EXPECT_EXIT(Shape::Definition::create(node(), properties.get()), ::testing::ExitedWithCode(255), c.message);
    }
    // A namespace named rigidBody instead of collisionObject is refused.
    const std::string path = folder.write("other.physics", "rigidBody box\n{\nshape = BOX\n}\n");
    std::unique_ptr<Properties> file(Properties::create(path.c_str()));
    ASSERT_TRUE(file);
    EXPECT_EXIT(Shape::Definition::create(node(), file->getNextNamespace()), ::testing::ExitedWithCode(255),
                "namespace equal to 'collisionObject'");
    // A null section is fatal as well.
    EXPECT_EXIT(Shape::Definition::create(node(), nullptr), ::testing::ExitedWithCode(255), "must be non-null object");
}

TEST(HeightFieldTest, BilinearLookupIsClampedToTheGrid)
{
    HeightField* field = HeightField::create(2, 2);
    float* h = field->getArray();
    h[0] = 1; // (0, 0)
    h[1] = 2; // (1, 0)
    h[2] = 3; // (0, 1)
    h[3] = 5; // (1, 1)
    // Here coordinates are grid indices, clamped to the grid. (-3, 0.5) clamps x to 0 and
    // interpolates 1 and 3 to 2, while (9, 9) clamps to the corner value 5.
    EXPECT_FLOAT_EQ(field->getHeight(-3, 0.5f), 2.0f);
    EXPECT_FLOAT_EQ(field->getHeight(1, 1), 5.0f);
    EXPECT_FLOAT_EQ(field->getHeight(0.5f, 0), 1.5f);
    // Midway on both axes the four samples are averaged: (1 + 2 + 3 + 5) / 4 = 2.75.
    EXPECT_FLOAT_EQ(field->getHeight(0.5f, 0.5f), 2.75f);
    EXPECT_FLOAT_EQ(field->getHeight(9, 9), 5.0f);
    field->release();
}

TEST(HeightFieldTest, RawFilesTable)
{
    struct Case
    {
        const char* name;
        size_t bytes;
        unsigned int width;
        unsigned int height;
        float heightMax;
        bool loads;
    };
    // 32 bytes for 16 samples read as 16-bit. 24 bytes, not a whole number of bytes per sample,
    // still load as 8-bit, while 48 bytes (three per sample) are refused. A width of 1, a negative
    // maximum, a width of 4294967295 (an unsigned -1) and too few bytes are all refused. So is a
    // 100000 x 100000 grid, which needs 10^10 samples from 16 bytes.
    const Case cases[] = {
        {"16-bit 4 x 4", 32, 4, 4, 1, true},
        {"24 bytes count as 8-bit", 24, 4, 4, 1, true},
        {"24 bits a sample", 48, 4, 4, 1, false},
        {"width 1", 16, 1, 16, 1, false},
        {"negative maximum", 16, 4, 4, -1, false},
        {"width from -1", 16, 4294967295u, 4, 1, false},
        {"huge grid, tiny file", 16, 100000, 100000, 1, false},
        {"more samples than bytes", 8, 4, 4, 1, false},
    };
    test::TempFolder folder;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Every byte is 255, the largest sample, so a loaded field's sample 15 equals heightMax.
        folder.writeBytes("h.raw", std::vector<unsigned char>(c.bytes, 255));
        HeightField* field = HeightField::createFromRAW("h.raw", c.width, c.height, 0, c.heightMax);
        EXPECT_EQ(field != nullptr, c.loads);
        if (field)
        {
            EXPECT_FLOAT_EQ(field->getArray()[15], c.heightMax);
            field->release();
        }
    }
    // No h.bmp was written, so loading it yields null; a grid with zero columns cannot be created.
    EXPECT_EQ(HeightField::createFromImage("h.bmp"), nullptr);
    EXPECT_EQ(HeightField::create(0, 4), nullptr);
}
