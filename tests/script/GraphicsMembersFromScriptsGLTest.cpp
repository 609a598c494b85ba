// The graphics members scripts reach beside the first bindings: state-block getters, material
// parameters made by scripts, engine arrays read back as tables, and every index and count a
// script passes checked before the engine sees it.
#include "ScriptFixture.h"

#include "graphics/FrameBuffer.h"
#include "graphics/ImageFiles.h"
#include "graphics/RenderState.h"
#include "graphics/StateBlock.h"
#include "support/GLContext.h"
#include "support/RecordingGame.h"

#include <GL/glew.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <sstream>
#include <string>

using namespace tessera;

namespace
{

// Reads a file from the engine's resource folder whole, in binary mode.
std::string readResource(const std::string& name)
{
    std::ifstream in(std::string(TESSERA_RESOURCE_DIR "/") + name, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

void appendUint32(std::string& bytes, std::uint32_t value)
{
    // Little-endian, lowest byte first: for example, 2 is written as 02 00 00 00.
    for (int i = 0; i < 4; ++i)
        bytes.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
}

// A bundle whose table names two objects and holds none of them.
std::string twoReferenceBundle()
{
    // The length is given explicitly, so the string takes exactly these nine header bytes.
    std::string bytes("\xAB"
                      "QMF\xBB\r\n\x1A\n",
                      9);
    bytes += std::string("\x01\x03", 2);
    // The object count, then for each object the length of its id, the id's characters and two
    // further numbers.
    appendUint32(bytes, 2);
    for (const char* id : {"car", "road"})
    {
        appendUint32(bytes, static_cast<std::uint32_t>(std::string(id).size()));
        bytes += id;
        appendUint32(bytes, 2);
        appendUint32(bytes, 0);
    }
    return bytes;
}

class GraphicsMembersFromScriptsGLTest : public test::ScriptFixture
{
protected:
    void SetUp() override
    {
        // Without a GL context the test stops here, before the fixture or any render state is set
        // up.
        ASSERT_TRUE(test::GLContext::require());
        test::ScriptFixture::SetUp();
        // The game gets a 64 by 64 viewport before any script draws.
        game.setViewport(Rectangle(0, 0, 64, 64));
        // Copies the engine's sprite and font shaders under res/shaders in the scripts' folder.
        for (const char* shader : {"sprite.vert", "sprite.frag", "font.vert", "font.frag"})
            writeFile(std::string("res/shaders/") + shader, readResource(std::string("shaders/") + shader));
        // A minimal shader pair for flat.material: u_matrix places each vertex and u_color is the
        // only colour drawn.
        writeFile("shaders/flat.vert", "attribute vec4 a_position;\nuniform mat4 u_matrix;\n"
                                       "void main()\n{\n    gl_Position = u_matrix * a_position;\n}\n");
        writeFile("shaders/flat.frag", "uniform vec4 u_color;\nvoid main()\n{\n    gl_FragColor = u_color;\n}\n");
        writeFile("flat.material", "material\n{\n    technique plain\n    {\n        pass only\n        {\n"
                                   "            vertexShader = shaders/flat.vert\n"
                                   "            fragmentShader = shaders/flat.frag\n        }\n    }\n}\n");
        // spark.png is a plain white image, used by the sprite batch and the emitters below.
        const imagefiles::Bytes png = imagefiles::whitePng();
        writeFile("spark.png", std::string(png.begin(), png.end()));
        writeFile("Font.qmf", readResource("Font.qmf"));
        // These are set up after the context and torn down in reverse order in TearDown.
        RenderState::initialize();
        FrameBuffer::initialize();
    }

    void TearDown() override
    {
        // A full collection runs while FrameBuffer and RenderState are still set up, so objects
        // the scripts no longer reach are released before those are finalised.
        EXPECT_EQ(run("collectgarbage()"), "");
        test::ScriptFixture::TearDown();
        FrameBuffer::finalize();
        RenderState::finalize();
    }

    /** Each chunk fails with a Lua error holding `expected` (and the game goes on). */
    void expectRefused(const char* chunk, const char* expected)
    {
        // run returns the Lua error text, so finding the expected part in it shows the call was
        // refused as a script error and the test carried on.
        const std::string error = run(chunk);
        EXPECT_NE(error.find(expected), std::string::npos) << chunk << " -> " << error;
    }

    test::RecordingGame game;
};

TEST_F(GraphicsMembersFromScriptsGLTest, StateBlocksReadBackWhatScriptsSet)
{
    // Every setter is passed its value as the enumeration's name; trySetState reports with a
    // boolean instead of raising an error.
    ASSERT_EQ(run(R"(
        b = RenderState.StateBlock.create()
        b:setBlend(true)
        b:setBlendSrc('BLEND_SRC_ALPHA')
        b:setBlendDst('BLEND_ONE_MINUS_SRC_ALPHA')
        b:setCullFaceSide('CULL_FACE_SIDE_FRONT')
        b:setFrontFace('FRONT_FACE_CW')
        b:setDepthFunction('DEPTH_GREATER')
        b:setStencilFunction('STENCIL_EQUAL', 3, 255)
        b:setStencilOperation('STENCIL_OP_ZERO', 'STENCIL_OP_INCR', 'STENCIL_OP_INVERT')
        b:setState('depthWrite', 'false')
        known = b:trySetState('cullFace', 'true')
        unknown = b:trySetState('noSuchState', 'true')
    )"),
              "");
    // Each expression is read back as text, and a failing case names its own expression.
    const struct
    {
        const char* expression;
        const char* value;
    } cases[] = {
        {"b:getBlend()", "true"},
        {"b:getBlendSrc()", "BLEND_SRC_ALPHA"},
        {"b:getBlendDst()", "BLEND_ONE_MINUS_SRC_ALPHA"},
        {"b:getCullFace()", "true"},
        {"b:getCullFaceSide()", "CULL_FACE_SIDE_FRONT"},
        {"b:getFrontFace()", "FRONT_FACE_CW"},
        {"b:getDepthTest()", "false"},
        {"b:getDepthWrite()", "false"},
        {"b:getDepthFunction()", "DEPTH_GREATER"},
        {"b:getStencilFunction()", "STENCIL_EQUAL"},
        {"b:getStencilFunctionRef()", "3"},
        {"b:getStencilFunctionMask()", "255"},
        {"b:getStencilOpSfail()", "STENCIL_OP_ZERO"},
        {"b:getStencilOpDpfail()", "STENCIL_OP_INCR"},
        {"b:getStencilOpDppass()", "STENCIL_OP_INVERT"},
        {"b:getStencilTest()", "false"},
        {"b:getStencilWrite() == 0xFFFFFFFF", "true"},
        {"known", "true"},
        {"unknown", "false"},
        {"RenderState.StateBlock.RS_DEPTH_FUNC", "RS_DEPTH_FUNC"},
        {"RenderState.StateBlock.getDefault() ~= nil", "true"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(global(c.expression), c.value) << c.expression;
    // Blend, blend function, cull face (and side), depth write and function, stencil function
    // and operation, front face.
    EXPECT_EQ(global("b:getOverrideBits()"),
              std::to_string(0x1 | 0x2 | 0x4 | 0x10 | 0x20 | 0x40 | 0x200 | 0x400 | 0x800));
    // Binding the block, restoring state 0 and enabling depth writes must also run without error
    // against the live context.
    EXPECT_EQ(run("b:bind() RenderState.StateBlock.restore(0) RenderState.StateBlock.enableDepthWrite()"), "");
}

TEST_F(GraphicsMembersFromScriptsGLTest, AnUnknownStateIsTheScriptsErrorNotTheEnd)
{
    ASSERT_EQ(run("b = RenderState.StateBlock.create() b:setBlend(true)"), "");
    // Unlike trySetState above, which returned false for the same name, setState raises a Lua
    // error that names the state.
    expectRefused("b:setState('noSuchState', 'true')", "noSuchState");
    EXPECT_EQ(global("b:getBlend()"), "true") << "a refused state leaves the block as it was";
}

TEST_F(GraphicsMembersFromScriptsGLTest, ScriptsMakeParametersAndChainRenderStates)
{
    // u_color has no type until a value is set. cloneInto copies the vector into copy, which is
    // then added to the pass, and the material is cloned through a fresh NodeCloneContext.
    ASSERT_EQ(run(R"(
        m = Material.create('flat.material')
        p = m:getTechnique():getPass('only')
        color = MaterialParameter.new('u_color')
        before = color:getType()
        color:setVector4(Vector4.new(1, 0, 0, 1))
        copy = MaterialParameter.new('u_color')
        color:cloneInto(copy)
        floats = MaterialParameter.new('u_floats')
        floats:setFloatArray({1, 2, 3}, 3)
        samplers = MaterialParameter.new('u_samplers')
        samplers:setSamplerArray({}, 0)
        p:addParameter(copy)
        m:bind(p)
        p:bind()
        p:unbind()
        twin = m:clone(NodeCloneContext.new())
        VertexAttributeBinding.setVertexArrayObjectsAllowed(true)
    )"),
              "");
    EXPECT_EQ(global("before"), "NONE");
    EXPECT_EQ(global("color:getType()"), "VECTOR4");
    EXPECT_EQ(global("copy:getType()"), "VECTOR4");
    EXPECT_EQ(global("floats:getType() .. floats:getCount()"), "FLOAT_ARRAY3");
    EXPECT_EQ(global("samplers:getType() .. samplers:getCount()"), "SAMPLER_ARRAY0");
    // An empty sampler array gives nil for index 0 rather than an error.
    EXPECT_EQ(global("samplers:getSampler(0)"), "nil");
    EXPECT_EQ(global("MaterialParameter.ANIMATE_UNIFORM"), "1");
    EXPECT_EQ(global("MaterialParameter.MAX_SAMPLER_ARRAY"), "32");
    EXPECT_EQ(global("twin:getTechnique():getPass('only'):getParameter('u_color'):getType()"), "VECTOR4");
    // The clone has one reference, the one held by the script's handle.
    EXPECT_EQ(global("twin:getRefCount()"), "1");
}

TEST_F(GraphicsMembersFromScriptsGLTest, ArraysComeBackAsTables)
{
    // Four bytes for a 2 by 2 field read between heights 0 and 10: the low bytes come out as 0 and
    // the high ones as 10, so the expected heights are 0,10,10,0.
    writeFile("ramp.raw", std::string("\x00\xff\xff\x00", 4));
    ASSERT_EQ(run(R"(
        heights = HeightField.createFromRAW('ramp.raw', 2, 2, 0, 10):getArray()
        image = Image.create(2, 1, 'RGB', {1, 2, 3, 4, 5, 6})
        pixels = image:getData()
        sprites = SpriteBatch.create('spark.png')
        sprites:start()
        sprites:draw(Vector3.new(1, 2, 0), Rectangle.new(0, 0, 4, 4), Vector2.new(2, 2))
        batch = sprites:getBatch()
        vertices = batch:getVertices()
        indices = batch:getIndices()
        sprites:finish()
        quad = {}
        for i = 1, SpriteBatch.QUAD_FLOATS do quad[i] = 0 end
        inside = SpriteBatch.fillQuadVertices(0, 0, 4, 4, 0, 0, 1, 1, Vector4.one(), Rectangle.new(0, 0, 8, 8), quad)
        outside = SpriteBatch.fillQuadVertices(20, 20, 4, 4, 0, 0, 1, 1, Vector4.one(), Rectangle.new(0, 0, 8, 8), quad)
    )"),
              "");
    EXPECT_EQ(global("table.concat(heights, ',')"), "0,10,10,0");
    EXPECT_EQ(global("table.concat(pixels, ',')"), "1,2,3,4,5,6");
    // One quad: 4 vertices of 9 floats each gives 36 numbers in the table.
    EXPECT_EQ(global("batch:getVertexCount() .. ' ' .. #vertices"), "4 36");
    // Nine floats a corner: the 4 by 4 source drawn 2 by 2 at (1, 2) spans x 1..3 and y 2..4.
    EXPECT_EQ(global("math.min(vertices[1], vertices[10], vertices[19], vertices[28]) .. ',' .. "
                     "math.max(vertices[1], vertices[10], vertices[19], vertices[28]) .. ',' .. "
                     "math.max(vertices[2], vertices[11], vertices[20], vertices[29])"),
              "1,3,4");
    // The index table holds as many entries as the batch reports, and the capacities cover at
    // least one quad.
    EXPECT_EQ(global("batch:isIndexed() and batch:getIndexCount() == #indices"), "true");
    EXPECT_EQ(global("batch:getVertexCapacity() >= 4 and batch:getIndexCapacity() >= 6"), "true");
    // The quad at (0,0) lies inside the 8 by 8 clip rectangle and is filled; the one at (20,20)
    // lies outside it and gives false.
    EXPECT_EQ(global("inside"), "true");
    EXPECT_EQ(global("outside"), "false");
    EXPECT_EQ(global("SpriteBatch.VERTEX_FLOATS"), "9");
}

TEST_F(GraphicsMembersFromScriptsGLTest, FontsDrawAndMeasureInEveryForm)
{
    // drawText is called with three, four, five and six arguments, one call for each form the
    // binding takes, and createText with the shortest and longest forms.
    ASSERT_EQ(run(R"(
        font = Font.create('Font.qmf')
        area = Rectangle.new(0, 0, 200, 100)
        white = Vector4.one()
        font:setPath('fonts/other.qmf')
        font:setId('other')
        font:start()
        font:drawText('ab', area, white)
        font:drawText('ab', area, white, 0)
        font:drawText('ab', area, white, 0, 'ALIGN_VCENTER_HCENTER')
        font:drawText('ab', area, white, 0, 'ALIGN_TOP_LEFT', false)
        font:finish()
        text = font:createText('ab', area, white)
        centred = font:createText('ab', area, white, 0, 'ALIGN_BOTTOM_RIGHT', true)
        measured = font:measureText('ab', area, 0)
        location = Vector2.new()
        index = font:getIndexAtLocation('ab', area, 0, Vector2.new(1, 1), location)
        back = font:getLocationAtIndex('ab', area, 0, location, 1)
        glyph = Font.Glyph.new()
        glyph:code(65)
        glyph:uvs(3, 0.5)
    )"),
              "");
    EXPECT_EQ(global("font:getPath() .. '#' .. font:getId()"), "fonts/other.qmf#other");
    // The text's vertex table holds 9 floats for each vertex it reports.
    EXPECT_EQ(global("#text:getVertices() == text:getVertexCount() * SpriteBatch.VERTEX_FLOATS"), "true");
    EXPECT_EQ(global("#text:getIndices() == text:getIndexCount() and text:getIndexCount() > 0"), "true");
    EXPECT_EQ(global("centred:getVertexCount() == text:getVertexCount()"), "true");
    EXPECT_EQ(global("measured:width() > 0"), "true");
    EXPECT_EQ(global("index"), "0");
    EXPECT_EQ(global("back"), "1");
    // uvs with one argument reads a texture coordinate and with two sets it; index 3 is the last
    // of the four, as the refused uvs(4) below shows.
    EXPECT_EQ(global("glyph:code() .. ' ' .. glyph:uvs(3)"), "65 0.5");
}

TEST_F(GraphicsMembersFromScriptsGLTest, EmittersHandOutFramesAndGrids)
{
    // Seeding the emitter's random numbers makes every run the same.
    ASSERT_EQ(run(R"(
        ParticleEmitter.seedRandom(7)
        e = ParticleEmitter.create('spark.png', 'BLEND_OPAQUE', 4)
        e:setSpriteFrameCoords(4, 2, 2)
        frame = e:getSpriteFrameTexCoords(3)
        grid = ParticleEmitter.frameGrid(3, 2, 2, 4, 4)
    )"),
              "");
    EXPECT_EQ(global("table.concat(frame, ',')"), "0.5,0.5,1,0");
    // Three 2 by 2 frames across a 4 by 4 image are laid out row by row, at (0,0), (2,0) and then
    // (0,2) on the next row, which grid[3] shows.
    EXPECT_EQ(global("#grid .. ' ' .. grid[3]:x() .. ',' .. grid[3]:y()"), "3 0,2");
    EXPECT_EQ(global("e:getSpriteBatch() ~= nil"), "true");
    EXPECT_EQ(global("ParticleEmitter.FRAME_COUNT_LIMIT"), "4096");
    EXPECT_EQ(global("ParticleEmitter.PARTICLE_COUNT_MAX_LIMIT"), "10000");
}

TEST_F(GraphicsMembersFromScriptsGLTest, FrameBuffersNameTheirDefaultsAndBuffers)
{
    // An 8 by 8 depth target and frame buffer; once created, the depth buffer's GL name is
    // nonzero.
    ASSERT_EQ(run("d = DepthStencilTarget.create('ds', 'DEPTH', 8, 8) f = FrameBuffer.create('off', 8, 8)"), "");
    EXPECT_EQ(global("FrameBuffer.getDefault():isDefault()"), "true");
    EXPECT_EQ(global("FrameBuffer.getCurrent():isDefault()"), "true");
    EXPECT_EQ(global("FrameBuffer.getMaxRenderTargets() >= 1"), "true");
    EXPECT_EQ(global("d:getDepthBuffer() > 0"), "true");
    // Either the target is packed, or it was asked only for DEPTH and reports stencil buffer 0.
    EXPECT_EQ(global("d:isPacked() or d:getStencilBuffer() == 0"), "true");
}

TEST_F(GraphicsMembersFromScriptsGLTest, AViewportOfAnyNumbersReachesGLAsWholePixelsInRange)
{
    // NaN is 0, and infinities and numbers past the int range saturate. GL then holds a size to
    // its largest viewport and refuses a negative one, leaving the viewport as it was.
    GLint before[4] = {};
    // The viewport before the loop is saved and restored at the end, so later tests start from it.
    glGetIntegerv(GL_VIEWPORT, before);
    GLint largest[2] = {};
    // The largest viewport GL takes, which infinities and numbers past the int range end up as.
    glGetIntegerv(GL_MAX_VIEWPORT_DIMS, largest);
    const struct
    {
        const char* value;
        GLenum error;
        GLint width;
        GLint height;
    } cases[] = {
        {"0/0", GL_NO_ERROR, 0, 0},
        {"-(0/0)", GL_NO_ERROR, 0, 0},
        {"1/0", GL_NO_ERROR, largest[0], largest[1]},
        {"2^53", GL_NO_ERROR, largest[0], largest[1]},
        {"2^31", GL_NO_ERROR, largest[0], largest[1]},
        {"-1/0", GL_INVALID_VALUE, 8, 8},
        {"-2^53", GL_INVALID_VALUE, 8, 8},
        {"12.75", GL_NO_ERROR, 12, 12},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.value);
        // Each case starts from an 8 by 8 viewport, so a refused size shows as 8 left in place.
        glViewport(0, 0, 8, 8);
        // glGetError hands back one pending error per call; this drains them all, so the error
        // read after the script belongs to this case alone.
        while (glGetError() != GL_NO_ERROR)
        {
        }
        const std::string v = c.value;
        // The same value goes into every field of the rectangle, so where it stays in range the
        // position matches the size.
        ASSERT_EQ(run("v = " + v + " Game.getInstance():setViewport(Rectangle.new(v, v, v, v))"), "");
        EXPECT_EQ(glGetError(), c.error);
        GLint viewport[4] = {};
        glGetIntegerv(GL_VIEWPORT, viewport);
        EXPECT_EQ(viewport[2], c.width);
        EXPECT_EQ(viewport[3], c.height);
        // Only in the 0 and 12.75 cases do x and y come out equal to the width; the other cases
        // leave the position unchecked.
        if (c.width == 0 || c.width == 12)
        {
            EXPECT_EQ(viewport[0], c.width);
            EXPECT_EQ(viewport[1], c.width);
        }
    }
    // Puts back the viewport read before the loop, through the game rather than through GL
    // directly.
    game.setViewport(Rectangle(static_cast<float>(before[0]), static_cast<float>(before[1]),
                               static_cast<float>(before[2]), static_cast<float>(before[3])));
}

TEST_F(GraphicsMembersFromScriptsGLTest, BundlesCheckIndicesAndIds)
{
    writeFile("two.qmf", twoReferenceBundle());
    ASSERT_EQ(run("b = Bundle.create('two.qmf')"), "");
    // The table alone names two objects, so the count and the ids come from it even though no
    // object is stored.
    EXPECT_EQ(global("b:getObjectCount()"), "2");
    EXPECT_EQ(global("b:getObjectId(0) .. ',' .. b:getObjectId(1)"), "car,road");
    // The objects are 0 and 1, so index 2 is one past the last.
    expectRefused("b:getObjectId(2)", "Parameter 1: index 2 is out of range (2 objects).");
    expectRefused("b:loadNode('wheel')", "the bundle holds no object 'wheel'");
    expectRefused("b:loadScene('wheel')", "the bundle holds no object 'wheel'");
    expectRefused("b:loadFont('wheel')", "the bundle holds no object 'wheel'");
    expectRefused("b:loadMesh('wheel')", "the bundle holds no object 'wheel'");
    EXPECT_EQ(run("s = Scene.create('s') s:addNode('wheel') n = b:loadNode('wheel', s)"), "")
        << "a node the scene holds needs no record";
}

// Every index and count a script passes is checked first: a Lua error, never a read or write
// past the engine's arrays, an allocation of any size or a fatal report.
TEST_F(GraphicsMembersFromScriptsGLTest, IndicesAndCountsAreCheckedBeforeTheEngineSeesThem)
{
    // An untyped parameter, a fresh glyph and an emitter of 4 particles, which the refused calls
    // below must leave unchanged.
    ASSERT_EQ(run("p = MaterialParameter.new('u_x') glyph = Font.Glyph.new() "
                  "e = ParticleEmitter.create('spark.png', 'BLEND_OPAQUE', 4)"),
              "");
    // The counts asked for follow the sizes: a 2 by 2 RGBA image takes 2*2*4 = 16 values, and a
    // quad's 4 corners of 9 floats take 36. A negative count is refused and reported as given.
    const struct
    {
        const char* chunk;
        const char* error;
    } cases[] = {
        {"p:setSamplerArray({}, 2)", "Parameter 1 holds 0 values where 2 are needed."},
        {"p:setSamplerArray({}, -1)", "Parameter 1 holds 0 values where -1 are needed."},
        {"p:setSamplerArray({Vector2.new()}, 1)", "Failed to convert parameter 1"},
        {"MaterialParameter.new(nil)", "a material parameter needs a name"},
        {"glyph:uvs(4)", "Parameter 1: index 4 is out of range (4 texture coordinates)."},
        {"glyph:uvs(-1, 0)", "out of range (4 texture coordinates)."},
        {"e:getSpriteFrameTexCoords(1)", "frame 1 is out of range (count 1)"},
        {"e:getSpriteFrameTexCoords(-1)", "frame -1 is out of range (count 1)"},
        {"ParticleEmitter.frameGrid(5000, 1, 1, 4, 4)", "5000 frames where at most 4096 are taken"},
        {"Image.create(2, 2, 'RGBA', {1, 2, 3})", "Parameter 4 holds 3 values where 16 are needed."},
        {"Image.create(100000, 100000, 'RGBA')", "at most 16384 pixels on a side"},
        {"Image.create('missing.png')", "missing.png"},
        {"Font.create('f', 8, {Font.Glyph.new()}, 2, nil)", "Parameter 3 holds 1 values where 2 are needed."},
        {"SpriteBatch.fillQuadVertices(0, 0, 1, 1, 0, 0, 1, 1, Vector4.one(), Rectangle.new(0, 0, 2, 2), {1})",
         "Parameter 11 holds 1 values where 36 are needed."},
    };
    // Each chunk runs on its own, so one refusal does not stop the next case.
    for (const auto& c : cases)
        expectRefused(c.chunk, c.error);
    EXPECT_EQ(global("p:getType()"), "NONE") << "a refused array changes nothing";
}

} // namespace
