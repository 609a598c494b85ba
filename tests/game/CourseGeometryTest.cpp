// The race's distance measures and the computer-driven bots' steering: pure functions of the
// course and a bot's state, so no game or display is needed.

#include "Bot.h"
#include "Track.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

using namespace tessera;

namespace
{

TEST(CourseGeometryTest, PointSegmentDistance)
{
    struct Case
    {
        Vector2 a, b, p;
        float distance;
    };
    const Case cases[] = {
        {{2, 2}, {2, 2}, {5, 6}, 5.0f},    // a point, not a segment
        {{0, 0}, {10, 0}, {-3, 4}, 5.0f},  // before a
        {{0, 0}, {10, 0}, {13, -4}, 5.0f}, // past b
        {{0, 0}, {10, 0}, {4, -3}, 3.0f},  // beside the segment
        {{0, 0}, {0, 10}, {0, 7}, 0.0f},   // on it
        {{1, 1}, {4, 5}, {4, 5}, 0.0f},    // at b
        {{0, 0}, {10, 10}, {10, 0}, 7.0710678f},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(pointSegmentDistance(c.a, c.b, c.p), c.distance, 1e-5f)
            << "(" << c.p.x << ", " << c.p.y << ") from (" << c.a.x << ", " << c.a.y << ")-(" << c.b.x << ", " << c.b.y
            << ")";
}

TEST(CourseGeometryTest, PolylineDistanceFindsTheFirstNearestSegment)
{
    const std::vector<Vector2> corner = {{0, 0}, {10, 0}, {10, 10}};
    struct Case
    {
        std::vector<Vector2> points;
        Vector2 p;
        float distance;
        int start, end;
    };
    const Case cases[] = {
        {{{3, 4}}, {0, 0}, 5.0f, 0, 0}, // one point: its degenerate segment
        {corner, {12, 5}, 2.0f, 1, 2},  // beside the second segment
        {corner, {5, -1}, 1.0f, 0, 1},  // beside the first
        {corner, {5, 5}, 5.0f, 0, 1},   // as far from both: the earlier wins
        {corner, {-3, -4}, 5.0f, 0, 0}, // nearest the first point itself
        {corner, {10, 13}, 3.0f, 1, 2}, // past the last point
    };
    for (const Case& c : cases)
    {
        int start = -7, end = -7;
        EXPECT_NEAR(polylineDistance(c.points, c.p, start, end), c.distance, 1e-5f) << c.p.x << ", " << c.p.y;
        EXPECT_EQ(start, c.start) << c.p.x << ", " << c.p.y;
        EXPECT_EQ(end, c.end) << c.p.x << ", " << c.p.y;
    }
}

TEST(CourseGeometryTest, PolylineWithoutPointsHasNoDistanceAndLeavesTheIndices)
{
    int start = 7, end = 9;
    EXPECT_EQ(polylineDistance({}, Vector2(1, 2), start, end), -1.0f);
    EXPECT_EQ(start, 7);
    EXPECT_EQ(end, 9);
}

TEST(CourseGeometryTest, ComputerSteering)
{
    // The course turns by 45 degrees at (0, 0) (segment end 1); a U-turn and a right angle there;
    // the same 45-degree bend moved off the map's centre for the blue bot's lean.
    const std::vector<Vector2> bend = {{0, 10}, {0, 0}, {10, -10}};
    const std::vector<Vector2> uTurn = {{0, 10}, {0, 0}, {0, 10}};
    const std::vector<Vector2> rightAngle = {{0, 10}, {0, 0}, {10, 0}};
    const std::vector<Vector2> straight = {{0, 0}, {10, 0}};
    const std::vector<Vector2> offCentre = {{10, 10}, {10, 0}, {20, -10}};
    struct Case
    {
        const char* what;
        int kind;
        Vector2 position;
        float speed; // moving along (0, -1), the heading
        bool reversing;
        const std::vector<Vector2>* points;
        int segmentEnd;
        float throttle, turn;
    };
    const Case cases[] = {
        // Look-ahead at speed 10: red 3 tiles (no braking 3 tiles before the bend), blue 5.
        {"red, 3 tiles before the bend", Bot::RED, {0, 3}, 10, true, &bend, 1, 1.0f, 0.0f},
        {"blue, 5 tiles before the bend", Bot::BLUE, {0, 5}, 10, true, &bend, 1, 0.85f, 0.0f},
        {"blue, 3 tiles before the bend", Bot::BLUE, {0, 3}, 10, true, &bend, 1, -2.2142857f, 0.0f},
        // 2 tiles before the bend at speed 8: braking scaled by 8 / 5; forward, a negative
        // throttle turns round.
        {"red braking, reversing", Bot::RED, {0, 2}, 8, true, &bend, 1, -0.0714286f, 0.0f},
        {"red braking, forward", Bot::RED, {0, 2}, 8, false, &bend, 1, 0.0714286f, 0.0f},
        {"blue braking, reversing", Bot::BLUE, {0, 2}, 8, true, &bend, 1, -2.2142857f, 0.0f},
        // No corner at the ends of a track: full throttle, up to the bot's top.
        {"red at the first point", Bot::RED, {0, 12}, 8, true, &bend, 0, 1.0f, 0.0f},
        {"blue at the last point", Bot::BLUE, {5, -3}, 8, true, &bend, 2, 0.85f, 0.7939193f},
        // A bot almost standing never stays stuck.
        {"red standing before a U-turn", Bot::RED, {0, 0}, 0.45f, true, &uTurn, 1, 0.01f, 0.0f},
        // A throttle of about -12 while going forward turns round and is clamped to the top.
        {"red at a right angle", Bot::RED, {0, 0}, 8, false, &rightAngle, 1, 1.0f, 0.0f},
        // Steering: a standing bot heading (0, -1) with its target to +x turns by 80 degrees a
        // second for each radian off.
        {"red aiming to the side", Bot::RED, {0, 0}, 0, false, &straight, 1, 1.0f, 2.0106193f},
        // Blue leans toward the map's centre in proportion to the coming corner; red does not.
        {"blue off the centre", Bot::BLUE, {10, 5}, 10, true, &offCentre, 1, 0.85f, -0.6522445f},
        {"red off the centre", Bot::RED, {10, 5}, 10, true, &offCentre, 1, 1.0f, 0.0f},
    };
    for (const Case& c : cases)
    {
        Bot::SteeringInput input;
        input.kind = c.kind;
        input.position = c.position;
        input.velocity = Vector2(0, -c.speed);
        input.direction = Vector2(0, -1);
        input.speed = c.speed;
        input.reversing = c.reversing;
        input.points = c.points;
        input.segmentEnd = c.segmentEnd;
        input.elapsedTime = 16.0f;
        const Bot::Steering steering = Bot::steer(input);
        EXPECT_NEAR(steering.throttle, c.throttle, 1e-4f) << c.what;
        EXPECT_NEAR(steering.turn, c.turn, 1e-4f) << c.what;
    }
}

TEST(CourseGeometryTest, ThrottleIsClampedBelow)
{
    // Braking hard while reversing at speed: far beyond -20 before the clamp.
    const std::vector<Vector2> uTurn = {{0, 10}, {0, 0}, {0, 10}};
    Bot::SteeringInput input;
    input.kind = Bot::RED;
    input.velocity = Vector2(0, -40);
    input.direction = Vector2(0, -1);
    input.speed = 40;
    input.reversing = true;
    input.points = &uTurn;
    input.segmentEnd = 1;
    input.elapsedTime = 16.0f;
    EXPECT_EQ(Bot::steer(input).throttle, -20.0f);
}

TEST(CourseGeometryTest, RepeatedPointsSteerWithoutNaN)
{
    // Segments 0 long: after the target, before it, a track of one point twice, one of a single
    // point three times with the bot standing on it.
    const std::vector<Vector2> doubled = {{0, 10}, {0, 0}, {0, 0}, {10, -10}};
    const std::vector<Vector2> twice = {{3, 3}, {3, 3}};
    const std::vector<Vector2> thrice = {{0, 0}, {0, 0}, {0, 0}};
    struct Case
    {
        const char* what;
        Vector2 position;
        const std::vector<Vector2>* points;
        int segmentEnd;
    };
    const Case cases[] = {
        {"the next segment is 0 long", {2, 3}, &doubled, 1},
        {"the previous segment is 0 long", {2, 3}, &doubled, 2},
        {"a track of one point twice", {2, 3}, &twice, 1},
        {"standing on the only point", {0, 0}, &thrice, 1},
    };
    for (const Case& c : cases)
        for (int kind : {Bot::RED, Bot::BLUE})
            for (float speed : {0.0f, 10.0f})
            {
                Bot::SteeringInput input;
                input.kind = kind;
                input.position = c.position;
                input.velocity = Vector2(0, -speed);
                input.direction = Vector2(0, -1);
                input.speed = speed;
                input.points = c.points;
                input.segmentEnd = c.segmentEnd;
                input.elapsedTime = 16.0f;
                const Bot::Steering steering = Bot::steer(input);
                const std::string what =
                    std::string(c.what) + (kind == Bot::RED ? ", red" : ", blue") + ", speed " + std::to_string(speed);
                EXPECT_TRUE(std::isfinite(steering.throttle)) << what;
                EXPECT_TRUE(std::isfinite(steering.turn)) << what;
                // No corner where the course does not go on: blue has nothing to lean into.
                if (kind == Bot::BLUE && c.points == &doubled && c.segmentEnd == 1)
                {
                    input.kind = Bot::RED;
                    EXPECT_EQ(steering.turn, Bot::steer(input).turn) << what;
                }
            }
}

} // namespace
