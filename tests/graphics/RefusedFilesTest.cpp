// Terrain and particle files whose values the load must refuse: the readers a load calls hand
// the refusal up with the report, and the creates, which make the report, still end with it.
// Every refusal comes before anything is made on the GPU, so no GL context is needed.
#include "core/Properties.h"
#include "foundation/LoadError.h"
#include "graphics/ImageFiles.h"
#include "graphics/ParticleEmitter.h"
#include "graphics/ParticleFile.h"
#include "graphics/Terrain.h"
#include "graphics/TerrainFile.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

using namespace tessera;

namespace
{

// A file's text and the full report its refusal must produce: reporter, a double dash, then
// message.
struct RefusedCase
{
    const char* name;
    std::string text;
    const char* report;
};

// Every terrain case names h.png, the valid height map SetUp writes, so only the added keys can
// cause the refusal.
std::string terrainWith(const char* keys)
{
    return std::string("terrain\n{\nheightmap = h.png\n") + keys + "\n}\n";
}

// In the last case both the height map and patchSize are bad, and the expected report is the
// image's.
const RefusedCase TERRAIN_CASES[] = {
    {"patch size", terrainWith("patchSize = wide"),
     "tessera::Properties::getInt -- Error attempting to parse property 'patchSize' as an integer."},
    {"skirt scale", terrainWith("skirtScale = deep"),
     "tessera::Properties::getFloat -- Error attempting to parse property 'skirtScale' as a float."},
    {"layer index", terrainWith("layer\n{\nindex = first\n}"),
     "tessera::Properties::getInt -- Error attempting to parse property 'index' as an integer."},
    {"height map image", "terrain\n{\nheightmap = text.png\npatchSize = wide\n}\n",
     "tessera::Image::create -- Failed to load file 'text.png'; not a valid PNG."},
};

// The sprite path names spark.png, which holds no PNG at all, so each case must be refused before
// the texture is read.
std::string particleWith(const char* spriteKeys, const char* keys)
{
    return std::string("particle\n{\nsprite\n{\npath = spark.png\n") + spriteKeys + "\n}\n" + keys + "\n}\n";
}

// The last case holds two bad floats and expects the report for sizeStartMin, the one read first.
const RefusedCase PARTICLE_CASES[] = {
    {"frame width", particleWith("width = wide", ""),
     "tessera::Properties::getInt -- Error attempting to parse property 'width' as an integer."},
    {"frame duration", particleWith("frameDuration = long", ""),
     "tessera::Properties::getFloat -- Error attempting to parse property 'frameDuration' as a float."},
    {"particle count", particleWith("", "particleCountMax = many"),
     "tessera::Properties::getInt -- Error attempting to parse property 'particleCountMax' as an integer."},
    {"energy", particleWith("", "energyMin = soon"),
     "tessera::Properties::getLong -- Error attempting to parse property 'energyMin' as a long integer."},
    {"the first read", particleWith("", "rotationSpeedMax = fast\nsizeStartMin = big"),
     "tessera::Properties::getFloat -- Error attempting to parse property 'sizeStartMin' as a float."},
};

class RefusedFilesTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        imagefiles::PngSpec heights;
        heights.width = 4;
        heights.height = 4;
        // 48 bytes are 4 by 4 pixels of three samples each.
        heights.pixels = imagefiles::pattern(48);
        folder.writeBytes("h.png", imagefiles::png(heights));
        folder.write("text.png", "a text");
        // Never read: every case is refused before the texture is loaded.
        folder.write("spark.png", "a texture");
    }

    // Each call overwrites refused.file and parses it again; the caller owns the returned
    // Properties.
    std::unique_ptr<Properties> read(const std::string& text)
    {
        folder.write("refused.file", text);
        return std::unique_ptr<Properties>(Properties::create("refused.file"));
    }

    test::TempFolder folder;
};

TEST_F(RefusedFilesTest, TerrainFilesHandTheirRefusalUp)
{
    for (const RefusedCase& c : TERRAIN_CASES)
    {
        SCOPED_TRACE(c.name);
        std::unique_ptr<Properties> properties = read(c.text);
        TerrainFile file;
        LoadError error;
        // The same parsed Properties goes through TerrainFile::parse and then Terrain::parse; both
        // must fail with the same report, and the terrain must stay null.
        EXPECT_FALSE(file.parse(properties.get(), "refused.file", &error));
        EXPECT_EQ(error.reporter + " -- " + error.message, c.report);

        Terrain* terrain = nullptr;
        LoadError terrainError;
        EXPECT_FALSE(Terrain::parse(properties.get(), &terrain, &terrainError));
        EXPECT_EQ(terrain, nullptr);
        EXPECT_EQ(terrainError.reporter + " -- " + terrainError.message, c.report);
    }
    // Rewrites refused.file with the patchSize case so that Terrain::create in the child reads it;
    // the returned Properties is not needed.
    read(TERRAIN_CASES[0].text);
    // The final dot is escaped because the expected report is a regular expression.
    EXPECT_EXIT(Terrain::create("refused.file"), ::testing::ExitedWithCode(255),
                "tessera::Properties::getInt -- Error attempting to parse property 'patchSize' as an integer\\.");
}

TEST_F(RefusedFilesTest, ParticleFilesHandTheirRefusalUp)
{
    for (const RefusedCase& c : PARTICLE_CASES)
    {
        SCOPED_TRACE(c.name);
        std::unique_ptr<Properties> properties = read(c.text);
        ParticleFile file;
        LoadError error;
        // getNextNamespace yields the particle namespace, which ParticleFile::read takes in place
        // of the whole file.
        EXPECT_FALSE(ParticleFile::read(properties->getNextNamespace(), &file, &error));
        EXPECT_EQ(error.reporter + " -- " + error.message, c.report);
    }
    std::unique_ptr<Properties> properties = read(PARTICLE_CASES[0].text);
    // The create must end the child with status 255 and the same width report the reader handed
    // up.
    EXPECT_EXIT(ParticleEmitter::create(properties->getNextNamespace()), ::testing::ExitedWithCode(255),
                "tessera::Properties::getInt -- Error attempting to parse property 'width' as an integer\\.");
}

} // namespace
