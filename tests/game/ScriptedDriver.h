#pragma once

// A player for the tests: drives the player's bot round a race with the arrow keys, as a person
// at the keyboard would, deciding from the race's own state: the course line the race laid from
// its map, the bot's position, heading and speed, and the bot's turn rate. The game's computer
// steering (Bot::steer) says which way to turn toward a point further along the line; the keys
// then go through the game's input and its driving step like any other key presses. It may be
// given a route of its own to follow instead of the line, off the course as well as on it.

#include "Bot.h"
#include "LevelBase.h"
#include "Track.h"

#include "core/Keyboard.h"
#include "platform/Platform.h"

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

namespace tessera
{
namespace test
{

class ScriptedDriver
{
public:
    /** Follows the course line nearest to the player's bot on the grid. */
    explicit ScriptedDriver(LevelBase* level) : _player(level->getPlayer())
    {
        const TrackInfo info = level->nearestTrack(_player);
        if (info.track && info.track->getPoints().size() >= 2)
        {
            _points = &info.track->getPoints();
            _segmentEnd = std::max(1, info.segmentEnd);
            // The grid puts the bots side by side across the line: the player keeps to its side
            // of it down the first straight, out of the way of the cars coming up from behind.
            const Vector2 position = _player->getPosition();
            const Vector2 along = direction(_segmentEnd);
            const Vector2 fromLine = position - points()[static_cast<size_t>(_segmentEnd) - 1];
            _laneOffset = along.x * fromLine.y - along.y * fromLine.x;
            _start = travelled(position);
        }
    }

    /** Follows the given route instead, from the first point on, the player where it stands. */
    ScriptedDriver(LevelBase* level, std::vector<Vector2> route) : _player(level->getPlayer()), _route(std::move(route))
    {
        if (_route.size() >= 2)
        {
            _points = &_route;
            _start = travelled(_player->getPosition());
        }
    }

    ~ScriptedDriver() { releaseAll(); }

    /** Holds the keys for the next frame of the given length. */
    void drive(float elapsed)
    {
        if (!_points || _points->size() < 2)
        {
            releaseAll();
            return;
        }
        const Vector2 position = _player->getPosition();
        followProgress(position);
        const float speed = _player->getSpeed();

        // Steering: toward a point ahead on the line; the game's steering tells which way.
        // Half a second ahead, and never less than 5 tiles: at speed the bot cuts the bends.
        Vector2 target = pointAhead(position, 5.0f + speed * 0.5f);
        const float laneLeft = LANE_LENGTH - (travelled(position) - _start);
        if (laneLeft > 0.0f)
        {
            const Vector2 along = direction(_segmentEnd);
            const float offset = _laneOffset * std::min(1.0f, laneLeft / 10.0f);
            target += Vector2(-along.y, along.x) * offset;
        }
        const std::vector<Vector2> aim = {target};
        Bot::SteeringInput input;
        input.kind = Bot::RED;
        input.position = position;
        input.velocity = _player->getVelocity();
        input.direction = _player->getDirection();
        input.speed = speed;
        input.reversing = _player->isReversing();
        input.points = &aim;
        input.segmentEnd = 0;
        input.elapsedTime = elapsed;
        const float wanted = Bot::steer(input).turn;
        // The steering's turn is 80 degrees a second per radian off; a key turns at the bot's
        // turn rate. Below a degree and a half off, the keys rest.
        const float threshold = 80.0f * (elapsed / 1000.0f) * 0.026f;
        hold(Keyboard::KEY_LEFT_ARROW, wanted > threshold);
        hold(Keyboard::KEY_RIGHT_ARROW, wanted < -threshold);

        // Speed: as fast as the coming bends allow at the bot's turn rate, braking in time.
        const float allowed = allowedSpeed(position);
        hold(Keyboard::KEY_DOWN_ARROW, speed > allowed + 0.5f);
        hold(Keyboard::KEY_UP_ARROW, speed < allowed);
    }

    void releaseAll()
    {
        for (Keyboard::Key key :
             {Keyboard::KEY_LEFT_ARROW, Keyboard::KEY_RIGHT_ARROW, Keyboard::KEY_UP_ARROW, Keyboard::KEY_DOWN_ARROW})
            hold(key, false);
    }

private:
    /** Tiles of line along which the player keeps to its side of it from the grid. */
    static constexpr float LANE_LENGTH = 40.0f;
    /** Tiles the band beside the line adds to a bend, the bot cutting it. */
    static constexpr float CUT = 6.0f;

    const std::vector<Vector2>& points() const { return *_points; }

    /** The unit direction of the segment ending at the point. */
    Vector2 direction(int end) const
    {
        Vector2 along = points()[static_cast<size_t>(end)] - points()[static_cast<size_t>(end) - 1];
        along.normalize();
        return along;
    }

    /** How far along the line the point beside the bot lies. */
    float travelled(const Vector2& position) const
    {
        float length = 0.0f;
        for (int end = 1; end < _segmentEnd; ++end)
            length += (points()[static_cast<size_t>(end)] - points()[static_cast<size_t>(end) - 1]).length();
        const Vector2& a = points()[static_cast<size_t>(_segmentEnd) - 1];
        const Vector2 along = direction(_segmentEnd);
        return length + std::max(0.0f, (position - a).dot(along));
    }

    /** The segment being driven: the nearest of the next few, never one behind. */
    void followProgress(const Vector2& position)
    {
        const int last = static_cast<int>(points().size()) - 1;
        int best = _segmentEnd;
        float bestDistance = -1.0f;
        for (int end = _segmentEnd; end <= std::min(last, _segmentEnd + 4); ++end)
        {
            const float d = pointSegmentDistance(points()[end - 1], points()[end], position);
            if (bestDistance < 0.0f || d < bestDistance)
            {
                bestDistance = d;
                best = end;
            }
        }
        _segmentEnd = best;
    }

    /** The point the given distance along the line from the bot's place beside it. */
    Vector2 pointAhead(const Vector2& position, float distance) const
    {
        const Vector2& a = points()[_segmentEnd - 1];
        const Vector2& b = points()[_segmentEnd];
        const Vector2 ab = b - a;
        const float lengthSquared = ab.lengthSquared();
        float t = lengthSquared > 0.0f ? (position - a).dot(ab) / lengthSquared : 1.0f;
        t = std::min(1.0f, std::max(0.0f, t));
        Vector2 at = a + ab * t;
        for (size_t end = static_cast<size_t>(_segmentEnd); end < points().size(); ++end)
        {
            const Vector2 rest = points()[end] - at;
            const float length = rest.length();
            if (length >= distance && length > 0.0f)
                return at + rest * (distance / length);
            distance -= length;
            at = points()[end];
        }
        return at;
    }

    /**
     * The highest speed from which every bend within reach can still be taken at the bot's turn
     * rate, braking with Down on the way (reversing thrust). A bend of angle a along a stretch of
     * line s long is taken at up to turn rate * (s + CUT) / a; every stretch of up to 60 tiles
     * starting within reach counts.
     */
    float allowedSpeed(const Vector2& position) const
    {
        const float turnRate = _player->getTurnRate() * 0.017453292f;
        const float braking = 0.9f * _player->getPower();
        const size_t n = points().size();
        float allowed = 1e9f;
        float along = (points()[static_cast<size_t>(_segmentEnd)] - position).length();
        for (size_t i = static_cast<size_t>(_segmentEnd); i + 1 < n && along < 80.0f; ++i)
        {
            float length = 0.0f;
            float bend = 0.0f;
            for (size_t j = i; j + 1 < n && length < 60.0f; ++j)
            {
                const Vector2 in = points()[j] - points()[j - 1];
                const Vector2 out = points()[j + 1] - points()[j];
                bend += std::atan2(in.x * out.y - in.y * out.x, in.x * out.x + in.y * out.y);
                length += out.length();
                if (std::fabs(bend) > 0.01f)
                {
                    const float bendSpeed = turnRate * (length + CUT) / std::fabs(bend);
                    allowed = std::min(allowed, std::sqrt(bendSpeed * bendSpeed + 2.0f * braking * along));
                }
            }
            along += (points()[i + 1] - points()[i]).length();
        }
        return allowed;
    }

    void hold(Keyboard::Key key, bool down)
    {
        const bool held = std::find(_held.begin(), _held.end(), key) != _held.end();
        if (down == held)
            return;
        if (down)
        {
            _held.push_back(key);
            Platform::keyEventInternal(Keyboard::KEY_PRESS, key);
        }
        else
        {
            _held.erase(std::find(_held.begin(), _held.end(), key));
            Platform::keyEventInternal(Keyboard::KEY_RELEASE, key);
        }
    }

    Bot* _player;
    std::vector<Vector2> _route;
    const std::vector<Vector2>* _points = nullptr;
    int _segmentEnd = 1;
    /** The player's place beside the line on the grid (left of it positive), kept at first. */
    float _laneOffset = 0.0f;
    float _start = 0.0f;
    std::vector<Keyboard::Key> _held;
};

} // namespace test
} // namespace tessera
