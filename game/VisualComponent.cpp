/*
 * Ties a game component to one scene node. That node is either its own, held by one reference, or
 * one found by name in the game's current scene and cached. Position and enabled state go to
 * whichever node getNode yields. The destructor removes only the own node, and it removes it from
 * whatever scene is current at that time.
 */
#include "VisualComponent.h"

#include "MainGame.h"

#include "physics/PhysicsCollisionObject.h"
#include "scene/Node.h"
#include "scene/Scene.h"

using namespace tessera;

VisualComponent::VisualComponent(MainGame* game, const char* name) : GameComponent(game), _name(name ? name : "")
{
}

VisualComponent::~VisualComponent()
{
    if (!_ownNode)
        return;
    if (Scene* scene = _game->getCurrentScene())
        scene->removeNode(_ownNode);
    _ownNode->release();
}

Node* VisualComponent::getNode()
{
    if (_ownNode)
        return _ownNode;
    if (_cachedNode)
        return _cachedNode;
    if (_name.empty())
        return nullptr;
    if (Scene* scene = _game->getCurrentScene())
        _cachedNode = scene->findNode(_name.c_str(), true, true);
    return _cachedNode;
}

void VisualComponent::setPosition(const Vector2& position)
{
    _position = position;
    Node* node = getNode();
    // A static node keeps its transform, but _position is still stored, so getPosition reports the
    // requested place.
    if (node && !node->isStatic())
        node->setTranslation(position.x, position.y, 1.0f);
}

PhysicsCollisionObject* VisualComponent::getCollisionObject()
{
    Node* node = getNode();
    return node ? node->getCollisionObject() : nullptr;
}

void VisualComponent::onEnabledChanged()
{
    Node* node = getNode();
    // Returns early when the node already matches, so repeated calls change nothing.
    if (!node || node->isActive() == isEnabled())
        return;
    if (PhysicsCollisionObject* object = node->getCollisionObject())
        object->setEnabled(isEnabled());
    node->setActive(isEnabled());
}

void VisualComponent::setOwnNode(Node* node)
{
    if (node == _ownNode)
        return;
    if (node)
        node->addRef();
    if (_ownNode)
        _ownNode->release();
    _ownNode = node;
}
