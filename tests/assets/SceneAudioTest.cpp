// Audio sources named by scene files, inline and by URL, through OpenAL Soft's null device.
#include "audio/AudioFixture.h"

#include "scene/Node.h"
#include "scene/Scene.h"

#include <AL/al.h>
#include <gtest/gtest.h>

using namespace tessera;
using namespace tessera::test;

namespace
{

class SceneAudioTest : public AudioGameTest
{
};

TEST_F(SceneAudioTest, SourcesFromTheFileFollowTheirNodes)
{
    writeWav("sounds/beep.wav");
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
    ALfloat position[3] = {};
    alGetSourcefv(AudioProbe::source(a), AL_POSITION, position);
    EXPECT_FLOAT_EQ(position[0], 1.0f);
    EXPECT_FLOAT_EQ(position[1], 2.0f);
    EXPECT_FLOAT_EQ(position[2], 3.0f);

    AudioSource* b = scene->findNode("b")->getAudioSource();
    ASSERT_NE(b, nullptr);
    EXPECT_FLOAT_EQ(b->getPitch(), 2.0f);
    EXPECT_EQ(AudioProbe::bufferOf(a), AudioProbe::bufferOf(b)) << "one buffer for one sound file";
    scene->release();
}

TEST_F(SceneAudioTest, SourceDefinitionWithoutPathIsFatal)
{
    files.write("level.scene", "scene\n{\nnode a\n{\naudio\n{\ngain = 1\n}\n}\n}");
    EXPECT_EXIT(Scene::load("level.scene"), ::testing::ExitedWithCode(255),
                "Audio file failed to load; the file path was not specified.");
}

} // namespace
