#include "Bot.h"

#include "LevelBase.h"
#include "MainGame.h"
#include "StaticObject.h"
#include "Track.h"

#include "foundation/Logger.h"
#include "math/MathUtil.h"
#include "math/Matrix.h"
#include "math/Quaternion.h"
#include "math/Vector3.h"
#include "physics/PhysicsCollisionObject.h"
#include "platform/Platform.h"
#include "scene/Camera.h"
#include "scene/Node.h"
#include "scene/Scene.h"

#include <algorithm>
#include <cmath>
#include <string>

using namespace tessera;

namespace
{

// Reporter names are part of the log format that tests and log readers match, so they are fixed
// text rather than the name of whichever function happens to send the report.
const char* const BOT_BUILD_CAR_MODEL_REPORTER = "Bot::buildCarModel";

// The car models face +y; a half turn points them along the heading (0, -1).
const float HALF_TURN = -3.14159274f;

/** (x, y) turned by the angle whose sine and cosine are given, in double precision. */
Vector2 rotated(const Vector2& v, double s, double c)
{
    return Vector2(static_cast<float>(v.x * c - v.y * s), static_cast<float>(v.y * c + v.x * s));
}

Vector2 normalized(const Vector2& v)
{
    Vector2 result;
    v.normalize(&result);
    return result;
}

/** How one computer bot drives: the red one brakes later and flat out; the blue one leans in. */
struct SteeringTuning
{
    float lookAhead;      // how far ahead a corner is braked for at a standstill
    float lookAheadSpeed; // the speed at which that distance has shrunk to nothing
    float topThrottle;
    bool leansIntoCorners;
};
const SteeringTuning RED_STEERING = {15.0f, 50.0f, 1.0f, false};
const SteeringTuning BLUE_STEERING = {20.0f, 40.0f, 0.85f, true};

// Shared by both computer bots.
const double RADIANS_TO_DEGREES = 57.29578;
const double TURN_RATE = 80;               // turn per second per radian of heading error
const float CORNER_FOR_FULL_BRAKE = 28.0f; // degrees
const double BRAKE_GAIN = 2.5;
const float HARD_CORNER_DISTANCE = 10.0f; // within this of a hard corner, brake by speed too
struct HardCorner
{
    float degrees;      // sharper than this...
    float speedDivisor; // ...the brake grows with the speed over this
};
const HardCorner HARD_CORNERS[] = {{40.0f, 5.0f}, {30.0f, 20.0f}, {20.0f, 30.0f}};
const double LEAN_STRENGTH = 0.3;
const double LEAN_REACH = 6;
const double LEAN_SPREAD = 3;
const double LEAN_FRAMES_PER_SECOND = 60;
const float STALLED_SPEED = 0.5f;
const float CREEP_THROTTLE = 0.01f; // a stalled bot never sits still
const float FULL_REVERSE = -20.0f;

// Half the diagonal of the car's contact box (1.4 x 2.2, "res/Collisions.physics#Bot"), a little
// over: no point of the car swings further than this times the angle it turns by.
const float CAR_HALF_DIAGONAL = 1.31f;

} // namespace

Bot::Bot(MainGame* game, int kind) : VisualComponent(game), _kind(kind)
{
    Platform::setMouseCaptured(true);
    if (kind == PLAYER)
        buildCameraRig();
    else
        buildCarModel();

    _collisionNode = Node::create();
    _collisionNode->setCollisionObject("res/Collisions.physics#Bot");
    if (Scene* scene = _game->getCurrentScene())
        scene->addNode(_collisionNode);

    const float width = static_cast<float>(_game->getWidth());
    const float height = static_cast<float>(_game->getHeight());
    _reverseArea = Rectangle(0.0f, 0.0f, width / 2.0f, height);
    _forwardArea = Rectangle(width / 2.0f, 0.0f, width / 2.0f, height);
}

Bot::~Bot()
{
    Scene* scene = _game->getCurrentScene();
    if (scene && _collisionNode->getScene() == scene)
        scene->removeNode(_collisionNode);
    _collisionNode->release();
}

void Bot::buildCameraRig()
{
    Node* root = Node::create("FirstPersonCamera_root");
    Node* pitch = Node::create("FirstPersonCamera_pitch");
    root->addChild(pitch);
    pitch->release();
    const float aspect = static_cast<float>(_game->getWidth()) / static_cast<float>(_game->getHeight());
    _camera = Camera::createPerspective(60.0f, aspect, 0.1f, 5000.0f);
    pitch->setCamera(_camera);
    _camera->release();
    if (!root->isStatic())
        root->setTranslationZ(root->getTranslationZ() + 3.0f);
    root->rotateZ(HALF_TURN);
    pitch->rotateX(1.3962634f);
    _cameraRoot = root;
    _cameraPitch = pitch;
    Scene* scene = _game->getCurrentScene();
    if (scene)
        scene->addNode(root);
    setOwnNode(root);
    root->release();
    if (scene)
        scene->setActiveCamera(_camera);
}

void Bot::buildCarModel()
{
    const char* name = _kind == RED ? "BotRed" : "BotBlue";
    LevelBase* race = level();
    Scene* templates = race ? race->getTemplates() : nullptr;
    Node* original = templates ? templates->findNode(name, true, true) : nullptr;
    if (!original)
        Logger::fatal(BOT_BUILD_CAR_MODEL_REPORTER, "The race's template scene '%s' has no car node '%s'.",
                      LevelBase::TEMPLATES_FILE, name);
    Node* car = original->clone();
    car->rotateZ(HALF_TURN);
    if (Scene* scene = _game->getCurrentScene())
        scene->addNode(car);
    setOwnNode(car);
    car->release();
}

LevelBase* Bot::level() const
{
    return LevelBase::current(_game);
}

void Bot::update(float elapsedTime)
{
    LevelBase* race = level();
    if (!race || race->getCountdown() > 0)
        return;
    if (_kind == PLAYER)
        readInput(elapsedTime);
    else
        driveAi(elapsedTime);
    drive(elapsedTime);
}

bool Bot::mouseEvent(Mouse::MouseEvent evt, int, int y, int)
{
    if (_kind == PLAYER && evt == Mouse::MOUSE_MOVE && _cameraPitch)
        _cameraPitch->rotateX(static_cast<float>(y * -0.002454369328916073 * 0.6));
    return true;
}

void Bot::setPosition(const Vector2& position)
{
    VisualComponent::setPosition(position);
    if (!_collisionNode->isStatic())
        _collisionNode->setTranslation(position.x, position.y, 1.0f);
}

PhysicsCollisionObject* Bot::getCollisionObject()
{
    return _collisionNode->getCollisionObject();
}

void Bot::readInput(float elapsedTime)
{
    if (_game->isKeyDown(Keyboard::KEY_DOWN_ARROW) || _game->isTouchInRect(_reverseArea))
        _throttle = -0.9f;
    else if (_game->isKeyDown(Keyboard::KEY_UP_ARROW) || _game->isTouchInRect(_forwardArea))
        _throttle = 0.9f;
    else
        _throttle = 0.0f;

    if (_game->isKeyDown(Keyboard::KEY_LEFT_ARROW))
        _steer = 1.0f;
    else if (_game->isKeyDown(Keyboard::KEY_RIGHT_ARROW))
        _steer = -1.0f;
    else
        _steer = 0.0f;

    _turn = _turnRate * _steer * (elapsedTime / 1000.0f);
}

void Bot::driveAi(float elapsedTime)
{
    LevelBase* race = level();
    if (!_racing || !race)
        return;
    const TrackInfo* info = race->findTrackInfo(this);
    // Without a track there is nothing to follow: the bot keeps its last throttle and turn.
    if (!info || !info->track || info->track->getPoints().empty())
        return;
    SteeringInput input;
    input.kind = _kind;
    input.position = getPosition();
    input.velocity = _velocity;
    input.direction = _direction;
    input.speed = _speed;
    input.reversing = _reversing;
    input.points = &info->track->getPoints();
    input.segmentEnd = info->segmentEnd;
    input.elapsedTime = elapsedTime;
    const Steering steering = steer(input);
    _throttle = steering.throttle;
    _turn = steering.turn;
}

Bot::Steering Bot::steer(const SteeringInput& in)
{
    Steering out;
    if (!in.points || in.points->empty())
        return out;
    const SteeringTuning& tuning = in.kind == RED ? RED_STEERING : BLUE_STEERING;
    const std::vector<Vector2>& points = *in.points;
    const float seconds = in.elapsedTime / 1000.0f;
    const int count = static_cast<int>(points.size());
    const int targetIndex = in.segmentEnd < 0 ? 0 : (in.segmentEnd >= count ? count - 1 : in.segmentEnd);
    const Vector2& target = points[static_cast<size_t>(targetIndex)];

    const Vector2 toTarget = target - in.position;
    const float distance = toTarget.length();

    // How sharply the track turns at the target, in degrees (left positive).
    float corner = 0.0f;
    if (targetIndex > 0 && targetIndex < count - 1)
    {
        const Vector2 arriving = normalized(target - points[static_cast<size_t>(targetIndex - 1)]);
        const Vector2 leaving = normalized(points[static_cast<size_t>(targetIndex + 1)] - target);
        corner = static_cast<float>(std::atan2(static_cast<double>(arriving.x * leaving.y - arriving.y * leaving.x),
                                               static_cast<double>(arriving.x * leaving.x + arriving.y * leaving.y)) *
                                    RADIANS_TO_DEGREES);
    }

    // Turn towards the target in proportion to the heading's error.
    const Vector2 towards = normalized(toTarget);
    const Vector2 heading = in.velocity.length() != 0.0f ? in.velocity : in.direction;
    const double headingError = std::atan2(static_cast<double>(heading.x * towards.y - heading.y * towards.x),
                                           static_cast<double>(heading.x * towards.x + heading.y * towards.y));
    out.turn = static_cast<float>(seconds * headingError * TURN_RATE);

    // Brake for the corner ahead: harder the sharper it is and the nearer it comes within the
    // look-ahead, which shrinks as the bot speeds up.
    const float sharpness = std::fabs(corner) / CORNER_FOR_FULL_BRAKE;
    const float lookAhead =
        tuning.lookAhead - (in.speed - tuning.lookAheadSpeed) * tuning.lookAhead / -tuning.lookAheadSpeed;
    float brake = lookAhead == 0.0f ? 0.0f : (distance - lookAhead) / (0.0f - lookAhead);
    brake = brake * sharpness;
    brake = static_cast<float>(brake * BRAKE_GAIN);
    if (distance < HARD_CORNER_DISTANCE)
    {
        for (const HardCorner& hard : HARD_CORNERS)
        {
            if (std::fabs(corner) > hard.degrees)
            {
                brake = in.speed / hard.speedDivisor * brake;
                break;
            }
        }
    }
    out.throttle = 1.0f - brake;

    // A leaning bot cuts towards the inside of the corner, measured from the course's centre.
    if (tuning.leansIntoCorners && targetIndex != count - 1)
    {
        const Vector2 fromCentre = normalized(-in.position);
        const float segment = (points[static_cast<size_t>(targetIndex + 1)] - target).length();
        const double centreError = std::atan2(static_cast<double>(fromCentre.y * towards.x - fromCentre.x * towards.y),
                                              static_cast<double>(fromCentre.x * towards.x + fromCentre.y * towards.y));
        const double lean = centreError * sharpness * LEAN_STRENGTH * LEAN_REACH / segment * LEAN_SPREAD * seconds *
                            LEAN_FRAMES_PER_SECOND;
        // A repeated point makes the next segment 0 long (and the corner 0 with it): the lean is
        // then 0 / 0, which would turn the heading into NaN for good. There is no corner to lean into.
        if (std::isfinite(lean))
            out.turn = static_cast<float>(lean) + out.turn;
    }

    if (!in.reversing && 1.0f - brake < 0.0f)
        out.throttle = -(1.0f - brake);
    if (std::fabs(in.speed) < STALLED_SPEED && out.throttle < CREEP_THROTTLE)
        out.throttle = CREEP_THROTTLE;
    if (out.throttle < FULL_REVERSE)
        out.throttle = FULL_REVERSE;
    else if (out.throttle > tuning.topThrottle)
        out.throttle = tuning.topThrottle;
    return out;
}

void Bot::turnBy(float radians)
{
    const double s = std::sin(static_cast<double>(radians));
    const double c = std::cos(static_cast<double>(radians));
    _direction = rotated(_direction, s, c);
    Matrix rotation;
    Matrix::createRotationZ(radians, &rotation);
    if (Node* node = getNode())
        node->rotate(rotation);
    _collisionNode->rotate(rotation);
}

std::vector<VisualComponent*> Bot::contactCandidates(LevelBase* race) const
{
    std::vector<VisualComponent*> candidates(race->getStaticObjects().begin(), race->getStaticObjects().end());
    for (Bot* other : race->getComputerBots())
    {
        if (other != this)
            candidates.push_back(other);
    }
    return candidates;
}

bool Bot::isFinish(VisualComponent* candidate)
{
    Node* node = candidate->getNode();
    return node && node->getId() && std::string(node->getId()) == "WIND";
}

std::vector<VisualComponent*> Bot::touching(const std::vector<VisualComponent*>& candidates)
{
    std::vector<VisualComponent*> touched;
    PhysicsCollisionObject* body = getCollisionObject();
    if (!body)
        return touched;
    for (VisualComponent* candidate : candidates)
    {
        PhysicsCollisionObject* object = candidate->getCollisionObject();
        if (object && !isFinish(candidate) && body->collidesWith(object))
            touched.push_back(candidate);
    }
    return touched;
}

void Bot::turnHeading(Node* node, const std::vector<VisualComponent*>& candidates, const Rectangle& bounds)
{
    float angle = degreesToRadians(_turn);
    const Vector3 right = node->getRightVectorWorld();
    // A car held against something only shakes there: every bounce turns its velocity round, so
    // turning by it would steer one way and back again at each step. It turns as its engine
    // pushes it instead, so that steering away from what holds it frees it.
    const Vector2 heading = _held && _throttle != 0.0f ? _direction * _throttle : _velocity;
    _reversing = (right.y * heading.x - right.x * heading.y) < 0.0f;
    if (!_reversing)
        angle = -angle;
    const Vector2 direction = _direction;
    const Vector2 velocity = _velocity;
    const Quaternion nodeRotation = node->getRotation();
    const Quaternion bodyRotation = _collisionNode->getRotation();
    const double s = std::sin(static_cast<double>(angle));
    const double c = std::cos(static_cast<double>(angle));
    _direction = rotated(_direction, s, c);
    _velocity = rotated(_velocity, s, c);
    Matrix rotation;
    Matrix::createRotationZ(angle, &rotation);
    node->rotate(rotation);
    _collisionNode->rotate(rotation);

    // A turn swings the car's corners about its centre. One that swings them into something the
    // car was clear of would leave the car inside it, and every later move, away from it too,
    // would be undone. The car may then pivot off it: turned, and shifted along its heading by as
    // far as the turn swings its corners (up to four times that), backwards first, so that a car
    // pressed against a rock can still be steered away. Where no shift clears it, the turn is
    // taken back.
    const std::vector<VisualComponent*> after = touching(candidates);
    if (after.empty())
        return;
    const Quaternion turnedNode = node->getRotation();
    const Quaternion turnedBody = _collisionNode->getRotation();
    node->setRotation(nodeRotation);
    _collisionNode->setRotation(bodyRotation);
    const std::vector<VisualComponent*> before = touching(after);
    VisualComponent* struck = nullptr;
    for (VisualComponent* candidate : after)
    {
        if (std::find(before.begin(), before.end(), candidate) == before.end())
        {
            struck = candidate;
            break;
        }
    }
    node->setRotation(turnedNode);
    _collisionNode->setRotation(turnedBody);
    if (!struck)
        return;
    const Vector2 position = getPosition();
    const float pivot = std::fabs(angle) * CAR_HALF_DIAGONAL;
    const float back = _throttle < 0.0f ? 1.0f : -1.0f;
    for (float way : {back, 2.0f * back, 4.0f * back, -back, -2.0f * back, -4.0f * back})
    {
        const Vector2 shift = position + _direction * (pivot * way);
        if (!bounds.contains(shift.x, shift.y))
            continue;
        setPosition(shift);
        const std::vector<VisualComponent*> shifted = touching(candidates);
        bool fresh = false;
        for (VisualComponent* candidate : shifted)
            fresh = fresh || std::find(before.begin(), before.end(), candidate) == before.end();
        if (!fresh)
            return;
    }
    setPosition(position);
    node->setRotation(nodeRotation);
    _collisionNode->setRotation(bodyRotation);
    _direction = direction;
    _velocity = velocity;
}

void Bot::bounceOff(VisualComponent* candidate)
{
    if (Bot* other = dynamic_cast<Bot*>(candidate))
    {
        const Vector2 relative = _velocity - other->_velocity;
        _velocity -= relative * 0.7f;
        other->_velocity += relative * 0.7f;
        return;
    }
    _velocity = _velocity * -0.1f;
    _acceleration = Vector2::zero();
    _speed = 0.0f;
}

void Bot::drive(float elapsedTime)
{
    Node* node = getNode();
    LevelBase* race = level();
    // Without a node there is no heading to turn or body to move.
    if (!node || !race)
        return;
    const float dt = elapsedTime / 1000.0f;
    const std::vector<VisualComponent*> candidates = contactCandidates(race);

    const Rectangle& bounds = race->getBounds();
    if (_velocity.length() > 0.0f && _turn != 0.0f)
        turnHeading(node, candidates, bounds);

    _acceleration = _direction * _throttle * _power;
    _velocity += (-_velocity * 0.2f) * dt;
    _velocity += _acceleration * dt;
    _speed = _velocity.length();

    const Vector2 before = getPosition();
    const Vector2 next = before + _velocity * dt;
    _held = false;
    if (next.x < bounds.x || next.x > bounds.x + bounds.width || next.y < bounds.y || next.y > bounds.y + bounds.height)
    {
        _velocity = Vector2::zero();
        _acceleration = Vector2::zero();
        _speed = 0.0f;
        return;
    }
    PhysicsCollisionObject* body = getCollisionObject();
    // The cars this one already touches where it stands (one may have driven into it: a computer
    // bot's contacts with the player are tested in the player's step only).
    std::vector<Bot*> alreadyTouching;
    for (Bot* other : race->getComputerBots())
    {
        if (other != this && body && other->getCollisionObject() && body->collidesWith(other->getCollisionObject()))
            alreadyTouching.push_back(other);
    }
    setPosition(next);

    if (!body)
        return;
    for (VisualComponent* candidate : candidates)
    {
        PhysicsCollisionObject* object = candidate->getCollisionObject();
        if (!object || !body->collidesWith(object))
            continue;
        Bot* other = dynamic_cast<Bot*>(candidate);
        // Two cars that already touch may always move apart: a move that brings this one no
        // nearer is no collision, or neither could ever get free of the other.
        if (other && std::find(alreadyTouching.begin(), alreadyTouching.end(), other) != alreadyTouching.end() &&
            next.distanceSquared(other->getPosition()) >= before.distanceSquared(other->getPosition()))
            continue;
        const bool finish = isFinish(candidate);
        if (other || !finish)
            bounceOff(candidate);
        if (!finish)
        {
            _held = true;
            setPosition(before);
            return;
        }
        race->recordFinish(this);
        if (_kind == PLAYER)
        {
            race->setDone(true);
            race->onFinished();
        }
        else
            _racing = false;
        return;
    }
}
