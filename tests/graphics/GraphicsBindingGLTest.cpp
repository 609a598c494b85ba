/*
 * Runs Lua scripts through the script fixture against a live GL context, checking that materials,
 * techniques, passes, parameters, state blocks, render-state enumerations and height fields can be
 * reached from scripts. Each test drives objects with `run`, which is expected to return an empty
 * string, and reads values back with `global`, which compares them in their printed form, so
 * numbers, booleans and nil appear as strings. At the end, globals are dropped and garbage is
 * collected so that script references do not outlive the test.
 */
#include "graphics/RenderState.h"
#include "graphics/StateBlock.h"
#include "script/ScriptFixture.h"
#include "support/GLContext.h"

#include <gtest/gtest.h>

using namespace tessera;

namespace
{

class GraphicsBindingGLTest : public test::ScriptFixture
{
protected:
    void SetUp() override
    {
        // A fatal failure here ends SetUp before the fixture or any file is made, and gtest then
        // skips the test body.
        ASSERT_TRUE(test::GLContext::require());
        test::ScriptFixture::SetUp();
        writeFile("shaders/flat.vert", "attribute vec4 a_position;\nuniform mat4 u_matrix;\n"
                                       "void main()\n{\n    gl_Position = u_matrix * a_position;\n}\n");
        writeFile("shaders/flat.frag", "uniform vec4 u_color;\nvoid main()\n{\n    gl_FragColor = u_color;\n}\n");
        // The material auto-binds u_matrix at material level and gives its single pass a
        // render-state block with blending on; the tests rely on the ids `plain` and `only`.
        writeFile("flat.material", "material\n{\n    u_matrix = WORLD_VIEW_PROJECTION_MATRIX\n"
                                   "    technique plain\n    {\n        pass only\n        {\n"
                                   "            vertexShader = shaders/flat.vert\n"
                                   "            fragmentShader = shaders/flat.frag\n"
                                   "            renderState\n            {\n                blend = true\n"
                                   "            }\n        }\n    }\n}\n");
    }

    void TearDown() override
    {
        test::ScriptFixture::TearDown();
        // Comes after the script fixture's teardown, so objects the scripts still held are gone
        // before RenderState::finalize runs.
        RenderState::finalize();
    }
};

TEST_F(GraphicsBindingGLTest, ScriptsLoadMaterialsAndReachEveryLevel)
{
    // One script walks material, technique, pass and parameter, adds an auto binding for `u_x`,
    // attaches a node, and binds and unbinds the pass.
    EXPECT_EQ(run("m = Material.create('flat.material') t = m:getTechnique() p = t:getPass('only') "
                  "c = p:getParameter('u_color') c:setVector4(Vector4.new(1, 0, 0, 1)) "
                  "p:setParameterAutoBinding('u_x', RenderState.VIEW_MATRIX) "
                  "n = Node.create('n') m:setNodeBinding(n) p:bind() p:unbind()"),
              "");
    EXPECT_EQ(global("t:getId()"), "plain");
    EXPECT_EQ(global("m:getTechniqueCount()"), "1");
    EXPECT_EQ(global("p:getId()"), "only");
    EXPECT_EQ(global("c:getName()"), "u_color");
    EXPECT_EQ(global("m:getParameter('u_matrix'):getName()"), "u_matrix");
    // Count 1: only the pass holds the block made from the renderState section.
    EXPECT_EQ(global("p:getStateBlock():getRefCount()"), "1");
    EXPECT_EQ(global("p:getVertexAttributeBinding()"), "nil");
    // The two parameters are `u_color`, fetched above, and `u_x`, which its auto binding adds at
    // once.
    EXPECT_EQ(global("p:getParameterCount()"), "2") << "the automatic binding applied at once";
    EXPECT_EQ(global("Material.create('missing.material')"), "nil");
    EXPECT_EQ(warnings().find("script") == std::string::npos, true) << warnings();
    // Dropping the globals and collecting releases the material and node before TearDown.
    EXPECT_EQ(run("m = nil n = nil collectgarbage()"), "");
}

TEST_F(GraphicsBindingGLTest, StateBlocksAndEnumerationsAreScriptable)
{
    // Settings are accepted as constants, as a state name with a value string, and as a constant's
    // name given as a string.
    EXPECT_EQ(run("b = RenderState.StateBlock.create() b:setBlend(true) b:setBlendSrc(RenderState.BLEND_SRC_ALPHA) "
                  "b:setState('depthFunc', 'lequal') b:setDepthFunction('DEPTH_GREATER')"),
              "");
    // Each enumeration reads back as its own name.
    EXPECT_EQ(global("RenderState.WORLD_VIEW_PROJECTION_MATRIX"), "WORLD_VIEW_PROJECTION_MATRIX");
    EXPECT_EQ(global("RenderState.CULL_FACE_SIDE_FRONT_AND_BACK"), "CULL_FACE_SIDE_FRONT_AND_BACK");
    EXPECT_EQ(global("RenderState.STENCIL_OP_INCR_WRAP"), "STENCIL_OP_INCR_WRAP");
    EXPECT_EQ(global("RenderState.FRONT_FACE_CW"), "FRONT_FACE_CW");
    EXPECT_EQ(global("MaterialParameter.SAMPLER_ARRAY"), "SAMPLER_ARRAY");
    EXPECT_EQ(global("b:getRefCount()"), "1");
    EXPECT_EQ(run("m = Material.create('flat.material') p = m:getTechnique():getPassByIndex(0) p:setStateBlock(b)"),
              "");
    // Attaching b to a pass adds one reference: 1 becomes 2.
    EXPECT_EQ(global("b:getRefCount()"), "2");
}

TEST_F(GraphicsBindingGLTest, HeightFieldsAreMadeAndReadFromScripts)
{
    // Two rows of 8-bit samples: 0 and 255 in the first row, 255 and 0 in the second.
    writeFile("ramp.raw", std::string("\x00\xff\xff\x00", 4));
    EXPECT_EQ(run("h = HeightField.createFromRAW('ramp.raw', 2, 2, 0, 10)"), "");
    EXPECT_EQ(global("h:getColumnCount()"), "2");
    EXPECT_EQ(global("h:getRowCount()"), "2");
    // Column 1 of row 0 is the 0xff byte, the top of the 0 to 10 range.
    EXPECT_EQ(global("h:getHeight(1, 0) == 10"), "true");
    // Midway between all four samples: (0 + 10 + 10 + 0) / 4 = 5.
    EXPECT_EQ(global("h:getHeight(0.5, 0.5) == 5"), "true");
    // Zero columns is refused with nil, while 3 by 4 is accepted.
    EXPECT_EQ(global("HeightField.create(0, 4)"), "nil");
    EXPECT_EQ(global("HeightField.create(3, 4):getColumnCount()"), "3");
    EXPECT_EQ(run("h = nil collectgarbage()"), "");
}

} // namespace
