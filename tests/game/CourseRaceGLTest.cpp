// The game's own four races, run from the source tree: a race loads and draws (a picture of it is
// left in the build folder as race_L1.png); on every course both computer-driven bots reach the
// finish while the player stands on the grid, the scripted driver wins with the player's bot, and
// a player who only reverses from the grid never reaches the finish, nor one who drives round the
// end of course 3's wall, at any frame rate; and a long frame carries no car through the wall
// behind the grid, nor off its way.

#include "RaceFixture.h"
#include "ScriptedDriver.h"

#include "core/FileSystem.h"
#include "scene/Node.h"
#include "scene/Scene.h"
#include "tools/PngOut.h"

#include <GL/glew.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

using namespace tessera;

namespace
{

class CourseRaceGLTest : public test::GLTest
{
protected:
    std::string previousPath;
    test::ControllableClock clock;
    MainGame game;

    void SetUp() override
    {
        test::GLTest::SetUp();
        previousPath = FileSystem::getResourcePath();
        FileSystem::setResourcePath((test::sourceDir() + "/").c_str());
        ASSERT_EQ(game.run(), 0);
    }

    void TearDown() override
    {
        game.shutdown();
        FileSystem::setResourcePath(previousPath.c_str());
    }

    /** Runs a frame of the game and reads the window back, rows from the top, 0xRRGGBB. */
    std::vector<std::uint32_t> frame(float milliseconds)
    {
        clock.advance(milliseconds);
        game.frame();
        return readWindow();
    }

    /** Draws the race as it stands, without updating it first, and reads the window back. */
    std::vector<std::uint32_t> draw()
    {
        game.getScreen()->render(0);
        return readWindow();
    }

    static std::vector<std::uint32_t> readWindow()
    {
        glFinish();
        const int w = test::GLContext::WIDTH, h = test::GLContext::HEIGHT;
        std::vector<std::uint8_t> rgba(static_cast<size_t>(w * h * 4));
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
        std::vector<std::uint32_t> pixels(static_cast<size_t>(w * h));
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
            {
                const std::uint8_t* p = &rgba[static_cast<size_t>(((h - 1 - y) * w + x) * 4)];
                pixels[static_cast<size_t>(y * w + x)] = (p[0] << 16) | (p[1] << 8) | p[2];
            }
        return pixels;
    }

    static void writePicture(const std::string& path, const std::vector<std::uint32_t>& pixels)
    {
        std::vector<std::uint8_t> rgb;
        rgb.reserve(pixels.size() * 3);
        for (std::uint32_t p : pixels)
            rgb.insert(rgb.end(), {static_cast<std::uint8_t>(p >> 16), static_cast<std::uint8_t>(p >> 8),
                                   static_cast<std::uint8_t>(p)});
        EXPECT_TRUE(bundle_test::writePng(path, test::GLContext::WIDTH, test::GLContext::HEIGHT, 3, rgb)) << path;
    }

    /** How many pixels of the rows [top, bottom) differ between the pictures. */
    static int differing(const std::vector<std::uint32_t>& a, const std::vector<std::uint32_t>& b, int top = 0,
                         int bottom = test::GLContext::HEIGHT)
    {
        int n = 0;
        for (int i = top * test::GLContext::WIDTH; i < bottom * test::GLContext::WIDTH; ++i)
            n += a[static_cast<size_t>(i)] != b[static_cast<size_t>(i)] ? 1 : 0;
        return n;
    }

    /** The race on the course (1-4), reached through the flow: each race before it counts as won. */
    LevelBase* raceOn(int course)
    {
        game.frame();
        game.switchToState(MainGame::RACE);
        for (int i = 1; i < course; ++i)
        {
            LevelBase::current(&game)->setDone(true);
            game.advanceState();
            EXPECT_EQ(game.getScreenState(), MainGame::RACE_WON);
            game.getScreen()->setDone(true);
            game.advanceState();
            EXPECT_EQ(game.getScreenState(), MainGame::RACE);
        }
        LevelBase* level = LevelBase::current(&game);
        EXPECT_NE(level, nullptr);
        if (level)
        {
            EXPECT_EQ(level->getLevelIndex(), course - 1);
        }
        return level;
    }

    /**
     * Runs the countdown out in frames of a second, the last one short of its tick, then frames of
     * 1/30 s until "START": the race starts on a short frame, not a long one raced in steps.
     */
    void startOnAShortFrame(LevelBase* level)
    {
        for (int i = 0; i < 3; ++i)
            frame(i < 2 ? 1000 : 990);
        while (level->getCountdown() > 0)
            frame(1000.0f / 30.0f);
    }

    /** The race on the course, reached through the flow the first time and started again after. */
    LevelBase* freshRace(int course)
    {
        if (!LevelBase::current(&game))
            return raceOn(course);
        game.switchToState(MainGame::RACE);
        return LevelBase::current(&game);
    }

    /** How many pixels of the rows [top, bottom) are black. */
    static int black(const std::vector<std::uint32_t>& pixels, int top, int bottom)
    {
        int n = 0;
        for (int i = top * test::GLContext::WIDTH; i < bottom * test::GLContext::WIDTH; ++i)
            n += pixels[static_cast<size_t>(i)] == 0 ? 1 : 0;
        return n;
    }
};

TEST_F(CourseRaceGLTest, FirstRaceLoadsAndDraws)
{
    game.frame();
    game.switchToState(MainGame::RACE);
    LevelBase* level = LevelBase::current(&game);
    ASSERT_NE(level, nullptr);
    EXPECT_EQ(level->getLevelIndex(), 0);
    EXPECT_STREQ(level->getScene()->getId(), "L1");
    EXPECT_GT(level->getStaticObjects().size(), 100u);
    EXPECT_EQ(level->getTrackGroup(0).size(), 1u);

    // Let the countdown run out and the computer-driven bots get ahead of the player.
    const std::vector<std::uint32_t> countdown = frame(16);
    startOnAShortFrame(level);
    for (int i = 0; i < 60; ++i)
        frame(33);
    ASSERT_EQ(game.getScreen(), level) << "the race is still on";
    const std::vector<std::uint32_t> race = frame(16);
    writePicture("race_L1.png", race);
    writePicture("race_L1_countdown.png", countdown);

    const int h = test::GLContext::HEIGHT, w = test::GLContext::WIDTH;
    // The sky above, the ground below: nothing left black.
    EXPECT_EQ(black(race, 0, h / 4), 0) << "the sky";
    EXPECT_EQ(black(race, h * 3 / 4, h), 0) << "the ground";
    EXPECT_NE(race[static_cast<size_t>(w / 2)], race[static_cast<size_t>((h - 1) * w + w / 2)])
        << "sky and ground differ";

    // Hiding the lines, then the cars, changes what is drawn below the horizon.
    const std::vector<std::uint32_t> lines = draw();
    level->setActiveTrackGroup(-1);
    const std::vector<std::uint32_t> noLines = draw();
    EXPECT_GT(differing(lines, noLines, h / 2, h), 200) << "the course lines";
    for (Bot* bot : level->getComputerBots())
        bot->getNode()->setActive(false);
    const std::vector<std::uint32_t> noCars = draw();
    EXPECT_GT(differing(noLines, noCars), 200) << "the cars ahead";

    // The countdown frame shows the red 3 over the scene.
    int red = 0;
    for (std::uint32_t p : countdown)
        red += ((p >> 16) & 0xFF) > 200 && ((p >> 8) & 0xFF) < 40 && (p & 0xFF) < 40 ? 1 : 0;
    EXPECT_GT(red, 100) << "the countdown number";
}

class CourseFinishGLTest : public CourseRaceGLTest, public ::testing::WithParamInterface<int>
{
};

TEST_P(CourseFinishGLTest, BothComputerBotsFinishWhileThePlayerStands)
{
    const int course = GetParam();
    LevelBase* level = nullptr;
    ASSERT_NO_FATAL_FAILURE(level = raceOn(course));

    test::endCountdown(level, clock);
    // 30 frames a second, two driving steps each, for at most two minutes of game time.
    const float elapsed = 1000.0f / 30.0f;
    std::vector<float> finished(2, -1.0f);
    for (int frame = 0; frame < 30 * 120 && (finished[0] < 0 || finished[1] < 0); ++frame)
    {
        test::stepRace(level, clock, elapsed);
        for (size_t i = 0; i < 2; ++i)
            if (finished[i] < 0 && level->getPlace(level->getComputerBots()[i]) > 0)
                finished[i] = static_cast<float>(frame) / 30.0f;
    }
    EXPECT_GT(finished[0], 10.0f) << "red finishes, after a real lap";
    EXPECT_GT(finished[1], 10.0f) << "blue finishes, after a real lap";
    EXPECT_EQ(level->getFinishCount(), 2);
    EXPECT_EQ(level->getPlace(level->getPlayer()), 0);
    EXPECT_FALSE(level->isDone());
    std::printf("course L%d: red finished after %.1f s, blue after %.1f s\n", course, finished[0], finished[1]);
}

INSTANTIATE_TEST_SUITE_P(Courses, CourseFinishGLTest, ::testing::Values(1, 2, 3, 4),
                         [](const ::testing::TestParamInfo<int>& info) { return "L" + std::to_string(info.param); });

class CourseDriverGLTest : public CourseRaceGLTest, public ::testing::WithParamInterface<int>
{
};

TEST_P(CourseDriverGLTest, ScriptedDriverWinsWithThePlayersBot)
{
    const int course = GetParam();
    LevelBase* level = nullptr;
    ASSERT_NO_FATAL_FAILURE(level = raceOn(course));
    Bot* player = level->getPlayer();

    test::endCountdown(level, clock);
    // 30 frames a second, two driving steps each, for at most a minute of game time.
    const float elapsed = 1000.0f / 30.0f;
    test::ScriptedDriver driver(level);
    int frame = 0;
    float farthest = 0.0f;
    for (; frame < 30 * 60 && !level->isDone(); ++frame)
    {
        driver.drive(elapsed);
        test::stepRace(level, clock, elapsed);
        farthest = std::max(farthest, level->nearestTrack(player).distance);
    }
    driver.releaseAll();
    const float seconds = static_cast<float>(frame) / 30.0f;
    EXPECT_TRUE(level->isDone()) << "the player reached the finish within a minute";
    EXPECT_EQ(level->getPlace(player), 1) << "and first";
    EXPECT_GT(seconds, 10.0f) << "after a real lap";
    std::printf("course L%d: the scripted driver won after %.1f s, at most %.1f tiles off the line; red %s, blue %s\n",
                course, seconds, farthest, level->getPlace(level->getComputerBots()[0]) ? "finished" : "racing",
                level->getPlace(level->getComputerBots()[1]) ? "finished" : "racing");
}

class CourseReverseGLTest : public CourseRaceGLTest, public ::testing::WithParamInterface<int>
{
};

TEST_P(CourseReverseGLTest, ReversingFromTheGridNeverReachesTheFinish)
{
    const int course = GetParam();
    LevelBase* level = nullptr;
    ASSERT_NO_FATAL_FAILURE(level = raceOn(course));
    Bot* player = level->getPlayer();
    const Vector2 grid = player->getPosition();

    // Down held from before "START", as by a player who left the menu with it, for 20 seconds
    // of game time at 30 frames a second.
    Platform::keyEventInternal(Keyboard::KEY_PRESS, Keyboard::KEY_DOWN_ARROW);
    test::endCountdown(level, clock);
    const float elapsed = 1000.0f / 30.0f;
    float farthest = 0.0f;
    for (int frame = 0; frame < 30 * 20 && !level->isDone(); ++frame)
    {
        test::stepRace(level, clock, elapsed);
        farthest = std::max(farthest, (player->getPosition() - grid).length());
    }
    Platform::keyEventInternal(Keyboard::KEY_RELEASE, Keyboard::KEY_DOWN_ARROW);
    EXPECT_FALSE(level->isDone()) << "reversing from the grid reached the finish";
    EXPECT_EQ(level->getPlace(player), 0);
    EXPECT_GT(farthest, 1.0f) << "the player's car reversed";
    EXPECT_LT(farthest, 8.0f) << "until the wall behind the grid stopped it";
}

class CourseWallEndGLTest : public CourseRaceGLTest, public ::testing::WithParamInterface<int>
{
};

TEST_P(CourseWallEndGLTest, RoundTheEndOfCourse3sWallTheRedBotStillFinishesFirst)
{
    // The way a player might try to beat the lap on course 3: off the course from the grid, along
    // the wall behind it across the infield at the crawl the race leaves a car there, round the
    // wall's far end onto the course and on round to the finish. At every frame rate a player may
    // have, the red bot driving the lap finishes first.
    const int framesPerSecond = GetParam();
    LevelBase* level = nullptr;
    ASSERT_NO_FATAL_FAILURE(level = raceOn(3));
    Bot* player = level->getPlayer();
    const TrackInfo info = level->nearestTrack(player);
    ASSERT_NE(info.track, nullptr);
    const std::vector<Vector2>& line = info.track->getPoints();
    // The wall runs along y = 15 from the map's edge to x = -105, 10 tiles short of the course's
    // far side at x = -115; a pine stands at (-7, 8). The route keeps between them, 3 tiles off the
    // wall, rounds its end and joins the course where it runs south.
    std::vector<Vector2> route = {player->getPosition(), Vector2(100, 12), Vector2(-100, 12), Vector2(-109, 13),
                                  Vector2(-112, 20)};
    const auto join = std::find_if(line.begin(), line.end(), [](const Vector2& p) { return p.x < -112 && p.y > 24; });
    ASSERT_NE(join, line.end());
    route.insert(route.end(), join, line.end());

    test::endCountdown(level, clock);
    const float elapsed = 1000.0f / static_cast<float>(framesPerSecond);
    test::ScriptedDriver driver(level, route);
    Bot* red = level->getComputerBots()[0];
    float redFinished = -1.0f;
    float playerFinished = -1.0f;
    float farthestWest = 0.0f;
    for (int frame = 0; frame < framesPerSecond * 120 && playerFinished < 0; ++frame)
    {
        driver.drive(elapsed);
        test::stepRace(level, clock, elapsed);
        const float seconds = static_cast<float>(frame + 1) / static_cast<float>(framesPerSecond);
        if (redFinished < 0 && level->getPlace(red) > 0)
            redFinished = seconds;
        if (playerFinished < 0 && level->getPlace(player) > 0)
            playerFinished = seconds;
        farthestWest = std::min(farthestWest, player->getPosition().x);
    }
    driver.releaseAll();
    EXPECT_LT(farthestWest, -105.0f) << "the player's bot went round the wall's end";
    EXPECT_GT(playerFinished, 0.0f) << "and on to the finish";
    EXPECT_GT(redFinished, 0.0f);
    EXPECT_NE(level->getPlace(player), 1) << "red finished after " << redFinished << " s";
    std::printf(
        "course L3 at %d frames a second: round the wall's end the player finished after %.1f s, red after %.1f s\n",
        framesPerSecond, playerFinished, redFinished);
}

INSTANTIATE_TEST_SUITE_P(FramesPerSecond, CourseWallEndGLTest, ::testing::Values(5, 10, 20, 30, 45, 60),
                         [](const ::testing::TestParamInfo<int>& info) { return std::to_string(info.param); });

// A long frame (a stall, the process stopped and continued, a machine waking from sleep) is
// raced in short steps: it carries no car through what it should hit, nor off its way.

class CourseLongFrameGLTest : public CourseRaceGLTest, public ::testing::WithParamInterface<int>
{
protected:
    static constexpr float FRAME = 1000.0f / 30.0f;
    // Up for a second, then Down for up to five: the car backs past the grid at speed.
    static constexpr int FORWARD_FRAMES = 30;
    static constexpr int FRAMES = FORWARD_FRAMES + 150;

    /**
     * A fresh race on the course, run by the game's own frames: the countdown (startOnAShortFrame),
     * then frames of 1/30 s, the one numbered `longAt` (from 0) lasting `longFrame` instead. The player drives up the
     * straight and reverses back past the grid into the wall behind it. Gives how far behind the grid the player has
     * been, by the end of each frame, and whether the race ended.
     */
    std::vector<float> reverse(int course, int longAt, float longFrame, bool& done)
    {
        LevelBase* level = freshRace(course);
        Bot* player = level->getPlayer();
        const Vector2 grid = player->getPosition();
        const Vector2 ahead = player->getDirection();
        frame(16);
        startOnAShortFrame(level);
        std::vector<float> behind;
        float farthest = 0.0f;
        done = false;
        Platform::keyEventInternal(Keyboard::KEY_PRESS, Keyboard::KEY_UP_ARROW);
        for (int i = 0; i < FRAMES && !done; ++i)
        {
            if (i == FORWARD_FRAMES)
            {
                Platform::keyEventInternal(Keyboard::KEY_RELEASE, Keyboard::KEY_UP_ARROW);
                Platform::keyEventInternal(Keyboard::KEY_PRESS, Keyboard::KEY_DOWN_ARROW);
            }
            frame(i == longAt ? longFrame : FRAME);
            done = LevelBase::current(&game) != level || level->isDone();
            if (!done)
                farthest = std::max(farthest, (grid - player->getPosition()).dot(ahead));
            behind.push_back(farthest);
        }
        Platform::keyEventInternal(Keyboard::KEY_RELEASE, Keyboard::KEY_UP_ARROW);
        Platform::keyEventInternal(Keyboard::KEY_RELEASE, Keyboard::KEY_DOWN_ARROW);
        return behind;
    }
};

TEST_P(CourseLongFrameGLTest, ReversingIntoTheWallBehindTheGridALongFrameKeepsTheCarInFrontOfIt)
{
    const int course = GetParam();
    // At 30 frames a second the car reverses into the wall behind the grid and stays there.
    bool done = false;
    const std::vector<float> steady = reverse(course, -1, FRAME, done);
    ASSERT_FALSE(done) << "reversing at 30 frames a second ended the race";
    const float wall = steady.back();
    ASSERT_GT(wall, 1.0f) << "the car reversed past the grid";
    // The frame in which the car, backing at speed, reaches the wall: the next one barely moves it.
    size_t contact = FORWARD_FRAMES;
    while (contact + 1 < steady.size() && (steady[contact] < 1.0f || steady[contact + 1] - steady[contact] > 0.1f))
        ++contact;

    // The same race with that frame a long one.
    for (float milliseconds : {250.0f, 300.0f, 1000.0f, 60000.0f})
    {
        const std::vector<float> stretched = reverse(course, static_cast<int>(contact), milliseconds, done);
        EXPECT_FALSE(done) << "a frame of " << milliseconds << " ms carried the car through the wall to the finish";
        EXPECT_LE(stretched.back(), wall + 0.5f)
            << "a frame of " << milliseconds << " ms carried the car through the wall behind the grid";
        std::printf("course L%d: reversing, the car stops %.2f tiles behind the grid; after a frame of %.0f ms, %.2f\n",
                    course, wall, milliseconds, stretched.back());
    }
}

INSTANTIATE_TEST_SUITE_P(Courses, CourseLongFrameGLTest, ::testing::Values(1, 2, 3, 4),
                         [](const ::testing::TestParamInfo<int>& info) { return "L" + std::to_string(info.param); });

class CourseMidRaceStallGLTest : public CourseRaceGLTest, public ::testing::WithParamInterface<int>
{
protected:
    struct Run
    {
        std::vector<float> finished = std::vector<float>(2, -1.0f);
        std::vector<float> farthestFromLine = std::vector<float>(2, 0.0f);
    };

    /**
     * A fresh race on the course at 30 frames a second with the player standing on the grid, until
     * both computer bots finish or two minutes pass; after `stallAt` seconds one frame lasts 3 s.
     * Finishing times are seconds of game time after "START".
     */
    Run race(int course, float stallAt)
    {
        LevelBase* level = freshRace(course);
        test::endCountdown(level, clock);
        const float elapsed = 1000.0f / 30.0f;
        Run run;
        float seconds = 0.0f;
        bool stalled = stallAt < 0.0f;
        while (seconds < 120.0f && (run.finished[0] < 0 || run.finished[1] < 0))
        {
            const bool stall = !stalled && seconds >= stallAt;
            stalled = stalled || stall;
            const float length = stall ? 3000.0f : elapsed;
            test::stepRace(level, clock, length);
            seconds += length / 1000.0f;
            for (size_t i = 0; i < 2; ++i)
            {
                Bot* bot = level->getComputerBots()[i];
                if (run.finished[i] >= 0)
                    continue;
                run.farthestFromLine[i] = std::max(run.farthestFromLine[i], level->nearestTrack(bot).distance);
                if (level->getPlace(bot) > 0)
                    run.finished[i] = seconds;
            }
        }
        return run;
    }
};

TEST_P(CourseMidRaceStallGLTest, AFrameOfThreeSecondsMidRaceLeavesBothBotsOnTheirWay)
{
    const int course = GetParam();
    const Run steady = race(course, -1.0f);
    for (float stallAt : {6.0f, 12.0f})
    {
        const Run stalled = race(course, stallAt);
        for (size_t i = 0; i < 2; ++i)
        {
            const char* name = i == 0 ? "red" : "blue";
            ASSERT_GT(steady.finished[i], 10.0f) << name << " finishes a lap at 30 frames a second";
            EXPECT_GT(stalled.finished[i], 0.0f) << name << " finishes after a stall at " << stallAt << " s";
            EXPECT_LE(stalled.finished[i], steady.finished[i] + 3.0f)
                << name << " finishes within its lap and the 3 s of the stall at " << stallAt << " s";
            EXPECT_LE(stalled.farthestFromLine[i], std::max(LevelBase::OFF_TRACK_DISTANCE, steady.farthestFromLine[i]))
                << name << " stays on the course through the stall at " << stallAt << " s";
            std::printf("course L%d, %s: lap %.1f s, %.1f tiles off the line at most; with a stall of 3 s at %.0f s, "
                        "%.1f s and %.1f tiles\n",
                        course, name, steady.finished[i], steady.farthestFromLine[i], stallAt, stalled.finished[i],
                        stalled.farthestFromLine[i]);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Courses, CourseMidRaceStallGLTest, ::testing::Values(1, 2, 3, 4),
                         [](const ::testing::TestParamInfo<int>& info) { return "L" + std::to_string(info.param); });

INSTANTIATE_TEST_SUITE_P(Courses, CourseReverseGLTest, ::testing::Values(1, 2, 3, 4),
                         [](const ::testing::TestParamInfo<int>& info) { return "L" + std::to_string(info.param); });

INSTANTIATE_TEST_SUITE_P(Courses, CourseDriverGLTest, ::testing::Values(1, 2, 3, 4),
                         [](const ::testing::TestParamInfo<int>& info) { return "L" + std::to_string(info.param); });

} // namespace
