/*
 * Tests loading, drawing, render state and cloning of materials against a live GL context, and the
 * vertex attribute bindings their passes draw through. The fixture writes the shaders and a small
 * PNG into a temporary folder, brings GL and the RenderState mirror back to matching defaults, and
 * creates one node that the draw helper binds before each draw. Most tests write a material text
 * through `load`, draw a fullscreen quad with `draw`, and compare pixels read back in clip
 * coordinates. Inputs that must stop the process run in gtest death tests, which match the fatal
 * report against a regex. Inputs that must be refused without ending the process go through
 * `Material::parse`, which returns false and fills a `LoadError`.
 */
#include "graphics/Material.h"

#include "foundation/LoadError.h"
#include "graphics/GLDraw.h"
#include "graphics/ImageFiles.h"
#include "graphics/MaterialParameter.h"
#include "graphics/Mesh.h"
#include "graphics/Model.h"
#include "graphics/Pass.h"
#include "graphics/RenderState.h"
#include "graphics/StateBlock.h"
#include "graphics/Technique.h"
#include "graphics/VertexAttributeBinding.h"
#include "scene/Node.h"
#include "scene/NodeCloneContext.h"
#include "support/LogCapture.h"
#include "support/TempFolder.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdlib>
#include <string>
#include <vector>

using namespace graphicstest;
using namespace tessera;
using tessera::test::LogCapture;
using tessera::test::TempFolder;

namespace
{

// Multiplies each position by the auto-bound world-view-projection matrix and passes the texture
// coordinate through unchanged, so an identity matrix leaves the fullscreen quad covering the
// whole screen.
const char* const MATERIAL_VERTEX_SHADER = R"(attribute vec4 a_position;
attribute vec2 a_texCoord;
uniform mat4 u_worldViewProjectionMatrix;
varying vec2 v_texCoord;
void main()
{
    gl_Position = u_worldViewProjectionMatrix * a_position;
    v_texCoord = a_texCoord;
}
)";

// Samples `u_texture` at the interpolated coordinate; with the NEAREST filters set in
// QUAD_MATERIAL, each screen quadrant shows exactly one texel of the 2 x 2 picture.
const char* const TEXTURED_FRAGMENT_SHADER = R"(uniform sampler2D u_texture;
varying vec2 v_texCoord;
void main()
{
    gl_FragColor = texture2D(u_texture, v_texCoord);
}
)";

/** Two techniques over one quad: a textured one (current) and a flat green one. */
const char* const QUAD_MATERIAL = R"(
material quad
{
    u_worldViewProjectionMatrix = WORLD_VIEW_PROJECTION_MATRIX

    technique textured
    {
        pass
        {
            vertexShader = shaders/plain.vert
            fragmentShader = shaders/textured.frag
            sampler u_texture
            {
                path = quadrants.png
                wrapS = CLAMP
                wrapT = CLAMP
                minFilter = NEAREST
                magFilter = NEAREST
            }
        }
    }

    technique flat
    {
        pass
        {
            vertexShader = shaders/plain.vert
            fragmentShader = shaders/color.frag
            u_color = 0, 1, 0, 1
        }
    }
}
)";

/** A 2 x 2 picture: red, green on top; blue, white below. */
imagefiles::Bytes quadrantPng()
{
    imagefiles::PngSpec spec;
    spec.pixels = {255, 0, 0, 0, 255, 0, 0, 0, 255, 255, 255, 255};
    return imagefiles::png(spec);
}

/** A pass with a material that blends or not, drawing a flat colour. */
std::string flatMaterial(const std::string& passState, const std::string& extra = "")
{
    // `extra` and then `passState` land inside the pass block, after a literal identity matrix, so
    // any renderState or sampler passed in sits at pass level; for example, `flatMaterial("")`
    // yields a pass with only the two shaders and the matrix.
    return "material\n{\n    technique\n    {\n        pass\n        {\n"
           "            vertexShader = shaders/plain.vert\n"
           "            fragmentShader = shaders/color.frag\n"
           "            u_worldViewProjectionMatrix = 1,0,0,0, 0,1,0,0, 0,0,1,0, 0,0,0,1\n" +
           extra + passState + "        }\n    }\n}\n";
}

// Every test starts from the same files and a GL state matching the mirror; the node exists for
// the whole test and is released in TearDown.
class MaterialGLTest : public tessera::test::GLTest
{
protected:
    MaterialGLTest() : folder("materials") {}

    void SetUp() override
    {
        tessera::test::GLTest::SetUp();
        folder.write("shaders/plain.vert", MATERIAL_VERTEX_SHADER);
        folder.write("shaders/color.frag", FLAT_FRAGMENT_SHADER);
        folder.write("shaders/textured.frag", TEXTURED_FRAGMENT_SHADER);
        folder.writeBytes("quadrants.png", quadrantPng());
        // GL back at its defaults, and a mirror that says so.
        RenderState::finalize();
        clearScreen();
        // These are the GL defaults for blend function and depth mask, set explicitly in case an
        // earlier test left them changed.
        glBlendFunc(GL_ONE, GL_ZERO);
        glDepthMask(GL_TRUE);
        RenderState::initialize();
        // One node per test, bound to the material by `draw` so that WORLD_VIEW_PROJECTION_MATRIX
        // has a node to resolve against.
        node = Node::create("quad");
    }

    void TearDown() override
    {
        // The null check covers a SetUp that stopped before the node was created.
        if (node)
            node->release();
        // GL back at the defaults the mirror records as changed, for the tests that follow.
        RenderState::StateBlock::restore(0);
        RenderState::finalize();
    }

    // Overwrites any file of the same name, so one test can reuse a file name with new contents.
    Material* load(const std::string& name, const std::string& text)
    {
        folder.write(name, text);
        return Material::create(name.c_str());
    }

    /** Draws the mesh's whole vertex range with the current technique's first pass. */
    void draw(Material* material, Mesh* mesh, int passIndex = 0)
    {
        // Looks up the pass in whichever technique is current at the moment of the call, so a
        // `setTechnique` between two draws changes what the second one uses.
        Pass* pass = material->getTechnique()->getPassByIndex(static_cast<unsigned int>(passIndex));
        // The vertex binding is made once per pass; a later call with another mesh keeps the first
        // mesh's binding.
        if (!pass->getVertexAttributeBinding())
        {
            VertexAttributeBinding* binding = VertexAttributeBinding::create(mesh, pass->getEffect());
            pass->setVertexAttributeBinding(binding);
            // The pass holds its own reference after `setVertexAttributeBinding`, so the one
            // returned by `create` is dropped here.
            binding->release();
        }
        // Rebinding on every draw lets auto-bound parameters resolve against the fixture's node
        // before the pass binds its uniforms.
        material->setNodeBinding(node);
        pass->bind();
        glDrawArrays(mesh->getPrimitiveType(), 0, static_cast<GLsizei>(mesh->getVertexCount()));
        pass->unbind();
    }

    // Fixed: death tests run the fixture again in a child.
    TempFolder folder;
    Node* node = nullptr;
};

} // namespace

// ---- the material file -------------------------------------------------------------------------

TEST_F(MaterialGLTest, ATexturedQuadDrawsThroughAMaterialFile)
{
    // QUAD_MATERIAL lists `textured` first, and the checks below expect the first technique in the
    // file to become current.
    Material* material = load("quad.material", QUAD_MATERIAL);
    ASSERT_NE(material, nullptr);
    ASSERT_EQ(material->getTechniqueCount(), 2u);
    EXPECT_STREQ(material->getTechnique()->getId(), "textured");
    EXPECT_STREQ(material->getTechniqueByIndex(1)->getId(), "flat");

    Mesh* quad = Mesh::createQuadFullscreen();
    draw(material, quad);
    // Each quadrant's centre shows one texel of the 2 x 2 picture, in the order the picture's doc
    // comment gives.
    EXPECT_EQ(readClipPixel(-0.5f, 0.5f), (Pixel{255, 0, 0, 255}));
    EXPECT_EQ(readClipPixel(0.5f, 0.5f), (Pixel{0, 255, 0, 255}));
    EXPECT_EQ(readClipPixel(-0.5f, -0.5f), (Pixel{0, 0, 255, 255}));
    EXPECT_EQ(readClipPixel(0.5f, -0.5f), (Pixel{255, 255, 255, 255}));

    // An id that matches no technique leaves the current one as it was rather than clearing it.
    material->setTechnique("missing");
    EXPECT_STREQ(material->getTechnique()->getId(), "textured") << "an unknown id changes nothing";
    material->setTechnique("flat");
    clearScreen();
    draw(material, quad);
    EXPECT_EQ(readClipPixel(0.0f, 0.0f), (Pixel{0, 255, 0, 255}));

    quad->release();
    material->release();
}

namespace
{

// Used as the pass callback: records every pass id it is shown, in order, and returns the define
// string to add to that pass.
std::string appendDefines(Pass* pass, void* cookie)
{
    static_cast<std::vector<std::string>*>(cookie)->push_back(pass->getId());
    // Only the pass named `second` gets `EXTRA`; every other pass gets an empty string.
    return std::string(pass->getId()) == "second" ? "EXTRA" : "";
}

} // namespace

TEST_F(MaterialGLTest, LoadOrderTypedParametersAndThePassCallback)
{
    // The file mixes typed literals, a vector that fails to parse and an auto-binding word, with a
    // renderState both at material level and inside the second pass.
    Material* material = load("order.material", R"(
material
{
    renderState
    {
        blend = true
    }
    technique first
    {
        u_number = 0.25
        u_pair = 1, 2
        u_triple = 1, 2, 3
        u_quad = 1, 2, 3, 4
        u_broken = 1, x
        u_matrix = 1,0,0,0, 0,1,0,0, 0,0,1,0, 0,0,0,1
        u_auto = WORLD_MATRIX
        pass first
        {
            vertexShader = shaders/plain.vert
            fragmentShader = shaders/color.frag
            defines = ONE
        }
        pass second
        {
            vertexShader = shaders/plain.vert
            fragmentShader = shaders/color.frag
            renderState
            {
                depthTest = true
            }
        }
    }
    technique second
    {
    }
}
)");
    ASSERT_NE(material, nullptr);
    // The first load checks that the file loads without a callback; the second load below is the
    // one under test.
    material->release();

    std::vector<std::string> passes;
    // The callback fires once per pass, in file order, and is never called for the empty technique
    // `second`.
    material = Material::create("order.material", appendDefines, &passes);
    EXPECT_EQ(passes, (std::vector<std::string>{"first", "second"}));
    EXPECT_EQ(material->getStateBlock()->getOverrideBits(), 0x1u) << "the material's own state comes first";
    ASSERT_EQ(material->getTechniqueCount(), 2u);
    Technique* technique = material->getTechnique();
    EXPECT_STREQ(technique->getId(), "first");

    struct Expected
    {
        const char* name;
        MaterialParameter::Type type;
    } expected[] = {
        {"u_number", MaterialParameter::FLOAT},   {"u_pair", MaterialParameter::VECTOR2},
        {"u_triple", MaterialParameter::VECTOR3}, {"u_quad", MaterialParameter::VECTOR4},
        {"u_matrix", MaterialParameter::MATRIX},
    };
    // `u_broken` and `u_auto` are absent from the count, and the remaining five keep their order
    // from the file.
    ASSERT_EQ(technique->getParameterCount(), 5u) << "a vector that does not parse and a word make no parameter";
    for (unsigned int i = 0; i < 5; ++i)
    {
        EXPECT_STREQ(technique->getParameterByIndex(i)->getName(), expected[i].name);
        EXPECT_EQ(technique->getParameterByIndex(i)->getType(), expected[i].type) << expected[i].name;
    }
    // Binding a node is what turns the auto-binding word into a parameter; before it, `u_auto` is
    // not among the five.
    material->setNodeBinding(node);
    EXPECT_EQ(technique->getParameter("u_auto")->getType(), MaterialParameter::METHOD);

    // The first pass keeps the `ONE` from its own defines even though the callback returned an
    // empty string for it.
    EXPECT_STREQ(technique->getPass("first")->getEffect()->getId(), "shaders/plain.vert;shaders/color.frag;ONE");
    // The second pass has no defines in the file, so its effect id ends with the `EXTRA` the
    // callback supplied.
    EXPECT_STREQ(technique->getPass("second")->getEffect()->getId(), "shaders/plain.vert;shaders/color.frag;EXTRA");
    EXPECT_EQ(technique->getPass("second")->getStateBlock()->getOverrideBits(), 0x8u);
    // An unknown pass id gives null rather than a fallback.
    EXPECT_EQ(technique->getPass("third"), nullptr);
    material->release();
}

TEST_F(MaterialGLTest, AMissingFileWarnsAndGivesNull)
{
    LogCapture warnings;
    // A missing file is not fatal: create returns null and logs a warning naming the file.
    EXPECT_EQ(Material::create("nowhere.material"), nullptr);
    EXPECT_NE(
        warnings.text().find("tessera::Material::create -- Failed to create material from file: nowhere.material"),
        std::string::npos);
}

TEST_F(MaterialGLTest, HostileFilesEndInCleanReports)
{
    // Lacks minFilter, magFilter and the closing brace; the minFilter case appends the last two.
    const std::string sampler = "sampler u_texture\n{\npath = quadrants.png\nwrapS = REPEAT\nwrapT = REPEAT\n";
    struct Case
    {
        const char* name;
        std::string text;
        const char* report;
    } cases[] = {
        {"wrong namespace", "materials\n{\n}\n",
         "tessera::Material::create -- Properties object must be non-null and have namespace equal to 'material'\\."},
        {"empty file", "",
         "tessera::Material::create -- Properties object must be non-null and have namespace equal to 'material'\\."},
        {"unknown state key", flatMaterial("renderState\n{\nblending = true\n}\n"),
         "Unsupported render state string 'blending'\\."},
        {"unknown state value", flatMaterial("renderState\n{\ndepthFunc = SOMETIMES\n}\n"),
         "tessera::parseDepthFunc -- Unsupported depth function value \\(SOMETIMES\\)"},
        {"pass without shaders", "material\n{\ntechnique t\n{\npass p\n{\n}\n}\n}\n",
         "tessera::Material::loadPass -- Pass 'p' is missing its vertexShader or fragmentShader\\. \\(technique "
         "'t'\\)"},
        {"sampler without id", flatMaterial("sampler\n{\npath = quadrants.png\n}\n"),
         "Texture sampler is missing required uniform name\\."},
        {"sampler without file", flatMaterial("sampler u_texture\n{\npath = nothing.png\n}\n"),
         "Texture sampler 'u_texture' is missing required image file path\\."},
        {"sampler without minFilter", flatMaterial(sampler + "magFilter = LINEAR\n}\n"),
         "tessera::parseTextureFilterMode -- Texture filter mode string must be non-null and non-empty\\."},
        {"sampler with odd wrap", flatMaterial("sampler u_texture\n{\npath = quadrants.png\nwrapS = repeat\n}\n"),
         "tessera::parseTextureWrapMode -- Unsupported texture wrap mode string \\('repeat'\\)\\."},
        {"missing shader file",
         "material\n{\ntechnique\n{\npass\n{\nvertexShader = none.vert\nfragmentShader = "
         "none.frag\n}\n}\n}\n",
         "tessera::FileSystem::readAll -- Failed to load file: none\\.vert"},
    };
    // Each case writes the same file name, so every child process reads only that case's text.
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        folder.write("hostile.material", c.text);
        // Each body runs in a child process; the child must exit with code 255 and print the
        // expected report, which is matched as a regex and therefore escapes dots and parentheses.
        EXPECT_EXIT(
            {
                Material::create("hostile.material");
                std::exit(0);
            },
            ::testing::ExitedWithCode(255), c.report);
    }
}

// A sampler's texture that cannot be read refuses the material through its parser, at whichever
// level it sits; what was built up to it is let go of (the leak checker sees it).
TEST_F(MaterialGLTest, AnUnreadableSamplerTextureComesBackFromTheParser)
{
    // All filters and wraps are valid, so the only failure left is reading the texture itself.
    const std::string sampler = "sampler u_texture\n{\npath = picture.tga\nwrapS = REPEAT\nwrapT = REPEAT\n"
                                "minFilter = LINEAR\nmagFilter = LINEAR\n}\n";
    const struct
    {
        const char* name;
        std::string text;
    } cases[] = {
        {"material", "material\n{\n" + sampler + "technique\n{\n}\n}\n"},
        {"technique", "material\n{\ntechnique\n{\n" + sampler + "}\n}\n"},
        {"pass", flatMaterial(sampler)},
    };
    // A `.tga` file whose bytes no loader accepts, so texture creation fails on contents and not
    // on a missing path.
    folder.write("picture.tga", "not a texture any loader reads");
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        folder.write("unreadable.material", c.text);
        Material* material = nullptr;
        LoadError error;
        // Unlike `create` in the death tests, `parse` reports through its return value and leaves
        // the output pointer null.
        EXPECT_FALSE(Material::parse("unreadable.material", &material, &error));
        EXPECT_EQ(material, nullptr);
        EXPECT_EQ(error.reporter, "tessera::Texture::create");
        EXPECT_EQ(error.message, "Failed to load texture from file 'picture.tga'.");
    }
}

// A material file naming a shader that does not read, expand or compile is the material
// reader's refusal, not the end of the process.
TEST_F(MaterialGLTest, AShaderThatFailsComesBackFromTheParser)
{
    // `undefinedThing` makes the fragment shader fail to compile while the file itself reads
    // without error.
    folder.write("shaders/broken.frag", "void main() { gl_FragColor = undefinedThing; }");
    // Uses an angle-bracket include, which the include expander refuses because it does not start
    // with a quote.
    folder.write("shaders/quote.frag", "#include <x.glsl>\nvoid main() { gl_FragColor = vec4(1.0); }");
    const struct
    {
        const char* fragmentShader;
        const char* reporter;
        const char* message;
    } cases[] = {
        {"shaders/broken.frag", "tessera::Effect::createFromSource",
         "Compile failed for fragment shader (shaders/broken.frag): "},
        {"shaders/absent.frag", "tessera::FileSystem::readAll", "Failed to load file: shaders/absent.frag"},
        {"shaders/quote.frag", "tessera::replaceIncludes",
         "Compile failed for shader 'shaders/quote.frag' missing leading \"."},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.fragmentShader);
        folder.write("shader.material", std::string("material\n{\ntechnique\n{\npass\n{\n"
                                                    "vertexShader = shaders/plain.vert\nfragmentShader = ") +
                                            c.fragmentShader + "\n}\n}\n}\n");
        Material* material = nullptr;
        LoadError error;
        EXPECT_FALSE(Material::parse("shader.material", &material, &error));
        EXPECT_EQ(material, nullptr);
        EXPECT_EQ(error.reporter, c.reporter);
        EXPECT_THAT(error.message, ::testing::StartsWith(c.message));
    }
}

TEST_F(MaterialGLTest, ParentNamespacesThatLoopOrAreMissingDoNotCrash)
{
    // A two-material loop, a material that names itself as parent, and a parent that does not
    // exist.
    const char* texts[] = {
        "material a : b\n{\n}\nmaterial b : a\n{\n}\n",
        "material a : a\n{\n}\n",
        "material a : nothing\n{\ntechnique\n{\n}\n}\n",
    };
    for (const char* text : texts)
    {
        SCOPED_TRACE(text);
        folder.write("parents.material", text);
        // Either a clean fatal report or a material; never a crash.
        EXPECT_EXIT(
            {
                Material* material = Material::create("parents.material");
                if (material)
                    material->release();
                std::exit(material ? 0 : 3);
            },
            [](int status) { return WIFEXITED(status); }, "");
    }
}

TEST_F(MaterialGLTest, OnlyALowerCaseTrueMipmapsASamplersTexture)
{
    struct Case
    {
        const char* mipmap; // null: no key
        bool mipmapped;
    };
    // Only the exact lowercase `true` enables mipmapping; other spellings, a digit and a missing
    // key all give a texture without mipmaps.
    const std::vector<Case> cases = {
        {"true", true}, {"TRUE", false}, {"True", false}, {"1", false}, {nullptr, false},
    };
    for (size_t i = 0; i < cases.size(); ++i)
    {
        const Case& c = cases[i];
        SCOPED_TRACE(c.mipmap ? c.mipmap : "(none)");
        // A picture of its own per case: textures are cached by path.
        const std::string picture = "mip" + std::to_string(i) + ".png";
        folder.writeBytes(picture, quadrantPng());
        std::string sampler = "sampler u_texture\n{\npath = " + picture +
                              "\nwrapS = CLAMP\nwrapT = CLAMP\nminFilter = NEAREST\nmagFilter = NEAREST\n";
        if (c.mipmap)
            sampler += std::string("mipmap = ") + c.mipmap + "\n";
        // Each case gets its own material file as well, named after the case index.
        Material* material = load("mip" + std::to_string(i) + ".material", flatMaterial(sampler + "}\n"));
        ASSERT_NE(material, nullptr);
        const Texture::Sampler* made =
            material->getTechnique()->getPassByIndex(0)->getParameter("u_texture")->getSampler();
        ASSERT_NE(made, nullptr);
        EXPECT_EQ(made->getTexture()->isMipmapped(), c.mipmapped);
        material->release();
    }
}

TEST_F(MaterialGLTest, AShaderNamingItsFirstTextureCoordinatesWithTheDigitZeroStillGetsThem)
{
    folder.write("shaders/zero.vert", R"(attribute vec4 a_position;
attribute vec2 a_texCoord0;
uniform mat4 u_worldViewProjectionMatrix;
varying vec2 v_texCoord;
void main()
{
    gl_Position = u_worldViewProjectionMatrix * a_position;
    v_texCoord = a_texCoord0;
}
)");
    std::string text = QUAD_MATERIAL;
    // `find` returns the first occurrence, which lies in the textured technique, so only that pass
    // switches to the shader using `a_texCoord0`.
    text.replace(text.find("shaders/plain.vert"), std::string("shaders/plain.vert").size(), "shaders/zero.vert");
    Material* material = load("zero.material", text);
    ASSERT_NE(material, nullptr);
    Mesh* quad = Mesh::createQuadFullscreen();
    // The quad's texture coordinates reach `a_texCoord0`, so the four quadrants match the test
    // that used `a_texCoord`.
    draw(material, quad);
    // The picture's four quadrants where the texture coordinates put them.
    EXPECT_EQ(readClipPixel(-0.5f, 0.5f), (Pixel{255, 0, 0, 255}));
    EXPECT_EQ(readClipPixel(0.5f, 0.5f), (Pixel{0, 255, 0, 255}));
    EXPECT_EQ(readClipPixel(-0.5f, -0.5f), (Pixel{0, 0, 255, 255}));
    EXPECT_EQ(readClipPixel(0.5f, -0.5f), (Pixel{255, 255, 255, 255}));
    quad->release();
    material->release();
}

TEST_F(MaterialGLTest, ASamplerWithoutMinFilterIsFatal)
{
    // Has `mipmap = TRUE` but no minFilter; the missing filter is what stops the process, not the
    // mipmap spelling.
    folder.write("sampler.material", flatMaterial("sampler u_texture\n{\npath = quadrants.png\nwrapS = CLAMP\n"
                                                  "wrapT = CLAMP\nmagFilter = NEAREST\nmipmap = TRUE\n}\n"));
    EXPECT_EXIT(Material::create("sampler.material"), ::testing::ExitedWithCode(255),
                "tessera::parseTextureFilterMode -- Texture filter mode string must be non-null and non-empty\\.");
}

// ---- render state against GL -------------------------------------------------------------------

TEST_F(MaterialGLTest, BlendingFollowsThePassesAndRepeatedBindsSendNothing)
{
    // The blend state is inside the pass block, because `flatMaterial` puts passState there.
    Material* blended =
        load("blended.material",
             flatMaterial("renderState\n{\nblend = true\nsrcBlend = SRC_ALPHA\ndstBlend = ONE_MINUS_SRC_ALPHA\n}\n"));
    Material* plain = load("plain.material", flatMaterial(""));
    Pass* blendPass = blended->getTechnique()->getPassByIndex(0);
    Pass* plainPass = plain->getTechnique()->getPassByIndex(0);

    blendPass->bind();
    EXPECT_TRUE(glIsEnabled(GL_BLEND));
    GLint source = 0;
    glGetIntegerv(GL_BLEND_SRC_RGB, &source);
    EXPECT_EQ(source, GL_SRC_ALPHA);
    // The default block's override bits record which states the mirror holds changed from GL's
    // defaults.
    EXPECT_EQ(RenderState::StateBlock::getDefault()->getOverrideBits(), 0x3u);

    // GL changed behind the engine's back: a second bind of the same pass finds nothing to send.
    glDisable(GL_BLEND);
    blendPass->bind();
    // The mirror matched what the pass asked for, so the second bind sent no call and GL stays
    // disabled.
    EXPECT_FALSE(glIsEnabled(GL_BLEND)) << "the repeated bind issued no state call";
    // Puts GL back in line with the mirror before the next bind.
    glEnable(GL_BLEND);

    // The plain pass has no state blocks at any level, so binding it restores every overridden
    // state to its default, blend source included.
    plainPass->bind();
    EXPECT_FALSE(glIsEnabled(GL_BLEND)) << "a chain without blocks puts blending back";
    glGetIntegerv(GL_BLEND_SRC_RGB, &source);
    EXPECT_EQ(source, GL_ONE);
    EXPECT_EQ(RenderState::StateBlock::getDefault()->getOverrideBits(), 0x0u);

    // The pass's level has the last word over its material's.
    blended->getStateBlock()->setBlend(false);
    // Depth test has no pass-level setting, so the material's value applies.
    blended->getStateBlock()->setDepthTest(true);
    blendPass->bind();
    EXPECT_TRUE(glIsEnabled(GL_BLEND));
    EXPECT_TRUE(glIsEnabled(GL_DEPTH_TEST));
    // The plain pass puts the depth test back off, since no level of its chain asks for it.
    plainPass->bind();
    EXPECT_FALSE(glIsEnabled(GL_DEPTH_TEST));

    blended->release();
    plain->release();
}

// A model keeps the passes of its material's current technique from draw to draw: switching
// the technique between two draws switches what the second draws with.
TEST_F(MaterialGLTest, AModelDrawsWithTheTechniqueCurrentAtEachDraw)
{
    // One pass body with an identity matrix; each technique appends its own `u_color` and closes
    // the block.
    const std::string pass = "        pass\n        {\n"
                             "            vertexShader = shaders/plain.vert\n"
                             "            fragmentShader = shaders/color.frag\n"
                             "            u_worldViewProjectionMatrix = 1,0,0,0, 0,1,0,0, 0,0,1,0, 0,0,0,1\n";
    Material* material = load("techniques.material", "material\n{\n    technique red\n    {\n" + pass +
                                                         "            u_color = 1,0,0,1\n        }\n    }\n"
                                                         "    technique green\n    {\n" +
                                                         pass + "            u_color = 0,1,0,1\n        }\n    }\n}\n");
    ASSERT_NE(material, nullptr);
    Mesh* quad = Mesh::createQuadFullscreen();
    // The model keeps its own reference to the mesh and material, and the test still releases its
    // own three at the end.
    Model* model = Model::create(quad);
    model->setMaterial(material);

    const struct
    {
        const char* technique;
        Pixel pixel;
    } draws[] = {{"red", {255, 0, 0, 255}}, {"green", {0, 255, 0, 255}}, {"red", {255, 0, 0, 255}}};
    for (const auto& d : draws)
    {
        SCOPED_TRACE(d.technique);
        // Switching back to `red` on the third draw checks that the model does not keep the passes
        // it drew with the last time.
        material->setTechnique(d.technique);
        clearScreen();
        model->draw();
        EXPECT_EQ(readClipPixel(0.0f, 0.0f), d.pixel);
    }

    model->release();
    quad->release();
    material->release();
}

TEST_F(MaterialGLTest, AStateBlockBindAppliesOnlyItsOwnStates)
{
    RenderState::StateBlock* blending = RenderState::StateBlock::create();
    blending->setBlend(true);
    RenderState::StateBlock* depthTesting = RenderState::StateBlock::create();
    depthTesting->setDepthTest(true);

    blending->bind();
    // Binding a lone block sets only the states it names; the blending enabled by the first block
    // stays on.
    depthTesting->bind();
    EXPECT_TRUE(glIsEnabled(GL_BLEND)) << "the second block leaves blending alone";
    EXPECT_TRUE(glIsEnabled(GL_DEPTH_TEST));
    EXPECT_EQ(RenderState::StateBlock::getDefault()->getOverrideBits(), 0x9u);

    // A pass's chain still puts back what none of its levels asks for.
    Material* plain = load("plain.material", flatMaterial(""));
    // A pass binds its whole chain, so states that no level sets go back to default.
    plain->getTechnique()->getPassByIndex(0)->bind();
    EXPECT_FALSE(glIsEnabled(GL_BLEND));
    EXPECT_FALSE(glIsEnabled(GL_DEPTH_TEST));
    EXPECT_EQ(RenderState::StateBlock::getDefault()->getOverrideBits(), 0x0u);

    plain->release();
    depthTesting->release();
    blending->release();
}

TEST_F(MaterialGLTest, AClearTurnsDepthWritesBackOn)
{
    Material* material = load("nodepth.material", flatMaterial("renderState\n{\ndepthWrite = false\n}\n"));
    material->getTechnique()->getPassByIndex(0)->bind();
    GLboolean mask = GL_TRUE;
    glGetBooleanv(GL_DEPTH_WRITEMASK, &mask);
    EXPECT_EQ(mask, GL_FALSE);
    // Turns depth writes on directly, as a clear needs, and clears the 0x10 bit that the
    // depth-write override held in the mirror.
    RenderState::StateBlock::enableDepthWrite();
    glGetBooleanv(GL_DEPTH_WRITEMASK, &mask);
    EXPECT_EQ(mask, GL_TRUE);
    EXPECT_EQ(RenderState::StateBlock::getDefault()->getOverrideBits() & 0x10u, 0u);
    material->release();
}

TEST_F(MaterialGLTest, AParameterTheEffectLacksWarnsOnce)
{
    // `u_missing` is given as extra text in the pass, but the flat shader has no such uniform.
    Material* material = load("missing.material", flatMaterial("", "u_missing = 2\nu_color = 1, 0, 0, 1\n"));
    Pass* pass = material->getTechnique()->getPassByIndex(0);
    LogCapture warnings;
    pass->bind();
    pass->bind();
    pass->bind();
    const std::string report = "tessera::MaterialParameter::bind -- Material parameter for uniform 'u_missing' not "
                               "found in effect: 'shaders/plain.vert;shaders/color.frag;'.";
    // Looking again from one past the first match proves the report was logged once across all
    // three binds.
    const size_t first = warnings.text().find(report);
    EXPECT_NE(first, std::string::npos);
    EXPECT_EQ(warnings.text().find(report, first + 1), std::string::npos);

    // A parameter without a value is reported once too, and sends nothing.
    pass->getParameter("u_color")->setValue(static_cast<const Texture::Sampler*>(nullptr));
    warnings.clear();
    pass->bind();
    pass->bind();
    // The exact count of three log calls across the two binds shows the repeated bind adds no
    // further reports.
    EXPECT_EQ(warnings.calls().size(), 3u) << warnings.text();
    EXPECT_NE(warnings.text().find("Material parameter value not set for: 'u_color'"), std::string::npos);
    material->release();
}

TEST_F(MaterialGLTest, ParametersReachTheirUniforms)
{
    Material* material = load("color.material", flatMaterial(""));
    Pass* pass = material->getTechnique()->getPassByIndex(0);
    Mesh* quad = Mesh::createQuadFullscreen();
    struct Case
    {
        Vector4 color;
        Pixel pixel;
    } cases[] = {{Vector4(1, 0, 0, 1), {255, 0, 0, 255}}, {Vector4(0, 0, 1, 1), {0, 0, 255, 255}}};
    for (const Case& c : cases)
    {
        // `setValue` replaces the colour, so each draw shows only that case's colour.
        pass->getParameter("u_color")->setValue(c.color);
        clearScreen();
        draw(material, quad);
        EXPECT_EQ(readClipPixel(0, 0), c.pixel);
    }
    // A caller's array is read at each bind, not copied.
    float color[4] = {0, 1, 0, 1};
    // The parameter keeps a pointer to the caller's floats rather than a copy.
    pass->getParameter("u_color")->setVector4Array(reinterpret_cast<Vector4*>(color), 1);
    // Changed after setting: the next draw reads (0, 1, 1, 1), which gives the pixel (0, 255, 255,
    // 255).
    color[2] = 1;
    clearScreen();
    draw(material, quad);
    EXPECT_EQ(readClipPixel(0, 0), (Pixel{0, 255, 255, 255}));
    quad->release();
    material->release();
}

TEST_F(MaterialGLTest, SamplerArraysSkipEmptyEntriesAndRefuseTooMany)
{
    Material* material = load("quad.material", QUAD_MATERIAL);
    Pass* pass = material->getTechnique()->getPassByIndex(0);
    Texture::Sampler* sampler = pass->getParameter("u_texture")->getSampler();
    ASSERT_NE(sampler, nullptr);
    // The test's own reference keeps the sampler alive after the material lets go of it at the
    // end.
    sampler->addRef(); // outlives the parameter's value

    const Texture::Sampler* samplers[2] = {nullptr, sampler};
    pass->getParameter("u_texture")->setValue(samplers, 2);
    // Two references: the test's own and one for the single non-null entry; the null entry adds
    // none.
    EXPECT_EQ(sampler->getRefCount(), 2u) << "a reference for each entry that is there";
    pass->bind(); // the empty entry is skipped

    // MAX_SAMPLER_ARRAY + 1 entries, which the expected message below counts as 33 against a limit
    // of 32.
    std::vector<const Texture::Sampler*> many(MaterialParameter::MAX_SAMPLER_ARRAY + 1, sampler);
    pass->getParameter("u_texture")->setValue(many.data(), static_cast<unsigned int>(many.size()));
    LogCapture warnings;
    pass->bind();
    EXPECT_NE(warnings.text().find("Sampler array 'u_texture' holds 33 samplers; at most 32 can be bound."),
              std::string::npos);
    // Returns the parameter to the two-entry array before release, so the count afterwards
    // reflects only the test's reference.
    pass->getParameter("u_texture")->setValue(samplers, 2);
    material->release();
    // Releasing the material drops the parameter's reference, leaving only the test's.
    EXPECT_EQ(sampler->getRefCount(), 1u);
    sampler->release();
}

TEST_F(MaterialGLTest, ClonedMaterialsShareEffectsButNotBindings)
{
    Material* material = load("quad.material", QUAD_MATERIAL);
    Mesh* quad = Mesh::createQuadFullscreen();
    // Drawing first gives the source pass a vertex binding, which the clone is then shown not to
    // share.
    draw(material, quad);
    NodeCloneContext context;
    Material* copy = material->clone(context);
    Pass* source = material->getTechnique()->getPassByIndex(0);
    Pass* cloned = copy->getTechnique()->getPassByIndex(0);
    EXPECT_STREQ(copy->getTechnique()->getId(), "textured");
    // The clone points at the same effect object and the same sampler as its source.
    EXPECT_EQ(cloned->getEffect(), source->getEffect());
    EXPECT_EQ(cloned->getVertexAttributeBinding(), nullptr);
    EXPECT_EQ(cloned->getParameter("u_texture")->getSampler(), source->getParameter("u_texture")->getSampler());

    // The clone draws on its own, after its source is gone.
    material->release();
    clearScreen();
    // `draw` makes a fresh vertex binding for the clone's pass, because the clone has none of its
    // own.
    draw(copy, quad);
    EXPECT_EQ(readClipPixel(-0.5f, 0.5f), (Pixel{255, 0, 0, 255}));
    copy->release();
    quad->release();
}

// ---- vertex attribute bindings -----------------------------------------------------------------

namespace
{

/** A triangle of coloured vertices {POSITION 2, COLOR 3, TEXCOORD5 1}: the last feeds nothing. */
const float TRIANGLE[] = {-0.8f, -0.8f, 1, 0, 0, 9, 0.8f, -0.8f, 0, 1, 0, 9, 0.0f, 0.8f, 0, 0, 1, 9};
// Three elements per vertex, in the order the floats appear in TRIANGLE.
const VertexFormat::Element TRIANGLE_ELEMENTS[] = {
    {VertexFormat::POSITION, 2}, {VertexFormat::COLOR, 3}, {VertexFormat::TEXCOORD5, 1}};

std::vector<unsigned char> readScreen()
{
    // Four bytes per pixel for RGBA over the whole context.
    std::vector<unsigned char> pixels(static_cast<size_t>(tessera::test::GLContext::WIDTH) *
                                      tessera::test::GLContext::HEIGHT * 4);
    // Waits for all draws to finish before reading.
    glFinish();
    // Packs rows without padding so the data fills exactly the vector's size, whatever the width.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, tessera::test::GLContext::WIDTH, tessera::test::GLContext::HEIGHT, GL_RGBA, GL_UNSIGNED_BYTE,
                 pixels.data());
    return pixels;
}

// Binds the effect first and then the vertex binding, draws three vertices and reads the whole
// screen for a byte-for-byte comparison.
std::vector<unsigned char> drawTriangle(VertexAttributeBinding* binding, Effect* effect)
{
    clearScreen();
    effect->bind();
    binding->bind();
    glDrawArrays(GL_TRIANGLES, 0, 3);
    binding->unbind();
    return readScreen();
}

} // namespace

TEST_F(MaterialGLTest, BothVertexBindingPathsDrawTheSamePixels)
{
    Effect* effect = Effect::createFromSource(COLOR_VERTEX_SHADER, graphicstest::COLOR_FRAGMENT_SHADER);
    const VertexFormat format(TRIANGLE_ELEMENTS, 3);
    // Two meshes with the same data: bindings are cached per mesh and effect, so a second create
    // over `mesh` would return the VAO binding instead of building a table.
    Mesh* mesh = Mesh::createMesh(format, 3);
    mesh->setVertexData(TRIANGLE);
    Mesh* tableMesh = Mesh::createMesh(format, 3);
    tableMesh->setVertexData(TRIANGLE);

    VertexAttributeBinding* vao = VertexAttributeBinding::create(mesh, effect);
    EXPECT_TRUE(vao->usesVertexArrayObject());
    // Turning VAOs off only around this create forces the attribute-table path; they are turned
    // back on so later bindings use VAOs again.
    VertexAttributeBinding::setVertexArrayObjectsAllowed(false);
    VertexAttributeBinding* table = VertexAttributeBinding::create(tableMesh, effect);
    VertexAttributeBinding::setVertexArrayObjectsAllowed(true);
    EXPECT_FALSE(table->usesVertexArrayObject());
    std::vector<float> client(std::begin(TRIANGLE), std::end(TRIANGLE));
    // Reads from a client-side copy of the vertices rather than a buffer, so it never uses a VAO.
    VertexAttributeBinding* clientArray = VertexAttributeBinding::create(format, client.data(), effect);
    EXPECT_FALSE(clientArray->usesVertexArrayObject());

    const std::vector<unsigned char> reference = drawTriangle(vao, effect);
    // A full alpha of 255 at a point inside the triangle.
    EXPECT_EQ(readClipPixel(0.0f, -0.5f)[3], 255);
    EXPECT_NE(readClipPixel(0.0f, -0.5f), (Pixel{0, 0, 0, 255})) << "the triangle is there";
    // (-0.9, 0.9) lies outside the triangle spanned by (-0.8, -0.8), (0.8, -0.8) and (0, 0.8), so
    // it keeps the clear colour.
    EXPECT_EQ(readClipPixel(-0.9f, 0.9f), (Pixel{0, 0, 0, 255}));
    // Compares the whole screen, not sampled points, against the VAO drawing.
    EXPECT_TRUE(drawTriangle(table, effect) == reference) << "attribute table over the mesh's buffer";
    EXPECT_TRUE(drawTriangle(clientArray, effect) == reference) << "client-side array";

    clientArray->release();
    table->release();
    vao->release();
    tableMesh->release();
    mesh->release();
    effect->release();
}

TEST_F(MaterialGLTest, BindingsAreSharedPerMeshAndEffect)
{
    Effect* effect = Effect::createFromSource(COLOR_VERTEX_SHADER, graphicstest::COLOR_FRAGMENT_SHADER);
    Mesh* mesh = Mesh::createQuadFullscreen();
    VertexAttributeBinding* first = VertexAttributeBinding::create(mesh, effect);
    VertexAttributeBinding* second = VertexAttributeBinding::create(mesh, effect);
    // A second create for the same mesh and effect returns the cached binding and adds a reference
    // to it.
    EXPECT_EQ(first, second);
    EXPECT_EQ(first->getRefCount(), 2u);
    // One reference is the test's and one is held by the binding; the shared binding holds only
    // one however often it is created.
    EXPECT_EQ(mesh->getRefCount(), 2u) << "the binding holds its mesh";
    first->release();
    second->release();
    // Once both references are gone, the binding frees itself and releases the mesh.
    EXPECT_EQ(mesh->getRefCount(), 1u);
    VertexAttributeBinding* third = VertexAttributeBinding::create(mesh, effect);
    // A count of 1 shows `create` built a new binding instead of returning the freed one.
    EXPECT_EQ(third->getRefCount(), 1u) << "a released binding left the cache";
    // Another effect over the same mesh has a binding and a vertex array of its own.
    Effect* other = Effect::createFromSource(COLOR_VERTEX_SHADER, graphicstest::COLOR_FRAGMENT_SHADER);
    VertexAttributeBinding* forOther = VertexAttributeBinding::create(mesh, other);
    EXPECT_NE(forOther, third);
    // Zero would mean no vertex array object was made.
    EXPECT_NE(forOther->getVertexArrayObject(), 0u);
    EXPECT_NE(forOther->getVertexArrayObject(), third->getVertexArrayObject());
    EXPECT_EQ(VertexAttributeBinding::create(mesh, effect), third);
    EXPECT_EQ(third->getRefCount(), 2u);
    third->release();
    forOther->release();
    third->release();
    other->release();
    mesh->release();
    effect->release();
}
