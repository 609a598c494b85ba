#pragma once

#include "AnyInputScreen.h"
#include "ScreenText.h"

#include <vector>

/** Shown after a won race, or after the last race as the won game; any input goes on. */
class WinScreen : public AnyInputScreen
{
public:
    WinScreen(MainGame* game, bool gameWon);

    void render(float elapsedTime) override;

    bool isGameWon() const { return _gameWon; }

    /** The screen's lines for a viewport of the given size. */
    std::vector<ScreenText> texts(float width, float height) const;

private:
    bool _gameWon;
};
