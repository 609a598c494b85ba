#pragma once

#include "Bot.h"
#include "GameScreen.h"
#include "LevelBase.h"
#include "LostScreen.h"
#include "MainGame.h"
#include "MainMenu.h"
#include "WinScreen.h"

#include "audio/OggEncoder.h"
#include "platform/Platform.h"
#include "support/ControllableClock.h"
#include "support/GLContext.h"
#include "support/LogCapture.h"
#include "support/SourceDir.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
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
    if (const auto* race = dynamic_cast<const LevelBase*>(screen))
        return "race " + std::to_string(race->getLevelIndex() + 1);
    if (dynamic_cast<const LostScreen*>(screen))
        return "LostScreen";
    if (const auto* win = dynamic_cast<const WinScreen*>(screen))
        return win->isGameWon() ? "game won" : "race won";
    return "unknown";
}

/**
 * Links the race data of the source tree (scenes, maps, models, shaders, definitions and
 * materials) and the font into a test's resource folder, so that the game starts and its races
 * load there; the songs are left to the test.
 */
inline void linkRaceData(const TempFolder& folder)
{
    const std::filesystem::path from = std::filesystem::path(sourceDir()) / "res";
    const std::filesystem::path to = std::filesystem::path(folder.path()) / "res";
    std::filesystem::create_directories(to);
    for (const char* name : {"L1", "L2", "L3", "L4", "models", "shaders", "StaticObjects.scene", "Collisions.physics",
                             "Materials.material", "Font.qmf"})
        std::filesystem::create_symlink(from / name, to / name);
}

/**
 * A started MainGame on a controllable clock, in a resource folder that holds short songs, the
 * race data and the font. Its first frame has not run, so no screen shows yet and no display is needed:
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
        files.writeBytes("res/LevelSong.ogg", shortSong());
        linkRaceData(files);
        ASSERT_EQ(game.run(), 0);
    }

    void TearDown() override { game.shutdown(); }
};

/**
 * The same game with its first frame run, so the menu shows. Loading the font and switching
 * vertical sync on need the X display, and the races draw with the test window's GL context.
 */
class RunningGameTest : public StartedGameTest
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(GLContext::require());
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

    /**
     * The race ends with the player in the given place (0: the player has none), the computer-driven
     * bots before it; the next frame moves on.
     */
    void finishRace(int place)
    {
        auto* race = dynamic_cast<LevelBase*>(game.getScreen());
        ASSERT_NE(race, nullptr) << "the game shows " << screenName(game.getScreen());
        for (int i = 1; i < place; ++i)
            race->recordFinish(race->getComputerBots().at(static_cast<size_t>(i - 1)));
        if (place > 0)
            race->recordFinish(race->getPlayer());
        race->setDone(true);
        race->onFinished();
        step(16);
    }
};

} // namespace test
} // namespace tessera
