/*
 * Hands the engine's native counter and frequency to hooks that read a tick count the test sets,
 * at 1000 ticks per millisecond. Construction and destruction both restart the game clock so it
 * rebases on whichever counter is now installed.
 */
#include "support/ControllableClock.h"

#include "game/Game.h"
#include "platform/native/Native.h"
#include "platform/native/NativeTestSeam.h"

#include <cmath>

namespace tessera
{
namespace test
{

ControllableClock::ControllableClock()
{
    native::overrides().counter = [this] { return _ticks; };
    native::overrides().frequency = [] { return FREQUENCY; };
    Game::startClock();
}

ControllableClock::~ControllableClock()
{
    native::overrides().counter = nullptr;
    native::overrides().frequency = nullptr;
    Game::startClock();
}

void ControllableClock::advance(double milliseconds)
{
    // FREQUENCY / 1000 is exactly 1000, so advance(16.5) adds llround(16500.0) = 16500 ticks.
    // Anything finer than a microsecond is rounded away.
    _ticks += static_cast<int64_t>(std::llround(milliseconds * (FREQUENCY / 1000)));
}

void ControllableClock::set(double milliseconds)
{
    _ticks = static_cast<int64_t>(std::llround(milliseconds * (FREQUENCY / 1000)));
}

double ControllableClock::now() const
{
    return static_cast<double>(_ticks) / (FREQUENCY / 1000);
}

} // namespace test
} // namespace tessera
