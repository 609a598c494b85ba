#include "Bot.h"

#include "LevelBase.h"
#include "MainGame.h"
#include "StaticObject.h"
#include "Track.h"

#include "foundation/Logger.h"
#include "math/Matrix.h"
#include "math/Vector3.h"
#include "physics/PhysicsCollisionObject.h"
#include "platform/Platform.h"
#include "scene/Camera.h"
#include "scene/Node.h"
#include "scene/Scene.h"

#include <cmath>

using namespace tessera;

namespace
{

// Reporter names are part of the log format that tests and log readers match, so they are fixed
// text rather than the name of whichever function happens to send the report.
const char* const BOT_BUILD_CAR_MODEL_REPORTER = "Bot::buildCarModel";

const float DEGREES_TO_RADIANS = 0.017453292f;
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
    const std::vector<Vector2>& points = *in.points;
    const float dt = in.elapsedTime / 1000.0f;
    const int n = static_cast<int>(points.size());
    const int k = in.segmentEnd < 0 ? 0 : (in.segmentEnd >= n ? n - 1 : in.segmentEnd);
    const Vector2& target = points[static_cast<size_t>(k)];

    const Vector2 toTarget = target - in.position;
    const float dist = toTarget.length();

    float corner = 0.0f;
    if (k > 0 && k < n - 1)
    {
        const Vector2 a = normalized(target - points[static_cast<size_t>(k - 1)]);
        const Vector2 b = normalized(points[static_cast<size_t>(k + 1)] - target);
        corner = static_cast<float>(
            std::atan2(static_cast<double>(a.x * b.y - a.y * b.x), static_cast<double>(a.x * b.x + a.y * b.y)) *
            57.29578);
    }

    const Vector2 t = normalized(toTarget);
    const Vector2 h = in.velocity.length() != 0.0f ? in.velocity : in.direction;
    const double s = std::atan2(static_cast<double>(h.x * t.y - h.y * t.x), static_cast<double>(h.x * t.x + h.y * t.y));
    out.turn = static_cast<float>(dt * s * 80);

    const float m = std::fabs(corner) / 28.0f;
    const float lookAhead =
        in.kind == RED ? 15.0f - (in.speed - 50.0f) * 15.0f / -50.0f : 20.0f - (in.speed - 40.0f) * 20.0f / -40.0f;
    float o = lookAhead == 0.0f ? 0.0f : (dist - lookAhead) / (0.0f - lookAhead);
    o = o * m;
    o = static_cast<float>(o * 2.5);
    if (dist < 10.0f)
    {
        if (std::fabs(corner) > 40.0f)
            o = in.speed / 5.0f * o;
        else if (std::fabs(corner) > 30.0f)
            o = in.speed / 20.0f * o;
        else if (std::fabs(corner) > 20.0f)
            o = in.speed / 30.0f * o;
    }
    out.throttle = 1.0f - o;

    if (in.kind == BLUE && k != n - 1)
    {
        const Vector2 p = normalized(-in.position);
        const float segment = (points[static_cast<size_t>(k + 1)] - target).length();
        const double s2 =
            std::atan2(static_cast<double>(p.y * t.x - p.x * t.y), static_cast<double>(p.x * t.x + p.y * t.y));
        const double lean = s2 * m * 0.3 * 6 / segment * 3 * dt * 60;
        // A repeated point makes the next segment 0 long (and the corner 0 with it): the lean is
        // then 0 / 0, which would turn the heading into NaN for good. There is no corner to lean into.
        if (std::isfinite(lean))
            out.turn = static_cast<float>(lean) + out.turn;
    }

    if (!in.reversing && 1.0f - o < 0.0f)
        out.throttle = -(1.0f - o);
    if (std::fabs(in.speed) < 0.5f && out.throttle < 0.01f)
        out.throttle = 0.01f;
    const float top = in.kind == RED ? 1.0f : 0.85f;
    if (out.throttle < -20.0f)
        out.throttle = -20.0f;
    else if (out.throttle > top)
        out.throttle = top;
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

void Bot::drive(float elapsedTime)
{
    Node* node = getNode();
    LevelBase* race = level();
    // Without a node there is no heading to turn or body to move.
    if (!node || !race)
        return;
    const float dt = elapsedTime / 1000.0f;

    if (_velocity.length() > 0.0f && _turn != 0.0f)
    {
        float angle = _turn * DEGREES_TO_RADIANS;
        const Vector3 right = node->getRightVectorWorld();
        _reversing = (right.y * _velocity.x - right.x * _velocity.y) < 0.0f;
        if (!_reversing)
            angle = -angle;
        const double s = std::sin(static_cast<double>(angle));
        const double c = std::cos(static_cast<double>(angle));
        _direction = rotated(_direction, s, c);
        _velocity = rotated(_velocity, s, c);
        Matrix rotation;
        Matrix::createRotationZ(angle, &rotation);
        node->rotate(rotation);
        _collisionNode->rotate(rotation);
    }

    _acceleration = _direction * _throttle * _power;
    _velocity += (-_velocity * 0.2f) * dt;
    _velocity += _acceleration * dt;
    _speed = _velocity.length();

    const Vector2 before = getPosition();
    const Vector2 next = before + _velocity * dt;
    const Rectangle& bounds = race->getBounds();
    if (next.x < bounds.x || next.x > bounds.x + bounds.width || next.y < bounds.y || next.y > bounds.y + bounds.height)
    {
        _velocity = Vector2::zero();
        _acceleration = Vector2::zero();
        _speed = 0.0f;
        return;
    }
    setPosition(next);

    PhysicsCollisionObject* body = getCollisionObject();
    if (!body)
        return;
    std::vector<VisualComponent*> candidates(race->getStaticObjects().begin(), race->getStaticObjects().end());
    for (Bot* other : race->getComputerBots())
    {
        if (other != this)
            candidates.push_back(other);
    }
    for (VisualComponent* candidate : candidates)
    {
        PhysicsCollisionObject* object = candidate->getCollisionObject();
        if (!object || !body->collidesWith(object))
            continue;
        Node* candidateNode = candidate->getNode();
        const bool finish = candidateNode && std::string(candidateNode->getId()) == "WIND";
        if (Bot* other = dynamic_cast<Bot*>(candidate))
        {
            const Vector2 relative = _velocity - other->_velocity;
            _velocity -= relative * 0.7f;
            other->_velocity += relative * 0.7f;
            if (!finish)
            {
                setPosition(before);
                return;
            }
        }
        else if (!finish)
        {
            _velocity = _velocity * -0.1f;
            _acceleration = Vector2::zero();
            _speed = 0.0f;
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
