// Hostile particle files: each is loaded in a child process, attached to a node under a camera,
// run and drawn; the child must end either with status 0 or with a clean fatal report (status
// 255 and the engine's message), never with a crash or a sanitizer report.
#include "graphics/ImageFiles.h"
#include "graphics/ParticleEmitter.h"
#include "scene/Camera.h"
#include "scene/Node.h"
#include "scene/Scene.h"
#include "support/GLContext.h"
#include "support/HostileFiles.h"
#include "support/RecordingGame.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <ostream>
#include <sstream>
#include <string>

using namespace tessera;
using namespace tessera::test;

namespace
{

// Wraps the keys in a sprite namespace whose path names spark.png, the valid texture prepare
// writes; each key must end in its own newline because the closing brace follows directly.
std::string sprite(const std::string& keys)
{
    return "sprite\n{\npath = spark.png\n" + keys + "}\n";
}

// Puts the sprite first inside particle, with the particle's own keys after it; sprite_not_first
// expects the missing-sprite report when another namespace comes before it.
std::string particle(const std::string& spriteKeys, const std::string& keys)
{
    return "particle\n{\n" + sprite(spriteKeys) + keys + "}\n";
}

// One corpus entry; its name also becomes the test name, so it may hold only letters, digits and
// underscores.
struct HostileCase
{
    const char* name;
    std::string text;
    // 0 for files the emitter must tolerate through update and draw, 255 for files that must end
    // in the engine's fatal report.
    int status;
    // EXPECT_EXIT searches the child's standard error with this regular expression, so literal
    // parentheses are escaped and an empty one accepts any output.
    const char* message;
};

// The status 0 cases carry extreme, negative or non-finite numbers the emitter must live with. The
// status 255 cases must be refused; width_beyond_int, for example, holds 99999999999, which cannot
// fit an int and so fails the integer parse.
const HostileCase HOSTILE_CASES[] = {
    {"other_namespace", "material\n{\n}\n", 255,
     "Properties object must be non-null and have namespace equal to 'particle'."},
    {"sprite_missing", "particle\n{\nsize = 1\n}\n", 255, "required namespace 'sprite' is missing."},
    {"sprite_not_first", "particle\n{\nother\n{\n}\n" + sprite("") + "}\n", 255,
     "required namespace 'sprite' is missing."},
    {"path_missing", "particle\n{\nsprite\n{\nblending = ADDITIVE\n}\n}\n", 255,
     "required image file path \\('path'\\) is missing."},
    {"path_names_no_file", "particle\n{\nsprite\n{\npath = gone.png\n}\n}\n", 255,
     "required image file path \\('path'\\) is missing."},
    {"texture_is_text", "particle\n{\nsprite\n{\npath = text.png\n}\n}\n", 255, "tessera::Image::create"},
    {"texture_is_a_folder", "particle\n{\nsprite\n{\npath = folder.png\n}\n}\n", 255, ""},
    {"texture_is_endless", "particle\n{\nsprite\n{\npath = zero.png\n}\n}\n", 255, ""},
    {"texture_of_nul_bytes", "particle\n{\nsprite\n{\npath = large.png\n}\n}\n", 255, ""},
    {"counts_beyond_reason",
     particle("frameCount = 2147483647\nframeRandomOffset = 2147483647\nwidth = 1\nheight = 1\nanimated = true\n",
              "particleCountMax = 2147483647\nemissionRate = 2147483647\nenergyMin = 9223372036854775807\n"
              "energyMax = 9223372036854775807\n"),
     0, ""},
    {"negative_counts",
     particle("frameCount = -4\nframeRandomOffset = -1\nwidth = -8\nheight = -8\nframeDuration = -3\n"
              "animated = true\nlooped = true\n",
              "particleCountMax = -5\nemissionRate = -1\nenergyMin = -9223372036854775807\nenergyMax = -100\n"),
     0, ""},
    {"not_a_number_anywhere",
     particle("frameDuration = nan\nanimated = true\n",
              "energyMin = 0\nenergyMax = 1000\nsizeStartMin = nan\nsizeEndMax = inf\nvelocity = nan, inf, -1e39\n"
              "acceleration = inf, 0, 0\ncolorStart = nan, nan, nan, nan\nrotationSpeedMin = 1e30\n"
              "rotationSpeedMax = nan\nrotationAxis = nan, 0, 0\nrotationPerParticleSpeedMax = inf\n"
              "positionVar = nan, 1e38, 0\nellipsoid = true\norbitPosition = true\norbitVelocity = true\n"
              "orbitAcceleration = true\n"),
     0, ""},
    {"huge_frame_duration", particle("frameDuration = 1e30\nanimated = true\nlooped = true\nframeCount = 2\n", ""), 0,
     ""},
    {"frames_larger_than_the_texture", particle("width = 100000\nheight = 100000\nframeCount = 9\n", ""), 0, ""},
    {"count_not_a_number", particle("", "particleCountMax = many\n"), 255, "as an integer"},
    {"width_beyond_int", particle("width = 99999999999\n", ""), 255, "as an integer"},
    {"energy_not_a_number", particle("", "energyMin = soon\n"), 255, "as a long integer"},
    {"unbalanced_braces", "particle\n{\nsprite\n{\n{\n", 255, ""},
};

// Names looked up among the .particle entries prepare writes; whatever is or is not behind each
// name, loading it must end in one of the two reports the test accepts.
const char* const FILE_CASES[] = {"folder.particle", "zero.particle", "pipe.particle", "large.particle",
                                  "gone.particle"};

// gtest calls this to print a parameter, so a failure shows the case name instead of the struct's
// raw bytes.
void PrintTo(const HostileCase& c, std::ostream* os)
{
    *os << c.name;
}

// Binary mode copies the shader text byte for byte.
std::string readFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Fills the folder with everything a case may load: the hostile .png and .particle entries, the
// sprite shaders under res/shaders, the white spark.png that every particle() case points at, and
// text.png, which is not a PNG.
void prepare(const TempFolder& folder)
{
    writeHostileFiles(folder, ".png", 1024);
    writeHostileFiles(folder, ".particle", 1024);
    for (const char* shader : {"sprite.vert", "sprite.frag"})
        folder.write(std::string("res/shaders/") + shader,
                     readFile(std::string(TESSERA_RESOURCE_DIR "/shaders/") + shader));
    folder.writeBytes("spark.png", imagefiles::whitePng());
    folder.write("text.png", "not a picture");
}

/** Loads, runs and draws the emitter of `url` the way its owner would, with odd times too. */
void runEmitter(const char* url)
{
    // A 64 by 64 viewport and a perspective camera ten units along z, set as the scene's active
    // camera, give draw a view to project through.
    RecordingGame game;
    game.setViewport(Rectangle(0, 0, 64, 64));
    Scene* scene = Scene::create("s");
    Node* eye = scene->addNode("eye");
    eye->setTranslation(0, 0, 10);
    Camera* camera = Camera::createPerspective(45, 1, 0.1f, 100);
    eye->setCamera(camera);
    scene->setActiveCamera(camera);
    camera->release();
    Node* node = scene->addNode("n");
    ParticleEmitter* emitter = ParticleEmitter::create(url);
    node->setParticleEmitter(emitter);
    emitter->start();
    // Ordinary steps of 16 are mixed with a large jump, a negative step, FLT_MAX and NaN, and a
    // draw follows each update, so every state reached is also drawn.
    const float times[] = {16, 1000, 5, 3, 100000, -50, 16, FLT_MAX, NAN, 16};
    for (float t : times)
    {
        emitter->update(t);
        emitter->draw();
    }
    // 0xFFFFFFFF is the largest unsigned 32-bit count, asked for in one burst and then drawn.
    emitter->emitOnce(0xFFFFFFFFu);
    emitter->draw();
    // Cloning the emitter in whatever state it has reached must also survive; the copy is released
    // without use.
    ParticleEmitter* copy = emitter->clone();
    copy->release();
    emitter->release();
    scene->release();
}

class ParticleHostileFile : public ::testing::TestWithParam<HostileCase>
{
protected:
    // The assertion in SetUp fails each case at once when no GL context can be had, before any
    // file is written.
    void SetUp() override { ASSERT_TRUE(GLContext::require()); }
};

} // namespace

// Each case gets a fresh folder and runs in a death-test child; std::exit(0) is needed because
// EXPECT_EXIT fails a statement that returns instead of ending the process.
TEST_P(ParticleHostileFile, LoadsOrEndsInACleanReport)
{
    const HostileCase& c = GetParam();
    TempFolder folder;
    prepare(folder);
    folder.write("hostile.particle", c.text);
    EXPECT_EXIT(
        {
            runEmitter("hostile.particle");
            std::exit(0);
        },
        ::testing::ExitedWithCode(c.status), c.message);
}

INSTANTIATE_TEST_SUITE_P(Corpus, ParticleHostileFile, ::testing::ValuesIn(HOSTILE_CASES),
                         [](const ::testing::TestParamInfo<HostileCase>& info) { return info.param.name; });

// One folder serves every name because nothing is written per name; streaming the name labels the
// failing file, and the bar in the expression accepts either report.
TEST(ParticleHostileFiles, FilesThatAreNoFilesEndInACleanReport)
{
    ASSERT_TRUE(GLContext::require());
    TempFolder folder;
    prepare(folder);
    for (const char* name : FILE_CASES)
    {
        EXPECT_EXIT(
            {
                runEmitter(name);
                std::exit(0);
            },
            ::testing::ExitedWithCode(255), "Failed to create particle emitter from file|Error parsing properties")
            << name;
    }
}
