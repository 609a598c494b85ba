#pragma once

namespace tessera
{

/** Receives a time event scheduled on the game. */
class TimeListener
{
public:
    virtual ~TimeListener() = default;

    /**
     * Called once when game time reaches the event.
     * @param timeDiff how late the event fires, in whole milliseconds.
     * @param cookie the pointer given when the event was scheduled.
     */
    virtual void timeEvent(long timeDiff, void* cookie) = 0;
};

/** A one-shot event queued on the game, fired in game time (milliseconds). */
struct TimeEvent
{
    double time = 0.0;
    TimeListener* listener = nullptr;
    void* cookie = nullptr;
};

} // namespace tessera
