// Contacts in the driving step never hold a car: a car steered into a piece of scenery or into
// another car, and kept steering into it, gets away within a second once it reverses or steers
// away, and the three cars steered into each other off the grid all drive on.

#include "RaceFixture.h"

#include "physics/PhysicsCollisionObject.h"
#include "scene/Node.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

using namespace tessera;

namespace
{

const float FRAME = 1000.0f / 60.0f;
const float TURN_RATE = 50.0f; // degrees a second at full steer, the player's

class ContactGLTest : public test::RaceTest
{
protected:
    LevelBase* level = nullptr;
    Bot* player = nullptr;
    Bot* red = nullptr;
    Bot* blue = nullptr;

    /** A race on the map with the game's own template scene, so every kind of scenery is there. */
    void start(const std::string& map)
    {
        std::ifstream in(std::filesystem::path(test::sourceDir()) / "res" / "StaticObjects.scene");
        ASSERT_TRUE(in) << "res/StaticObjects.scene";
        std::stringstream text;
        text << in.rdbuf();
        files.write("res/StaticObjects.scene", text.str());
        level = startRace(map);
        ASSERT_NE(level, nullptr);
        player = level->getPlayer();
        red = level->getComputerBots()[0];
        blue = level->getComputerBots()[1];
        test::endCountdown(level, clock);
    }

    /** A course line along x = 0 and the grid at its foot, with the objects given. */
    void startWith(const std::string& objects)
    {
        start(test::testMap(test::mapObject("Line", "", 0, 14, "0,0 0,-896") +
                            test::mapObject("START", "R=0", -16, 12) + objects));
    }

    /** Puts a car at rest at a place, heading (0, -1) turned by the angle (radians). */
    static void place(Bot* bot, Vector2 position, float angle = 0.0f)
    {
        const Vector2 direction = bot->getDirection();
        bot->turnBy(std::atan2(direction.x, -direction.y) * -1.0f + angle);
        bot->setPosition(position);
        bot->setVelocity(Vector2::zero());
        bot->setThrottle(0);
        bot->setTurn(0);
    }

    /** One driving step of the car, engine and steering as given, then one of the other car, if any, rolling. */
    static void step(Bot* bot, float throttle, float steer, Bot* rolling = nullptr)
    {
        bot->setThrottle(throttle);
        bot->setTurn(TURN_RATE * steer * FRAME / 1000.0f);
        bot->drive(FRAME);
        if (rolling)
        {
            rolling->setThrottle(0.0f);
            rolling->setTurn(0.0f);
            rolling->drive(FRAME);
        }
    }

    /** One frame of driving: two steps, as the race takes them. */
    static void drive(Bot* bot, float throttle, float steer, Bot* rolling = nullptr)
    {
        step(bot, throttle, steer, rolling);
        step(bot, throttle, steer, rolling);
    }

    static bool touches(Bot* bot, VisualComponent* other)
    {
        return bot->getCollisionObject()->collidesWith(other->getCollisionObject());
    }

    /**
     * Drives the car forward, steering toward a point, until it strikes something there (a step
     * leaves it where it was), then on into it for half a second, still steering. False
     * when it struck nothing within three seconds.
     */
    static bool steerInto(Bot* bot, Vector2 point, Bot* rolling = nullptr)
    {
        bool struck = false;
        for (int steps = 0; steps < 360 && !struck; ++steps)
        {
            const Vector2 from = bot->getPosition();
            step(bot, 0.9f, -steerAwayFrom(bot, point), rolling);
            struck = bot->getPosition() == from && (bot->getPosition() - point).length() < 4.0f;
        }
        for (int frame = 0; frame < 30; ++frame)
            drive(bot, 0.9f, -steerAwayFrom(bot, point), rolling);
        return struck;
    }

    /** The steer (+1 or -1) that swings the car's nose away from a point. */
    static float steerAwayFrom(Bot* bot, Vector2 point)
    {
        // A positive turn while driving forward turns the heading from +y toward -x (the heading
        // (0, -1) toward +x): it brings the heading nearer to the point when the point lies on that side.
        const Vector2 h = bot->getDirection();
        const Vector2 t = point - bot->getPosition();
        return h.x * t.y - h.y * t.x > 0 ? -1.0f : 1.0f;
    }

    /**
     * How many frames the car takes, driven so, to get half a tile from where it stands and clear of
     * the thing it struck; -1 when it is still there after a second.
     */
    static int framesToGetFree(Bot* bot, VisualComponent* struck, float throttle, float steer, Bot* rolling = nullptr)
    {
        const Vector2 from = bot->getPosition();
        for (int frame = 1; frame <= 60; ++frame)
        {
            drive(bot, throttle, steer, rolling);
            if ((bot->getPosition() - from).length() >= 0.5f && !touches(bot, struck))
                return frame;
        }
        return -1;
    }
};

TEST_F(ContactGLTest, ACarSteeredIntoSceneryGetsAwayWithinASecond)
{
    // Each piece stands on a map of its own square; the player comes up beside it from below and
    // steers into it, from either side, then either reverses or steers away with the engine on.
    struct Case
    {
        const char* name;
        const char* turn;
    };
    const Case cases[] = {{"Rock", "R=0"}, {"Rock", "R=35"},   {"Boulder", "R=0"},  {"Tree", "R=20"},
                          {"Pine", "R=0"}, {"Barrier", "R=0"}, {"Barrier", "R=90"}, {"Barrier", "R=30"}};
    std::string objects;
    for (int i = 0; i < 8; ++i)
        objects += test::mapObject(cases[i].name, cases[i].turn, -15 + 8 * (i % 4), i < 4 ? -7 : 7);
    startWith(objects);
    place(red, Vector2(-19, -14));
    place(blue, Vector2(19, -14));
    for (int i = 0; i < 8; ++i)
        for (float side : {-1.0f, 1.0f})
            for (bool reverse : {true, false})
            {
                const std::string what = std::string(cases[i].name) + " " + cases[i].turn +
                                         (side < 0 ? ", from the left" : ", from the right") +
                                         (reverse ? ", reversing" : ", steering away");
                StaticObject* piece = level->getStaticObjects()[static_cast<size_t>(i)];
                const Vector2 at = piece->getMapPosition();
                place(player, Vector2(at.x - side * 2.0f, at.y + 7.0f));
                ASSERT_TRUE(steerInto(player, at)) << what << ": the car never reached it";
                const int frames = reverse ? framesToGetFree(player, piece, -0.9f, 0.0f)
                                           : framesToGetFree(player, piece, 0.9f, steerAwayFrom(player, at));
                EXPECT_GE(frames, 0) << what << ": still held after a second";
            }
}

TEST_F(ContactGLTest, ACarDrivesThroughTheFinishAndOn)
{
    // The gate holds nobody: a computer-driven car steered through it is placed and drives on.
    startWith(test::mapObject("WIND", "R=0", 3, -2));
    StaticObject* gate = level->getStaticObjects().front();
    place(red, Vector2(1.0f, 3.0f));
    for (int frame = 0; frame < 60 && level->getPlace(red) == 0; ++frame)
        drive(red, 0.9f, -steerAwayFrom(red, gate->getMapPosition()));
    EXPECT_EQ(level->getPlace(red), 1);
    const Vector2 at = red->getPosition();
    for (int frame = 0; frame < 60; ++frame)
        drive(red, 0.9f, 0.0f);
    EXPECT_GE((red->getPosition() - at).length(), 1.5f);
    EXPECT_FALSE(touches(red, gate));
}

TEST_F(ContactGLTest, ThePlayerSteeredIntoAComputerCarGetsAwayWithinASecond)
{
    // The computer-driven car stands turned a little across the player's way and rolls where
    // it is pushed; the player steers into it, then reverses or steers away.
    startWith("");
    for (Bot* car : {red, blue})
        for (float side : {-1.0f, 1.0f})
            for (bool reverse : {true, false})
            {
                const std::string what = std::string(car == red ? "red" : "blue") +
                                         (side < 0 ? ", from the left" : ", from the right") +
                                         (reverse ? ", reversing" : ", steering away");
                place(red, Vector2(-8, -8));
                place(blue, Vector2(-14, -8));
                place(car, Vector2(3, -2), 0.5f);
                place(player, Vector2(3.0f - side * 2.0f, 5.0f));
                ASSERT_TRUE(steerInto(player, car->getPosition(), car)) << what << ": the player never reached the car";
                const int frames =
                    reverse ? framesToGetFree(player, car, -0.9f, 0.0f, car)
                            : framesToGetFree(player, car, 0.9f, steerAwayFrom(player, car->getPosition()), car);
                EXPECT_GE(frames, 0) << what << ": still held after a second";
            }
}

TEST_F(ContactGLTest, CarsThatTouchMayAlwaysMoveApart)
{
    // A computer-driven car is never held by the player (its contacts with the player are tested
    // in the player's step only), so it may drive into the player's car and stop there, inside
    // it. Either car then gets away, whichever way it turns.
    for (float steer : {-1.0f, 0.0f, 1.0f})
        for (bool playerLeaves : {true, false})
        {
            const std::string what =
                std::string(playerLeaves ? "the player" : "red") + " leaves, steering " + std::to_string(steer);
            if (!level)
                startWith("");
            place(blue, Vector2(-14, -8));
            place(player, Vector2(3, -2), 1.2f);
            place(red, Vector2(3, 3));
            for (int frame = 0; frame < 300 && !touches(player, red); ++frame)
                drive(red, 0.9f, 0.0f);
            ASSERT_TRUE(touches(player, red)) << what;
            for (int frame = 0; frame < 10; ++frame)
                drive(red, 0.9f, 0.0f);
            red->setVelocity(Vector2::zero());
            ASSERT_TRUE(touches(player, red)) << what << ": red stands in the player's car";
            Bot* leaving = playerLeaves ? player : red;
            Bot* other = playerLeaves ? red : player;
            // Away from the other car: the way the leaving car's nose points when that is away
            // from it, else backwards.
            const Vector2 apart = leaving->getPosition() - other->getPosition();
            const float throttle = leaving->getDirection().dot(apart) >= 0 ? 0.9f : -0.9f;
            EXPECT_GE(framesToGetFree(leaving, other, throttle, steer), 0) << what << ": still held after a second";
        }
}

TEST_F(ContactGLTest, ThreeCarsSteeredTogetherAtTheStartAllDriveOn)
{
    // The player steers across the computer-driven cars as they leave the grid, at 60 frames a
    // second, for part of the first 0.7 s, then reverses out of their way with the wheel still
    // turned. Within a second after that, each car has left the others.
    for (float steer : {-1.0f, 1.0f})
        for (bool reverseFirst : {false, true})
            for (int steering = 6; steering <= 42; steering += 12)
            {
                const std::string what = std::string("steering ") + std::to_string(steer) +
                                         (reverseFirst ? " backwards" : "") + " for " + std::to_string(steering) +
                                         " frames";
                start(test::testMap(test::mapObject("Line", "", 0, 14, "0,0 0,-896") +
                                    test::mapObject("START", "R=0", 0, 10)));
                press(reverseFirst ? Keyboard::KEY_DOWN_ARROW : Keyboard::KEY_UP_ARROW);
                press(steer > 0 ? Keyboard::KEY_LEFT_ARROW : Keyboard::KEY_RIGHT_ARROW);
                for (int frame = 0; frame < steering; ++frame)
                    test::stepRace(level, clock, FRAME);
                release(Keyboard::KEY_UP_ARROW);
                press(Keyboard::KEY_DOWN_ARROW);
                const Vector2 redFrom = red->getPosition();
                const Vector2 blueFrom = blue->getPosition();
                for (int frame = 0; frame < 60; ++frame)
                    test::stepRace(level, clock, FRAME);
                release(Keyboard::KEY_DOWN_ARROW);
                release(Keyboard::KEY_LEFT_ARROW);
                release(Keyboard::KEY_RIGHT_ARROW);
                EXPECT_FALSE(touches(player, red)) << what;
                EXPECT_FALSE(touches(player, blue)) << what;
                EXPECT_FALSE(touches(red, blue)) << what;
                EXPECT_GE((red->getPosition() - redFrom).length(), 3.0f) << what << ": red drove on";
                EXPECT_GE((blue->getPosition() - blueFrom).length(), 3.0f) << what << ": blue drove on";
            }
}

} // namespace
