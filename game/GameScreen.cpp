#include "GameScreen.h"

#include "MainGame.h"

#include "graphics/Mesh.h"
#include "graphics/Model.h"
#include "math/Vector4.h"
#include "scene/Camera.h"
#include "scene/Node.h"
#include "scene/Scene.h"

using namespace tessera;

GameScreen::GameScreen(MainGame* game) : GameComponent(game)
{
}

GameScreen::~GameScreen()
{
    for (GameComponent* child : _children)
        delete child;
    _children.clear();
    _game->setCurrentScene(nullptr);
    if (_scene)
        _scene->release();
}

void GameScreen::render(float elapsedTime)
{
    // The stencil is cleared with the depth though the game never uses it: the window's depth and
    // stencil share one buffer, and clearing the depth alone makes the software renderer rewrite
    // every pixel's depth around its stencil bits instead of filling the buffer.
    _game->clear(Game::CLEAR_COLOR_DEPTH_STENCIL, Vector4::zero(), 1.0f, 0);
    _drawCalls = 0;
    if (!_scene)
        return;
    Camera* camera = _scene->getActiveCamera();
    _view = camera ? &camera->getFrustum() : nullptr;
    _scene->visitToDraw(this, &GameScreen::drawNode);
    _view = nullptr;
    for (size_t i = 0; i < _children.size(); ++i)
        _children[i]->update(elapsedTime);
}

bool GameScreen::drawNode(Node* node)
{
    if (node->isActive())
    {
        Model* model = node->getModel();
        if (model && isInView(node, model))
        {
            // A mesh without parts is drawn whole, in one call; draw counts only the parts.
            const unsigned int parts = model->draw(false);
            _drawCalls += parts > 0 ? parts : 1;
        }
    }
    // The children of an inactive node are still drawn.
    return true;
}

bool GameScreen::isInView(const Node* node, const Model* model) const
{
    // A mesh without bounds could be anywhere, so only a mesh that has them is ever left out. The
    // node's sphere holds its children too: leaving out a node never hides a child that is in view.
    if (!_view || model->getMesh()->getBoundingSphere().radius <= 0.0f)
        return true;
    return _view->intersects(node->getBoundingSphere());
}

void GameScreen::onFinished()
{
}

void GameScreen::setScene(Scene* scene)
{
    if (scene == _scene)
        return;
    if (scene)
        scene->addRef();
    if (_scene)
        _scene->release();
    _scene = scene;
}
