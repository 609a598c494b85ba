#include "Stopwatch.h"

#include "game/Game.h"

void Stopwatch::restart()
{
    _stopped = -1.0;
    _start = tessera::Game::getGameTime();
}

double Stopwatch::elapsed() const
{
    if (_stopped > 0.0)
        return _stopped;
    return tessera::Game::getGameTime() - _start;
}

void Stopwatch::stop()
{
    // Freezes the current reading. elapsed returns it until restart sets _stopped back to -1.
    _stopped = elapsed();
}
