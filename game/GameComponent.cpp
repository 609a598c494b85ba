#include "GameComponent.h"

using namespace tessera;

// The child loops index the list afresh on every step: a child may add children to the tree
// while it is being visited (a race builds its actors as it starts).

GameComponent::GameComponent(MainGame* game) : _game(game)
{
}

GameComponent::~GameComponent() = default;

void GameComponent::start()
{
    for (size_t i = 0; i < _children.size(); ++i)
        _children[i]->start();
}

void GameComponent::update(float elapsedTime)
{
    for (size_t i = 0; i < _children.size(); ++i)
        _children[i]->update(elapsedTime);
}

void GameComponent::render(float)
{
}

void GameComponent::keyEvent(Keyboard::KeyEvent evt, int key)
{
    for (size_t i = 0; i < _children.size(); ++i)
        _children[i]->keyEvent(evt, key);
}

void GameComponent::touchEvent(Touch::TouchEvent evt, int x, int y, unsigned int contactIndex)
{
    for (size_t i = 0; i < _children.size(); ++i)
        _children[i]->touchEvent(evt, x, y, contactIndex);
}

bool GameComponent::mouseEvent(Mouse::MouseEvent evt, int x, int y, int wheelDelta)
{
    for (size_t i = 0; i < _children.size(); ++i)
        _children[i]->mouseEvent(evt, x, y, wheelDelta);
    return true;
}

void GameComponent::onEnabledChanged()
{
}

void GameComponent::setEnabled(bool enabled)
{
    if (enabled == _enabled)
        return;
    _enabled = enabled;
    for (size_t i = 0; i < _children.size(); ++i)
        _children[i]->setEnabled(enabled);
    onEnabledChanged();
}

void GameComponent::addChild(GameComponent* child)
{
    _children.push_back(child);
}
