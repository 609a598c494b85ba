#pragma once

#include "GameComponent.h"

#include "math/Vector2.h"

#include <string>

namespace tessera
{
class Node;
class PhysicsCollisionObject;
} // namespace tessera

/**
 * A component shown by a node of the game's current scene: either a node of its own, or one
 * looked up in the scene by the component's name.
 */
class VisualComponent : public GameComponent
{
public:
    /** A null or empty name looks up nothing. */
    explicit VisualComponent(MainGame* game, const char* name = nullptr);
    /** Takes its own node out of the game's current scene and releases it. */
    ~VisualComponent() override;

    /**
     * The own node; else the node found by name in the game's current scene (kept once found,
     * searched again next time when not found); null when there is none.
     */
    tessera::Node* getNode();
    const std::string& getName() const { return _name; }

    const tessera::Vector2& getPosition() const { return _position; }
    /** Stores the position; the node moves to (x, y, 1) unless its transform is static. */
    virtual void setPosition(const tessera::Vector2& position);

    /** The collision object of the node; null without a node. */
    virtual tessera::PhysicsCollisionObject* getCollisionObject();

    /** The node (and its collision object) follow the component's enabled flag. */
    void onEnabledChanged() override;

protected:
    /** The node becomes the component's own; one reference is held on it. */
    void setOwnNode(tessera::Node* node);

private:
    tessera::Node* _cachedNode = nullptr;
    tessera::Node* _ownNode = nullptr;
    std::string _name;
    tessera::Vector2 _position;
};
