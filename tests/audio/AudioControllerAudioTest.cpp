// The controller's OpenAL context: what it asks of the library when the game starts.
#include "audio/AudioFixture.h"
#include "audio/ZeroPages.h"

#include <AL/al.h>
#include <AL/alc.h>
#include <AL/efx.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>

#include <vector>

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

// The library fills the voices of a new context with zeros, several megabytes of which only the
// voices of playing sources are touched again; the controller hands those pages back (none is left
// resident in the blocks the context made) and the device plays on.
TEST(AudioControllerZeroPages, ANewContextKeepsNoPagesOfZerosAndItsSourcesPlay)
{
    const std::vector<zeroPages::Span> before = zeroPages::privateAnonymousMappings();
    AudioController audio;
    audio.initialize();
    ASSERT_TRUE(audio.hasDevice()) << "audio tests run with ALSOFT_DRIVERS=null";
    const std::vector<zeroPages::Span> made =
        zeroPages::newlyMapped(before, zeroPages::privateAnonymousMappings(), 1024 * 1024);
    EXPECT_LT(zeroPages::residentZeroBytes(made), 256u * 1024u);

    ALuint buffer = 0;
    ALuint source = 0;
    alGenBuffers(1, &buffer);
    const std::vector<ALshort> tone(4000, 1000);
    alBufferData(buffer, AL_FORMAT_MONO16, tone.data(), static_cast<ALsizei>(tone.size() * sizeof(ALshort)), 8000);
    alGenSources(1, &source);
    alSourcei(source, AL_BUFFER, static_cast<ALint>(buffer));
    alSourcePlay(source);
    ALint state = 0;
    alGetSourcei(source, AL_SOURCE_STATE, &state);
    EXPECT_EQ(state, AL_PLAYING);
    EXPECT_EQ(alGetError(), AL_NO_ERROR);
    alSourceStop(source);
    alDeleteSources(1, &source);
    alDeleteBuffers(1, &buffer);
    audio.finalize();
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
