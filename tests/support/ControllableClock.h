#pragma once

#include <cstdint>

namespace tessera
{
namespace test
{

/**
 * Takes over the engine's high-resolution counter while it lives, so that game time moves
 * only when a test says so. Construction restarts the game clocks at 0 ms (and clears the
 * paused time); destruction gives the real counter back.
 *
 *     ControllableClock clock;
 *     game.frame();          // game time 0
 *     clock.advance(16.5);
 *     game.frame();          // elapsed 16.5 ms
 */
class ControllableClock
{
public:
    // A 1 MHz counter: whole microseconds.
    static constexpr int64_t FREQUENCY = 1000000;

    ControllableClock();
    ~ControllableClock();
    ControllableClock(const ControllableClock&) = delete;
    ControllableClock& operator=(const ControllableClock&) = delete;

    void advance(double milliseconds);
    void set(double milliseconds);
    double now() const;

private:
    int64_t _ticks = 0;
};

} // namespace test
} // namespace tessera
