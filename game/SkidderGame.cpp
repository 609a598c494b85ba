// Stands in for the racing game until it arrives: opens the window, clears it every frame to a
// colour nobody would pick by accident, and ends on Escape.

#include "game/Game.h"

using namespace tessera;

class SkidderGame : public Game
{
public:
    // 0xFF8000: orange.
    static constexpr float red = 1.0f, green = 128.0f / 255.0f, blue = 0.0f;

    void keyEvent(Keyboard::KeyEvent evt, int key) override
    {
        if (evt == Keyboard::KEY_PRESS && key == Keyboard::KEY_ESCAPE)
            exit();
    }

protected:
    void initialize() override {}
    void finalize() override {}
    void update(float) override {}
    void render(float) override
    {
        setViewport(Rectangle(0.0f, 0.0f, static_cast<float>(getWidth()), static_cast<float>(getHeight())));
        clear(CLEAR_COLOR_DEPTH, red, green, blue, 1.0f, 1.0f, 0);
    }
};

static SkidderGame game;
