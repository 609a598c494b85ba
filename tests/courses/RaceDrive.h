#pragma once

// The race as the game plays it on a map, without a window: the map read into tiles, and the
// two computer-driven bots steered by the game's own steering (Bot::steer) and moved by the
// driving step as the game takes it, two a frame, so that a test can tell whether both get round
// a course, and how close they come to its scenery. Contacts are measured between a circle round
// the bot's box and the boxes of the scenery's models (the race's "Mesh" definition), turned as
// the map turns them.

#include "Bot.h"

#include "math/Vector2.h"
#include "tmx/TmxMap.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <string>
#include <vector>

namespace course_test
{

struct Vec
{
    float x = 0;
    float y = 0;
};

inline Vec operator+(Vec a, Vec b)
{
    return {a.x + b.x, a.y + b.y};
}
inline Vec operator-(Vec a, Vec b)
{
    return {a.x - b.x, a.y - b.y};
}
inline Vec operator*(Vec a, float s)
{
    return {a.x * s, a.y * s};
}
inline float dot(Vec a, Vec b)
{
    return a.x * b.x + a.y * b.y;
}
inline float length(Vec a)
{
    return std::sqrt(dot(a, a));
}
inline Vec normalized(Vec a)
{
    const float l = length(a);
    if (dot(a, a) == 1.0f || l < 2e-37f)
        return a;
    return a * (1.0f / l);
}

/** Scenery as the race places it: name, position in tiles and turn in degrees. */
struct Piece
{
    std::string name;
    Vec at;
    float angle = 0;
};

/** What the race takes from a map, in tiles. */
struct Course
{
    int width = 0;
    int height = 0;
    std::vector<std::vector<Vec>> lines;
    bool hasStart = false;
    Vec start;
    float heading = 0;
    std::vector<Piece> pieces;
    std::vector<std::string> problems;
};

/** The angle R of a type text: tokens cut at ";", the last "R=" wins, 0 without one. */
inline float angleOf(const std::string& type)
{
    float angle = 0;
    std::size_t begin = 0;
    while (begin <= type.size())
    {
        std::size_t end = type.find(';', begin);
        if (end == std::string::npos)
            end = type.size();
        const std::string token = type.substr(begin, end - begin);
        const std::size_t equals = token.find('=');
        if (equals != std::string::npos && token.substr(0, equals) == "R")
            angle = std::strtof(token.c_str() + equals + 1, nullptr);
        begin = end + 1;
    }
    return angle;
}

/** The map's first object group turned into tiles with the race's integer divisions. */
inline Course readCourse(const TmxMap& map)
{
    Course course;
    course.width = map.getWidth();
    course.height = map.getHeight();
    const int tw = map.getTileWidth();
    const int th = map.getTileHeight();
    if (tw <= 0 || th <= 0 || map.getObjectGroups().empty())
    {
        course.problems.push_back("no tile size or no object group");
        return course;
    }
    const int hw = course.width / 2;
    const int hh = course.height / 2;
    for (const TmxObject& object : map.getObjectGroups().front().objects)
    {
        const int ox = object.x / tw - hw;
        const int oy = object.y / th - hh;
        if (object.polyline)
        {
            std::vector<Vec> line;
            for (const TmxPoint& p : *object.polyline)
                line.push_back({static_cast<float>(p.x / tw + ox), static_cast<float>(p.y / th + oy)});
            course.lines.push_back(line);
            continue;
        }
        const float angle = angleOf(object.type);
        if (object.name == "START")
        {
            course.hasStart = true;
            course.start = {static_cast<float>(ox), static_cast<float>(oy)};
            course.heading = angle;
        }
        else
            course.pieces.push_back({object.name, {static_cast<float>(ox), static_cast<float>(oy)}, angle});
    }
    return course;
}

inline float segmentDistance(Vec a, Vec b, Vec p)
{
    if (a.x == b.x && a.y == b.y)
        return length(p - a);
    const Vec ab = b - a;
    const float t = dot(p - a, ab) / dot(ab, ab);
    if (t < 0)
        return length(p - a);
    if (t > 1)
        return length(p - b);
    return length(p - (a + ab * t));
}

/** The nearest segment's end index and its distance; the first of equal distances wins. */
inline float lineDistance(const std::vector<Vec>& points, Vec p, int* end)
{
    float best = -1;
    for (std::size_t i = 0; i < points.size(); ++i)
    {
        const Vec previous = points[i == 0 ? 0 : i - 1];
        const float d = segmentDistance(previous, points[i], p);
        if (best < 0 || d < best)
        {
            best = d;
            if (end)
                *end = static_cast<int>(i);
        }
    }
    return best;
}

/** The box of a scenery model in its own frame (x, y only): centre and half sizes, in tiles. */
struct Footprint
{
    Vec centre;
    Vec half;
};

/** The bot's contact box is 1.4 x 2.2; a circle of this radius holds it however it is turned. */
const float BOT_RADIUS = 1.31f;

/**
 * How far a bot's centre is from touching a piece: negative when the circle round the bot meets
 * the piece's box (the finish: its collision volume, 7 x 1 tiles).
 */
inline float clearance(const Piece& piece, const Footprint& footprint, Vec p)
{
    const float a = piece.angle * 0.017453292f;
    const Vec along = {std::cos(a), std::sin(a)};
    const Vec across = {-along.y, along.x};
    const Vec d = p - piece.at;
    const Vec local = {dot(d, along) - footprint.centre.x, dot(d, across) - footprint.centre.y};
    const Vec outside = {std::max(0.0f, std::fabs(local.x) - footprint.half.x),
                         std::max(0.0f, std::fabs(local.y) - footprint.half.y)};
    return length(outside) - BOT_RADIUS;
}

struct Bot
{
    int kind = 1; // 1 red, 2 blue
    Vec position;
    Vec direction = {0, -1};
    Vec velocity;
    Vec acceleration;
    float throttle = 0;
    float speed = 0;
    float turn = 0;
    bool reversing = false;
    bool racing = true;
    // What the test reads.
    float finishTime = -1;
    int hits = 0;
    std::string firstHit;
    float closest = 1e9f;
    std::string closestTo;
    float farthestFromLine = 0;
    std::vector<Vec> path;
};

class Race
{
public:
    Race(const Course& course, const std::map<std::string, Footprint>& footprints)
        : _course(course), _footprints(footprints)
    {
        _footprints["WIND"] = {{0, 0}, {3.5f, 0.5f}};
        const float hw = static_cast<float>(course.width / 2);
        const float hh = static_cast<float>(course.height / 2);
        _left = -hw;
        _top = -hh;
        _right = -hw + course.width;
        _bottom = -hh + course.height;
        const float angle = course.heading * 0.017453292f;
        Vec place = {course.start.x - 1.5f, course.start.y};
        // The player takes the first place on the grid; the computer-driven bots the next two.
        for (int i = 0; i < 3; ++i)
        {
            if (i > 0)
            {
                Bot bot;
                bot.kind = i;
                bot.position = place;
                const double c = std::cos(angle);
                const double s = std::sin(angle);
                bot.direction = {static_cast<float>(bot.direction.x * c - bot.direction.y * s),
                                 static_cast<float>(bot.direction.y * c + bot.direction.x * s)};
                _bots.push_back(bot);
            }
            place.x += 3;
            if (i % 2 == 0)
                place.y += 3;
        }
    }

    /** Frames at this rate until both bots finished or the time ran out. */
    void run(float seconds, int framesPerSecond)
    {
        const float elapsed = 1000.0f / static_cast<float>(framesPerSecond);
        for (int frame = 0; frame < seconds * static_cast<float>(framesPerSecond); ++frame)
        {
            _time = static_cast<float>(frame) / static_cast<float>(framesPerSecond);
            std::vector<int> ends;
            for (Bot& bot : _bots)
            {
                int end = 0;
                const std::vector<Vec>* line = nearest(bot.position, &end, nullptr);
                _lines.push_back(line);
                ends.push_back(end);
                const float d = line ? lineDistance(*line, bot.position, nullptr) : -1;
                if (bot.racing)
                    bot.farthestFromLine = std::max(bot.farthestFromLine, d);
                if (d > 6.0f)
                {
                    bot.throttle = 0;
                    bot.acceleration = {};
                    bot.velocity = bot.velocity * 0.9f;
                }
            }
            // The level's update and then its render each step every child.
            for (int pass = 0; pass < 2; ++pass)
                for (std::size_t i = 0; i < _bots.size(); ++i)
                {
                    if (_bots[i].racing && _lines[_lines.size() - _bots.size() + i])
                    {
                        steer(_bots[i], *_lines[_lines.size() - _bots.size() + i], ends[i], elapsed / 1000);
                        if (_neverBrake)
                            _bots[i].throttle = 1.0f;
                    }
                    drive(_bots[i], elapsed / 1000);
                }
            _lines.clear();
            bool done = true;
            for (const Bot& bot : _bots)
                done = done && bot.finishTime >= 0;
            if (done)
                return;
        }
    }

    /** The bots keep full throttle through every bend, so they run wide into the scenery. */
    void neverBrake() { _neverBrake = true; }

    const std::vector<Bot>& bots() const { return _bots; }

private:
    const std::vector<Vec>* nearest(Vec p, int* end, float* distance) const
    {
        const std::vector<Vec>* best = nullptr;
        float bestDistance = -1;
        for (const std::vector<Vec>& line : _course.lines)
        {
            int e = 0;
            const float d = lineDistance(line, p, &e);
            if (bestDistance < 0 || d < bestDistance)
            {
                bestDistance = d;
                best = &line;
                *end = e;
            }
        }
        if (distance)
            *distance = bestDistance;
        return best;
    }

    /** The game's own computer steering (Bot::steer) on the line, for this bot's state. */
    static void steer(Bot& bot, const std::vector<Vec>& points, int k, float dt)
    {
        std::vector<tessera::Vector2> line;
        line.reserve(points.size());
        for (const Vec& p : points)
            line.emplace_back(p.x, p.y);
        ::Bot::SteeringInput input;
        input.kind = bot.kind;
        input.position = tessera::Vector2(bot.position.x, bot.position.y);
        input.velocity = tessera::Vector2(bot.velocity.x, bot.velocity.y);
        input.direction = tessera::Vector2(bot.direction.x, bot.direction.y);
        input.speed = bot.speed;
        input.reversing = bot.reversing;
        input.points = &line;
        input.segmentEnd = k;
        input.elapsedTime = dt * 1000;
        const ::Bot::Steering steering = ::Bot::steer(input);
        bot.throttle = steering.throttle;
        bot.turn = steering.turn;
    }

    void drive(Bot& bot, float dt)
    {
        if (length(bot.velocity) > 0 && bot.turn != 0)
        {
            float angle = bot.turn * 0.017453292f;
            // The car model's right side, as the game's half-turned node carries it.
            const Vec right = {bot.direction.y, -bot.direction.x};
            bot.reversing = (right.y * bot.velocity.x - right.x * bot.velocity.y) < 0;
            if (!bot.reversing)
                angle = -angle;
            const double s = std::sin(angle);
            const double c = std::cos(angle);
            auto turn = [&](Vec v) {
                return Vec{static_cast<float>(v.x * c - v.y * s), static_cast<float>(v.y * c + v.x * s)};
            };
            bot.direction = turn(bot.direction);
            bot.velocity = turn(bot.velocity);
        }
        bot.acceleration = bot.direction * (bot.throttle * 7.0f);
        bot.velocity = bot.velocity + (bot.velocity * -0.2f) * dt;
        bot.velocity = bot.velocity + bot.acceleration * dt;
        bot.speed = length(bot.velocity);
        const Vec next = bot.position + bot.velocity * dt;
        if (next.x < _left || next.x > _right || next.y < _top || next.y > _bottom)
        {
            bot.velocity = {};
            bot.acceleration = {};
            bot.speed = 0;
            return;
        }
        const Vec before = bot.position;
        bot.position = next;
        bot.path.push_back(next);
        for (const Piece& piece : _course.pieces)
        {
            const auto footprint = _footprints.find(piece.name);
            if (footprint == _footprints.end())
                continue;
            const float gap = clearance(piece, footprint->second, next);
            if (piece.name != "WIND" && bot.racing && gap < bot.closest)
            {
                bot.closest = gap;
                bot.closestTo = piece.name;
            }
            if (gap >= 0)
                continue;
            if (piece.name == "WIND")
            {
                if (bot.finishTime < 0)
                    bot.finishTime = _time;
                bot.racing = false;
                return;
            }
            if (bot.racing && bot.hits++ == 0)
                bot.firstHit = piece.name + " at " + std::to_string(piece.at.x) + ", " + std::to_string(piece.at.y);
            bot.velocity = bot.velocity * -0.1f;
            bot.acceleration = {};
            bot.speed = 0;
            bot.position = before;
            return;
        }
    }

    const Course& _course;
    std::map<std::string, Footprint> _footprints;
    std::vector<Bot> _bots;
    std::vector<const std::vector<Vec>*> _lines;
    float _left = 0, _top = 0, _right = 0, _bottom = 0;
    float _time = 0;
    bool _neverBrake = false;
};

} // namespace course_test
