// Audio sources named by scene files, inline and by URL, through OpenAL Soft's null device.
#include "audio/AudioFixture.h"

#include "assets/SceneLoader.h"
#include "foundation/LoadError.h"
#include "scene/Node.h"
#include "scene/Scene.h"

#include <AL/al.h>
#include <gtest/gtest.h>

#include <string>

using namespace tessera;
using namespace tessera::test;

namespace
{

// Adds nothing to AudioGameTest, whose files and writeWav set up the sound files each test reads.
class SceneAudioTest : public AudioGameTest
{
};

TEST_F(SceneAudioTest, SourcesFromTheFileFollowTheirNodes)
{
    writeWav("sounds/beep.wav");
    // a's source comes by URL from a definition file with the id beep, looped at half gain; b's
    // inline definition names the wave directly, with pitch 2.
    files.write("sounds/beep.audio", "audio beep\n{\npath = beep.wav\nlooped = true\ngain = 0.5\n}\n");
    files.write("level.scene", "scene\n{\nnode a\n{\naudio = sounds/beep.audio#beep\ntranslate = 1,2,3\n}\n"
                               "node b\n{\naudio\n{\npath = sounds/beep.wav\npitch = 2\n}\n}\n}");
    Scene* scene = Scene::load("level.scene");
    ASSERT_NE(scene, nullptr);

    AudioSource* a = scene->findNode("a")->getAudioSource();
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->getNode(), scene->findNode("a"));
    EXPECT_TRUE(a->isLooped());
    EXPECT_FLOAT_EQ(a->getGain(), 0.5f);
    EXPECT_EQ(a->getRefCount(), 1u) << "the node holds the only reference";
    // The source's AL position follows node a's translation of 1,2,3.
    ALfloat position[3] = {};
    alGetSourcefv(AudioProbe::source(a), AL_POSITION, position);
    EXPECT_FLOAT_EQ(position[0], 1.0f);
    EXPECT_FLOAT_EQ(position[1], 2.0f);
    EXPECT_FLOAT_EQ(position[2], 3.0f);

    AudioSource* b = scene->findNode("b")->getAudioSource();
    ASSERT_NE(b, nullptr);
    EXPECT_FLOAT_EQ(b->getPitch(), 2.0f);
    // a's path beep.wav is written inside sounds/beep.audio and b names sounds/beep.wav, and the
    // shared buffer shows that both reach one loaded file.
    EXPECT_EQ(AudioProbe::bufferOf(a), AudioProbe::bufferOf(b)) << "one buffer for one sound file";
    scene->release();
}

TEST_F(SceneAudioTest, SourceDefinitionWithoutPathIsFatal)
{
    files.write("level.scene", "scene\n{\nnode a\n{\naudio\n{\ngain = 1\n}\n}\n}");
    // Through Scene::load, a definition without a path ends the process with exit code 255 and
    // this message, unlike SceneLoader::parse in the next test.
    EXPECT_EXIT(Scene::load("level.scene"), ::testing::ExitedWithCode(255),
                "Audio file failed to load; the file path was not specified.");
}

// The scene reader hands an audio source's refusal back as the error Scene::load reports.
TEST_F(SceneAudioTest, ARefusedSourceComesBackFromTheSceneReader)
{
    files.write("sounds/noise.wav", "RIFF and nothing a wave file holds");
    // noise.wav starts with RIFF but holds no wave data, and self.audio's path names its own
    // definition, so resolving it nests until the depth limit is hit.
    files.write("sounds/self.audio", "audio self\n{\npath = sounds/self.audio#self\n}\n");
    const struct
    {
        const char* name;
        const char* audio;
        const char* report;
    } cases[] = {
        {"no path", "audio\n{\ngain = 1\n}",
         "tessera::AudioSource::create -- Audio file failed to load; the file path was not specified."},
        {"no file", "audio\n{\npath = sounds/gone.wav\n}",
         "tessera::AudioBuffer::create -- Failed to load audio file sounds/gone.wav."},
        {"not a sound", "audio\n{\npath = sounds/noise.wav\n}",
         "tessera::AudioBuffer::loadWav -- Failed to verify the magic value for the wave file format."},
        {"naming itself", "audio = sounds/self.audio#self",
         "tessera::AudioSource::create -- Audio file 'sounds/self.audio#self' failed to load properly; audio "
         "definitions refer to each other too deeply."},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        files.write("level.scene", std::string("scene\n{\nnode a\n{\n") + c.audio + "\n}\n}");
        SceneLoader loader;
        Scene* scene = nullptr;
        LoadError error;
        // parse returns false, leaves the scene null and fills error with the reporter and message
        // that make up the expected report.
        EXPECT_FALSE(loader.parse("level.scene", &scene, &error));
        EXPECT_EQ(scene, nullptr);
        EXPECT_EQ(error.reporter + " -- " + error.message, c.report);
    }
}

} // namespace
