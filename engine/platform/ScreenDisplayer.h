#pragma once

namespace tessera
{

/**
 * Keeps a splash screen up for a minimum time: start draws it (through a script function) and
 * shows it; finish waits out whatever is left of the minimum before the game goes on.
 */
class ScreenDisplayer
{
public:
    ScreenDisplayer() = default;
    /** Waits out the rest of the minimum time, as finish does. */
    ~ScreenDisplayer();

    ScreenDisplayer(const ScreenDisplayer&) = delete;
    ScreenDisplayer& operator=(const ScreenDisplayer&) = delete;

    /** Calls the script function that draws the screen, shows it and starts the clock. */
    static void start(const char* function, unsigned long minimumTime);
    /** Waits until the minimum time has passed since start; nothing without a start. */
    static void finish();

private:
    unsigned long _minimumTime = 0;
    double _startTime = 0.0;
};

} // namespace tessera
