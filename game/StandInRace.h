#pragma once

#include "GameScreen.h"

/**
 * Holds the place of the race screen until the race itself is built: shows an empty (black)
 * screen and finishes on the next key press with the player first. Only finish() decides the
 * player's place, so the flow after a race can be driven either way.
 */
class StandInRace : public GameScreen
{
public:
    StandInRace(MainGame* game, int levelIndex);

    void keyEvent(tessera::Keyboard::KeyEvent evt, int key) override;

    /** The player reached the finish in the given place (1 = first): the race is done. */
    void finish(int playerPlace);

    int getLevelIndex() const { return _levelIndex; }
    /** The player's place once finished, else 0. */
    int getPlayerPlace() const { return _playerPlace; }

private:
    int _levelIndex;
    int _playerPlace = 0;
};
