#pragma once

#include "GameScreen.h"
#include "ScreenText.h"
#include "Stopwatch.h"

#include <vector>

/**
 * Shown after a lost race. Input is remembered from the start, but the screen finishes only
 * once it has been shown for a second, so a key still held from the race does not skip it.
 */
class LostScreen : public GameScreen
{
public:
    static constexpr double SHOW_TIME = 1000.0;

    explicit LostScreen(MainGame* game);

    /** Starts the children and the stopwatch. */
    void start() override;
    /** Updates the children; finishes when input was seen and the screen was shown long enough. */
    void update(float elapsedTime) override;
    void render(float elapsedTime) override;

    void keyEvent(tessera::Keyboard::KeyEvent evt, int key) override;
    void touchEvent(tessera::Touch::TouchEvent evt, int x, int y, unsigned int contactIndex) override;
    /** Moves and wheel turns do not count as input. */
    bool mouseEvent(tessera::Mouse::MouseEvent evt, int x, int y, int wheelDelta) override;

    /** The screen's lines for a viewport of the given size. */
    std::vector<ScreenText> texts(float width, float height) const;

private:
    Stopwatch _stopwatch;
    bool _inputSeen = false;
};
