#pragma once

#include "GameScreen.h"
#include "LostScreen.h"
#include "MainGame.h"
#include "MainMenu.h"
#include "StandInRace.h"
#include "WinScreen.h"

#include "audio/OggEncoder.h"
#include "platform/Platform.h"
#include "support/ControllableClock.h"
#include "support/LogCapture.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace tessera
{
namespace test
{

/** A tenth of a second of quiet stereo sound, quick to decode, to stand in for the game's songs. */
inline std::vector<unsigned char> shortSong()
{
    return encodeOgg(2, 22050, 2205,
                     [](long frame, int) { return 0.2f * std::sin(static_cast<float>(frame) * 0.05f); });
}

/** What the game shows, as a test names it: "MainMenu", "race 2", "LostScreen", "race won", "game won". */
inline std::string screenName(const GameScreen* screen)
{
    if (!screen)
        return "none";
    if (dynamic_cast<const MainMenu*>(screen))
        return "MainMenu";
    if (const auto* race = dynamic_cast<const StandInRace*>(screen))
        return "race " + std::to_string(race->getLevelIndex() + 1);
    if (dynamic_cast<const LostScreen*>(screen))
        return "LostScreen";
    if (const auto* win = dynamic_cast<const WinScreen*>(screen))
        return win->isGameWon() ? "game won" : "race won";
    return "unknown";
}

/**
 * A started MainGame on a controllable clock, in a resource folder that holds a short menu song
 * and no font. Its first frame has not run, so no screen shows yet and no display is needed:
 * tests make the screens themselves.
 */
class StartedGameTest : public ::testing::Test
{
protected:
    TempFolder files;
    LogCapture warnings;
    ControllableClock clock;
    MainGame game;

    void SetUp() override
    {
        files.writeBytes("res/MenuSong.ogg", shortSong());
        ASSERT_EQ(game.run(), 0);
    }

    void TearDown() override { game.shutdown(); }
};

/**
 * The same game with its first frame run, so the menu shows. The font's load fails with a
 * warning and the screens draw no text; switching vertical sync on needs the X display.
 */
class RunningGameTest : public StartedGameTest
{
protected:
    void SetUp() override
    {
        StartedGameTest::SetUp();
        game.frame();
    }

    /** Lets game time pass and runs one frame. */
    void step(double milliseconds)
    {
        clock.advance(milliseconds);
        game.frame();
    }

    static void press(Keyboard::Key key) { Platform::keyEventInternal(Keyboard::KEY_PRESS, key); }
    static void release(Keyboard::Key key) { Platform::keyEventInternal(Keyboard::KEY_RELEASE, key); }

    /** Goes on from a menu, win or lost screen as a player does: waits, taps a key, waits. */
    void goOn()
    {
        step(600);
        press(Keyboard::KEY_SPACE);
        release(Keyboard::KEY_SPACE);
        step(1000);
    }

    /** The stand-in race ends with the player in the given place; the next frame moves on. */
    void finishRace(int place)
    {
        auto* race = dynamic_cast<StandInRace*>(game.getScreen());
        ASSERT_NE(race, nullptr) << "the game shows " << screenName(game.getScreen());
        race->finish(place);
        step(16);
    }
};

} // namespace test
} // namespace tessera
