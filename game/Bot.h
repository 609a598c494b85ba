#pragma once

#include "VisualComponent.h"

#include "math/Rectangle.h"
#include "math/Vector2.h"

#include <vector>

namespace tessera
{
class Camera;
class Node;
} // namespace tessera

class LevelBase;

/**
 * A small vehicle on the flat course (x, y in map tiles): the player's, seen through a
 * first-person camera and driven with the arrow keys, or a computer-driven red or blue car that
 * follows the course. All share one driving model: a heading that turns, drag, an engine force
 * along the heading, the map's bounds and contacts with the scenery, the other bots and the finish.
 */
class Bot : public VisualComponent
{
public:
    enum Kind
    {
        PLAYER = 0,
        RED = 1,
        BLUE = 2
    };

    /** What the computer's steering decides for one update. */
    struct Steering
    {
        float throttle = 0.0f;
        /** Degrees to turn in the driving step. */
        float turn = 0.0f;
    };

    /** What the computer's steering looks at. */
    struct SteeringInput
    {
        int kind = RED;
        tessera::Vector2 position;
        tessera::Vector2 velocity;
        tessera::Vector2 direction;
        float speed = 0.0f;
        bool reversing = false;
        /** The nearest track's points and the end index of its nearest segment. */
        const std::vector<tessera::Vector2>* points = nullptr;
        int segmentEnd = 0;
        float elapsedTime = 0.0f;
    };

    /**
     * Captures the mouse; the player gets the camera rig, the others a clone of their car
     * ("BotRed", "BotBlue") from the race's templates; every bot gets a collision node with the
     * definition "res/Collisions.physics#Bot" in the game's current scene.
     */
    Bot(MainGame* game, int kind);
    /** Takes the collision node out of the current scene and lets go of it. */
    ~Bot() override;

    /** Frozen while the countdown runs; then input or steering, then the driving step. */
    void update(float elapsedTime) override;
    /** The player's mouse moves tilt the camera; every event counts as consumed. */
    bool mouseEvent(tessera::Mouse::MouseEvent evt, int x, int y, int wheelDelta) override;
    /** Moves the bot's node and its collision node to (x, y, 1). */
    void setPosition(const tessera::Vector2& position) override;
    /** The collision node's object. */
    tessera::PhysicsCollisionObject* getCollisionObject() override;

    /** The player's keys and touches: throttle, steer and turn for this update. */
    void readInput(float elapsedTime);
    /** The computer's steering from the bot's nearest track; nothing once it finished. */
    void driveAi(float elapsedTime);
    /** Turning, engine and drag, the bounds and the contacts, for one update. */
    void drive(float elapsedTime);

    /** The computer's throttle and turn toward the end of the nearest segment. */
    static Steering steer(const SteeringInput& input);

    /** Turns the heading, the node and the collision node by the angle (radians) about Z. */
    void turnBy(float radians);

    int getKind() const { return _kind; }
    bool isRacing() const { return _racing; }

    const tessera::Vector2& getDirection() const { return _direction; }
    void setDirection(const tessera::Vector2& direction) { _direction = direction; }
    const tessera::Vector2& getVelocity() const { return _velocity; }
    void setVelocity(const tessera::Vector2& velocity) { _velocity = velocity; }
    const tessera::Vector2& getAcceleration() const { return _acceleration; }
    void setAcceleration(const tessera::Vector2& acceleration) { _acceleration = acceleration; }
    float getThrottle() const { return _throttle; }
    void setThrottle(float throttle) { _throttle = throttle; }
    float getPower() const { return _power; }
    float getSpeed() const { return _speed; }
    bool isReversing() const { return _reversing; }
    float getTurn() const { return _turn; }
    void setTurn(float turn) { _turn = turn; }
    float getSteer() const { return _steer; }
    float getTurnRate() const { return _turnRate; }
    const tessera::Rectangle& getReverseArea() const { return _reverseArea; }
    const tessera::Rectangle& getForwardArea() const { return _forwardArea; }

    tessera::Camera* getCamera() const { return _camera; }
    tessera::Node* getCameraRootNode() const { return _cameraRoot; }
    tessera::Node* getCameraPitchNode() const { return _cameraPitch; }
    tessera::Node* getCollisionNode() const { return _collisionNode; }

private:
    void buildCameraRig();
    void buildCarModel();
    LevelBase* level() const;
    /** What this bot's contacts are tested against, in order: the scenery, then the other computer bots. */
    std::vector<VisualComponent*> contactCandidates(LevelBase* race) const;
    /** The candidates (the finish aside) that this bot's collision object touches where it is now. */
    std::vector<VisualComponent*> touching(const std::vector<VisualComponent*>& candidates);
    static bool isFinish(VisualComponent* candidate);
    /**
     * The turning part of the driving step. A turn may not bring a contact the bot did not have:
     * the bot pivots off it by a hair along its heading, within the bounds, or the turn is taken back.
     */
    void turnHeading(tessera::Node* node, const std::vector<VisualComponent*>& candidates,
                     const tessera::Rectangle& bounds);
    /** A contact: a car takes 70% of the velocity between them; anything else throws the bot back at a tenth. */
    void bounceOff(VisualComponent* candidate);

    tessera::Camera* _camera = nullptr;
    tessera::Node* _cameraRoot = nullptr;
    tessera::Node* _cameraPitch = nullptr;
    tessera::Vector2 _direction = tessera::Vector2(0.0f, -1.0f);
    tessera::Vector2 _velocity;
    tessera::Vector2 _acceleration;
    float _throttle = 0.0f;
    float _power = 7.0f;
    float _speed = 0.0f;
    bool _reversing = false;
    float _turn = 0.0f;
    float _steer = 0.0f;
    float _turnRate = 50.0f;
    tessera::Rectangle _reverseArea;
    tessera::Rectangle _forwardArea;
    tessera::Node* _collisionNode = nullptr;
    int _kind;
    bool _racing = true;
    /** The last step's move was taken back: the bot stands pressed against something. */
    bool _held = false;
};
