/*
 * Tests the Lua bindings for particle emitters and frame buffers under a live GL context. Before
 * each test the fixture copies the sprite shaders from the resource directory into the script's
 * file area, writes a white PNG and a particle file, and initializes FrameBuffer. Each test runs
 * Lua snippets with run, which the tests expect to return an empty string, and reads results back
 * as strings with global. Each test ends by setting its globals to nil, so the collectgarbage call
 * in TearDown can release the objects before the fixture and the graphics state are finalized.
 */
#include "graphics/FrameBuffer.h"
#include "graphics/ImageFiles.h"
#include "graphics/RenderState.h"
#include "script/ScriptFixture.h"
#include "support/GLContext.h"
#include "support/RecordingGame.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

using namespace tessera;

namespace
{

// Returns the file's bytes unchanged, because it opens the file in binary mode; a file that cannot
// be opened gives an empty string.
std::string readFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

class ParticleBindingGLTest : public test::ScriptFixture
{
protected:
    void SetUp() override
    {
        // Asserts the context first, so without GL the test stops before the script fixture or any
        // graphics state is set up.
        ASSERT_TRUE(test::GLContext::require());
        test::ScriptFixture::SetUp();
        game.setViewport(Rectangle(0, 0, 64, 64));
        // The emitters' sprite batches load these two shaders from res/shaders, so they must sit
        // in the fixture's files before any emitter is created.
        for (const char* shader : {"sprite.vert", "sprite.frag"})
            writeFile(std::string("res/shaders/") + shader,
                      readFile(std::string(TESSERA_RESOURCE_DIR "/shaders/") + shader));
        const imagefiles::Bytes png = imagefiles::whitePng();
        writeFile("spark.png", std::string(png.begin(), png.end()));
        // With a 5000 ms energy, particles emitted during a 1000 ms update are all still alive
        // afterwards, and the 8-particle cap bounds the count.
        writeFile("spark.particle", "particle\n{\nsprite\n{\npath = spark.png\nblending = ADDITIVE\n}\n"
                                    "particleCountMax = 8\nenergyMin = 5000\nenergyMax = 5000\n}\n");
        // FrameBuffer.create and getScreenshot in the scripts need the frame buffer system
        // initialized first.
        FrameBuffer::initialize();
    }

    void TearDown() override
    {
        // Collects garbage while the Lua state still exists, so objects whose globals were set to
        // nil are released before the fixture tears the state down and FrameBuffer and RenderState
        // are finalized.
        EXPECT_EQ(run("collectgarbage()"), "");
        test::ScriptFixture::TearDown();
        FrameBuffer::finalize();
        RenderState::finalize();
    }

    test::RecordingGame game;
};

TEST_F(ParticleBindingGLTest, ScriptsRunEmittersOnNodes)
{
    // The file sets no emission rate, so the file default of 10 per second applies: 1000 ms would
    // emit 10 particles, but the cap stops them at 8.
    EXPECT_EQ(run("e = ParticleEmitter.create('spark.particle') n = Node.create('n') n:setParticleEmitter(e) "
                  "e:start() e:update(1000) c = e:clone()"),
              "");
    EXPECT_EQ(global("e:getTextureBlending()"), "BLEND_ADDITIVE");
    EXPECT_EQ(global("ParticleEmitter.BLEND_MULTIPLIED"), "BLEND_MULTIPLIED");
    EXPECT_EQ(global("ParticleEmitter.getTextureBlendingFromString('OPAQUE')"), "BLEND_OPAQUE");
    EXPECT_EQ(global("e:getParticlesCount()"), "8");
    EXPECT_EQ(global("n:getParticleEmitter():getParticlesCount()"), "8");
    EXPECT_EQ(global("e:getNode():getId()"), "n");
    // The node was never added to a scene, so there is no camera and draw reports zero batch
    // draws.
    EXPECT_EQ(global("e:draw()"), "0") << "no scene, no camera: nothing drawn";
    // A clone copies the settings but starts with no particles.
    EXPECT_EQ(global("c:getParticlesCount()"), "0");
    EXPECT_EQ(global("c:getParticleCountMax()"), "8");
    EXPECT_EQ(run("e:setSpriteFrameCoords(2, {Rectangle.new(0, 0, 2, 2), Rectangle.new(2, 0, 2, 2)})"), "");
    EXPECT_EQ(global("e:getSpriteFrameCount()"), "2");
    // Four frames' worth of coordinates take four values each, so 2 frames need 8; a 4-value array
    // is rejected with a warning and the frames are left as they were.
    EXPECT_EQ(run("e:setSpriteTexCoords(2, {0, 1, 0.5, 0})"), "");
    EXPECT_EQ(global("e:getSpriteFrameCount()"), "2") << "too short an array is refused";
    EXPECT_NE(warnings().find("The array holds 4 values where 8 are needed."), std::string::npos) << warnings();
    // This overload takes a texture path, a blending name and a particle maximum instead of a
    // particle file.
    EXPECT_EQ(run("p = ParticleEmitter.create('spark.png', 'BLEND_OPAQUE', 3) p:setEmissionRate(20)"), "");
    EXPECT_EQ(global("p:getEmissionRate()"), "20");
    // Clears every global that holds an object, so TearDown's garbage collection can free them.
    EXPECT_EQ(run("e = nil c = nil p = nil n = nil"), "");
}

TEST_F(ParticleBindingGLTest, ScriptsRenderToTargetsAndTakeScreenshots)
{
    // bind returns the frame buffer that was bound before, so it can be rebound after the
    // screenshot of the 16x8 target is taken.
    EXPECT_EQ(run("f = FrameBuffer.create('off', 16, 8) d = DepthStencilTarget.create('ds', "
                  "DepthStencilTarget.DEPTH_STENCIL, 16, 8) f:setDepthStencilTarget(d) previous = f:bind() "
                  "shot = FrameBuffer.getScreenshot() previous:bind()"),
              "");
    EXPECT_EQ(global("previous:isDefault()"), "true");
    EXPECT_EQ(global("previous:getId()"), "defaultFrameBuffer");
    EXPECT_EQ(global("shot:getWidth() .. 'x' .. shot:getHeight()"), "16x8");
    EXPECT_EQ(global("shot:getFormat()"), "RGBA");
    EXPECT_EQ(global("FrameBuffer.getFrameBuffer('off'):getWidth()"), "16");
    EXPECT_EQ(global("f:getRenderTarget():getId()"), "off");
    EXPECT_EQ(global("RenderTarget.getRenderTarget('off'):getWidth()"), "16");
    // An index with no render target gives nil in Lua.
    EXPECT_EQ(global("f:getRenderTarget(99)"), "nil");
    EXPECT_EQ(global("d:isPacked()"), "true");
    EXPECT_EQ(global("f:getDepthStencilTarget():getFormat()"), "DEPTH_STENCIL");
    // Attaching a second render target at index 1 raises the count to 2; getScreenshot(image)
    // fills an existing 16x8 RGBA image instead of returning a new one.
    EXPECT_EQ(run("t = RenderTarget.create('extra', 16, 8) f:setRenderTarget(t, 1) "
                  "image = Image.create(16, 8, Image.RGBA) f:bind() FrameBuffer.getScreenshot(image) previous:bind()"),
              "");
    EXPECT_EQ(global("f:getRenderTargetCount()"), "2");
    EXPECT_EQ(run("f = nil d = nil t = nil shot = nil image = nil previous = nil"), "");
}

} // namespace
