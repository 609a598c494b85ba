#pragma once

/**
 * Measures game time in milliseconds (Game::getGameTime, so time spent paused is left out).
 * Both times are -1 until the first restart.
 */
class Stopwatch
{
public:
    void restart();
    /** The stopped time once stopped, else the game time since the last restart. */
    double elapsed() const;
    void stop();

private:
    double _start = -1.0;
    double _stopped = -1.0;
};
