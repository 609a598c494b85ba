/*
 * Exercises Mesh against a live GL context. Each test builds meshes from a vertex format or a
 * factory, fills vertex and index ranges, and then reads the results back. The readback goes
 * through the graphicstest helpers: pixels from a draw, buffer contents, and buffer parameters.
 * The tests also check that release deletes every GL name a mesh created, that many meshes never
 * share buffers or vertex arrays, and that an unknown index format ends the process.
 */
#include "graphics/Mesh.h"
#include "graphics/MeshPart.h"

#include "graphics/GLBuffer.h"
#include "graphics/GLDraw.h"
#include "graphics/VertexAttributeBinding.h"
#include "math/Vector3.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <set>

using namespace graphicstest;
using tessera::BoundingBox;
using tessera::Effect;
using tessera::Mesh;
using tessera::MeshPart;
using tessera::Vector3;
using tessera::VertexAttributeBinding;
using tessera::VertexFormat;

namespace
{

// Each vertex is two position floats followed by three colour floats, so a vertex takes five
// floats and the 40-float array below fills the 8 vertices.
const VertexFormat::Element COLORED_ELEMENTS[] = {{VertexFormat::POSITION, 2}, {VertexFormat::COLOR, 3}};
const VertexFormat COLORED_FORMAT(COLORED_ELEMENTS, 2);

class MeshGLTest : public tessera::test::GLTest
{
};

} // namespace

TEST_F(MeshGLTest, DrawsIndexedPartsInItsOwnVertexFormat)
{
    // Two triangles of a red quad over the left half of the screen, then a green one on the right.
    const float vertices[] = {
        -1, -1, 1, 0, 0, 0, -1, 1, 0, 0, 0, 1, 1, 0, 0, -1, 1, 1, 0, 0,
        0,  -1, 0, 1, 0, 1, -1, 0, 1, 0, 1, 1, 0, 1, 0, 0,  1, 0, 1, 0,
    };
    // The two parts use different index widths (16-bit and 8-bit) over one shared vertex buffer,
    // so one mesh carries mixed index formats.
    const uint16_t left[] = {0, 1, 2, 0, 2, 3};
    const uint8_t right[] = {4, 5, 6, 4, 6, 7};
    Mesh* mesh = Mesh::createMesh(COLORED_FORMAT, 8);
    // With only a pointer, all 8 vertices are uploaded.
    mesh->setVertexData(vertices);
    MeshPart* leftPart = mesh->addPart(Mesh::TRIANGLES, Mesh::INDEX16, 6);
    leftPart->setIndexData(left, 0, 6);
    MeshPart* rightPart = mesh->addPart(Mesh::TRIANGLES, Mesh::INDEX8, 6);
    rightPart->setIndexData(right, 0, 6);
    // The draw samples the two halves of the screen: x = −0.5 falls inside the red quad spanning
    // −1..0, and x = 0.5 inside the green one spanning 0..1.
    Effect* effect = Effect::createFromSource(COLOR_VERTEX_SHADER, COLOR_FRAGMENT_SHADER);

    clearScreen();
    drawMesh(mesh, effect);
    EXPECT_EQ(readClipPixel(-0.5f, 0.3f), (Pixel{255, 0, 0, 255}));
    EXPECT_EQ(readClipPixel(0.5f, -0.3f), (Pixel{0, 255, 0, 255}));

    // Adding a second part must not move the first one, and each part learns its position in the
    // mesh.
    EXPECT_EQ(mesh->getPart(0), leftPart) << "earlier parts keep their address";
    EXPECT_EQ(rightPart->getMeshIndex(), 1u);
    effect->release();
    mesh->release();
}

TEST_F(MeshGLTest, FactoriesLayOutTheirVerticesInOrder)
{
    // vertexSize is in bytes, and vertices is the full expected float contents of the vertex
    // buffer.
    struct Case
    {
        const char* name;
        Mesh* mesh;
        Mesh::PrimitiveType type;
        unsigned int vertexSize;
        std::vector<float> vertices;
    };
    const BoundingBox box(0, 0, 0, 1, 2, 3);
    Vector3 points[] = {{1, 2, 3}, {4, 5, 6}};
    // Every mesh is created while the array is built and released only inside the loop, so all six
    // are alive together.
    Case cases[] = {
        {"rectangle quad",
         Mesh::createQuad(1, 2, 3, 4, 0.25f, 0.5f, 0.75f, 1),
         Mesh::TRIANGLE_STRIP,
         32,
         {1, 6, 0, 0, 0, 1, 0.25f, 1, 1, 2, 0, 0, 0, 1, 0.25f, 0.5f,
          4, 6, 0, 0, 0, 1, 0.75f, 1, 4, 2, 0, 0, 0, 1, 0.75f, 0.5f}},
        {"corner quad",
         Mesh::createQuad({0, 0, 0}, {0, 0, 2}, {2, 0, 0}, {2, 0, 2}),
         Mesh::TRIANGLE_STRIP,
         32,
         {0, 0, 0, 0, 1, 0, 0, 1, 0, 0, 2, 0, 1, 0, 0, 0, 2, 0, 0, 0, 1, 0, 1, 1, 2, 0, 2, 0, 1, 0, 1, 0}},
        {"full screen",
         Mesh::createQuadFullscreen(),
         Mesh::TRIANGLE_STRIP,
         16,
         {-1, 1, 0, 1, -1, -1, 0, 0, 1, 1, 1, 1, 1, -1, 1, 0}},
        {"lines", Mesh::createLines(points, 2), Mesh::LINE_STRIP, 12, {1, 2, 3, 4, 5, 6}},
        {"no lines", Mesh::createLines(points, 0), Mesh::LINE_STRIP, 12, {}},
        {"bounding box", Mesh::createBoundingBox(box), Mesh::LINE_STRIP, 12, {0, 2, 0, 0, 0, 0, 0, 0, 3, 0, 2, 3, 0, 2,
                                                                              0, 1, 2, 0, 1, 2, 3, 0, 2, 3, 0, 2, 3, 0,
                                                                              0, 3, 1, 0, 3, 1, 2, 3, 1, 2, 0, 1, 0, 0,
                                                                              1, 0, 3, 0, 0, 3, 0, 0, 0, 1, 0, 0}},
    };
    for (Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.mesh->getPrimitiveType(), c.type);
        EXPECT_EQ(c.mesh->getVertexSize(), c.vertexSize);
        // The byte count must agree with the expected floats. The full-screen quad has 16-byte
        // vertices and 16 floats, giving 4 vertices; the bounding box has 54 floats at 12 bytes
        // each, giving 18 vertices; "no lines" gives 0 vertices and an empty buffer.
        EXPECT_EQ(c.mesh->getVertexCount() * c.vertexSize, c.vertices.size() * sizeof(float));
        EXPECT_EQ(bufferContents<float>(GL_ARRAY_BUFFER, c.mesh->getVertexBuffer()), c.vertices);
        // None of the factories asks for a dynamic buffer.
        EXPECT_FALSE(c.mesh->isDynamic());
        c.mesh->release();
    }
}

TEST_F(MeshGLTest, VertexAndIndexDataReplaceTheRangesAsked)
{
    // Ten vertices of two floats each: first holds 0..19 and second holds 100..119.
    std::vector<float> first(10 * 2), second(10 * 2);
    for (size_t i = 0; i < first.size(); ++i)
    {
        first[i] = static_cast<float>(i);
        second[i] = 100.0f + static_cast<float>(i);
    }
    const VertexFormat::Element element[] = {{VertexFormat::POSITION, 2}};
    // The third argument makes the vertex buffer dynamic, which the next line checks through its
    // GL usage.
    Mesh* mesh = Mesh::createMesh(VertexFormat(element, 1), 10, true);
    EXPECT_EQ(bufferParameter(GL_ARRAY_BUFFER, mesh->getVertexBuffer(), GL_BUFFER_USAGE), GL_DYNAMIC_DRAW);
    mesh->setVertexData(first.data());
    mesh->setVertexData(second.data(), 5, 0); // vertices 5 to 9 from the start of `second`
    // Vertices 0–4 keep the first ten floats of `first`, and vertices 5–9 take the first ten
    // floats of `second`.
    std::vector<float> expected(first.begin(), first.begin() + 10);
    expected.insert(expected.end(), second.begin(), second.begin() + 10);
    EXPECT_EQ(bufferContents<float>(GL_ARRAY_BUFFER, mesh->getVertexBuffer()), expected);
    // One vertex at index 2 covers floats 4 and 5, so float 4 becomes second[0], which is 100.
    mesh->setVertexData(second.data(), 2, 1);
    EXPECT_EQ(bufferContents<float>(GL_ARRAY_BUFFER, mesh->getVertexBuffer())[4], 100.0f);

    const uint32_t indices[] = {1, 2, 3, 4};
    MeshPart* part = mesh->addPart(Mesh::LINES, Mesh::INDEX32, 4);
    // A count of 0 fills from the start offset to the end, giving {1, 2, 3, 4}; the next call then
    // writes the 4 into slot 1 only, giving {1, 4, 3, 4}.
    part->setIndexData(indices, 0, 0);
    part->setIndexData(indices + 3, 1, 1);
    EXPECT_EQ(bufferContents<uint32_t>(GL_ELEMENT_ARRAY_BUFFER, part->getIndexBuffer()),
              (std::vector<uint32_t>{1, 4, 3, 4}));
    // Index buffers stay static even when the mesh's vertex buffer is dynamic.
    EXPECT_EQ(bufferParameter(GL_ELEMENT_ARRAY_BUFFER, part->getIndexBuffer(), GL_BUFFER_USAGE), GL_STATIC_DRAW);
    mesh->release();
}

TEST_F(MeshGLTest, ReleasingAMeshDeletesEveryBufferItMade)
{
    Mesh* mesh = Mesh::createMesh(COLORED_FORMAT, 3);
    std::vector<GLuint> buffers = {mesh->getVertexBuffer()};
    const Mesh::IndexFormat formats[] = {Mesh::INDEX8, Mesh::INDEX16, Mesh::INDEX32};
    for (Mesh::IndexFormat format : formats)
    {
        MeshPart* part = mesh->addPart(Mesh::TRIANGLES, format, 3);
        buffers.push_back(part->getIndexBuffer());
        // An index buffer's size is the index count times the index width: 3, 6 and 12 bytes for
        // the three formats.
        EXPECT_EQ(bufferParameter(GL_ELEMENT_ARRAY_BUFFER, part->getIndexBuffer(), GL_BUFFER_SIZE),
                  static_cast<GLint>(3 * (format == Mesh::INDEX8    ? 1
                                          : format == Mesh::INDEX16 ? 2
                                                                    : 4)));
    }
    // Every name must exist before the release so that the later checks of glIsBuffer returning
    // false mean something.
    for (GLuint buffer : buffers)
        EXPECT_TRUE(glIsBuffer(buffer));
    mesh->release();
    for (GLuint buffer : buffers)
        EXPECT_FALSE(glIsBuffer(buffer)) << buffer;
}

TEST_F(MeshGLTest, MeshesMadeInTurnHaveBuffersAndVertexArraysOfTheirOwn)
{
    // More meshes than a batch of the names made ahead, the spares released partway as at a
    // game's shut-down; a buffer of the test's own stays bound to the target the batches use.
    GLuint own = 0;
    // Binding the test's own buffer first lets it check that no mesh is handed this name and that
    // the binding is left in place.
    glGenBuffers(1, &own);
    glBindBuffer(GL_COPY_READ_BUFFER, own);
    Effect* effect = Effect::createFromSource(COLOR_VERTEX_SHADER, COLOR_FRAGMENT_SHADER);
    const GLint position = glGetAttribLocation(effect->getProgram(), "a_position");
    // Fatal if the effect lacks a_position, because the location is later cast to GLuint for the
    // attribute query.
    ASSERT_GE(position, 0);
    struct Made
    {
        Mesh* mesh;
        VertexAttributeBinding* binding;
        std::vector<float> vertices;
        std::vector<uint16_t> indices;
    };
    std::vector<Made> made;
    for (int i = 0; i < 150; ++i)
    {
        if (i == 100)
            tessera::releaseReservedNames();
        Made m;
        // 15 floats give 3 vertices of 5 floats. Offsetting them by i * 100, and starting the
        // indices with i, gives every mesh distinct contents to read back.
        for (int v = 0; v < 3 * 5; ++v)
            m.vertices.push_back(static_cast<float>(i * 100 + v));
        m.indices = {static_cast<uint16_t>(i), 1, 2};
        m.mesh = Mesh::createMesh(COLORED_FORMAT, 3);
        m.mesh->setVertexData(m.vertices.data());
        // A count of 0 uploads all three indices.
        m.mesh->addPart(Mesh::TRIANGLES, Mesh::INDEX16, 3)->setIndexData(m.indices.data(), 0, 0);
        m.binding = VertexAttributeBinding::create(m.mesh, effect);
        made.push_back(m);
    }

    std::set<GLuint> buffers, vertexArrays;
    for (const Made& m : made)
    {
        buffers.insert(m.mesh->getVertexBuffer());
        buffers.insert(m.mesh->getPart(0)->getIndexBuffer());
        EXPECT_EQ(bufferContents<float>(GL_ARRAY_BUFFER, m.mesh->getVertexBuffer()), m.vertices);
        EXPECT_EQ(bufferContents<uint16_t>(GL_ELEMENT_ARRAY_BUFFER, m.mesh->getPart(0)->getIndexBuffer()), m.indices);
        // While the binding is bound, the current vertex array and the buffer feeding a_position
        // are read, and then unbound again.
        m.binding->bind();
        GLint vertexArray = 0, source = 0;
        glGetIntegerv(GL_VERTEX_ARRAY_BINDING, &vertexArray);
        glGetVertexAttribiv(static_cast<GLuint>(position), GL_VERTEX_ATTRIB_ARRAY_BUFFER_BINDING, &source);
        m.binding->unbind();
        vertexArrays.insert(static_cast<GLuint>(vertexArray));
        EXPECT_EQ(static_cast<GLuint>(source), m.mesh->getVertexBuffer());
    }
    // The sets drop duplicates, so the sizes show one vertex buffer and one index buffer per mesh
    // (300 names for 150 meshes) and one vertex array each.
    EXPECT_EQ(buffers.size(), 2 * made.size());
    EXPECT_EQ(vertexArrays.size(), made.size());
    // No mesh may end up with the name 0.
    EXPECT_EQ(buffers.count(0u) + vertexArrays.count(0u), 0u);
    EXPECT_EQ(buffers.count(own), 0u);
    GLint copyRead = 0;
    glGetIntegerv(GL_COPY_READ_BUFFER_BINDING, &copyRead);
    EXPECT_EQ(static_cast<GLuint>(copyRead), own);

    for (const Made& m : made)
    {
        // Bindings are released before their meshes; afterwards none of the collected buffer or
        // vertex-array names may remain.
        m.binding->release();
        m.mesh->release();
    }
    for (GLuint buffer : buffers)
        EXPECT_FALSE(glIsBuffer(buffer)) << buffer;
    for (GLuint vertexArray : vertexArrays)
        EXPECT_FALSE(glIsVertexArray(vertexArray)) << vertexArray;
    effect->release();
    glDeleteBuffers(1, &own);
}

using MeshGLDeathTest = MeshGLTest;

TEST_F(MeshGLDeathTest, AnUnsupportedIndexFormatIsFatal)
{
    Mesh* mesh = Mesh::createMesh(COLORED_FORMAT, 3);
    // EXPECT_EXIT runs the call in a child process. The value is none of the three index formats,
    // so the child must exit with code 255 and print this message.
    EXPECT_EXIT(mesh->addPart(Mesh::TRIANGLES, static_cast<Mesh::IndexFormat>(5126), 3), ::testing::ExitedWithCode(255),
                "tessera::MeshPart::create -- Unsupported index format \\(5126\\)\\.");
    // Only the child exited, so the parent still owns the mesh and releases it.
    mesh->release();
}
