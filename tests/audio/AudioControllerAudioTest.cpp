// The controller's OpenAL context: what it asks of the library when the game starts.
#include "audio/AudioFixture.h"

#include <AL/al.h>
#include <AL/alc.h>
#include <AL/efx.h>
#include <gtest/gtest.h>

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

} // namespace
