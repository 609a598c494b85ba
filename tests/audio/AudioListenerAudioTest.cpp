// The listener: what the controller sends each frame and how it follows the active camera.
#include "audio/AudioFixture.h"
#include "audio/AudioListener.h"
#include "math/MathUtil.h"
#include "scene/Camera.h"
#include "scene/Node.h"
#include "scene/Scene.h"

#include <AL/al.h>
#include <gtest/gtest.h>

using namespace tessera;
using namespace tessera::test;

namespace
{

// Holds the listener state read straight from the OpenAL context, not from AudioListener, so a
// test sees only what a frame actually sent.
struct ALListener
{
    // Starts at -1, a gain no test expects, so a read that writes nothing cannot pass as a real
    // value.
    ALfloat gain = -1.0f;
    Vector3 position, velocity, forward, up;

    static ALListener read()
    {
        ALListener l;
        alGetListenerf(AL_GAIN, &l.gain);
        alGetListener3f(AL_POSITION, &l.position.x, &l.position.y, &l.position.z);
        alGetListener3f(AL_VELOCITY, &l.velocity.x, &l.velocity.y, &l.velocity.z);
        // Filled with -9 so a query that writes nothing cannot pass as the zero vectors one test
        // expects; per AL_ORIENTATION, the first three floats are the "at" (forward) vector and
        // the last three the up vector.
        ALfloat orientation[6] = {-9, -9, -9, -9, -9, -9};
        alGetListenerfv(AL_ORIENTATION, orientation);
        l.forward.set(orientation);
        l.up.set(orientation + 3);
        // Checked once after all four queries, so any of them failing marks the test that called
        // read.
        EXPECT_EQ(alGetError(), AL_NO_ERROR);
        return l;
    }
};

// Allows 1e-4 because camera-derived vectors come through matrix math; a quarter turn leaves
// residues such as cos(pi/2) of about -4.4e-8 where an exact 0 is expected.
void expectNear(const Vector3& actual, const Vector3& expected, const char* what)
{
    EXPECT_NEAR(actual.x, expected.x, 1e-4f) << what;
    EXPECT_NEAR(actual.y, expected.y, 1e-4f) << what;
    EXPECT_NEAR(actual.z, expected.z, 1e-4f) << what;
}

class AudioListenerTest : public AudioGameTest
{
};

// Before any scene exists the listener has no camera, and the frame must still push its own
// values, even forward and up as zero vectors, over whatever OpenAL held.
TEST_F(AudioListenerTest, WithNoSceneTheFrameSendsGainOneAndZeroVectors)
{
    // Something else in OpenAL's listener, so the frame has to overwrite it.
    alListenerf(AL_GAIN, 0.3f);
    alListener3f(AL_POSITION, 5.0f, 5.0f, 5.0f);
    game.frame();
    const ALListener l = ALListener::read();
    EXPECT_FLOAT_EQ(l.gain, 1.0f);
    EXPECT_EQ(l.position, Vector3());
    EXPECT_EQ(l.velocity, Vector3());
    EXPECT_EQ(l.forward, Vector3());
    EXPECT_EQ(l.up, Vector3());
    EXPECT_NE(game.getAudioListener(), nullptr);
}

// The setters only store values; OpenAL changes when game.frame() pushes them.
TEST_F(AudioListenerTest, ValuesSetOnTheListenerReachOpenALOnlyWithTheFrame)
{
    AudioListener* listener = AudioListener::getInstance();
    ASSERT_EQ(listener, game.getAudioListener());
    listener->setGain(0.5f);
    listener->setPosition(1.0f, 2.0f, 3.0f);
    listener->setVelocity(Vector3(0.0f, 0.0f, 4.0f));
    listener->setOrientation(Vector3(1.0f, 0.0f, 0.0f), Vector3(0.0f, 0.0f, 1.0f));
    // Zeroing OpenAL's position after the setters shows they did not write through: the read still
    // sees the origin, not (1, 2, 3).
    alListener3f(AL_POSITION, 0.0f, 0.0f, 0.0f);
    EXPECT_EQ(ALListener::read().position, Vector3());
    game.frame();
    const ALListener l = ALListener::read();
    EXPECT_FLOAT_EQ(l.gain, 0.5f);
    EXPECT_EQ(l.position, Vector3(1.0f, 2.0f, 3.0f));
    EXPECT_EQ(l.velocity, Vector3(0.0f, 0.0f, 4.0f));
    EXPECT_EQ(l.forward, Vector3(1.0f, 0.0f, 0.0f));
    EXPECT_EQ(l.up, Vector3(0.0f, 0.0f, 1.0f));
}

// A camera with no node has an identity view, so the listener's earlier (7, 7, 7) gives way to the
// origin, facing -Z with +Y up.
TEST_F(AudioListenerTest, ACameraWithoutANodeLeavesTheListenerAtTheOriginLookingDownMinusZ)
{
    AudioListener* listener = game.getAudioListener();
    listener->setPosition(7.0f, 7.0f, 7.0f);
    Camera* camera = Camera::createPerspective(45.0f, 1.0f, 1.0f, 100.0f);
    listener->setCamera(camera);
    // setCamera takes its own reference, so the count goes from 1 to 2 and back to 1 when the
    // camera is cleared; the final release is the test's own.
    EXPECT_EQ(camera->getRefCount(), 2u);
    camera->setFieldOfView(60.0f); // any change tells the listener
    expectNear(listener->getPosition(), Vector3(), "position");
    expectNear(listener->getOrientationForward(), Vector3(0.0f, 0.0f, -1.0f), "forward");
    expectNear(listener->getOrientationUp(), Vector3(0.0f, 1.0f, 0.0f), "up");
    listener->setCamera(nullptr);
    EXPECT_EQ(camera->getRefCount(), 1u);
    camera->release();
}

// Setting a scene's active camera binds the listener to it with no call on the listener, because
// the bind flag starts set.
TEST_F(AudioListenerTest, TheListenerFollowsTheActiveCamerasMovingNode)
{
    Scene* scene = Scene::create("s");
    Node* node = scene->addNode("eye");
    Camera* camera = Camera::createPerspective(45.0f, 1.0f, 1.0f, 100.0f);
    node->setCamera(camera);
    scene->setActiveCamera(camera);
    EXPECT_EQ(game.getAudioListener()->getCamera(), camera);

    // Each point is checked after its own frame, so the listener must follow the node every frame,
    // not just once.
    const Vector3 path[] = {{0.0f, 1.0f, 10.0f}, {3.0f, 1.0f, 8.0f}, {6.0f, 2.0f, 4.0f}};
    for (const Vector3& at : path)
    {
        node->setTranslation(at);
        game.frame();
        expectNear(ALListener::read().position, at, "position");
    }
    // Turned a quarter to the left, it looks down -X with +Y still up.
    node->rotateY(MATH_PIOVER2);
    game.frame();
    const ALListener l = ALListener::read();
    expectNear(l.forward, Vector3(-1.0f, 0.0f, 0.0f), "forward");
    expectNear(l.up, Vector3(0.0f, 1.0f, 0.0f), "up");

    camera->release();
    scene->release();
    // The scene let go of its active camera, and so did the listener bound to it.
    EXPECT_EQ(game.getAudioListener()->getCamera(), nullptr);
}

// While the flag is off, active camera changes leave the listener alone; turning it back on binds
// the camera that is active at that moment (second), not the one bound before.
TEST_F(AudioListenerTest, TheSceneBindsTheListenerOnlyWhileItsFlagIsSet)
{
    Scene* scene = Scene::create("s");
    Camera* first = Camera::createPerspective(45.0f, 1.0f, 1.0f, 100.0f);
    Camera* second = Camera::createPerspective(45.0f, 1.0f, 1.0f, 100.0f);
    AudioListener* listener = game.getAudioListener();

    scene->setActiveCamera(first);
    EXPECT_EQ(listener->getCamera(), first);
    scene->bindAudioListenerToCamera(false);
    EXPECT_EQ(listener->getCamera(), nullptr);
    scene->setActiveCamera(second);
    EXPECT_EQ(listener->getCamera(), nullptr);
    scene->bindAudioListenerToCamera(true);
    EXPECT_EQ(listener->getCamera(), second);

    // A listener bound elsewhere is not taken along when the scene changes camera.
    listener->setCamera(first);
    // The scene only clears a listener bound to its own active camera; first was never the active
    // camera here, so it stays.
    scene->setActiveCamera(nullptr);
    EXPECT_EQ(listener->getCamera(), first);
    listener->setCamera(nullptr);

    scene->release();
    first->release();
    second->release();
}

} // namespace
