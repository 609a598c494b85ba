/*
 * Compiles each built-in shader with each set of defines listed for it, in a live GL context. It
 * then checks that the built program exposes the attributes and uniforms each set relies on. For
 * every test the fixture points the resource path one level above the test resource folder, so
 * "res/shaders/..." resolves. It puts the earlier path back afterwards.
 */
#include "graphics/Effect.h"

#include "core/FileSystem.h"
#include "support/GLContext.h"

#include <gtest/gtest.h>

#include <string>

using tessera::Effect;
using tessera::FileSystem;

namespace
{

// The engine reads its shaders as "res/shaders/..." below the resource path.
class BuiltInShadersGLTest : public tessera::test::GLTest
{
protected:
    void SetUp() override
    {
        tessera::test::GLTest::SetUp();
        // Kept so TearDown can restore the path that later tests expect.
        _previous = FileSystem::getResourcePath();
        FileSystem::setResourcePath(TESSERA_RESOURCE_DIR "/../");
    }

    void TearDown() override { FileSystem::setResourcePath(_previous.c_str()); }

private:
    std::string _previous;
};

} // namespace

TEST_F(BuiltInShadersGLTest, EveryShaderCompilesWithEachOfItsDefines)
{
    // One program to check: defines in the ';'-separated form, e.g. "VERTEX_COLOR;LIGHTING", and
    // the names that must be active in the result, so a define set that loses a needed input shows
    // up as a missing name.
    struct Case
    {
        const char* name;
        const char* defines;
        std::vector<const char*> attributes;
        std::vector<const char*> uniforms;
    } cases[] = {
        {"sprite", nullptr, {"a_position", "a_texCoord", "a_color"}, {"u_projectionMatrix", "u_texture"}},
        {"font", nullptr, {"a_position", "a_texCoord", "a_color"}, {"u_projectionMatrix", "u_texture"}},
        {"font", "DISTANCE_FIELD", {"a_position"}, {"u_texture", "u_cutoff"}},
        {"colored", nullptr, {"a_position"}, {"u_worldViewProjectionMatrix", "u_diffuseColor"}},
        {"colored", "VERTEX_COLOR", {"a_position", "a_color"}, {"u_worldViewProjectionMatrix"}},
        {"colored",
         "VERTEX_COLOR;LIGHTING",
         {"a_position", "a_color", "a_normal"},
         {"u_inverseTransposeWorldMatrix", "u_ambientColor", "u_directionalLightColor", "u_directionalLightDirection"}},
        {"textured", nullptr, {"a_position", "a_texCoord"}, {"u_worldViewProjectionMatrix", "u_diffuseTexture"}},
        {"textured",
         "LIGHTING",
         {"a_normal"},
         {"u_inverseTransposeWorldMatrix", "u_ambientColor", "u_directionalLightColor", "u_directionalLightDirection"}},
    };
    for (const Case& c : cases)
    {
        // Names the shader and its defines in any failure, since one loop covers every case.
        SCOPED_TRACE(std::string(c.name) + " " + (c.defines ? c.defines : ""));
        const std::string vertex = std::string("res/shaders/") + c.name + ".vert";
        const std::string fragment = std::string("res/shaders/") + c.name + ".frag";
        // A failed compile or link ends the process inside createFromFile, so the checks below run
        // only on a built program.
        Effect* effect = Effect::createFromFile(vertex.c_str(), fragment.c_str(), c.defines);
        for (const char* attribute : c.attributes)
            EXPECT_GE(effect->getVertexAttribute(attribute), 0) << attribute;
        for (const char* uniform : c.uniforms)
            EXPECT_NE(effect->getUniform(uniform), nullptr) << uniform;
        // Drops the reference this case took, so every case leaves no effect behind.
        effect->release();
    }
}
