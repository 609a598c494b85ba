/*
 * Exercises Effect, the engine's shader program wrapper, in a live GL context. It covers caching
 * of file effects by paths and defines, and how defines, configured defines and includes shape the
 * compiled source. It also covers binding and the current effect, looking up uniforms and
 * attributes, writing uniform values and giving texture units to samplers. Failures end the
 * process in the factories but come back as a LoadError from the parse forms. SetUp writes the
 * shader files into a temporary folder, and draws on a full-screen quad are read back one pixel at
 * a time.
 */
#include "graphics/Effect.h"

#include "foundation/LoadError.h"
#include "graphics/GLDraw.h"
#include "math/Matrix.h"
#include "math/Vector2.h"
#include "math/Vector3.h"
#include "math/Vector4.h"
#include "support/RecordingGame.h"
#include "support/TempFolder.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>

using namespace graphicstest;
using tessera::Effect;
using tessera::Mesh;
using tessera::Uniform;
using tessera::test::TempFolder;

namespace
{

// Passes the 2D position straight through, so a full-screen quad covers every pixel.
const char* const POSITION_VERTEX_SHADER = R"(attribute vec2 a_position;
void main()
{
    gl_Position = vec4(a_position, 0.0, 1.0);
}
)";

// Turns on one color channel per define; BLUE_LEVEL must carry a value, as in "BLUE_LEVEL 1.0",
// because it is used as an expression.
const char* const COLOR_LIBRARY = R"(vec3 color()
{
    vec3 c = vec3(0.0);
#ifdef RED
    c.r = 1.0;
#endif
#ifdef GREEN
    c.g = 1.0;
#endif
#ifdef BLUE_LEVEL
    c.b = BLUE_LEVEL;
#endif
    return c;
})";

// The include is resolved from this file's folder: it lives in shaders/ and the library in
// shaders/lib/.
const char* const DEFINED_COLOR_FRAGMENT_SHADER = R"(#include "lib/color.glsl"
void main()
{
    gl_FragColor = vec4(color(), 1.0);
}
)";

class EffectGLTest : public tessera::test::GLTest
{
protected:
    EffectGLTest() : folder("effects") {}

    void SetUp() override
    {
        tessera::test::GLTest::SetUp();
        // The three files every colorEffect call reads; tests add their own files to the same
        // folder.
        folder.write("shaders/position.vert", POSITION_VERTEX_SHADER);
        folder.write("shaders/color.frag", DEFINED_COLOR_FRAGMENT_SHADER);
        folder.write("shaders/lib/color.glsl", COLOR_LIBRARY);
    }

    // Draws a full-screen quad on a cleared screen and returns the pixel at clip coordinates (0,
    // 0); the shaders here paint one flat color, so one pixel stands for the whole draw.
    Pixel drawFullScreen(Effect* effect)
    {
        Mesh* quad = Mesh::createQuadFullscreen();
        clearScreen();
        drawMesh(quad, effect);
        quad->release();
        return readClipPixel(0, 0);
    }

    /** Shaders that fail to compile (through an include) or to link, beside the working ones. */
    void writeBrokenShaders()
    {
        // undefinedThing makes every shader that includes this fail to compile, so broken.vert and
        // broken.frag both fail through the include.
        folder.write("shaders/lib/broken.glsl", "vec3 broken() { return undefinedThing; }");
        folder.write("shaders/broken.vert",
                     "#include \"lib/broken.glsl\"\nvoid main() { gl_Position = vec4(broken(), 1.0); }");
        folder.write("shaders/broken.frag",
                     "#include \"lib/broken.glsl\"\nvoid main() { gl_FragColor = vec4(broken(), 1.0); }");
        // Compiles on its own but reads a varying that position.vert never writes, so it fails
        // only when linked.
        folder.write("shaders/reads.frag", "varying vec3 v_never;\nvoid main() { gl_FragColor = vec4(v_never, 1.0); }");
    }

    Effect* colorEffect(const char* defines)
    {
        // Always the same two files, so two effects from here differ only in their defines.
        return Effect::createFromFile("shaders/position.vert", "shaders/color.frag", defines);
    }

    // Fixed: death tests run the fixture again in a child.
    TempFolder folder;
};

} // namespace

TEST_F(EffectGLTest, FileEffectsAreSharedPerPathsAndDefines)
{
    Effect* plain = colorEffect(nullptr);
    Effect* empty = colorEffect("");
    Effect* red = colorEffect("RED");
    // A null and an empty defines string make the same id, so the second call returns the cached
    // effect with its count raised to 2.
    EXPECT_EQ(plain, empty) << "null and empty defines make the same key";
    EXPECT_EQ(plain->getRefCount(), 2u);
    EXPECT_NE(red, plain);
    // The id joins both paths and the defines with ';', so it ends in ';' when the defines are
    // empty.
    EXPECT_STREQ(plain->getId(), "shaders/position.vert;shaders/color.frag;");
    EXPECT_STREQ(red->getId(), "shaders/position.vert;shaders/color.frag;RED");

    // The handle is taken first because red cannot be read after its last release.
    const GLuint program = red->getProgram();
    red->release();
    EXPECT_FALSE(glIsProgram(program)) << "the last release deletes the program";
    // A new effect with count 1 shows the released one was removed from the cache as well as
    // deleted.
    Effect* again = colorEffect("RED");
    EXPECT_EQ(again->getRefCount(), 1u) << "a released effect left the cache";
    again->release();
    // plain and empty are the same object, so these two releases match its two references.
    plain->release();
    empty->release();
}

TEST_F(EffectGLTest, DefinesAndIncludesShapeTheCompiledProgram)
{
    // Each set of defines with the pixel it must paint: ';' separates defines and a space gives
    // one a value, so "RED;BLUE_LEVEL 1.0" reads {255, 0, 255, 255}.
    struct Case
    {
        const char* defines;
        Pixel pixel;
    } cases[] = {
        {nullptr, {0, 0, 0, 255}},
        {"RED", {255, 0, 0, 255}},
        {"RED;BLUE_LEVEL 1.0", {255, 0, 255, 255}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.defines ? c.defines : "null");
        Effect* effect = colorEffect(c.defines);
        EXPECT_EQ(drawFullScreen(effect), c.pixel);
        effect->release();
    }
}

TEST_F(EffectGLTest, ConfiguredDefinesComeBeforeTheCallersOwn)
{
    // The configured GREEN and BLUE_LEVEL 0.0 join the caller's RED: red and green 1, blue 0,
    // which reads {255, 255, 0, 255}.
    folder.write("game.config", "graphics\n{\n    shaderDefines = GREEN;BLUE_LEVEL 0.0\n}\n");
    // Created only after game.config is written; the effect below is made while it lives.
    tessera::test::RecordingGame game;
    Effect* effect = colorEffect("RED");
    EXPECT_EQ(drawFullScreen(effect), (Pixel{255, 255, 0, 255}));
    effect->release();
}

TEST_F(EffectGLTest, BindMakesTheEffectCurrentUntilItIsDestroyed)
{
    Effect* first = Effect::createFromSource(POSITION_VERTEX_SHADER, "void main() { gl_FragColor = vec4(1.0); }");
    Effect* second = Effect::createFromSource(POSITION_VERTEX_SHADER, "void main() { gl_FragColor = vec4(0.5); }");
    // An effect built from source strings has an empty id, unlike the path-based id of a file
    // effect.
    EXPECT_STREQ(first->getId(), "");
    first->bind();
    EXPECT_EQ(Effect::getCurrentEffect(), first);
    second->bind();
    EXPECT_EQ(Effect::getCurrentEffect(), second);

    first->release();
    EXPECT_EQ(Effect::getCurrentEffect(), second) << "only the current effect's destruction clears it";
    second->release();
    EXPECT_EQ(Effect::getCurrentEffect(), nullptr);
    // Besides the engine's record, GL itself must report no program in use after the current
    // effect is destroyed.
    GLint program = -1;
    glGetIntegerv(GL_CURRENT_PROGRAM, &program);
    EXPECT_EQ(program, 0);
}

// Code of others may use programs of its own between two binds: each bind issues its program,
// also for the effect that is current already.
TEST_F(EffectGLTest, BindIssuesTheProgramEvenForTheCurrentEffect)
{
    Effect* effect = Effect::createFromSource(POSITION_VERTEX_SHADER, "void main() { gl_FragColor = vec4(1.0); }");
    // Used behind the engine's back, as code of others would.
    Effect* other = Effect::createFromSource(POSITION_VERTEX_SHADER, "void main() { gl_FragColor = vec4(0.5); }");
    // Covers both cases: no program, and another program put in use directly between the two
    // binds; either way the second bind must restore effect's program.
    for (GLuint inUse : {0u, other->getProgram()})
    {
        effect->bind();
        // Changes GL state without the engine's knowledge, so getCurrentEffect still names effect
        // here.
        glUseProgram(inUse);
        effect->bind();
        GLint program = -1;
        glGetIntegerv(GL_CURRENT_PROGRAM, &program);
        EXPECT_EQ(static_cast<GLuint>(program), effect->getProgram()) << "after program " << inUse;
        EXPECT_EQ(Effect::getCurrentEffect(), effect);
    }
    other->release();
    effect->release();
}

namespace
{

// Offsets the texture coordinates and transforms the position, so u_matrix and u_offset stay
// active.
const char* const UNIFORM_VERTEX_SHADER = R"(attribute vec2 a_position;
attribute vec2 a_texCoord;
uniform mat4 u_matrix;
uniform vec2 u_offset;
varying vec2 v_texCoord;
void main()
{
    v_texCoord = a_texCoord + u_offset;
    gl_Position = u_matrix * vec4(a_position, 0.0, 1.0);
}
)";

// Reads every uniform in main, so the compiler keeps them all active: sampler arrays, a vec4
// array, scalars and an int array.
const char* const UNIFORM_FRAGMENT_SHADER = R"(uniform sampler2D u_first;
uniform sampler2D u_many[4];
uniform sampler2D u_last;
uniform vec4 u_colors[3];
uniform float u_scale;
uniform vec3 u_tint;
uniform int u_flags[2];
varying vec2 v_texCoord;
void main()
{
    vec4 sampled = texture2D(u_first, v_texCoord) + texture2D(u_last, v_texCoord) + texture2D(u_many[0], v_texCoord)
        + texture2D(u_many[1], v_texCoord) + texture2D(u_many[2], v_texCoord) + texture2D(u_many[3], v_texCoord);
    gl_FragColor = sampled + u_colors[0] + u_colors[1] + u_colors[2]
        + vec4(u_tint * u_scale, float(u_flags[0] + u_flags[1]));
}
)";

} // namespace

TEST_F(EffectGLTest, ReadsAttributesAndUniformsUnderTheirBaseNames)
{
    Effect* effect = Effect::createFromSource(UNIFORM_VERTEX_SHADER, UNIFORM_FRAGMENT_SHADER);
    EXPECT_GE(effect->getVertexAttribute("a_position"), 0);
    EXPECT_GE(effect->getVertexAttribute("a_texCoord"), 0);
    // The vertex shader has no a_normal, so its lookup gives -1.
    EXPECT_EQ(effect->getVertexAttribute("a_normal"), -1);

    std::vector<std::string> names;
    // Lists the uniforms by index: arrays appear under their base names without "[0]", nine in
    // all, in name order.
    for (unsigned int i = 0; i < effect->getUniformCount(); ++i)
        names.push_back(effect->getUniform(i)->getName());
    EXPECT_EQ(names, (std::vector<std::string>{"u_colors", "u_first", "u_flags", "u_last", "u_many", "u_matrix",
                                               "u_offset", "u_scale", "u_tint"}));
    // One past the last index gives null.
    EXPECT_EQ(effect->getUniform(effect->getUniformCount()), nullptr);
    EXPECT_EQ(effect->getUniform("u_missing"), nullptr);
    EXPECT_EQ(effect->getUniform("u_colors")->getEffect(), effect);
    EXPECT_EQ(effect->getUniform("u_colors")->getType(), static_cast<unsigned>(GL_FLOAT_VEC4));

    // Asking for one array element makes a Uniform of its own, named with its index and typed like
    // the array. Later lookups return the same one, and it joins the list, taking the count from 9
    // to 10.
    Uniform* element = effect->getUniform("u_colors[2]");
    ASSERT_NE(element, nullptr);
    EXPECT_STREQ(element->getName(), "u_colors[2]");
    EXPECT_EQ(element->getType(), static_cast<unsigned>(GL_FLOAT_VEC4));
    EXPECT_EQ(effect->getUniform("u_colors[2]"), element) << "an element is made once";
    EXPECT_EQ(effect->getUniformCount(), 10u);
    // Index 7 is past the three elements of u_colors.
    EXPECT_EQ(effect->getUniform("u_colors[7]"), nullptr) << "past the end of the array";
    effect->release();
}

TEST_F(EffectGLTest, SetValueWritesEveryKindOfUniform)
{
    Effect* effect = Effect::createFromSource(UNIFORM_VERTEX_SHADER, UNIFORM_FRAGMENT_SHADER);
    // Bound before the writes; every value is then read back from GL by location rather than from
    // the engine.
    effect->bind();
    const GLuint program = effect->getProgram();
    // Reads count floats of the named uniform straight from the program, showing what setValue
    // handed to GL.
    auto floats = [&](const char* name, int count)
    {
        std::vector<float> values(static_cast<size_t>(count));
        glGetUniformfv(program, glGetUniformLocation(program, name), values.data());
        return values;
    };

    effect->setValue(effect->getUniform("u_scale"), 2.5f);
    EXPECT_EQ(floats("u_scale", 1), (std::vector<float>{2.5f}));
    effect->setValue(effect->getUniform("u_offset"), tessera::Vector2(1, 2));
    EXPECT_EQ(floats("u_offset", 2), (std::vector<float>{1, 2}));
    effect->setValue(effect->getUniform("u_tint"), tessera::Vector3(3, 4, 5));
    EXPECT_EQ(floats("u_tint", 3), (std::vector<float>{3, 4, 5}));
    const tessera::Vector4 colors[] = {{1, 2, 3, 4}, {5, 6, 7, 8}, {9, 10, 11, 12}};
    // The whole array goes through the base-name uniform; element 2 reading back (9, 10, 11, 12)
    // shows the third vector reached its place.
    effect->setValue(effect->getUniform("u_colors"), colors, 3);
    EXPECT_EQ(floats("u_colors[2]", 4), (std::vector<float>{9, 10, 11, 12}));
    // An element uniform writes at its own index: element 1 reads back (0, 1, 0, 1).
    effect->setValue(effect->getUniform("u_colors[1]"), tessera::Vector4(0, 1, 0, 1));
    EXPECT_EQ(floats("u_colors[1]", 4), (std::vector<float>{0, 1, 0, 1}));
    tessera::Matrix matrix;
    for (int i = 0; i < 16; ++i)
        matrix.m[i] = static_cast<float>(i);
    effect->setValue(effect->getUniform("u_matrix"), matrix);
    EXPECT_EQ(floats("u_matrix", 16), std::vector<float>(matrix.m, matrix.m + 16));
    const int flags[] = {3, 4};
    // Element 1 reading 4 shows both ints arrived through the int path.
    effect->setValue(effect->getUniform("u_flags"), flags, 2);
    GLint second = 0;
    glGetUniformiv(program, glGetUniformLocation(program, "u_flags[1]"), &second);
    EXPECT_EQ(second, 4);
    effect->release();
}

TEST_F(EffectGLTest, SamplersGetConsecutiveTextureUnitsArraysTakingOnePerElement)
{
    Effect* effect = Effect::createFromSource(UNIFORM_VERTEX_SHADER, UNIFORM_FRAGMENT_SHADER);
    // GL decides the order of active uniforms; whatever it is, the units must tile 0..5.
    std::vector<bool> taken(6, false);
    // Three sampler uniforms taking 1 + 4 + 1 = 6 units in all.
    for (const auto& sampler :
         std::vector<std::pair<const char*, unsigned>>{{"u_first", 1}, {"u_many", 4}, {"u_last", 1}})
    {
        SCOPED_TRACE(sampler.first);
        Uniform* uniform = effect->getUniform(sampler.first);
        ASSERT_NE(uniform, nullptr);
        EXPECT_EQ(uniform->getType(), static_cast<unsigned>(GL_SAMPLER_2D));
        // The unit a sampler uniform was given is what setting a sampler on it hands to GL.
        std::vector<tessera::Texture*> textures;
        // One 1x1 RGBA texture and one sampler for each unit the uniform takes.
        std::vector<const tessera::Texture::Sampler*> samplers;
        for (unsigned i = 0; i < sampler.second; ++i)
        {
            textures.push_back(tessera::Texture::create(tessera::Texture::RGBA, 1, 1, nullptr));
            samplers.push_back(tessera::Texture::Sampler::create(textures.back()));
        }
        effect->bind();
        effect->setValue(uniform, samplers.data(), sampler.second);
        std::vector<GLint> units(sampler.second, -1);
        for (unsigned i = 0; i < sampler.second; ++i)
        {
            const std::string element =
                std::string(sampler.first) + (sampler.second > 1 ? "[" + std::to_string(i) + "]" : "");
            glGetUniformiv(effect->getProgram(), glGetUniformLocation(effect->getProgram(), element.c_str()),
                           &units[i]);
            ASSERT_GE(units[i], 0);
            ASSERT_LT(units[i], 6);
            EXPECT_FALSE(taken[static_cast<size_t>(units[i])]) << "unit " << units[i] << " given twice";
            taken[static_cast<size_t>(units[i])] = true;
            // An array's units run on from its first element: u_many starting at 2 takes 2, 3, 4
            // and 5, and taken catches a unit handed out twice.
            EXPECT_EQ(units[i], units[0] + static_cast<GLint>(i));
            glActiveTexture(GL_TEXTURE0 + static_cast<GLenum>(units[i]));
            GLint bound = 0;
            glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
            // The texture bound on that unit must be the one given for that element.
            EXPECT_EQ(static_cast<GLuint>(bound), textures[i]->getHandle());
        }
        // Unit 0 is made active again so later GL calls do not land on the last unit checked.
        glActiveTexture(GL_TEXTURE0);
        for (unsigned i = 0; i < sampler.second; ++i)
        {
            // Sampler::create hands out const pointers; the cast is there only to release them.
            const_cast<tessera::Texture::Sampler*>(samplers[i])->release();
            textures[i]->release();
        }
    }
    // Between them the three uniforms used all six units once each.
    EXPECT_EQ(std::count(taken.begin(), taken.end(), true), 6);
    effect->release();
}

using EffectGLDeathTest = EffectGLTest;

// The failures end a child process, but the .err files it wrote stay on disk for this process to
// read.
TEST_F(EffectGLDeathTest, AFailedCompileLeavesTheExpandedSourceBesideTheShader)
{
    writeBrokenShaders();

    // A vertex compile failure exits with 255 and names the shader by its path in quotes.
    EXPECT_EXIT(Effect::createFromFile("shaders/broken.vert", "shaders/color.frag", "RED"),
                ::testing::ExitedWithCode(255),
                "tessera::Effect::createFromSource -- Compile failed for vertex shader 'shaders/broken.vert' with "
                "error '.+'\\.");
    // The include line is replaced by the library's text, and the main line ends with a newline.
    EXPECT_EQ(folder.read("shaders/broken.vert.err"),
              "vec3 broken() { return undefinedThing; }\nvoid main() { gl_Position = vec4(broken(), 1.0); }\n")
        << "the expanded source, without the defines";

    // A fragment failure has another message shape, with the path in parentheses.
    EXPECT_EXIT(Effect::createFromFile("shaders/position.vert", "shaders/broken.frag"), ::testing::ExitedWithCode(255),
                "Compile failed for fragment shader \\(shaders/broken.frag\\): .+");
    EXPECT_TRUE(folder.exists("shaders/broken.frag.err"));
    // Only the shader that failed leaves an error file; position.vert compiled and leaves none.
    EXPECT_FALSE(folder.exists("shaders/position.vert.err"));

    // reads.frag compiles but the link fails, and the message names both paths.
    EXPECT_EXIT(Effect::createFromFile("shaders/position.vert", "shaders/reads.frag"), ::testing::ExitedWithCode(255),
                "Linking program failed \\(shaders/position.vert,shaders/reads.frag\\): ");
    // A source effect is named by its source text where a file effect is named by its path.
    EXPECT_EXIT(Effect::createFromSource("void main() { nonsense }", "void main() {}"), ::testing::ExitedWithCode(255),
                "Compile failed for vertex shader 'void main\\(\\) \\{ nonsense \\}' with error");
    // A missing file fails while loading, before any compile.
    EXPECT_EXIT(Effect::createFromFile("shaders/absent.vert", "shaders/color.frag"), ::testing::ExitedWithCode(255),
                "Failed to load file: shaders/absent.vert");
}

// What the factories end the process for, the parse forms hand up: false, no effect, nothing
// cached and the bound program left alone; a failed compile still leaves its error file.
TEST_F(EffectGLTest, ParseFormsHandShaderFailuresUp)
{
    writeBrokenShaders();
    // An include with no closing quote, refused while includes are expanded.
    folder.write("shaders/quote.frag", "#include \"lib/color.glsl\n");
    // For each failure: the function reported as raising it, and the start of its message.
    const struct
    {
        const char* vertex;
        const char* fragment;
        const char* reporter;
        const char* message;
    } cases[] = {
        {"shaders/broken.vert", "shaders/color.frag", "tessera::Effect::createFromSource",
         "Compile failed for vertex shader 'shaders/broken.vert' with error '"},
        {"shaders/position.vert", "shaders/broken.frag", "tessera::Effect::createFromSource",
         "Compile failed for fragment shader (shaders/broken.frag): "},
        {"shaders/position.vert", "shaders/reads.frag", "tessera::Effect::createFromSource",
         "Linking program failed (shaders/position.vert,shaders/reads.frag): "},
        {"shaders/absent.vert", "shaders/color.frag", "tessera::FileSystem::readAll",
         "Failed to load file: shaders/absent.vert"},
        {"shaders/position.vert", "shaders/quote.frag", "tessera::replaceIncludes",
         "Compile failed for shader 'shaders/quote.frag' missing trailing \"."},
    };
    // The program in use before the failures, to show afterwards that none of them changed it.
    GLint program = 0;
    glGetIntegerv(GL_CURRENT_PROGRAM, &program);
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.fragment);
        for (int again = 0; again < 2; ++again) // a refused effect is not cached
        {
            Effect* effect = nullptr;
            tessera::LoadError error;
            // parseFile returns false and leaves effect null instead of ending the process.
            EXPECT_FALSE(Effect::parseFile(c.vertex, c.fragment, nullptr, &effect, &error));
            EXPECT_EQ(effect, nullptr);
            EXPECT_EQ(error.reporter, c.reporter);
            EXPECT_THAT(error.message, ::testing::StartsWith(c.message));
        }
    }
    EXPECT_TRUE(folder.exists("shaders/broken.vert.err"));
    EXPECT_TRUE(folder.exists("shaders/broken.frag.err"));

    Effect* effect = nullptr;
    tessera::LoadError error;
    // The parse form taking source text fails the same way and names the source text.
    EXPECT_FALSE(
        Effect::parse(nullptr, "void main() { nonsense }", nullptr, "void main() {}", nullptr, &effect, &error));
    EXPECT_EQ(effect, nullptr);
    EXPECT_THAT(error.message, ::testing::StartsWith("Compile failed for vertex shader 'void main() { nonsense }' "
                                                     "with error '"));
    GLint after = 0;
    glGetIntegerv(GL_CURRENT_PROGRAM, &after);
    EXPECT_EQ(after, program);
    // The failed compiles and links leave no GL error pending.
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}
