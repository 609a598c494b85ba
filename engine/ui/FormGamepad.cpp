// Focus navigation and stick scrolling of the forms by a gamepad.

#include "core/GameServices.h"
#include "ui/Form.h"

#include <cmath>

namespace tessera
{

namespace
{

// Compared with differences of gameServices::absoluteTime(). When lastFocusMoveTime is reset to 0,
// the first press moves the focus at once, and a held direction then repeats after 300 of those
// units.
const double FOCUS_REPEAT_MILLISECONDS = 300.0;
// A stick axis must pass 0.75 either way to count; at 0.8 a stick steers UP or scrolls at 0.8 ×
// 500 = 400.
const float STICK_THRESHOLD = 0.75f;
const float STICK_SCROLL_SPEED = 500.0f;

// Shared by every gamepad that calls navigateWithGamepad: the time of the last focus move and
// whether a stick scroll is running.
double lastFocusMoveTime = 0.0;
bool stickScrolling = false;

// Returns the control itself when it is a container that scrolls, and null for null, a plain
// control or SCROLL_NONE.
Container* scrollingContainer(Control* control)
{
    if (control && control->isContainer())
    {
        Container* container = static_cast<Container*>(control);
        if (container->getScroll() != Container::SCROLL_NONE)
            return container;
    }
    return nullptr;
}

} // namespace

bool Form::navigateWithGamepad(Gamepad* gamepad)
{
    Control* focus = getFocusControl();
    if (!focus || !gamepad)
        return false;
    Container* parent = focus->getParent();
    Container* scroller = scrollingContainer(focus);
    if (!scroller)
        scroller = scrollingContainer(parent);

    const double now = gameServices::absoluteTime();
    const double since = now - lastFocusMoveTime;
    bool held = false;
    bool scrolled = false;
    // A or X resets the repeat timer and skips steering and scrolling, so a running stick scroll
    // is stopped below.
    if (gamepad->isButtonDown(Gamepad::BUTTON_A) || gamepad->isButtonDown(Gamepad::BUTTON_X))
    {
        lastFocusMoveTime = 0.0;
    }
    else
    {
        const unsigned int sticks = gamepad->getJoystickCount();
        Vector2 stick;
        gamepad->getJoystickValues(0, &stick);
        if (parent)
        {
            // With one stick, only the buttons steer and stick 0 scrolls; with two sticks, stick 0
            // also steers and stick 1 scrolls.
            const bool sticky = sticks > 1;
            const struct
            {
                bool down;
                int direction;
            } directions[] = {
                {gamepad->isButtonDown(Gamepad::BUTTON_UP) || (sticky && stick.y > STICK_THRESHOLD), Container::UP},
                {gamepad->isButtonDown(Gamepad::BUTTON_DOWN) || (sticky && stick.y < -STICK_THRESHOLD),
                 Container::DOWN},
                {gamepad->isButtonDown(Gamepad::BUTTON_LEFT) || (sticky && stick.x < -STICK_THRESHOLD),
                 Container::LEFT},
                {gamepad->isButtonDown(Gamepad::BUTTON_RIGHT) || (sticky && stick.x > STICK_THRESHOLD),
                 Container::RIGHT},
            };
            for (const auto& direction : directions)
            {
                if (!direction.down)
                    continue;
                held = true;
                // since is taken before the loop, so every held direction gets a try in the same
                // call.
                if (since > FOCUS_REPEAT_MILLISECONDS && parent->shiftFocus(direction.direction))
                    lastFocusMoveTime = now;
            }
        }
        if (scroller && sticks > 0)
        {
            Vector2 scroll = stick;
            if (sticks > 1)
                gamepad->getJoystickValues(1, &scroll);
            if (std::fabs(scroll.x) > STICK_THRESHOLD || std::fabs(scroll.y) > STICK_THRESHOLD)
            {
                // The last argument is true only on the first frame of a scroll run.
                scroller->beginScrolling(scroll.x * STICK_SCROLL_SPEED, scroll.y * STICK_SCROLL_SPEED, !stickScrolling);
                stickScrolling = true;
                scrolled = true;
            }
        }
        if (!held)
            lastFocusMoveTime = 0.0;
    }
    // Releasing the stick ends the run and stops the current scroller.
    if (stickScrolling && !scrolled)
    {
        stickScrolling = false;
        if (scroller)
            scroller->stopScrolling();
    }
    return held || stickScrolling;
}

} // namespace tessera
