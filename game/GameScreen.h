#pragma once

#include "GameComponent.h"

namespace tessera
{
class Frustum;
class Model;
class Node;
class Scene;
} // namespace tessera

/**
 * The top of a component tree: one whole screen of the game. It owns its children and, when it
 * has one, a scene. The game replaces the screen once it is done.
 */
class GameScreen : public GameComponent
{
public:
    explicit GameScreen(MainGame* game);
    /** Deletes the children, clears the game's current scene and releases the screen's scene. */
    ~GameScreen() override;

    /**
     * Clears colour, depth and stencil to black, depth 1 and 0; with a scene, draws it and then updates the
     * children once more (after the scene was drawn).
     */
    void render(float elapsedTime) override;

    /** Called when the screen has finished (after done was set). */
    virtual void onFinished();

    /** Set when the screen wants to be replaced; the game looks after every update. */
    bool isDone() const { return _done; }
    void setDone(bool done) { _done = done; }

    tessera::Scene* getScene() const { return _scene; }

    /** The draw calls the last render made for the scene: one per mesh part, one for a mesh without
     *  parts; nodes outside the camera's view make none. */
    unsigned int getDrawCalls() const { return _drawCalls; }

protected:
    /** Holds a reference on the scene and lets go of the previous one. */
    void setScene(tessera::Scene* scene);

private:
    // The scene visit's step: draws the node's model when the node is active.
    bool drawNode(tessera::Node* node);
    // Whether the node's model can show in the active camera's view.
    bool isInView(const tessera::Node* node, const tessera::Model* model) const;

    bool _done = false;
    tessera::Scene* _scene = nullptr;
    // The active camera's view while the scene is drawn; null draws every node.
    const tessera::Frustum* _view = nullptr;
    unsigned int _drawCalls = 0;
};
