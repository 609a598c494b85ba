/*
 * Checks the menu's looping song through the game's audio controller. The song plays once the menu
 * starts, stops when the menu finishes, keeps playing on input that comes too early, and leaves
 * the controller's playing set when an unfinished menu is deleted. Without its file, the menu has
 * no song and logs a warning. SetUp needs an opened OpenAL device, and AudioProbe reads the
 * controller's playing set and a song's OpenAL source.
 */
#include "GameFixture.h"

#include "audio/AudioController.h"
#include "audio/AudioFixture.h"
#include "audio/AudioSource.h"
#include "core/FileSystem.h"

#include <AL/al.h>
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <thread>

using namespace tessera;

namespace
{

class MenuSongAudioTest : public test::StartedGameTest
{
protected:
    void SetUp() override
    {
        test::StartedGameTest::SetUp();
        // The base SetUp runs first because it builds the game whose controller is checked.
        ASSERT_TRUE(game.getAudioController()->hasDevice())
            << "OpenAL opened no device; audio tests run with ALSOFT_DRIVERS=null";
    }

    // Membership in the controller's playing set, which is checked separately from the source's
    // own state.
    bool playing(AudioSource* song) const { return test::AudioProbe::isInPlayingSet(game.getAudioController(), song); }
};

TEST_F(MenuSongAudioTest, SongPlaysLoopedFromTheStartUntilTheMenuFinishes)
{
    MainMenu menu(&game);
    AudioSource* song = menu.getSong();
    ASSERT_NE(song, nullptr);
    EXPECT_TRUE(song->isLooped());
    EXPECT_EQ(song->getState(), AudioSource::INITIAL);

    menu.start();
    EXPECT_EQ(song->getState(), AudioSource::PLAYING);
    EXPECT_TRUE(playing(song));
    // The song is a tenth of a second long: a looping source still plays well after its end.
    std::this_thread::sleep_for(std::chrono::milliseconds(400));
    EXPECT_EQ(song->getState(), AudioSource::PLAYING);

    // 600 ms on the game clock passes the half second before a key counts.
    clock.advance(600);
    menu.keyEvent(Keyboard::KEY_PRESS, Keyboard::KEY_A);
    ASSERT_TRUE(menu.isDone());
    EXPECT_EQ(song->getState(), AudioSource::STOPPED);
    EXPECT_FALSE(playing(song));
}

TEST_F(MenuSongAudioTest, EarlyInputLeavesTheSongPlaying)
{
    MainMenu menu(&game);
    menu.start();
    // 300 ms is too soon: the key is ignored and the song keeps playing.
    clock.advance(300);
    menu.keyEvent(Keyboard::KEY_PRESS, Keyboard::KEY_A);
    EXPECT_EQ(menu.getSong()->getState(), AudioSource::PLAYING);
}

TEST_F(MenuSongAudioTest, MenuLeftWithoutFinishingLeavesNoSourceBehind)
{
    auto* menu = new MainMenu(&game);
    menu->start();
    // Starting one menu puts exactly one source in the playing set; deleting it takes the count
    // back to 0.
    EXPECT_EQ(test::AudioProbe::playingSetSize(game.getAudioController()), 1u);
    delete menu;
    EXPECT_EQ(test::AudioProbe::playingSetSize(game.getAudioController()), 0u);
}

TEST_F(MenuSongAudioTest, GamesOwnMenuSongIsAStereoLoop)
{
    const std::string previous = FileSystem::getResourcePath();
    // The resource path points at the source tree so the game's own song is loaded; the inner
    // block destroys the menu before the path is put back.
    FileSystem::setResourcePath((test::sourceDir() + "/").c_str());
    {
        MainMenu menu(&game);
        ASSERT_NE(menu.getSong(), nullptr);
        EXPECT_TRUE(menu.getSong()->isLooped());
        ALint buffer = 0, channels = 0;
        // The source's buffer is read first, then that buffer's channel count; 2 means stereo.
        alGetSourcei(test::AudioProbe::source(menu.getSong()), AL_BUFFER, &buffer);
        alGetBufferi(static_cast<ALuint>(buffer), AL_CHANNELS, &channels);
        EXPECT_EQ(channels, 2);
    }
    FileSystem::setResourcePath(previous.c_str());
}

TEST_F(MenuSongAudioTest, MissingSongLeavesTheMenuSilentWithAWarning)
{
    // The file is removed before the menu is built, because the song is looked up when the menu is
    // constructed.
    std::filesystem::remove(std::filesystem::path(files.path()) / "res/MenuSong.ogg");
    MainMenu menu(&game);
    EXPECT_EQ(menu.getSong(), nullptr);
    EXPECT_NE(warnings.text().find("'res/MenuSong.ogg'"), std::string::npos) << warnings.text();

    menu.start();
    // With no song, starting adds nothing to the playing set, and the menu still finishes on a
    // late key.
    EXPECT_EQ(test::AudioProbe::playingSetSize(game.getAudioController()), 0u);
    clock.advance(600);
    menu.keyEvent(Keyboard::KEY_PRESS, Keyboard::KEY_A);
    EXPECT_TRUE(menu.isDone());
}

} // namespace
