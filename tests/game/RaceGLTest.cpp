// The race on a small test map: building it from the map, the countdown and the race clock, the
// highlighting of the course, and the driving step with its contacts.

#include "RaceFixture.h"

#include "audio/AudioSource.h"
#include "math/Vector3.h"
#include "scene/Node.h"
#include "scene/Scene.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <initializer_list>
#include <string>

using namespace tessera;

namespace
{

// Builds a race from a map and keeps pointers to its player and its two computer bots. It also has
// helpers to put a bot somewhere and to find scenery by node id.
class RaceGLTest : public test::RaceTest
{
protected:
    LevelBase* level = nullptr;
    Bot* player = nullptr;
    Bot* red = nullptr;
    Bot* blue = nullptr;

    void start(const std::string& map = test::straightCourse())
    {
        level = startRace(map);
        ASSERT_NE(level, nullptr);
        player = level->getPlayer();
        ASSERT_NE(player, nullptr);
        ASSERT_EQ(level->getComputerBots().size(), 2u);
        // The computer bots come in a fixed order: index 0 is the red car, index 1 the blue one.
        red = level->getComputerBots()[0];
        blue = level->getComputerBots()[1];
    }

    /** Puts a bot somewhere with a velocity, its engine off. */
    static void place(Bot* bot, Vector2 position, Vector2 velocity)
    {
        bot->setPosition(position);
        bot->setVelocity(velocity);
        // With throttle and turn at zero, a drive only coasts on the given velocity.
        bot->setThrottle(0);
        bot->setTurn(0);
    }

    StaticObject* staticObject(const std::string& name) const
    {
        // The id is compared with exact case, so "Wind" and "WIND" are told apart; objects without
        // a node are skipped, and null comes back if no name matches.
        for (StaticObject* object : level->getStaticObjects())
            if (object->getNode() && name == object->getNode()->getId())
                return object;
        return nullptr;
    }
};

void expectNear(const Vector2& actual, const Vector2& expected, float tolerance, const std::string& what)
{
    // A tolerance of 0 asks for exact equality of each component.
    EXPECT_NEAR(actual.x, expected.x, tolerance) << what;
    EXPECT_NEAR(actual.y, expected.y, tolerance) << what;
}

TEST_F(RaceGLTest, MapGivesBoundsTracksScenery)
{
    start();
    const Rectangle& bounds = level->getBounds();
    // mapObject puts tile (0, 0) at pixel (640, 480); with 41 x 31 tiles the map runs from -20 to
    // 20 across and from -15 to 15 down.
    EXPECT_EQ(bounds.x, -20.0f);
    EXPECT_EQ(bounds.y, -15.0f);
    EXPECT_EQ(bounds.width, 41.0f);
    EXPECT_EQ(bounds.height, 31.0f);

    // One polyline: one track in each of the five groups, in its group's material.
    for (int group = 0; group < 5; ++group)
    {
        ASSERT_EQ(level->getTrackGroup(group).size(), 1u) << group;
        Track* track = level->getTrackGroup(group)[0];
        EXPECT_EQ(track->getGroup(), group);
        ASSERT_EQ(track->getPoints().size(), 2u);
        // The line's object sits at pixel y (10 + 15) * 32 = 800. Its point (0, -640) lands at 160
        // px, which is tile 160 / 32 - 15 = -10.
        expectNear(track->getPoints()[0], Vector2(0, 10), 0, "first point");
        expectNear(track->getPoints()[1], Vector2(0, -10), 0, "last point");
        ASSERT_NE(track->getNode(), nullptr);
        EXPECT_EQ(track->getNode()->getScene(), level->getScene());
    }

    // The scenery in map order; the sky follows as the last child.
    ASSERT_EQ(level->getStaticObjects().size(), 3u);
    // The course line and the start grid are not scenery, so only three of the five map objects
    // appear here.
    const char* names[] = {"WIND", "Wind", "Rock"};
    const Vector2 places[] = {{0, -12}, {10, 0}, {-10, 0}};
    for (size_t i = 0; i < 3; ++i)
    {
        StaticObject* object = level->getStaticObjects()[i];
        ASSERT_NE(object->getNode(), nullptr) << names[i];
        EXPECT_STREQ(object->getNode()->getId(), names[i]);
        EXPECT_EQ(object->getNode()->getTranslationX(), places[i].x) << names[i];
        EXPECT_EQ(object->getNode()->getTranslationY(), places[i].y) << names[i];
        EXPECT_NE(object->getCollisionObject(), nullptr) << names[i];
    }
    // dynamic_cast gives null if the last child is not a StaticObject, which fails the assertion.
    auto* sky = dynamic_cast<StaticObject*>(level->getChildren().back());
    ASSERT_NE(sky, nullptr);
    ASSERT_NE(sky->getNode(), nullptr);
    EXPECT_STREQ(sky->getNode()->getId(), "Sky");

    // The player sees through its camera.
    EXPECT_EQ(level->getScene()->getActiveCamera(), player->getCamera());
    EXPECT_EQ(game.getCurrentScene(), level->getScene());
}

TEST_F(RaceGLTest, FinishIsTheObjectNamedWindInCapitals)
{
    start();
    StaticObject* finish = staticObject("WIND");
    StaticObject* obstacle = staticObject("Wind");
    ASSERT_NE(finish, nullptr);
    ASSERT_NE(obstacle, nullptr);

    // The obstacle stops the player where it was.
    place(player, Vector2(10, 1.0f), Vector2(0, -4));
    player->drive(16);
    expectNear(player->getPosition(), Vector2(10, 1.0f), 0, "before the obstacle");
    EXPECT_EQ(level->getPlace(player), 0);
    EXPECT_FALSE(level->isDone());

    // The finish ends the race with the player first.
    place(player, Vector2(0, -11.0f), Vector2(0, -4));
    player->drive(16);
    EXPECT_EQ(level->getPlace(player), 1);
    EXPECT_TRUE(level->isDone());
}

TEST_F(RaceGLTest, StartGridIsTurnedByTheLastAngleOfTheTypeText)
{
    struct Case
    {
        const char* type;
        float degrees;
    };
    // Only the last "R=" counts: "a=1;R=45;R=180" gives 180, and text with no "R=" gives 0.
    const Case cases[] = {{"R=0", 0}, {"R=90", 90}, {"a=1;R=45;R=180", 180}, {";;b=2;", 0}};
    for (const Case& c : cases)
    {
        start(test::straightCourse(c.type));
        // Player at (ox - 1.5, oy), red at (ox + 1.5, oy + 3), blue at (ox + 4.5, oy + 3).
        expectNear(player->getPosition(), Vector2(-1.5f, 8), 0, c.type);
        expectNear(red->getPosition(), Vector2(1.5f, 11), 0, c.type);
        expectNear(blue->getPosition(), Vector2(4.5f, 11), 0, c.type);
        // Degrees to radians, by the factor pi / 180.
        const float a = c.degrees * 0.017453292f;
        // The heading (0, -1) turned by the angle.
        const Vector2 heading(std::sin(a), -std::cos(a));
        for (Bot* bot : {player, red, blue})
        {
            expectNear(bot->getDirection(), heading, 1e-5f, std::string(c.type) + " heading");
            // The node faces the heading: its right vector stays a quarter turn clockwise of it
            // (the cars and the camera are turned half round at first).
            const Vector3 right = bot->getNode()->getRightVectorWorld();
            // For 0 degrees the node's right vector is (-1, 0), while the collision node's is (cos
            // a, sin a) = (1, 0), the opposite way. Both nodes stand at height 1.
            expectNear(Vector2(right.x, right.y), Vector2(heading.y, -heading.x), 1e-5f, std::string(c.type) + " node");
            const Vector3 collisionRight = bot->getCollisionNode()->getRightVectorWorld();
            expectNear(Vector2(collisionRight.x, collisionRight.y), Vector2(std::cos(a), std::sin(a)), 1e-5f,
                       std::string(c.type) + " collision node");
            EXPECT_EQ(bot->getNode()->getTranslationZ(), 1.0f) << c.type;
            EXPECT_EQ(bot->getCollisionNode()->getTranslationZ(), 1.0f) << c.type;
        }
    }
}

TEST_F(RaceGLTest, CountdownThenRaceClock)
{
    start();
    const float w = 640, h = 480;
    struct Step
    {
        double at; // game time since the race was made
        int countdown;
        const char* lines; // the heads-up texts, joined with "|"
    };
    // The countdown drops by one every 1000 ms of game time, and "START" shows while it is 0. The
    // race clock restarts when the countdown becomes -1, so at 16345.678 it reads 12345.678, shown
    // with one decimal as 12345.7.
    const Step steps[] = {
        {0, 3, "3"},
        {999, 3, "3"},
        {1000, 2, "2"},
        {2000, 1, "1"},
        {3000, 0, "TIME: 0|START"},
        {3500, 0, "TIME: 500|START"},
        {4000, -1, "TIME: 0"},
        {4250.5, -1, "TIME: 250.5"},
        {16345.678, -1, "TIME: 12345.7"},
    };
    double now = 0;
    for (const Step& step : steps)
    {
        // Only the difference is added, and update gets 0, so the game clock alone drives the
        // countdown.
        clock.advance(step.at - now);
        now = step.at;
        level->update(0);
        EXPECT_EQ(level->getCountdown(), step.countdown) << "at " << step.at;
        std::string joined;
        for (const ScreenText& line : level->hudTexts(w, h))
            joined += (joined.empty() ? "" : "|") + std::string(line.text);
        EXPECT_EQ(joined, step.lines) << "at " << step.at;
    }
    // Where the texts go on a 640 x 480 viewport.
    LevelBase* fresh = startRace(test::straightCourse());
    const std::vector<ScreenText> countdown = fresh->hudTexts(w, h);
    ASSERT_EQ(countdown.size(), 1u);
    EXPECT_EQ(countdown[0].x, 290);
    EXPECT_EQ(countdown[0].y, 171);
    EXPECT_EQ(countdown[0].size, 64u);
    EXPECT_EQ(countdown[0].color, 0xFF0000FFu);
    // Three ticks bring the countdown to 0, where both the time and "START" are shown.
    for (int i = 0; i < 3; ++i)
    {
        clock.advance(1000);
        fresh->update(0);
    }
    const std::vector<ScreenText> started = fresh->hudTexts(w, h);
    ASSERT_EQ(started.size(), 2u);
    EXPECT_EQ(started[0].x, 10);
    EXPECT_EQ(started[0].y, 10);
    EXPECT_EQ(started[0].size, 40u);
    EXPECT_EQ(started[0].color, 0xFF00FFFFu);
    EXPECT_EQ(started[1].x, 172);
    EXPECT_EQ(started[1].y, 171);
}

TEST_F(RaceGLTest, BotsStandStillUntilTheCountdownEnds)
{
    start();
    press(Keyboard::KEY_UP_ARROW);
    const Vector2 grid = player->getPosition();
    const Vector2 redGrid = red->getPosition();
    // Three updates a second apart tick the countdown to 2, 1 and 0 ("START"); the bots drive
    // from the third on.
    for (int i = 0; i < 2; ++i)
    {
        clock.advance(1000);
        level->update(16);
        expectNear(player->getPosition(), grid, 0, "during the countdown");
        expectNear(red->getPosition(), redGrid, 0, "during the countdown");
    }
    clock.advance(1000);
    level->update(16);
    EXPECT_EQ(level->getCountdown(), 0);
    // The grid is turned by "R=0", so driving forward lowers y.
    EXPECT_LT(player->getPosition().y, grid.y) << "the player drives on along (0, -1)";
    EXPECT_LT(red->getPosition().y, redGrid.y) << "red follows the line";
    release(Keyboard::KEY_UP_ARROW);
}

TEST_F(RaceGLTest, OnFinishedStopsTheClockAndTheSong)
{
    start();
    test::endCountdown(level, clock);
    // After the countdown the race clock is at 0, so it has run 1234 ms when the race finishes;
    // the later 1000 ms must not count.
    clock.advance(1234);
    level->onFinished();
    clock.advance(1000);
    EXPECT_EQ(level->getRaceClock().elapsed(), 1234.0);
}

TEST_F(RaceGLTest, TrackHighlightFollowsThePlayersDistance)
{
    start();
    struct Case
    {
        float x; // the line runs along x = 0
        int group;
        bool damped;
    };
    // The lit group falls as the player moves away from the line: 4 near it, 0 from 7 to 8.9
    // tiles, and negative from 9 on, where no group is lit at all.
    const Case cases[] = {{0.5f, 4, false}, {1.5f, 4, false}, {2.5f, 3, false}, {3.0f, 3, false},
                          {4.0f, 2, false}, {5.5f, 1, false}, {6.0f, 1, false}, {7.0f, 0, true},
                          {8.9f, 0, true},  {9.0f, -1, true}, {15.0f, -5, true}};
    for (const Case& c : cases)
    {
        place(player, Vector2(c.x, 0), Vector2(1, 0));
        player->setThrottle(0.9f);
        // update(0) changes no position, so the distance is exactly x while highlighting and
        // damping are applied.
        level->update(0);
        EXPECT_EQ(level->getActiveTrackGroup(), c.group) << c.x;
        for (int group = 0; group < 5; ++group)
        {
            Track* track = level->getTrackGroup(group)[0];
            // Only the active group's track is enabled and has an active node; a negative group
            // leaves all five off.
            EXPECT_EQ(track->isEnabled(), group == c.group) << c.x << " group " << group;
            EXPECT_EQ(track->getNode()->isActive(), group == c.group) << c.x << " group " << group;
        }
        ASSERT_EQ(level->getTrackInfos().size(), 3u);
        // The track infos follow the bots' order: player, red, blue.
        EXPECT_EQ(level->getTrackInfos()[0].bot, player);
        EXPECT_NEAR(level->getTrackInfos()[0].distance, c.x, 1e-6f);
        EXPECT_EQ(level->getTrackInfos()[1].bot, red);
        EXPECT_EQ(level->getTrackInfos()[2].bot, blue);
        // Beyond 6 tiles the engine is cut and the bot slows by a tenth in every update.
        expectNear(player->getVelocity(), Vector2(c.damped ? 0.9f : 1.0f, 0), 1e-6f, "velocity");
        EXPECT_EQ(player->getThrottle(), c.damped ? 0.0f : 0.9f) << c.x;
    }
}

TEST_F(RaceGLTest, PlayerDrivesOffFromRestWithoutTurning)
{
    start();
    place(player, Vector2(-5, 5), Vector2(0, 0));
    press(Keyboard::KEY_UP_ARROW);
    press(Keyboard::KEY_LEFT_ARROW);
    // 20 ms is 0.02 s; up and left give throttle 0.9 and turn 50 * 1 * 0.02 = 1.
    player->readInput(20);
    player->drive(20);
    // velocity = direction * 0.9 * 7 * dt; no turn while standing.
    EXPECT_EQ(player->getThrottle(), 0.9f);
    EXPECT_EQ(player->getTurn(), 1.0f);
    expectNear(player->getDirection(), Vector2(0, -1), 0, "direction");
    // 0.9 * 7 * 0.02 = 0.126 along (0, -1), and the position moves 0.126 * 0.02 = 0.00252.
    expectNear(player->getVelocity(), Vector2(0, -0.9f * 7.0f * 0.02f), 1e-6f, "velocity");
    expectNear(player->getPosition(), Vector2(-5, 5 - 0.9f * 7.0f * 0.02f * 0.02f), 1e-6f, "position");
    // Moving, it turns left: toward +x on this map (the camera looks along -y, its right is -x).
    player->readInput(20);
    player->drive(20);
    EXPECT_GT(player->getDirection().x, 0.0f);
    // The heading's angle from (0, -1) is one degree, the turn of 1 taken in degrees.
    EXPECT_NEAR(std::atan2(player->getDirection().x, -player->getDirection().y), 1.0f * 0.017453292f, 1e-5f);
    release(Keyboard::KEY_UP_ARROW);
    release(Keyboard::KEY_LEFT_ARROW);
}

TEST_F(RaceGLTest, PlayerInput)
{
    start();
    struct Case
    {
        std::vector<Keyboard::Key> keys;
        float throttle, steer;
    };
    // When both keys of a pair are held, the reverse key and the left key win. The turn is 50 *
    // steer * seconds, so 500 ms of full left gives 25.
    const Case cases[] = {
        {{}, 0, 0},
        {{Keyboard::KEY_UP_ARROW}, 0.9f, 0},
        {{Keyboard::KEY_DOWN_ARROW}, -0.9f, 0},
        {{Keyboard::KEY_UP_ARROW, Keyboard::KEY_DOWN_ARROW}, -0.9f, 0},
        {{Keyboard::KEY_LEFT_ARROW}, 0, 1},
        {{Keyboard::KEY_RIGHT_ARROW}, 0, -1},
        {{Keyboard::KEY_LEFT_ARROW, Keyboard::KEY_RIGHT_ARROW}, 0, 1},
    };
    int index = 0;
    for (const Case& c : cases)
    {
        for (Keyboard::Key key : c.keys)
            press(key);
        player->readInput(500);
        EXPECT_EQ(player->getThrottle(), c.throttle) << "case " << index;
        EXPECT_EQ(player->getSteer(), c.steer) << "case " << index;
        EXPECT_EQ(player->getTurn(), 50.0f * c.steer * 0.5f) << "case " << index;
        for (Keyboard::Key key : c.keys)
            release(key);
        ++index;
    }
    // Touches: the left half of the window reverses, the right half drives forward.
    game.touchEvent(Touch::TOUCH_PRESS, 500, 100, 0);
    player->readInput(16);
    EXPECT_EQ(player->getThrottle(), 0.9f);
    game.touchEvent(Touch::TOUCH_MOVE, 100, 100, 0);
    player->readInput(16);
    EXPECT_EQ(player->getThrottle(), -0.9f);
    game.touchEvent(Touch::TOUCH_RELEASE, 100, 100, 0);
    player->readInput(16);
    EXPECT_EQ(player->getThrottle(), 0.0f);
}

TEST_F(RaceGLTest, MouseMovesTiltTheCamera)
{
    start();
    Node* pitch = player->getCameraPitchNode();
    ASSERT_NE(pitch, nullptr);
    const float before = pitch->getForwardVectorWorld().z;
    EXPECT_TRUE(player->mouseEvent(Mouse::MOUSE_MOVE, 0, 100, 0));
    // Moving the mouse down (y > 0) tilts the view down.
    EXPECT_LT(pitch->getForwardVectorWorld().z, before);
    const float tilted = pitch->getForwardVectorWorld().z;
    // The wheel leaves the pitch alone, and red's mouse event does not touch the player's camera:
    // the pitch stays as the first move left it.
    EXPECT_TRUE(player->mouseEvent(Mouse::MOUSE_WHEEL, 0, 100, 1));
    EXPECT_TRUE(red->mouseEvent(Mouse::MOUSE_MOVE, 0, 100, 0));
    EXPECT_EQ(pitch->getForwardVectorWorld().z, tilted);
}

TEST_F(RaceGLTest, EdgeOfTheMapStopsTheBotDead)
{
    start();
    // At -4 per second a 16 ms step would take y from -14.99 to -15.054, past the map's top edge
    // at -15, so the step is refused outright.
    place(player, Vector2(-15, -14.99f), Vector2(0, -4));
    player->setThrottle(0.9f);
    player->drive(16);
    expectNear(player->getPosition(), Vector2(-15, -14.99f), 0, "stays on the spot");
    expectNear(player->getVelocity(), Vector2(0, 0), 0, "velocity");
    expectNear(player->getAcceleration(), Vector2(0, 0), 0, "acceleration");
    EXPECT_EQ(player->getSpeed(), 0.0f);
    // It cannot turn while standing, but it can reverse away from the edge.
    player->setTurn(5.0f);
    player->setThrottle(-0.9f);
    player->drive(16);
    expectNear(player->getDirection(), Vector2(0, -1), 0, "no turn while standing");
    EXPECT_GT(player->getPosition().y, -14.99f);
}

TEST_F(RaceGLTest, HeadOnHitBouncesBackAtATenth)
{
    start();
    // Coasting: after this step's drag the velocity is (0, -4).
    const float dt = 0.016f;
    // The drag factor is 1 - 0.2 * 0.016 = 0.9968, so the velocity starts at -4 / 0.9968 and
    // reaches exactly (0, -4) at the rock.
    place(player, Vector2(-10, 1.0f), Vector2(0, -4.0f / (1.0f - 0.2f * dt)));
    player->drive(16);
    expectNear(player->getPosition(), Vector2(-10, 1.0f), 0, "at its old position");
    // The player hits the rock at (-10, 0), stays put, and bounces back at a tenth of its speed:
    // 0.4 along +y.
    expectNear(player->getVelocity(), Vector2(0, 0.4f), 1e-5f, "bounced");
    expectNear(player->getAcceleration(), Vector2(0, 0), 0, "acceleration");
    EXPECT_EQ(player->getSpeed(), 0.0f);
}

TEST_F(RaceGLTest, TouchingBotsExchangeSeventyPercentOfTheirRelativeVelocity)
{
    start();
    place(red, Vector2(-5, 3), Vector2(1, 0));
    const float dt = 0.016f;
    const float drag = 1.0f - 0.2f * dt;
    place(player, Vector2(-5, 4), Vector2(0, -5));
    player->drive(16);
    const Vector2 playerVelocity = Vector2(0, -5) * drag;
    // After drag the player moves at (0, -4.984); the relative velocity is (-1, -4.984). The
    // player ends at about (0.7, -1.495) and red at about (0.3, -3.489).
    const Vector2 relative = playerVelocity - Vector2(1, 0);
    expectNear(player->getVelocity(), playerVelocity - relative * 0.7f, 1e-5f, "player");
    expectNear(red->getVelocity(), Vector2(1, 0) + relative * 0.7f, 1e-5f, "red");
    expectNear(player->getPosition(), Vector2(-5, 4), 0, "the player goes back");

    // Red's own step meets blue; the player is never a computer bot's candidate.
    place(blue, Vector2(-5, 8), Vector2(0, 0));
    place(red, Vector2(-5, 7), Vector2(0, 2));
    place(player, Vector2(-5, 7.2f), Vector2(0, 0));
    // After drag red moves at 1.9936: it keeps 0.3 of that (0.598) and blue takes 0.7 (1.396),
    // though the player stands closer at y 7.2.
    red->drive(16);
    const Vector2 redVelocity = Vector2(0, 2) * drag;
    expectNear(red->getVelocity(), redVelocity * 0.3f, 1e-5f, "red");
    expectNear(blue->getVelocity(), redVelocity * 0.7f, 1e-5f, "blue");
    expectNear(player->getVelocity(), Vector2(0, 0), 0, "the player is left alone");
}

TEST_F(RaceGLTest, ComputerBotFinishingFirstMakesThePlayerLose)
{
    start();
    place(red, Vector2(2, -11.0f), Vector2(0, -4));
    red->setThrottle(0.5f);
    red->setTurn(1.0f);
    red->drive(16);
    // Red finishing first does not end the race: only the player's finish does.
    EXPECT_EQ(level->getPlace(red), 1);
    EXPECT_FALSE(red->isRacing());
    EXPECT_FALSE(level->isDone());
    // It stops steering but keeps its last throttle and turn, and no second place.
    red->driveAi(16);
    EXPECT_EQ(red->getThrottle(), 0.5f);
    EXPECT_EQ(red->getTurn(), 1.0f);
    red->drive(16);
    // Driving again after the finish adds no second place.
    EXPECT_EQ(level->getFinishCount(), 1);

    place(player, Vector2(-2, -11.0f), Vector2(0, -4));
    player->drive(16);
    EXPECT_EQ(level->getPlace(player), 2);
    EXPECT_TRUE(level->isDone());
    // The player came second, so moving on shows the lost screen.
    game.advanceState();
    EXPECT_EQ(test::screenName(game.getScreen()), "LostScreen");
}

TEST_F(RaceGLTest, RacingBotSteersFromItsNearestTrack)
{
    start();
    test::endCountdown(level, clock);
    place(red, Vector2(3, 0), Vector2(0, 0));
    // The countdown is over, so this update steers red by its nearest track.
    level->update(16);
    const TrackInfo* info = level->findTrackInfo(red);
    ASSERT_NE(info, nullptr);
    // The nearest track is group 0's, on segment 0 to 1, three tiles from (3, 0).
    EXPECT_EQ(info->track, level->getTrackGroup(0)[0]);
    EXPECT_EQ(info->segmentStart, 0);
    EXPECT_EQ(info->segmentEnd, 1);
    EXPECT_NEAR(info->distance, 3.0f, 1e-6f);
    // Aiming at (0, -10) from (3, 0) while heading (0, -1): a turn toward -x, full throttle.
    EXPECT_EQ(red->getThrottle(), 1.0f);
    EXPECT_LT(red->getTurn(), 0.0f);
}

TEST_F(RaceGLTest, ComputerBotsKeepFiniteHeadingsOnRepeatedPointsAndWithoutATrack)
{
    // A course line with a point given twice (a segment 0 long just past the first bend), and one
    // without points, which leaves every bot without a nearest track.
    const std::string grid = test::mapObject("START", "R=0", 0, 8) + test::mapObject("WIND", "R=0", 0, -12);
    struct Case
    {
        const char* what;
        std::string map;
        bool hasTrack;
    };
    const Case cases[] = {
        {"a point given twice", test::testMap(test::mapObject("Line", "", 0, 10, "0,0 0,-320 0,-320 0,-640") + grid),
         true},
        {"a line without points",
         test::testMap("  <object name=\"Line\" x=\"640\" y=\"800\">\n   <polyline points=\"\"/>\n  </object>\n" +
                       grid),
         false},
    };
    for (const Case& c : cases)
    {
        start(c.map);
        test::endCountdown(level, clock);
        // 90 frames of a thirtieth of a second are three seconds of racing.
        for (int frame = 0; frame < 90; ++frame)
            test::stepRace(level, clock, 1000.0f / 30.0f);
        for (Bot* bot : {red, blue})
        {
            const std::string what = std::string(c.what) + (bot == red ? ", red" : ", blue");
            const TrackInfo* info = level->findTrackInfo(bot);
            ASSERT_NE(info, nullptr) << what;
            EXPECT_EQ(info->track != nullptr, c.hasTrack) << what;
            EXPECT_TRUE(std::isfinite(bot->getDirection().x) && std::isfinite(bot->getDirection().y)) << what;
            EXPECT_TRUE(std::isfinite(bot->getPosition().x) && std::isfinite(bot->getPosition().y)) << what;
            if (c.hasTrack)
                EXPECT_LT(bot->getPosition().y, 8.0f) << what << ": it drove on along the line";
            else
            {
                // Nothing to follow: the engine stays as it was on the grid, so the bot stands.
                EXPECT_EQ(bot->getThrottle(), 0.0f) << what;
                EXPECT_EQ(bot->getSpeed(), 0.0f) << what;
            }
        }
    }
}

/** A template scene holding only the named nodes, each a rock. */
std::string templatesWith(std::initializer_list<const char*> names)
{
    // Lets a case leave out one of the car nodes while keeping the scenery's names.
    std::string text = "scene StaticObjects\n{\n";
    for (const char* name : names)
        text += std::string("    node ") + name + "\n    {\n        url = res/models/Decorations.qmf#Rock\n    }\n";
    return text + "}\n";
}

TEST_F(RaceGLTest, BrokenRaceDataEndsInAFatalReport)
{
    struct Case
    {
        const char* what;
        std::string map;
        const char* removed;   // a file taken out of the race folder first, or null
        std::string templates; // the template scene written first, or empty to keep the fixture's
        const char* message;
    };
    const std::string line = test::mapObject("Line", "", 0, 10, "0,0 0,-640");
    // An unnamed object group holding only the course line.
    const std::string objects = "<objectgroup>" + line + "</objectgroup>";
    const Case cases[] = {
        {"no map file", test::straightCourse(), "res/L1/L1Map.tmx", "", "L1Map.tmx' could not be read"},
        {"not a map", "<map", nullptr, "", "L1Map.tmx' could not be read"},
        {"no tile size", "<map width=\"41\" height=\"31\">" + objects + "</map>", nullptr, "",
         "L1Map.tmx' has a tile size of 0 x 0"},
        {"no tile height", "<map width=\"41\" height=\"31\" tilewidth=\"32\">" + objects + "</map>", nullptr, "",
         "L1Map.tmx' has a tile size of 32 x 0"},
        {"negative tile width",
         "<map width=\"41\" height=\"31\" tilewidth=\"-32\" tileheight=\"32\">" + objects + "</map>", nullptr, "",
         "L1Map.tmx' has a tile size of -32 x 32"},
        {"no object group", "<map width=\"41\" height=\"31\" tilewidth=\"32\" tileheight=\"32\"/>", nullptr, "",
         "L1Map.tmx' has no object group"},
        {"no polyline", test::testMap(test::mapObject("START", "R=0", 0, 8) + test::mapObject("Rock", "", 1, 1)),
         nullptr, "", "L1Map.tmx' has no polyline in its first object group"},
        {"name missing from the templates", test::testMap(line + test::mapObject("Castle", "R=0", 5, 5)), nullptr, "",
         "StaticObjects.scene' has no node named 'Castle'"},
        {"no template scene", test::straightCourse(), "res/StaticObjects.scene", "",
         "scene file 'res/StaticObjects.scene'"},
        {"no race scene", test::straightCourse(), "res/L1/L1.scene", "", "scene file 'res/L1/L1.scene'"},
        {"no red car", test::straightCourse(), nullptr, templatesWith({"BotBlue", "Rock", "Wind", "WIND", "Sky"}),
         "StaticObjects.scene' has no car node 'BotRed'"},
        {"no blue car", test::straightCourse(), nullptr, templatesWith({"BotRed", "Rock", "Wind", "WIND", "Sky"}),
         "StaticObjects.scene' has no car node 'BotBlue'"},
    };
    for (const Case& c : cases)
    {
        // Each case runs in its own child process, so the file changes made there leave the
        // parent's race folder whole for the next case. The message is a regular expression
        // searched for in the child's error output.
        EXPECT_EXIT(
            {
                if (!c.templates.empty())
                    files.write("res/StaticObjects.scene", c.templates);
                files.write("res/L1/L1Map.tmx", c.map);
                if (c.removed)
                    std::filesystem::remove(files.path() + "/" + c.removed);
                game.switchToState(MainGame::RACE);
            },
            ::testing::ExitedWithCode(255), c.message)
            << c.what;
    }
}

// With one-pixel tiles the pixels are the tiles. The first point is the object's (-2147483648,
// 2147483647) less the offsets 20 and 15. The second adds (2147483647, -2147483648) to it: (-1,
// -1), giving (-21, -16).
TEST_F(RaceGLTest, CoordinatesAtTheEndsOfIntAreTakenAsTheyAre)
{
    // One-pixel tiles: the positions in tiles are the map's pixels, far beyond the bounds.
    start("<map width=\"41\" height=\"31\" tilewidth=\"1\" tileheight=\"1\"><objectgroup>"
          "<object name=\"Line\" x=\"-2147483648\" y=\"2147483647\"><polyline points=\"0,0 2147483647,-2147483648\"/>"
          "</object><object name=\"Rock\" x=\"-2147483648\" y=\"-2147483648\"/>"
          "<object name=\"START\" type=\"R=90\" x=\"2147483647\" y=\"2147483647\"/></objectgroup></map>");
    ASSERT_EQ(level->getTrackGroup(0).size(), 1u);
    const std::vector<Vector2>& points = level->getTrackGroup(0)[0]->getPoints();
    ASSERT_EQ(points.size(), 2u);
    EXPECT_EQ(points[0], Vector2(-2147483648.0f - 20.0f, 2147483647.0f - 15.0f));
    EXPECT_EQ(points[1], Vector2(-20.0f - 1.0f, -1.0f - 15.0f));
    ASSERT_EQ(level->getStaticObjects().size(), 1u);
    EXPECT_EQ(level->getStaticObjects()[0]->getMapPosition(), Vector2(-2147483648.0f - 20.0f, -2147483648.0f - 15.0f));
    // Nobody can drive out there, but the race runs on.
    test::endCountdown(level, clock);
    for (int i = 0; i < 5; ++i)
        test::stepRace(level, clock, 16);
    // No bot is anywhere near the line, so no track group is lit.
    EXPECT_LT(level->getActiveTrackGroup(), 0);
}

TEST_F(RaceGLTest, RaceLeavesTheSceneBehindWhenReplaced)
{
    start();
    // Marking the race done by hand is enough for the game to move on to the won screen.
    level->setDone(true);
    game.advanceState();
    EXPECT_EQ(test::screenName(game.getScreen()), "race won");
    // The won screen uses no scene, so the race's scene is no longer current after the switch.
    EXPECT_EQ(game.getCurrentScene(), nullptr);
    EXPECT_TRUE(Platform::isMouseCaptured()) << "the mouse stays captured";
}

} // namespace
