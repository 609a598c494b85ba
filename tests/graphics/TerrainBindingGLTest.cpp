/*
 * Runs scripts against the terrain bindings and compares what each returns, as text, with the
 * expected answer. The fixture needs a GL context and links the engine's resources into the script
 * folder. It then writes a nine-by-nine flat height map and a terrain file over it. TearDown
 * finalizes the render state only after the script fixture has gone.
 */
#include "graphics/RenderState.h"
#include "script/ScriptFixture.h"
#include "support/GLContext.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

using namespace tessera;

namespace
{

// The engine's material and shaders come from its "res" folder, linked into the script's folder.
class TerrainBindingGLTest : public test::ScriptFixture
{
protected:
    void SetUp() override
    {
        // Asserting first stops the test before the script fixture is set up when no GL context
        // can be had.
        ASSERT_TRUE(test::GLContext::require());
        test::ScriptFixture::SetUp();
        std::filesystem::create_directory_symlink(TESSERA_RESOURCE_DIR, _files.path() + "/res");
        // Nine by nine 8-bit samples, all 51: a flat field at a fifth of the height range.
        writeFile("flat.raw", std::string(81, '\x33'));
        // 16 units over 8 sample steps is 2 units a step with a height range of 10; patch size 4
        // cuts the 8 steps two by two, hence four patches.
        writeFile("flat.terrain", "terrain\n{\nsize = 16, 10, 16\npatchSize = 4\ndetailLevels = 2\n"
                                  "heightmap\n{\npath = flat.raw\nsize = 9, 9\n}\n}\n");
    }

    void TearDown() override
    {
        test::ScriptFixture::TearDown();
        RenderState::finalize();
    }
};

TEST_F(TerrainBindingGLTest, ScriptsLoadTerrainsPutThemOnNodesAndReadThem)
{
    EXPECT_EQ(run("t = Terrain.create('flat.terrain') n = Node.create('ground') n:setTerrain(t)"), "");
    EXPECT_EQ(global("t:getPatchCount()"), "4");
    EXPECT_EQ(global("t:getNode():getId()"), "ground");
    EXPECT_EQ(global("n:getTerrain():getPatchCount()"), "4");
    // A point far outside the terrain still answers, and the flat height is 51 / 255 * 10 = 2.
    EXPECT_EQ(global("t:getHeight(100, -3)"), "2");
    EXPECT_EQ(global("t:isFlagSet(Terrain.LEVEL_OF_DETAIL)"), "true");
    EXPECT_EQ(run("t:setFlag(Terrain.DEBUG_PATCHES, true)"), "");
    EXPECT_EQ(global("t:isFlagSet('DEBUG_PATCHES')"), "true");
    EXPECT_EQ(global("Terrain.FRUSTUM_CULLING"), "FRUSTUM_CULLING");
    EXPECT_EQ(global("t:getBoundingBox():getCenter():y()"), "1");
    EXPECT_EQ(global("t:getLocalScale():y()"), "10");
    EXPECT_EQ(global("t:getHeightField():getColumnCount()"), "9");

    // Patches run row by row, so index 3 is row 1, column 1. Its box spans grid columns 4 to 8;
    // centred and at 2 units a step, that is 0 to 8, with centre 4.
    EXPECT_EQ(global("t:getPatch(3):getRow()"), "1");
    EXPECT_EQ(global("t:getPatch(3):getColumn()"), "1");
    EXPECT_EQ(global("t:getPatch(3):getIndex()"), "3");
    EXPECT_EQ(global("t:getPatch(3):getMaterialCount()"), "2");
    EXPECT_EQ(global("t:getPatch(3):getBoundingBox(false):getCenter():x()"), "4");
    EXPECT_EQ(global("t:getPatch(3):getMaterial(1) ~= nil"), "true");
    // Without a scene there is no camera: nothing is drawn.
    EXPECT_EQ(global("t:draw()"), "0");
    EXPECT_EQ(global("t:draw(true)"), "0");
    EXPECT_EQ(global("t:applyLayer(0, nil, Vector2.new(1, 1), nil, 0)"), "false");
    EXPECT_EQ(global("t:applyLayer(0, '', Vector2.new(1, 1), nil, 0, 1, 1)"), "false");
    EXPECT_EQ(run("n:setTerrain(nil)"), "");
    EXPECT_EQ(global("t:getNode()"), "nil");
    EXPECT_EQ(global("Terrain.create('missing.terrain')"), "nil");
    EXPECT_EQ(run("t = nil n = nil collectgarbage()"), "");
}

TEST_F(TerrainBindingGLTest, ATerrainOverAScriptsHeightFieldLeavesTheScriptItsReference)
{
    EXPECT_EQ(run("h = HeightField.createFromRAW('flat.raw', 9, 9, 0, 5) "
                  "t = Terrain.create(h, Vector3.new(2, 1, 2), 8, 1, 0, nil, nil)"),
              "");
    // The script's reference and the terrain's make two; once the terrain is collected, only the
    // script's is left.
    EXPECT_EQ(global("h:getRefCount()"), "2");
    EXPECT_EQ(global("t:getPatchCount()"), "1");
    // 51 / 255 of the 0 to 5 range is 1, and the height scale here is 1.
    EXPECT_EQ(global("t:getHeight(0, 0)"), "1");
    EXPECT_EQ(run("t = nil collectgarbage()"), "");
    EXPECT_EQ(global("h:getRefCount()"), "1");
    EXPECT_EQ(run("h = nil collectgarbage()"), "");
}

} // namespace
