#include "GameScreen.h"

#include "MainGame.h"

#include "graphics/Model.h"
#include "math/Vector4.h"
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
    _game->clear(Game::CLEAR_COLOR_DEPTH, Vector4::zero(), 1.0f, 0);
    if (!_scene)
        return;
    _scene->visit(this, &GameScreen::drawNode);
    for (size_t i = 0; i < _children.size(); ++i)
        _children[i]->update(elapsedTime);
}

bool GameScreen::drawNode(Node* node)
{
    if (node->isActive())
    {
        if (Model* model = node->getModel())
            model->draw(false);
    }
    // The children of an inactive node are still drawn.
    return true;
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
