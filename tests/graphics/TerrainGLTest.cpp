/*
 * Exercises the terrain on a real GL context: building it from terrain files or height fields, the
 * patch grid and its bounds, the count of detail levels, and the warnings for bad files. It also
 * covers how layers become shader define text and packed sampler slots, flags, and the choice of
 * detail level by projected area. Drawn pixels, heights under a node's transform and shader
 * compilation for any layer count are checked too. Most tests load through the fixture's load,
 * which writes t.terrain into the test's folder (the resource path). The fixture saves the game
 * services before each test and gives them back after.
 */
#include "graphics/Terrain.h"

#include "core/FileSystem.h"
#include "core/GameServices.h"
#include "core/Properties.h"
#include "foundation/LoadError.h"
#include "foundation/RefPtr.h"
#include "graphics/Effect.h"
#include "graphics/GLDraw.h"
#include "graphics/HeightField.h"
#include "graphics/ImageFiles.h"
#include "graphics/Material.h"
#include "graphics/MaterialParameter.h"
#include "graphics/Pass.h"
#include "graphics/RenderState.h"
#include "graphics/Technique.h"
#include "graphics/TerrainPatch.h"
#include "math/MathUtil.h"
#include "scene/Camera.h"
#include "scene/Node.h"
#include "scene/Scene.h"
#include "support/LogCapture.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

using namespace graphicstest;
using namespace imagefiles;
using namespace tessera;

namespace
{

/** A solid RGB picture. */
Bytes solidPng(unsigned int width, unsigned int height, unsigned char r, unsigned char g, unsigned char b)
{
    // Each pixel appends its three channels, so the pixel bytes run width * height * 3 long, row
    // by row.
    PngSpec spec;
    spec.width = width;
    spec.height = height;
    for (unsigned int i = 0; i < width * height; ++i)
        spec.pixels.insert(spec.pixels.end(), {r, g, b});
    return png(spec);
}

// Terrain files, height maps and textures are written to a folder of the test's own, which
// is the resource path; the engine's "res" folder is linked into it for the material and shaders.
class TerrainGLTest : public test::GLTest
{
protected:
    void SetUp() override
    {
        test::GLTest::SetUp();
        _services = gameServices::provided();
        // Shaders and the default material are read as res/... below the resource path, so the
        // link must exist before any terrain loads.
        std::filesystem::create_directory_symlink(TESSERA_RESOURCE_DIR, folder.path() + "/res");
        // Finalizing before initializing starts each test from a fresh render state.
        RenderState::finalize();
        clearScreen();
        RenderState::initialize();
        // flat33 is a single patch at the default patch size of 32 steps; the two by two pictures
        // serve as layer textures and blend map.
        folder.writeBytes("flat33.png", solidPng(33, 33, 0, 0, 0));
        folder.writeBytes("red.png", solidPng(2, 2, 200, 40, 30));
        folder.writeBytes("green.png", solidPng(2, 2, 30, 180, 60));
        folder.writeBytes("blend.png", solidPng(2, 2, 255, 0, 0));
    }

    void TearDown() override
    {
        // A test that answers for the game (its size) gives the game's own answers back.
        gameServices::provide(_services);
        RenderState::finalize();
    }

    Terrain* load(const std::string& text)
    {
        // Every load overwrites the same t.terrain, which is why the warnings name that file; the
        // caller adopts the returned terrain, or gets nullptr.
        folder.write("t.terrain", text);
        return Terrain::create("t.terrain");
    }

    /** A scene with the terrain on a node and a camera looking straight down from `height`. */
    Scene* sceneLookingDown(Terrain* terrain, float height)
    {
        Scene* scene = Scene::create();
        scene->addNode("ground")->setTerrain(terrain);
        Node* eye = scene->addNode("eye");
        RefPtr<Camera> camera = adoptRef(Camera::createPerspective(45, 640.0f / 480.0f, 1, 1000));
        eye->setCamera(camera.get());
        eye->setTranslation(0, height, 0);
        // A quarter turn about x points the eye down the y axis at the terrain at the origin.
        eye->rotateX(-MATH_PIOVER2);
        scene->setActiveCamera(camera.get());
        return scene;
    }

    // Built with the fixture, so the folder is the resource path for the whole test and is removed
    // after it.
    test::TempFolder folder;

private:
    // The game services as they were before the test, given back in TearDown.
    gameServices::Provider _services{};
};

TEST_F(TerrainGLTest, FileDefaultsAndThePatchGrid)
{
    folder.writeBytes("big.png", solidPng(257, 257, 0, 0, 0));
    RefPtr<Terrain> big = adoptRef(load("terrain\n{\nheightmap = big.png\n}\n"));
    ASSERT_NE(big.get(), nullptr);
    // With no size given, the size defaults to the sample count: 257 units over 256 steps in x and
    // z, and 257 * 0.3 = 77.1 in height.
    EXPECT_FLOAT_EQ(big->getLocalScale().x, 257.0f / 256);
    EXPECT_FLOAT_EQ(big->getLocalScale().y, 77.1f);
    EXPECT_FLOAT_EQ(big->getLocalScale().z, 257.0f / 256);
    // 256 steps cut at the default 32 make 8 patches a side; index i is row i / 8, column i % 8.
    ASSERT_EQ(big->getPatchCount(), 64u);
    for (unsigned int i = 0; i < 64; ++i)
    {
        EXPECT_EQ(big->getPatch(i)->getIndex(), i);
        EXPECT_EQ(big->getPatch(i)->getRow(), i / 8);
        EXPECT_EQ(big->getPatch(i)->getColumn(), i % 8);
        EXPECT_EQ(big->getPatch(i)->getMaterialCount(), 1u);
    }
    // One past the last patch gives nullptr.
    EXPECT_EQ(big->getPatch(64), nullptr);
    EXPECT_EQ(big->getMaterialPath(), std::string("res/materials/terrain.material"));

    // 100 x 60 samples with a patch size beyond the rows: 32, bands 0-32, 32-64, 64-96, 96-99 by
    // 0-32, 32-59.
    folder.writeBytes("wide.raw", std::vector<unsigned char>(100 * 60, 0));
    RefPtr<Terrain> wide = adoptRef(
        load("terrain\n{\nsize = 99, 10, 59\npatchSize = 64\nheightmap\n{\npath = wide.raw\nsize = 100, 60\n}\n}\n"));
    ASSERT_NE(wide.get(), nullptr);
    // 99 units over 99 steps and 59 over 59 make a scale of 1; the height range stays 10.
    EXPECT_EQ(wide->getLocalScale(), Vector3(1, 10, 1));
    ASSERT_EQ(wide->getPatchCount(), 8u);
    EXPECT_EQ(wide->getPatch(4)->getRow(), 1u);
    EXPECT_EQ(wide->getPatch(4)->getColumn(), 0u);
    struct Box
    {
        unsigned int patch;
        float x1, z1, x2, z2;
    };
    // Boxes are given in grid steps and shifted by half the size (99 / 2 = 49.5, 59 / 2 = 29.5),
    // so the terrain is centred. The last column and row are the narrow remainders 96-99 and
    // 32-59. All heights are 0, so y is flat.
    const Box boxes[] = {{0, 0, 0, 32, 32}, {3, 96, 0, 99, 32}, {4, 0, 32, 32, 59}, {7, 96, 32, 99, 59}};
    for (const Box& b : boxes)
    {
        const BoundingBox& box = wide->getPatch(b.patch)->getBoundingBox(false);
        EXPECT_EQ(box.min, Vector3(b.x1 - 49.5f, 0, b.z1 - 29.5f)) << "patch " << b.patch;
        EXPECT_EQ(box.max, Vector3(b.x2 - 49.5f, 0, b.z2 - 29.5f)) << "patch " << b.patch;
    }
    EXPECT_EQ(wide->getBoundingBox().min, Vector3(-49.5f, 0, -29.5f));
    EXPECT_EQ(wide->getBoundingBox().max, Vector3(49.5f, 0, 29.5f));
}

TEST_F(TerrainGLTest, DetailLevelsAreAtLeastOneAndStopAtTheCoarsestUsefulStep)
{
    struct Case
    {
        const char* keys;
        unsigned int levels;
    };
    // Zero and negative counts are raised to one level, and skirtScale leaves the count alone.
    // With patchSize 8, the steps 1, 2, 4 and 8 give four levels however many are asked for.
    const Case cases[] = {
        {"", 1},
        {"detailLevels = 0\n", 1},
        {"detailLevels = -2\n", 1},
        {"detailLevels = 3\nskirtScale = -1\n", 3},
        {"detailLevels = 3\nskirtScale = 2\n", 3},
        // Steps 1 to 32 cover a patch of 32; a step of 2^40 would overflow.
        {"detailLevels = 41\n", 6},
        {"detailLevels = 2147483647\npatchSize = 8\n", 4},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.keys);
        RefPtr<Terrain> terrain = adoptRef(load(std::string("terrain\n{\nheightmap = flat33.png\n") + c.keys + "}\n"));
        ASSERT_NE(terrain.get(), nullptr);
        // Each detail level has its own material on the patch.
        EXPECT_EQ(terrain->getPatch(0)->getMaterialCount(), c.levels);
        for (unsigned int level = 0; level < c.levels; ++level)
            EXPECT_NE(terrain->getPatch(0)->getMaterial(static_cast<int>(level)), nullptr);
    }
}

TEST_F(TerrainGLTest, FileProblemsAreWarningsAndNoTerrain)
{
    folder.writeBytes("h.raw", std::vector<unsigned char>(16, 0));
    folder.writeBytes("h.tga", {1, 2, 3});
    struct Case
    {
        const char* text;
        const char* warning;
    };
    // Every case is a file whose load gives nullptr and logs the warning. A heightmap picture that
    // does not exist reports as no heightmap property, and an empty file is an invalid definition.
    const Case cases[] = {
        {"terrain\n{\n}\n", "tessera::Terrain::create -- No 'heightmap' property supplied in terrain definition: "
                            "t.terrain"},
        {"terrain\n{\nheightmap = gone.png\n}\n", "No 'heightmap' property supplied in terrain definition"},
        {"terrain\n{\nheightmap = h.raw\n}\n", "RAW heightmaps must be specified inside a heightmap block"},
        {"terrain\n{\nheightmap = h.tga\n}\n", "Unsupported 'heightmap' format ('h.tga') in terrain definition: "
                                               "t.terrain."},
        {"terrain\n{\nheightmap\n{\n}\n}\n", "No 'path' property supplied in heightmap section of terrain "
                                             "definition: t.terrain"},
        {"terrain\n{\nheightmap\n{\npath = h.raw\n}\n}\n", "Invalid or missing 'size' attribute in heightmap "
                                                           "defintion of terrain definition: t.terrain"},
        {"terrain\n{\nheightmap\n{\npath = h.tga\n}\n}\n", "Unsupported heightmap format ('h.tga') in terrain "
                                                           "definition: t.terrain"},
        {"terrain\n{\nheightmap\n{\npath = h.raw\nsize = 16, 1\n}\n}\n",
         "Failed to read heightfield heights for terrain definition: t.terrain"},
        {"terrain\n{\nheightmap\n{\npath = h.raw\nsize = -4, 4\n}\n}\n", "Invalid 'width', 'height' or 'heightMax'"},
        {"", "Invalid terrain definition."},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.text);
        test::LogCapture log;
        EXPECT_EQ(load(c.text), nullptr);
        EXPECT_NE(log.text().find(c.warning), std::string::npos) << log.text();
    }
    test::LogCapture log;
    // A terrain file that cannot be read has its own warning.
    EXPECT_EQ(Terrain::create("gone.terrain"), nullptr);
    EXPECT_NE(log.text().find("Failed to properties for terrain: gone.terrain"), std::string::npos) << log.text();

    // A size that does not parse counts as none: the default size from the field.
    log.clear();
    RefPtr<Terrain> sized = adoptRef(load("terrain\n{\nheightmap = flat33.png\nsize = wide\n}\n"));
    ASSERT_NE(sized.get(), nullptr);
    EXPECT_NE(log.text().find("Invalid 'size' value ('wide') in terrain definition: t.terrain"), std::string::npos);
    // The flat33 defaults: 33 units over 32 steps, and 33 * 0.3 high.
    EXPECT_EQ(sized->getLocalScale(), Vector3(33.0f / 32, 33 * 0.3f, 33.0f / 32));
}

// A layer's texture or the material the readers refuse, reached far below the terrain's reader
// as its patches are made, is the terrain's refusal; the create still ends with the report.
TEST_F(TerrainGLTest, TexturesAndMaterialsTheReadersRefuseAreTheTerrainsRefusal)
{
    folder.write("text.png", "a text");
    folder.write("bare.material", "material\n{\ntechnique t\n{\npass p\n{\n}\n}\n}\n");
    const struct
    {
        const char* name;
        const char* text;
        const char* report;
    } cases[] = {
        {"layer texture", "terrain\n{\nheightmap = flat33.png\nlayer\n{\ntexture\n{\npath = text.png\n}\n}\n}\n",
         "tessera::Image::create -- Failed to load file 'text.png'; not a valid PNG."},
        {"material", "terrain\n{\nheightmap = flat33.png\nmaterial = bare.material\n}\n",
         "tessera::Material::loadPass -- Pass 'p' is missing its vertexShader or fragmentShader. (technique 't')"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        folder.write("t.terrain", c.text);
        std::unique_ptr<Properties> properties(Properties::create("t.terrain"));
        Terrain* terrain = nullptr;
        LoadError error;
        // parse reports the refusal through the LoadError, with reporter and message kept apart,
        // and leaves the out terrain nullptr.
        EXPECT_FALSE(Terrain::parse(properties.get(), &terrain, &error));
        EXPECT_EQ(terrain, nullptr);
        EXPECT_EQ(error.reporter + " -- " + error.message, c.report);
    }
    folder.write("t.terrain", cases[0].text);
    // create on the same file does not return: the death test's child exits with code 255 after
    // writing the report. The expression escapes the final dot.
    EXPECT_EXIT(Terrain::create("t.terrain"), ::testing::ExitedWithCode(255),
                "tessera::Image::create -- Failed to load file 'text.png'; not a valid PNG\\.");
}

TEST_F(TerrainGLTest, LayersOfTheFileBecomeTheExactDefineText)
{
    folder.writeBytes("normals.png", solidPng(2, 2, 128, 255, 128));
    struct Case
    {
        const char* keys;
        const char* defines;
    };
    // Layer defines are numbered densely in the order the layers are kept, whatever their index
    // key. Sampler slots count distinct pictures, shared when layers name the same file. Channels:
    // alpha is 3, r is 0, 2 stays 2. The first kept layer never gets blend defines. In the
    // missing-texture case the green layer comes first, so its blend map takes slot 1 with no
    // BLEND define.
    const Case cases[] = {
        {"", "LAYER_COUNT 0;SAMPLER_COUNT 0"},
        {"layer\n{\ntexture\n{\npath = red.png\nrepeat = 4, 4\n}\n}\n",
         "LAYER_COUNT 1;SAMPLER_COUNT 1;TEXTURE_INDEX_0 0;TEXTURE_REPEAT_0 vec2(4,4)"},
        // The second layer takes index 4 after 3; blend channels by their first letter or digit.
        {"layer\n{\nindex = 3\ntexture\n{\npath = red.png\nrepeat = 0.5, 2\n}\n}\n"
         "layer\n{\ntexture\n{\npath = green.png\n}\nblend\n{\npath = blend.png\nchannel = alpha\n}\n}\n",
         "LAYER_COUNT 2;SAMPLER_COUNT 3;TEXTURE_INDEX_0 0;TEXTURE_REPEAT_0 vec2(0.5,2);TEXTURE_INDEX_1 1;"
         "TEXTURE_REPEAT_1 vec2(1,1);BLEND_INDEX_1 2;BLEND_CHANNEL_1 3"},
        {"layer\n{\ntexture\n{\npath = red.png\n}\n}\nlayer\n{\ntexture\n{\npath = red.png\n}\nblend\n{\npath = "
         "blend.png\nchannel = r\n}\n}\nlayer\n{\ntexture\n{\npath = blend.png\n}\nblend\n{\npath = "
         "blend.png\nchannel = 2\n}\n}\n",
         "LAYER_COUNT 3;SAMPLER_COUNT 2;TEXTURE_INDEX_0 0;TEXTURE_REPEAT_0 vec2(1,1);TEXTURE_INDEX_1 0;"
         "TEXTURE_REPEAT_1 vec2(1,1);BLEND_INDEX_1 1;BLEND_CHANNEL_1 0;TEXTURE_INDEX_2 1;TEXTURE_REPEAT_2 vec2(1,1);"
         "BLEND_INDEX_2 1;BLEND_CHANNEL_2 2"},
        // A layer whose texture is missing is left out; a repeat that does not parse is (1, 1).
        {"layer\n{\ntexture\n{\npath = gone.png\n}\n}\nlayer\n{\ntexture\n{\npath = green.png\nrepeat = far\n}\n"
         "blend\n{\npath = blend.png\nchannel = G\n}\n}\n",
         "LAYER_COUNT 1;SAMPLER_COUNT 2;TEXTURE_INDEX_0 0;TEXTURE_REPEAT_0 vec2(1,1)"},
        {"normalMap = normals.png\n", "LAYER_COUNT 0;SAMPLER_COUNT 0;NORMAL_MAP"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.keys);
        test::LogCapture log;
        RefPtr<Terrain> terrain = adoptRef(load(std::string("terrain\n{\nheightmap = flat33.png\n") + c.keys + "}\n"));
        ASSERT_NE(terrain.get(), nullptr);
        // The define text is one semicolon-separated string, so the comparison is exact.
        EXPECT_EQ(terrain->getPatch(0)->buildDefines(nullptr), c.defines);
    }

    test::LogCapture log;
    RefPtr<Terrain> missing =
        adoptRef(load("terrain\n{\nheightmap = flat33.png\nlayer\n{\ntexture\n{\npath = gone.png\n}\n}\n}\n"));
    // The missing texture is also logged as a failed layer.
    EXPECT_NE(log.text().find("tessera::Terrain::create -- Failed to load terrain layer: \n"), std::string::npos)
        << log.text();
}

TEST_F(TerrainGLTest, LayersKeepToTheirRowAndColumnAndSlotsStayPacked)
{
    folder.writeBytes("flat65.png", solidPng(65, 65, 0, 0, 0));
    RefPtr<Terrain> terrain =
        adoptRef(load("terrain\n{\nheightmap = flat65.png\nlayer\n{\nrow = 1\ncolumn = 0\ntexture\n{\n"
                      "path = red.png\n}\n}\n}\n"));
    ASSERT_NE(terrain.get(), nullptr);
    // 65 samples make 64 steps, cut at 32 into a two by two grid; row 1, column 0 is patch 2, the
    // only patch with the layer.
    ASSERT_EQ(terrain->getPatchCount(), 4u);
    for (unsigned int i = 0; i < 4; ++i)
        EXPECT_EQ(terrain->getPatch(i)->buildDefines(nullptr).substr(0, 13), i == 2 ? "LAYER_COUNT 1" : "LAYER_COUNT 0")
            << "patch " << i;

    // Three textures in three slots; then layer 0 takes the blend map's texture, so red's slot
    // goes and the others move down with the layers that use them.
    const Vector2 one(1, 1);
    // The last two arguments are row and column, here patch 0; red takes slot 0.
    EXPECT_TRUE(terrain->applyLayer(0, "red.png", one, nullptr, 0, 0, 0));
    // Green takes slot 1 and blend.png slot 2, read through channel 1.
    EXPECT_TRUE(terrain->applyLayer(1, "green.png", one, "blend.png", 1, 0, 0));
    TerrainPatch* patch = terrain->getPatch(0);
    EXPECT_EQ(patch->buildDefines(nullptr), "LAYER_COUNT 2;SAMPLER_COUNT 3;TEXTURE_INDEX_0 0;TEXTURE_REPEAT_0 "
                                            "vec2(1,1);TEXTURE_INDEX_1 1;TEXTURE_REPEAT_1 vec2(1,1);BLEND_INDEX_1 "
                                            "2;BLEND_CHANNEL_1 1");
    // blend.png already holds slot 1 here, and giving it to layer 0 leaves red unused. Red's slot
    // is dropped, green moves to 0 and blend.png to 1, and both layers point to the new numbers.
    EXPECT_TRUE(terrain->applyLayer(0, "blend.png", one, nullptr, 0, 0, 0));
    EXPECT_EQ(patch->buildDefines(nullptr), "LAYER_COUNT 2;SAMPLER_COUNT 2;TEXTURE_INDEX_0 1;TEXTURE_REPEAT_0 "
                                            "vec2(1,1);TEXTURE_INDEX_1 0;TEXTURE_REPEAT_1 vec2(1,1);BLEND_INDEX_1 "
                                            "1;BLEND_CHANNEL_1 1");
    // A null or empty texture name refuses the layer.
    EXPECT_FALSE(terrain->applyLayer(2, nullptr, one, nullptr, 0));
    EXPECT_FALSE(terrain->applyLayer(2, "", one, nullptr, 0));
}

TEST_F(TerrainGLTest, MoreTexturesThanTheMaterialCanBindAreRefused)
{
    RefPtr<Terrain> terrain = adoptRef(load("terrain\n{\nheightmap = flat33.png\n}\n"));
    ASSERT_NE(terrain.get(), nullptr);
    // Each pass adds a layer with a new one-pixel picture. The first MAX_SAMPLERS (15, by the
    // warning) fit; the next is refused with a warning that names it.
    for (unsigned int i = 0; i <= TerrainPatch::MAX_SAMPLERS; ++i)
    {
        const std::string name = "t" + std::to_string(i) + ".png";
        folder.writeBytes(name, solidPng(1, 1, static_cast<unsigned char>(i), 0, 0));
        test::LogCapture log;
        const bool applied = terrain->applyLayer(static_cast<int>(i), name.c_str(), Vector2(1, 1), nullptr, 0);
        EXPECT_EQ(applied, i < TerrainPatch::MAX_SAMPLERS) << name;
        if (!applied)
        {
            EXPECT_NE(log.text().find("already binds 15 textures, the most its material can; 't15.png' is refused"),
                      std::string::npos)
                << log.text();
        }
    }
    // A blend map past the limit takes its layer's texture back with it.
    test::LogCapture log;
    // t0.png is already bound, but the blend t15.png would need a sixteenth slot. The whole layer
    // is refused, leaving 15 layers in 15 slots.
    EXPECT_FALSE(terrain->applyLayer(20, "t0.png", Vector2(1, 1), "t15.png", 0));
    EXPECT_EQ(terrain->getPatch(0)->buildDefines(nullptr).substr(0, 34), "LAYER_COUNT 15;SAMPLER_COUNT 15;TE");
}

MaterialParameter* layerMaps(Material* material)
{
    // The layer textures are one sampler-array parameter on the first pass of the material's
    // technique.
    return material->getTechnique()->getPassByIndex(0)->getParameter("u_layerMaps");
}

TEST_F(TerrainGLTest, TheLayerMapsParameterKeepsItsOwnSamplersWhileLayersChange)
{
    RefPtr<Terrain> terrain = adoptRef(load("terrain\n{\nheightmap = flat33.png\nlayer\n{\ntexture\n{\npath = "
                                            "red.png\n}\n}\n}\n"));
    ASSERT_NE(terrain.get(), nullptr);
    RefPtr<Scene> scene = adoptRef(sceneLookingDown(terrain.get(), 50));
    // draw returns the count of patches drawn, here the single patch.
    EXPECT_EQ(terrain->draw(), 1u);
    Material* before = terrain->getPatch(0)->getMaterial(0);
    ASSERT_NE(before, nullptr);
    // The extra reference keeps the old material alive after the patch lets it go, so its samplers
    // can still be read; it is released below.
    before->addRef();
    MaterialParameter* maps = layerMaps(before);
    ASSERT_EQ(maps->getType(), MaterialParameter::SAMPLER_ARRAY);
    ASSERT_EQ(maps->getCount(), 1u);
    EXPECT_STREQ(maps->getSampler(0)->getTexture()->getPath(), "red.png");

    // At run time a layer replaces red: the patch's slot goes, the old material's copy stays
    // whole (and is released through its own array), and the next draw builds a new material.
    EXPECT_TRUE(terrain->applyLayer(0, "green.png", Vector2(2, 2), nullptr, 0));
    EXPECT_STREQ(maps->getSampler(0)->getTexture()->getPath(), "red.png");
    // The next draw builds a new material with green in slot 0.
    EXPECT_EQ(terrain->draw(), 1u);
    Material* after = terrain->getPatch(0)->getMaterial(0);
    EXPECT_NE(after, before);
    EXPECT_STREQ(layerMaps(after)->getSampler(0)->getTexture()->getPath(), "green.png");
    before->release();
    EXPECT_TRUE(terrain->applyLayer(1, "red.png", Vector2(1, 1), "blend.png", 0));
    EXPECT_EQ(terrain->draw(), 1u);
    // Green, red and the blend map make three samplers.
    EXPECT_EQ(layerMaps(terrain->getPatch(0)->getMaterial(0))->getCount(), 3u);
}

TEST_F(TerrainGLTest, FlagsChangeOnlyWhenTheirBitsAllowAndDebugPatchesRebuildsOnce)
{
    RefPtr<Terrain> terrain = adoptRef(load("terrain\n{\nheightmap = flat33.png\n}\n"));
    ASSERT_NE(terrain.get(), nullptr);
    EXPECT_TRUE(terrain->isFlagSet(Terrain::FRUSTUM_CULLING));
    EXPECT_TRUE(terrain->isFlagSet(Terrain::LEVEL_OF_DETAIL));
    EXPECT_FALSE(terrain->isFlagSet(Terrain::DEBUG_PATCHES));
    // Asked with two bits, isFlagSet is true only when both are set; culling is on here, but debug
    // is off.
    EXPECT_FALSE(terrain->isFlagSet(static_cast<Terrain::Flags>(Terrain::DEBUG_PATCHES | Terrain::FRUSTUM_CULLING)));
    // Off only when all its bits are set, on only when none is.
    terrain->setFlag(static_cast<Terrain::Flags>(Terrain::DEBUG_PATCHES | Terrain::FRUSTUM_CULLING), false);
    EXPECT_TRUE(terrain->isFlagSet(Terrain::FRUSTUM_CULLING));
    terrain->setFlag(static_cast<Terrain::Flags>(Terrain::DEBUG_PATCHES | Terrain::FRUSTUM_CULLING), true);
    EXPECT_FALSE(terrain->isFlagSet(Terrain::DEBUG_PATCHES));

    RefPtr<Scene> scene = adoptRef(sceneLookingDown(terrain.get(), 50));
    terrain->draw();
    Material* first = terrain->getPatch(0)->getMaterial(0);
    // Turning debug patches on changes the define text at once.
    terrain->setFlag(Terrain::DEBUG_PATCHES, true);
    EXPECT_EQ(terrain->getPatch(0)->buildDefines(nullptr), "LAYER_COUNT 0;SAMPLER_COUNT 0;DEBUG_PATCHES");
    terrain->draw();
    Material* second = terrain->getPatch(0)->getMaterial(0);
    EXPECT_NE(second, first);
    // Setting the flag to the value it already has leaves the material in place.
    terrain->setFlag(Terrain::DEBUG_PATCHES, true);
    terrain->draw();
    EXPECT_EQ(terrain->getPatch(0)->getMaterial(0), second);
    Pass* pass = second->getTechnique()->getPassByIndex(0);
    // The debug pass has a u_row float parameter.
    EXPECT_EQ(pass->getParameter("u_row")->getType(), MaterialParameter::FLOAT);
}

// The game's size for the level-of-detail test, 640 by 480, the same aspect as sceneLookingDown's
// camera.
unsigned int testWidth()
{
    return 640;
}
unsigned int testHeight()
{
    return 480;
}

TEST_F(TerrainGLTest, TheLevelFollowsTheProjectedAreaOfThePatch)
{
    gameServices::Provider provider{};
    provider.width = &testWidth;
    provider.height = &testHeight;
    // Only width and height are provided; TearDown gives the game its own provider back.
    gameServices::provide(provider);

    // One 33 x 33 patch of 32 x 32 units; the camera's projection maps x and z straight to the
    // screen, `a` clip units a world unit, so the patch covers (32 a / 2)^2 of the screen's area.
    struct Case
    {
        float screenShare; // of the whole screen
        int levels;
        unsigned int level;
    };
    // A share of 0.2 keeps the finest level. Just under 0.1 takes level 1, 0.04 takes level 2 and
    // 0.001 takes level 5. With fewer levels, the same small share stops at the coarsest there is:
    // 2 of 3, or 0 of 1.
    const Case cases[] = {
        {0.2f, 6, 0}, {0.1f * 0.99f, 6, 1}, {0.1f / 2.5f, 6, 2}, {0.001f, 6, 5}, {0.001f, 3, 2}, {0.001f, 1, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.screenShare << " with " << c.levels << " levels");
        RefPtr<Terrain> terrain = adoptRef(
            load("terrain\n{\nheightmap = flat33.png\nsize = 32, 1, 32\ndetailLevels = " + std::to_string(c.levels) +
                 "\n}\n"));
        ASSERT_NE(terrain.get(), nullptr);
        RefPtr<Scene> scene = adoptRef(Scene::create());
        scene->addNode("ground")->setTerrain(terrain.get());
        RefPtr<Camera> camera = adoptRef(Camera::createPerspective(45, 1, 1, 100));
        // Solves (32 a / 2)^2 = share for a; for 0.2 that is about 0.0559, so the patch spans 1.79
        // of the clip range of 2.
        const float a = std::sqrt(c.screenShare) * 2 / 32;
        Matrix projection;
        // m[0] keeps x, m[9] sends world z to clip y and m[6] sends y to clip z. Clearing m[5] and
        // m[10] removes the rest, so the flat patch lies face on.
        projection.m[0] = a;
        projection.m[5] = 0;
        projection.m[9] = a;
        projection.m[10] = 0;
        projection.m[6] = 1;
        camera->setProjectionMatrix(projection);
        scene->addNode("eye")->setCamera(camera.get());
        scene->setActiveCamera(camera.get());

        TerrainPatch* patch = terrain->getPatch(0);
        // getMaterial(-1) picks the level from the active camera; an explicit index returns that
        // level's material.
        Material* chosen = patch->getMaterial(-1);
        EXPECT_EQ(chosen, patch->getMaterial(static_cast<int>(c.level)));

        // With level of detail off the finest level is drawn whatever the area.
        terrain->setFlag(Terrain::LEVEL_OF_DETAIL, false);
        EXPECT_EQ(patch->getMaterial(-1), patch->getMaterial(0));
    }

    // A patch that covers no area at all (seen edge on) takes the coarsest level.
    RefPtr<Terrain> terrain = adoptRef(load("terrain\n{\nheightmap = flat33.png\ndetailLevels = 3\n}\n"));
    RefPtr<Scene> scene = adoptRef(Scene::create());
    scene->addNode("ground")->setTerrain(terrain.get());
    RefPtr<Camera> camera = adoptRef(Camera::createPerspective(45, 1, 1, 100));
    Matrix edgeOn;
    // With m[5] cleared and m[9] still 0, every point lands on clip y 0, so the patch projects to
    // a line with no area.
    edgeOn.m[5] = 0;
    camera->setProjectionMatrix(edgeOn);
    scene->addNode("eye")->setCamera(camera.get());
    scene->setActiveCamera(camera.get());
    EXPECT_EQ(terrain->getPatch(0)->getMaterial(-1), terrain->getPatch(0)->getMaterial(2));
}

TEST_F(TerrainGLTest, AFlatOneLayerTerrainDrawsItsTextureWhereTheCameraSeesIt)
{
    RefPtr<Terrain> terrain =
        adoptRef(load("terrain\n{\nheightmap = flat33.png\nsize = 32, 1, 32\nlayer\n{\ntexture\n{\n"
                      "path = red.png\n}\n}\n}\n"));
    ASSERT_NE(terrain.get(), nullptr);
    RefPtr<Scene> scene = adoptRef(sceneLookingDown(terrain.get(), 40));
    scene->setAmbientColor(0, 0, 0);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    test::LogCapture log;
    EXPECT_EQ(terrain->draw(), 1u);
    EXPECT_EQ(log.text(), "");
    // The window centre sees the terrain's middle, red within rounding.
    const Pixel centre = readPixel(320, 240);
    EXPECT_NEAR(centre[0], 200, 2);
    EXPECT_NEAR(centre[1], 40, 2);
    EXPECT_NEAR(centre[2], 30, 2);
    // The terrain spans 32 units; 40 units up a 45-degree camera sees 16.6 up and down and 22
    // to either side, so the left edge of the window lies past the terrain.
    EXPECT_EQ(readPixel(5, 240), (Pixel{0, 0, 0, 255}));

    // Lit through a normal map instead (straight up, as the vertices' normals were).
    folder.writeBytes("up.png", solidPng(2, 2, 128, 255, 128));
    RefPtr<Terrain> mapped = adoptRef(load("terrain\n{\nheightmap = flat33.png\nsize = 32, 1, 32\nnormalMap = up.png\n"
                                           "layer\n{\ntexture\n{\npath = green.png\n}\n}\n}\n"));
    ASSERT_NE(mapped.get(), nullptr);
    RefPtr<Scene> mappedScene = adoptRef(sceneLookingDown(mapped.get(), 40));
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    EXPECT_EQ(mapped->draw(), 1u);
    // The same capture must stay empty across the second terrain too.
    EXPECT_EQ(log.text(), "");
    const Pixel green = readPixel(320, 240);
    EXPECT_NEAR(green[0], 30, 3);
    EXPECT_NEAR(green[1], 180, 3);
    EXPECT_NEAR(green[2], 60, 3);

    // Out of the camera's view the patch is culled and draws nothing.
    scene->findNode("ground")->setTranslation(1000, 0, 0);
    // Moved 1000 units aside, the patch leaves the frustum.
    EXPECT_EQ(terrain->draw(), 0u);
    terrain->setFlag(Terrain::FRUSTUM_CULLING, false);
    // Without culling, the patch is drawn even out of view.
    EXPECT_EQ(terrain->draw(), 1u);
}

TEST_F(TerrainGLTest, ATwoLayerTerrainFromASceneFileLoadsAndDraws)
{
    // Layer 1 covers the right half, where its blend map's red channel is full (four texels
    // each way, so that filtering mixes nothing in the middle of either half).
    PngSpec half;
    half.width = 8;
    half.height = 1;
    // 12 zero bytes make four black pixels, then four red ones: the left half has no red, the
    // right half all.
    half.pixels = Bytes(12, 0);
    for (int i = 0; i < 4; ++i)
        half.pixels.insert(half.pixels.end(), {255, 0, 0});
    folder.writeBytes("maps/half.png", png(half));
    folder.writeBytes("maps/grass.png", solidPng(2, 2, 30, 180, 60));
    folder.writeBytes("maps/rock.png", solidPng(2, 2, 120, 110, 200));
    folder.writeBytes("maps/flat.png", solidPng(33, 33, 0, 0, 0));
    folder.write("maps/ground.terrain", "terrain\n{\nheightmap = flat.png\nsize = 32, 4, 32\ndetailLevels = 3\n"
                                        "skirtScale = 0.5\nlayer grass\n{\ntexture\n{\npath = grass.png\nrepeat = "
                                        "8, 8\n}\n}\nlayer rock\n{\ntexture\n{\npath = rock.png\n}\nblend\n{\npath = "
                                        "half.png\nchannel = R\n}\n}\n}\n");
    // The scene names the terrain as maps/ground.terrain, and the terrain's own paths such as
    // flat.png resolve within maps.
    folder.write("world.scene", "scene\n{\nactiveCamera = eye\nambientColor = 0, 0, 0\nnode ground\n{\nterrain = "
                                "maps/ground.terrain\n}\nnode eye\n{\ntranslate = 0, 30, 0\nrotate = 1, 0, 0, -90\n"
                                "camera\n{\ntype = PERSPECTIVE\nfieldOfView = 45\naspectRatio = 1.3333\nnearPlane = "
                                "1\nfarPlane = 100\n}\n}\n}\n");
    RefPtr<Scene> scene = adoptRef(Scene::load("world.scene"));
    ASSERT_NE(scene.get(), nullptr);
    Terrain* terrain = scene->findNode("ground")->getTerrain();
    ASSERT_NE(terrain, nullptr);
    EXPECT_EQ(terrain->getNode(), scene->findNode("ground"));
    // detailLevels 3 gives three materials. Grass gets slot 0 with repeat 8, rock slot 1, and its
    // blend map slot 2 on channel R, which is 0.
    EXPECT_EQ(terrain->getPatch(0)->getMaterialCount(), 3u);
    EXPECT_EQ(terrain->getPatch(0)->buildDefines(nullptr),
              "LAYER_COUNT 2;SAMPLER_COUNT 3;TEXTURE_INDEX_0 0;TEXTURE_REPEAT_0 vec2(8,8);TEXTURE_INDEX_1 1;"
              "TEXTURE_REPEAT_1 vec2(1,1);BLEND_INDEX_1 2;BLEND_CHANNEL_1 0");
    // The node's bounds hold the terrain.
    EXPECT_GE(scene->findNode("ground")->getBoundingSphere().radius, 16 * 1.41f);

    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    // From 30 units up, 100 pixels either side of the centre fall inside the two halves of the
    // blend map.
    EXPECT_EQ(terrain->draw(), 1u);
    const Pixel left = readPixel(320 - 100, 240);
    const Pixel right = readPixel(320 + 100, 240);
    EXPECT_NEAR(left[0], 30, 3);
    EXPECT_NEAR(left[1], 180, 3);
    EXPECT_NEAR(left[2], 60, 3);
    EXPECT_NEAR(right[0], 120, 3);
    EXPECT_NEAR(right[1], 110, 3);
    EXPECT_NEAR(right[2], 200, 3);
}

TEST_F(TerrainGLTest, HeightsFollowTheNodesScaleButNotItsPlace)
{
    HeightField* field = HeightField::create(3, 3);
    ASSERT_NE(field, nullptr);
    const float heights[] = {0, 1, 2, 3, 4, 5, 6, 7, 8};
    std::copy(heights, heights + 9, field->getArray());
    // The scale is 10 between samples and 2 in height; the 3 x 3 field is centred, so grid (1, 1)
    // is the origin, where 4 * 2 = 8.
    RefPtr<Terrain> terrain = adoptRef(Terrain::create(field, Vector3(10, 2, 10)));
    ASSERT_NE(terrain.get(), nullptr);
    EXPECT_EQ(terrain->getHeightField(), field);
    // Grid (1, 1) sits at the origin; one grid step is 10 units.
    EXPECT_FLOAT_EQ(terrain->getHeight(0, 0), 8);
    // z -10 is row 0 and x 5 is halfway from column 1 to 2; heights 1 and 2 average 1.5, times 2
    // is 3.
    EXPECT_FLOAT_EQ(terrain->getHeight(5, -10), (1 + 2) / 2.0f * 2);
    // A point far outside is held to the nearest corner, row 2 column 0: 6 * 2 = 12.
    EXPECT_FLOAT_EQ(terrain->getHeight(-500, 500), 12);

    RefPtr<Node> node = adoptRef(Node::create("ground"));
    node->setTerrain(terrain.get());
    node->setTranslation(100, 50, 100);
    node->setScale(1, 3, 2);
    // The node's y scale of 3 multiplies heights, but its translation is not applied: 4 * 2 * 3 =
    // 24.
    EXPECT_FLOAT_EQ(terrain->getHeight(0, 0), 8 * 3);
    // A z scale of 2 makes a grid step 20 units, so z 20 is row 2, column 1: 7 * 2 * 3 = 42.
    EXPECT_FLOAT_EQ(terrain->getHeight(0, 20), 7 * 2 * 3);
    // Detached, the terrain forgets the node.
    node->setTerrain(nullptr);
    EXPECT_EQ(terrain->getNode(), nullptr);
    EXPECT_FLOAT_EQ(terrain->getHeight(0, 0), 8);

    // No field, or a cut into too many patches: refused, and the caller keeps its field.
    test::LogCapture log;
    EXPECT_EQ(Terrain::create(static_cast<HeightField*>(nullptr)), nullptr);
    HeightField* large = HeightField::create(1025, 1025);
    // 1024 steps cut into patches of 2 make 512 a side, 262144 patches, above the limit; the field
    // keeps only the caller's reference.
    EXPECT_EQ(Terrain::create(large, Vector3::one(), 2), nullptr);
    EXPECT_NE(log.text().find("more than 65536 patches"), std::string::npos) << log.text();
    EXPECT_EQ(large->getRefCount(), 1u);
    large->release();
}

TEST_F(TerrainGLTest, TheShadersCompileWithAnyLayerCount)
{
    for (unsigned int layers = 0; layers <= 17; ++layers)
    {
        for (const char* extra : {"", ";NORMAL_MAP;DEBUG_PATCHES"})
        {
            SCOPED_TRACE(testing::Message() << layers << " layers" << extra);
            // With 0 layers the inner loop never runs, so i % slots never divides by zero.
            const unsigned int slots = std::min(layers, TerrainPatch::MAX_SAMPLERS);
            std::string defines = "LAYER_COUNT " + std::to_string(layers) + ";SAMPLER_COUNT " + std::to_string(slots);
            defines += extra;
            for (unsigned int i = 0; i < layers; ++i)
            {
                const std::string n = std::to_string(i);
                defines +=
                    ";TEXTURE_INDEX_" + n + " " + std::to_string(i % slots) + ";TEXTURE_REPEAT_" + n + " vec2(2,3)";
                if (i > 0)
                    defines += ";BLEND_INDEX_" + n + " " + (i % 2 ? std::to_string((i + 1) % slots) : "-1") +
                               ";BLEND_CHANNEL_" + n + " " + std::to_string(i % 4);
            }
            RefPtr<Effect> effect = adoptRef(
                Effect::createFromFile("res/shaders/terrain.vert", "res/shaders/terrain.frag", defines.c_str()));
            ASSERT_NE(effect.get(), nullptr);
            // The layer-map uniform exists only with layers, and the normal map uniform only with
            // NORMAL_MAP defined.
            EXPECT_EQ(effect->getUniform("u_layerMaps") != nullptr, layers > 0);
            EXPECT_EQ(effect->getUniform("u_normalMap") != nullptr, *extra != '\0');
        }
    }
}

} // namespace
