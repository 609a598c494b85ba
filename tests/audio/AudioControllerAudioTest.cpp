// The controller's OpenAL context: what it asks of the library when the game starts.
#include "audio/AudioFixture.h"

#include <AL/al.h>
#include <AL/alc.h>
#include <AL/efx.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>

using namespace tessera;
using namespace tessera::test;

namespace
{

class AudioControllerContextTest : public AudioGameTest
{
};

// The context is made as the library makes one by default: a game that uses the library's
// effects itself finds the sends a context of its own would have, and sources play.
TEST_F(AudioControllerContextTest, TheContextHasTheLibrarysDefaultsAndSourcesPlay)
{
    ALCcontext* context = alcGetCurrentContext();
    ASSERT_NE(context, nullptr);
    ALCint sends = -1;
    alcGetIntegerv(alcGetContextsDevice(context), ALC_MAX_AUXILIARY_SENDS, 1, &sends);

    ALCdevice* own = alcOpenDevice(nullptr);
    ASSERT_NE(own, nullptr);
    ALCcontext* plain = alcCreateContext(own, nullptr);
    ASSERT_NE(plain, nullptr);
    ALCint defaultSends = -2;
    alcGetIntegerv(own, ALC_MAX_AUXILIARY_SENDS, 1, &defaultSends);
    alcDestroyContext(plain);
    alcCloseDevice(own);
    EXPECT_EQ(sends, defaultSends);
    EXPECT_GT(sends, 0);

    AudioSource* source = AudioSource::create(writeWav("tone.wav", 8000).c_str());
    ASSERT_NE(source, nullptr);
    source->play();
    EXPECT_EQ(source->getState(), AudioSource::PLAYING);
    EXPECT_EQ(alGetError(), AL_NO_ERROR);
    source->stop();
    source->release();
}

// Escape, closing the window and Game::exit end the process at once, with no shutdown; the
// device is closed on the way out all the same, so OpenAL finds none left open ("AL lib: (EE)
// alc_cleanup: 1 device not closed").
TEST(AudioControllerExit, TheDeviceIsClosedHoweverTheProcessEnds)
{
    const auto leftOpen = ::testing::Not(::testing::HasSubstr("device not closed"));
    EXPECT_EXIT(
        {
            static AudioController audio;
            audio.initialize();
            std::exit(audio.hasDevice() ? 0 : 3);
        },
        ::testing::ExitedWithCode(0), leftOpen)
        << "exit without a shutdown";
    EXPECT_EXIT(
        {
            AudioController* audio = new AudioController();
            audio->initialize();
            audio->finalize();
            audio->initialize();
            std::exit(audio->hasDevice() ? 0 : 3);
        },
        ::testing::ExitedWithCode(0), leftOpen)
        << "a device opened again after a shutdown";
    // A game: its controller lives until the shutdown, which these ways out never reach.
    EXPECT_EXIT(
        {
            static RecordingGame game;
            game.run();
            Game::exit();
        },
        ::testing::ExitedWithCode(0), leftOpen)
        << "Game::exit";
}

} // namespace
