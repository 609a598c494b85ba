#include "GameScreen.h"

#include "MainGame.h"

#include "math/Vector4.h"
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
    // The scene's models are drawn here, each active node's model in a depth-first visit that
    // goes on below inactive nodes, once nodes carry models.
    for (size_t i = 0; i < _children.size(); ++i)
        _children[i]->update(elapsedTime);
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
