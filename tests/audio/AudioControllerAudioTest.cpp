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

// The library sizes every voice for the sends its context allows; the engine routes no source
// through an effect slot, so the context allows none, and sources play as before.
TEST_F(AudioControllerContextTest, TheContextAllowsNoEffectSendsAndSourcesStillPlay)
{
    ALCcontext* context = alcGetCurrentContext();
    ASSERT_NE(context, nullptr);
    ALCdevice* device = alcGetContextsDevice(context);
    ALCint sends = -1;
    alcGetIntegerv(device, ALC_MAX_AUXILIARY_SENDS, 1, &sends);
    EXPECT_EQ(alcGetError(device), ALC_NO_ERROR);
    EXPECT_EQ(sends, 0);

    AudioSource* source = AudioSource::create(writeWav("tone.wav", 8000).c_str());
    ASSERT_NE(source, nullptr);
    source->play();
    EXPECT_EQ(source->getState(), AudioSource::PLAYING);
    EXPECT_EQ(alGetError(), AL_NO_ERROR);
    source->stop();
    source->release();
}

} // namespace
