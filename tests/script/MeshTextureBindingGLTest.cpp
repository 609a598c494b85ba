/*
 * Exercises the script bindings for vertex formats, meshes and their parts, textures, samplers and
 * effects against a live GL context, then reads GL state back to check what the engine stored.
 * Scripts return buffer, texture and program handles as numbers, and the helpers and GL queries
 * use those directly. The shared MESH and EFFECT chunks define globals that later chunks and the
 * error cases rely on, so each test runs the one it needs first.
 */
#include "ScriptFixture.h"

#include "core/FileSystem.h"
#include "support/GLContext.h"

#include <GL/glew.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace tessera;

namespace
{

// Scripts make meshes, textures and effects of their own; the resource path is the repository's,
// so its shaders are at hand.
class MeshTextureBindingGLTest : public test::ScriptFixture
{
protected:
    // The GL check comes first, because a failed assertion in SetUp stops the test before any
    // script runs. The resource path is swapped only after the fixture is up, and the old value is
    // kept so TearDown can put it back.
    void SetUp() override
    {
        ASSERT_TRUE(test::GLContext::require());
        test::ScriptFixture::SetUp();
        _previous = FileSystem::getResourcePath();
        FileSystem::setResourcePath(TESSERA_RESOURCE_DIR "/../");
    }

    // The fixture is torn down before the path is restored, the reverse of the order in SetUp.
    void TearDown() override
    {
        test::ScriptFixture::TearDown();
        FileSystem::setResourcePath(_previous.c_str());
    }

    /** `count` elements of type T from the start of a GL buffer. */
    template <class T>
    std::vector<T> readBuffer(unsigned int target, const char* bufferExpression, size_t count)
    {
        // The handle is the decimal text global returns for the expression, parsed with stoul. The
        // read starts at byte 0 and spans count * sizeof(T) bytes, and the buffer stays bound to
        // target afterwards.
        std::vector<T> values(count);
        glBindBuffer(target, static_cast<GLuint>(std::stoul(global(bufferExpression))));
        glGetBufferSubData(target, 0, static_cast<GLsizeiptr>(count * sizeof(T)), values.data());
        return values;
    }

private:
    std::string _previous;
};

// A mesh of three vertices {POSITION 3, TEXCOORD0 2} with one 8-bit part.
const char* const MESH = R"(
    E = VertexFormat.Element
    format = VertexFormat.new({E.new('POSITION', 3), E.new('TEXCOORD0', 2)}, 2)
    mesh = Mesh.createMesh(format, 3)
    vertices = {0,0,0, 0,0,  1,0,0, 1,0,  0,1,0, 0,1}
    mesh:setVertexData(vertices)
    part = mesh:addPart(Mesh.TRIANGLES, 'INDEX8', 3)
    part:setIndexData({2, 1, 0}, 0, 3)
)";

TEST_F(MeshTextureBindingGLTest, ScriptsDescribeVerticesWithFormats)
{
    ASSERT_EQ(run(MESH), "");
    // POSITION 3 plus TEXCOORD0 2 is five floats, or 20 bytes a vertex. getElement counts from 0,
    // so element 1 is the texture coordinate.
    EXPECT_EQ(global("format:getVertexSize()"), "20");
    EXPECT_EQ(global("format:getElementCount()"), "2");
    EXPECT_EQ(global("format:getElement(1):usage()"), "TEXCOORD0");
    EXPECT_EQ(global("format:getElement(1):size()"), "2");
    // Formats compare by their elements: the mesh's format equals the one it was made from, and a
    // one-element format does not.
    EXPECT_EQ(global("format == mesh:getVertexFormat()"), "true");
    EXPECT_EQ(global("format == VertexFormat.new(E.new('POSITION', 3), 1)"), "false");
    EXPECT_EQ(global("E.new('NORMAL', 3) == E.new('NORMAL', 3)"), "true");
    EXPECT_EQ(run("blank = E.new() blank:usage('COLOR') blank:size(4)"), "");
    EXPECT_EQ(global("blank:usage() .. blank:size()"), "COLOR4");
    EXPECT_EQ(global("VertexFormat.toString('BLENDWEIGHTS')"), "BLENDWEIGHTS");
    EXPECT_EQ(global("VertexFormat.TEXCOORD7"), "TEXCOORD7");
}

TEST_F(MeshTextureBindingGLTest, ScriptsFillMeshesAndParts)
{
    ASSERT_EQ(run(MESH), "");
    EXPECT_EQ(global("mesh:getVertexCount() .. ' ' .. mesh:getVertexSize()"), "3 20");
    EXPECT_EQ(global("mesh:getPartCount()"), "1");
    EXPECT_EQ(global("mesh:getPart(0):getIndexFormat()"), "INDEX8");
    EXPECT_EQ(global("part:getMesh():getVertexCount()"), "3");
    EXPECT_EQ(global("part:getMeshIndex() .. part:getPrimitiveType() .. part:getIndexCount()"), "0TRIANGLES3");
    EXPECT_EQ(global("part:isDynamic()"), "false");
    // The part's indices were written in reverse, one byte each, so the buffer reads 2, 1, 0.
    EXPECT_EQ(readBuffer<unsigned char>(GL_ELEMENT_ARRAY_BUFFER, "part:getIndexBuffer()", 3),
              (std::vector<unsigned char>{2, 1, 0}));

    // A range: the last vertex only, then the tail from vertex 1 on.
    ASSERT_EQ(run("mesh:setVertexData({7,7,7,7,7}, 2, 1) mesh:setVertexData({5,5,5,5,5, 6,6,6,6,6}, 1)"), "");
    // setVertexData(data, 2, 1) writes vertex 2 only. With the count left out, the write from
    // vertex 1 covers vertices 1 and 2 and replaces the 7s. Vertex 0 keeps its original zeros, so
    // the 15 floats read five 0s, five 5s and five 6s.
    const std::vector<float> stored = readBuffer<float>(GL_ARRAY_BUFFER, "mesh:getVertexBuffer()", 15);
    EXPECT_EQ(stored, (std::vector<float>{0, 0, 0, 0, 0, 5, 5, 5, 5, 5, 6, 6, 6, 6, 6}));

    ASSERT_EQ(run(R"(
        wide = mesh:addPart('LINES', 'INDEX32', 4, true)
        wide:setIndexData({1, 2}, 2, 2)
        mesh:setPrimitiveType('POINTS')
        mesh:setBoundingBox(BoundingBox.new(Vector3.new(-1, -2, -3), Vector3.new(1, 2, 3)))
        mesh:setBoundingSphere(BoundingSphere.new(Vector3.new(0, 0, 0), 4)))"),
              "");
    EXPECT_EQ(global("wide:isDynamic() and wide:getPrimitiveType()"), "LINES");
    // wide holds four 32-bit indices. Writing {1, 2} from index 2 fills slots 2 and 3, so slot 3
    // reads 2.
    EXPECT_EQ(readBuffer<unsigned int>(GL_ELEMENT_ARRAY_BUFFER, "wide:getIndexBuffer()", 4)[3], 2u);
    EXPECT_EQ(global("mesh:getPrimitiveType()"), "POINTS");
    EXPECT_EQ(global("mesh:getBoundingBox():max():z()"), "3");
    EXPECT_EQ(global("mesh:getBoundingSphere():radius()"), "4");
    EXPECT_EQ(global("mesh:getUrl()"), "");
    EXPECT_EQ(global("Mesh.createMesh(format, 2, true):isDynamic()"), "true");
}

TEST_F(MeshTextureBindingGLTest, ScriptsMakeTheStockMeshes)
{
    struct Case
    {
        const char* factory;
        const char* vertices; // count and primitive type
    };
    const Case cases[] = {
        {"Mesh.createQuad(0, 0, 2, 1)", "4 TRIANGLE_STRIP"},
        {"Mesh.createQuad(0, 0, 2, 1, 0.5)", "4 TRIANGLE_STRIP"},
        {"Mesh.createQuad(0, 0, 2, 1, 0, 0, 0.5, 0.5)", "4 TRIANGLE_STRIP"},
        {"Mesh.createQuad(Vector3.new(0, 0, 0), Vector3.new(1, 0, 0), Vector3.new(0, 1, 0), Vector3.new(1, 1, 0))",
         "4 TRIANGLE_STRIP"},
        {"Mesh.createQuadFullscreen()", "4 TRIANGLE_STRIP"},
        {"Mesh.createLines({Vector3.new(0, 0, 0), Vector3.new(1, 1, 1), Vector3.new(2, 0, 0)}, 3)", "3 LINE_STRIP"},
        {"Mesh.createBoundingBox(BoundingBox.new(Vector3.new(0, 0, 0), Vector3.new(1, 1, 1)))", "18 LINE_STRIP"},
    };
    for (const Case& c : cases)
    {
        ASSERT_EQ(run(std::string("made = ") + c.factory), "") << c.factory;
        EXPECT_EQ(global("made:getVertexCount() .. ' ' .. made:getPrimitiveType()"), c.vertices) << c.factory;
        // Each stock mesh is held only by the script's global, so its count is 1.
        EXPECT_EQ(global("made:getRefCount()"), "1") << c.factory;
    }
}

TEST_F(MeshTextureBindingGLTest, ScriptsMakeTexturesAndSamplers)
{
    ASSERT_EQ(run(R"(
        pixels = Texture.create('RGBA', 2, 2, {255,0,0,255, 0,255,0,255, 0,0,255,255, 255,255,255,255})
        empty = Texture.create('ALPHA', 3, 5, nil, true)
        image = Texture.create(Image.create(4, 2, 'RGB'))
        adopted = Texture.create(0, 8, 16)
        sampler = Texture.Sampler.create(pixels)
        sampler:setWrapMode('CLAMP', Texture.REPEAT)
        sampler:setFilterMode('LINEAR_MIPMAP_LINEAR', 'NEAREST')
        sampler:bind()
        pixels:generateMipmaps())"),
              "");
    // empty has no pixel data but asked for mipmaps. Texture.create(0, 8, 16) wraps handle 0 with
    // height 16, and its format reads UNKNOWN.
    EXPECT_EQ(global("pixels:getFormat() .. pixels:getWidth() .. pixels:getHeight()"), "RGBA22");
    EXPECT_EQ(global("pixels:isMipmapped() and not pixels:isCompressed()"), "true");
    EXPECT_EQ(global("empty:getFormat() .. empty:getWidth() .. empty:getHeight()"), "ALPHA35");
    EXPECT_EQ(global("empty:isMipmapped()"), "true");
    EXPECT_EQ(global("image:getFormat() .. image:getWidth()"), "RGB4");
    EXPECT_EQ(global("adopted:getFormat() .. adopted:getHandle() .. adopted:getHeight()"), "UNKNOWN016");
    EXPECT_EQ(global("sampler:getTexture():getHandle() == pixels:getHandle()"), "true");
    EXPECT_EQ(global("pixels:getRefCount()"), "2") << "the sampler holds the texture";
    EXPECT_EQ(global("pixels:getPath()"), "");
    EXPECT_EQ(global("Texture.LINEAR_MIPMAP_NEAREST .. Texture.CLAMP .. Texture.ALPHA"),
              "LINEAR_MIPMAP_NEARESTCLAMPALPHA");

    // The level-0 pixels come back in RGBA order. The second pixel is green, so its red byte at
    // index 4 is 0 and its green byte at index 5 is 255. The binding is cleared afterwards so
    // later GL calls start unbound.
    GLint pixel = 0;
    glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(std::stoul(global("pixels:getHandle()"))));
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &pixel);
    EXPECT_EQ(pixel, 2);
    unsigned char texels[16] = {};
    glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, texels);
    EXPECT_EQ(texels[5], 255);
    EXPECT_EQ(texels[4], 0);
    glBindTexture(GL_TEXTURE_2D, 0);
}

// One uniform of each kind the setters take; every one is used, so every one is active.
const char* const EFFECT = R"(
    effect = Effect.createFromSource([[
        attribute vec4 a_position;
        uniform mat4 u_matrix;
        uniform vec2 u_offset;
        uniform vec3 u_lights[2];
        void main() { gl_Position = u_matrix * a_position + vec4(u_offset, u_lights[0].x + u_lights[1].y, 0.0); }
    ]], [[
        uniform float u_alpha;
        uniform int u_mode;
        uniform vec4 u_tint;
        uniform float u_weights[3];
        uniform sampler2D u_textures[2];
        void main()
        {
            vec4 c = texture2D(u_textures[0], vec2(0.5)) + texture2D(u_textures[1], vec2(0.5));
            gl_FragColor = c * u_tint * u_alpha * float(u_mode) * (u_weights[0] + u_weights[2]);
        }
    ]])
    effect:bind()
    texture = Texture.create('RGB', 1, 1, {1, 2, 3})
    sampler = Texture.Sampler.create(texture)
)";

TEST_F(MeshTextureBindingGLTest, ScriptsSetUniformsOfEveryKind)
{
    ASSERT_EQ(run(EFFECT), "");
    EXPECT_EQ(global("Effect.getCurrentEffect():getProgram() == effect:getProgram()"), "true");
    EXPECT_EQ(global("effect:getVertexAttribute('a_position') >= 0"), "true");
    EXPECT_EQ(global("effect:getVertexAttribute('a_missing')"), "-1");
    // The eight active uniforms are u_alpha, u_lights, u_matrix, u_mode, u_offset, u_textures,
    // u_tint and u_weights, with each array counted once.
    EXPECT_EQ(global("effect:getUniformCount()"), "8");
    EXPECT_EQ(global("effect:getUniform(0):getName()"), "u_alpha") << "uniforms come in name order";
    EXPECT_EQ(global("effect:getUniform('u_missing')"), "nil");
    EXPECT_EQ(global("effect:getUniform('u_mode'):getEffect():getProgram() == effect:getProgram()"), "true");
    // getType reports the GL type enum as a number, so it is compared with GL_SAMPLER_2D's text.
    EXPECT_EQ(global("effect:getUniform('u_textures'):getType()"), std::to_string(GL_SAMPLER_2D));

    // Array setters take the element count as a third argument and need at least that many values.
    // The last call names the single element u_lights[1], so (4, 5, 6) replaces the (2, 2, 2) set
    // just before.
    ASSERT_EQ(run(R"(
        local u = function(name) return effect:getUniform(name) end
        effect:setValue(u('u_alpha'), 0.5)
        effect:setValue(u('u_mode'), 3)
        effect:setValue(u('u_tint'), Vector4.new(1, 2, 3, 4))
        effect:setValue(u('u_offset'), Vector2.new(5, 6))
        effect:setValue(u('u_matrix'), Matrix.identity())
        effect:setValue(u('u_weights'), {7, 8, 9}, 3)
        effect:setValue(u('u_lights'), {Vector3.new(1, 1, 1), Vector3.new(2, 2, 2)}, 2)
        effect:setValue(u('u_textures'), {sampler, sampler}, 2)
        effect:setValue(effect:getUniform('u_lights[1]'), Vector3.new(4, 5, 6)))"),
              "");

    // Values are read back through GL itself. Each lambda looks up a location by name, so element
    // names such as u_weights[2] reach single array slots.
    const GLuint program = static_cast<GLuint>(std::stoul(global("effect:getProgram()")));
    auto floats = [program](const char* name, int count)
    {
        std::vector<GLfloat> values(static_cast<size_t>(count));
        glGetUniformfv(program, glGetUniformLocation(program, name), values.data());
        return values;
    };
    auto integer = [program](const char* name)
    {
        GLint value = -1;
        glGetUniformiv(program, glGetUniformLocation(program, name), &value);
        return value;
    };
    EXPECT_EQ(floats("u_alpha", 1), (std::vector<GLfloat>{0.5f}));
    EXPECT_EQ(integer("u_mode"), 3) << "an int uniform takes the integer call";
    EXPECT_EQ(floats("u_tint", 4), (std::vector<GLfloat>{1, 2, 3, 4}));
    EXPECT_EQ(floats("u_offset", 2), (std::vector<GLfloat>{5, 6}));
    EXPECT_EQ(floats("u_matrix", 16)[15], 1.0f);
    EXPECT_EQ(floats("u_weights[2]", 1), (std::vector<GLfloat>{9}));
    EXPECT_EQ(floats("u_lights[0]", 3), (std::vector<GLfloat>{1, 1, 1}));
    EXPECT_EQ(floats("u_lights[1]", 3), (std::vector<GLfloat>{4, 5, 6}));
    EXPECT_EQ(integer("u_textures[1]"), 1) << "sampler i on the uniform's unit + i";
    // effect:bind left the program current, so it is unbound before the next test.
    glUseProgram(0);
}

TEST_F(MeshTextureBindingGLTest, ShaderFilesLoadThroughTheCache)
{
    ASSERT_EQ(run(R"(
        a = Effect.createFromFile('res/shaders/colored.vert', 'res/shaders/colored.frag')
        b = Effect.createFromFile('res/shaders/colored.vert', 'res/shaders/colored.frag', 'VERTEX_COLOR'))"),
              "");
    // The id joins the two paths and the define list, each followed by ';', here with no defines.
    // Adding the VERTEX_COLOR define yields a separate program, which is expected to have an
    // active a_color attribute.
    EXPECT_EQ(global("a:getId()"), "res/shaders/colored.vert;res/shaders/colored.frag;");
    EXPECT_EQ(global("a:getProgram() ~= b:getProgram()"), "true");
    EXPECT_EQ(global("b:getVertexAttribute('a_color') >= 0"), "true");
}

// Every count, range and index a script gives is checked before the engine sees it.
TEST_F(MeshTextureBindingGLTest, OutOfRangeArgumentsAreScriptErrors)
{
    struct Case
    {
        const char* chunk;
        const char* error;
    };
    // Worked limits: three vertices of five floats need 15 values. -1 becomes 4294967295 as an
    // unsigned 32-bit index. INDEX8 reaches only 256 vertices, so index 256 fails even on a
    // 300-vertex mesh. 65536 × 65536 × 4 bytes is 17179869184, and it is reported in full.
    // Matching is by substring, so some cases give only the start of a message.
    const Case cases[] = {
        {"mesh:setVertexData({1, 2, 3})", "Parameter 1 holds 3 values where 15 are needed."},
        {"mesh:setVertexData(vertices, 1, 3)", "The range of 3 vertices from 1 does not lie inside the 3 there are."},
        {"mesh:setVertexData(vertices, 4)", "The range of 0 vertices from 4"},
        {"mesh:setVertexData(vertices, 4294967295, 2)", "The range of 2 vertices from 4294967295"},
        {"mesh:getPart(1)", "Parameter 1: index 1 is out of range (1 parts)."},
        {"part:setIndexData({0, 1}, 0, 3)", "Parameter 1 holds 2 values where 3 are needed."},
        {"part:setIndexData({0, 1, 2}, 1, 3)", "The range of 3 indices from 1"},
        {"part:setIndexData({0, 1, 3}, 0, 3)", "Index 3 (element 3) names no vertex: the part addresses 3."},
        {"part:setIndexData({-1}, 2, 1)", "Index 4294967295 (element 1) names no vertex"},
        {"local big = Mesh.createMesh(format, 300) big:addPart('POINTS', 'INDEX8', 1):setIndexData({256}, 0, 1)",
         "Index 256 (element 1) names no vertex: the part addresses 256."},
        {"format:getElement(2)", "Parameter 1: index 2 is out of range (2 elements)."},
        {"VertexFormat.new({E.new('POSITION', 3)}, 2)", "Parameter 1 holds 1 values where 2 are needed."},
        {"VertexFormat.new({E.new()}, 1)", "A vertex element has 1 to 4 components, not 0."},
        {"E.new('POSITION', 5)", "A vertex element has 1 to 4 components, not 5."},
        {"E.new():size(0)", "A vertex element has 1 to 4 components, not 0."},
        {"Mesh.createLines({Vector3.new(0, 0, 0)}, 2)", "Parameter 1 holds 1 values where 2 are needed."},
        {"Texture.create('RGB', 2, 2, {1, 2, 3})", "Parameter 4 holds 3 values where 12 are needed."},
        {"Texture.create('RGBA', 65536, 65536, {1})", "Parameter 4 holds 1 values where 17179869184 are needed."},
        {"Texture.create('UNKNOWN', 1, 1, {0})", "needs the format RGB, RGBA or ALPHA"},
        {"Texture.create('RGB', 1, 1, 'pixels')", "Parameter 4 is a table of pixel bytes, or nil for none."},
        {"Texture.create('res/missing.png')", "Parameter 1 names no file: 'res/missing.png'."},
        {"Texture.Sampler.create('res/missing.png', true)", "Parameter 1 names no file"},
        {"Texture.Sampler.create(nil)", "Failed to convert parameter 1"},
        {"Effect.createFromFile('res/shaders/colored.vert', 'res/none.frag')", "Parameter 2 names no file"},
        {"Effect.createFromSource(nil, 'void main() {}')", "Parameter 1 is nil where a text is needed."},
        {"effect:getUniform(8)", "Parameter 1: index 8 is out of range (8 uniforms)."},
        {"effect:getUniform(nil)", "Parameter 1 is nil where a text is needed."},
        {"effect:getVertexAttribute(nil)", "Parameter 1 is nil where a text is needed."},
        {"effect:setValue(effect:getUniform('u_weights'), {1, 2}, 3)",
         "Parameter 2 holds 2 values where 3 are needed."},
        {"effect:setValue(effect:getUniform('u_lights'), Vector3.new(1, 1, 1), 2)",
         "Parameter 2 holds 1 values where 2 are needed."},
        {"effect:setValue(effect:getUniform('u_textures'), {sampler}, 2)",
         "Parameter 2 holds 1 values where 2 are needed."},
        {"effect:setValue(nil, 1)", "Failed to convert parameter 1"},
    };
    // The cases name globals such as mesh, part, format, E, vertices, effect and sampler, so both
    // setup chunks run first.
    ASSERT_EQ(run(MESH), "");
    ASSERT_EQ(run(EFFECT), "");
    for (const Case& c : cases)
        EXPECT_NE(run(c.chunk).find(c.error), std::string::npos) << c.chunk << " gave: " << run(c.chunk);
    // EFFECT bound its program, so it is unbound here.
    glUseProgram(0);
}

} // namespace
