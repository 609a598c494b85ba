/*
 * Drives the sprite batch and font script bindings on a real GL context. The fixture's run()
 * returns a script's error text, which is empty on success, and global() returns an expression's
 * value as text. Both act on one script state, so variables set by one call are read by later
 * ones. SetUp copies the engine's shaders and a sample image under the fixture's folder before any
 * test runs a script.
 */
#include "graphics/RenderState.h"
#include "graphics/StateBlock.h"
#include "script/ScriptFixture.h"
#include "support/GLContext.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

using namespace tessera;

namespace
{

// Reads the whole file as bytes; a file that cannot be opened copies nothing and yields an empty
// string.
std::string readSource(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Scripts over the engine's own sprite and font shaders, copied below the fixture's folder.
class TextBindingGLTest : public test::ScriptFixture
{
protected:
    void SetUp() override
    {
        // Checked before the fixture is set up, so nothing is created when no GL context is
        // available.
        ASSERT_TRUE(test::GLContext::require());
        test::ScriptFixture::SetUp();
        for (const char* name : {"sprite.vert", "sprite.frag", "font.vert", "font.frag"})
            writeFile(std::string("res/shaders/") + name,
                      readSource(std::string(TESSERA_RESOURCE_DIR "/shaders/") + name));
        writeFile("sprite.png", readSource(TESSERA_RESOURCE_DIR "/../tests/fuzz/corpus/Image/rgba.png"));
    }

    void TearDown() override
    {
        test::ScriptFixture::TearDown();
        // Comes after the fixture's teardown, so the render state outlives the script state that
        // used it.
        RenderState::finalize();
    }
};

TEST_F(TextBindingGLTest, ScriptsDrawSpritesThroughTheirBatch)
{
    EXPECT_EQ(run("sb = SpriteBatch.create('sprite.png') sb:start() "
                  "white = Vector4.new(1, 1, 1, 1) "
                  "sb:draw(0, 0, 0, 10, 10, 0, 0, 1, 1, white) "
                  "sb:draw(0, 0, 0, 10, 10, 0, 0, 1, 1, white, true) "
                  "sb:draw(Rectangle.new(0, 0, 4, 4), Rectangle.new(0, 0, 1, 1)) "
                  "sb:draw(1, 1, 4, 4, 0, 0, 1, 1, white, Rectangle.new(0, 0, 2, 2)) "
                  "sb:draw(1, 1, 0, 4, 4, 0, 0, 1, 1, white, Vector2.new(0.5, 0.5), 1.0) "
                  "sb:draw(Vector3.new(0, 0, 0), Vector3.new(1, 0, 0), Vector3.new(0, 1, 0), 4, 4, 0, 0, 1, 1, "
                  "white, Vector2.new(0, 0), 0.5) "
                  "b = sb:getBatch()"),
              "");
    EXPECT_EQ(global("sb:isStarted()"), "true");
    EXPECT_EQ(global("b:getCapacity()"), "128");
    EXPECT_EQ(global("sb:getMaterial():getTechniqueCount()"), "1");
    EXPECT_EQ(global("sb:getStateBlock():getRefCount()"), "1");
    // 36 values for 4 vertices, 9 floats each, the same count the error below names as needed.
    EXPECT_EQ(run("quad = {} for i = 1, 36 do quad[i] = 0 end "
                  "SpriteBatch.fillQuadVertices(1, 2, 3, 4, 0, 0, 1, 1, Vector4.new(1, 1, 1, 1), quad) "
                  "b:add(quad, 4, {0, 1, 2, 3}, 4)"),
              "");
    // A table shorter than the vertices the batch would read is the script's error.
    EXPECT_EQ(run("b:add({1, 2}, 4)"), "Parameter 1 holds 2 values where 36 are needed.");
    EXPECT_EQ(run("b:add(quad, 4, {0, 1}, 4)"), "Parameter 3 holds 2 values where 4 are needed.");
    EXPECT_EQ(run("sb:finish()"), "");
    EXPECT_EQ(global("sb:isStarted()"), "false");
    // Dropping both references and collecting garbage releases the bound objects while the GL
    // context still exists.
    EXPECT_EQ(run("sb = nil b = nil collectgarbage()"), "");
}

TEST_F(TextBindingGLTest, AlignmentsCrossAsTheirNames)
{
    // A lowercase name is accepted, and the result prints as its uppercase constant name.
    EXPECT_EQ(global("Font.getJustify('align_vcenter_right')"), "ALIGN_VCENTER_RIGHT");
    EXPECT_EQ(global("Font.ALIGN_TOP_LEFT"), "ALIGN_TOP_LEFT");
    EXPECT_EQ(global("Font.DISTANCE_FIELD"), "DISTANCE_FIELD");
    EXPECT_EQ(global("Font.create('missing.qmf')"), "nil");
    EXPECT_NE(warnings().find("Failed to load font bundle 'missing.qmf'."), std::string::npos) << warnings();
}

} // namespace
