#include "StandInRace.h"

using namespace tessera;

StandInRace::StandInRace(MainGame* game, int levelIndex) : GameScreen(game), _levelIndex(levelIndex)
{
}

void StandInRace::keyEvent(Keyboard::KeyEvent evt, int key)
{
    GameScreen::keyEvent(evt, key);
    // Only the first press finishes the race; later presses find the screen done and keep the
    // recorded place.
    if (evt == Keyboard::KEY_PRESS && !isDone())
        finish(1);
}

void StandInRace::finish(int playerPlace)
{
    _playerPlace = playerPlace;
    setDone(true);
    onFinished();
}
