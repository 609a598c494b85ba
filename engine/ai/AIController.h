#pragma once

namespace tessera
{

class AIAgent;
class AIMessage;
class Game;
class Node;

/**
 * The game's registry of agents and its post office: it delivers messages at once or after a
 * delay in game time and, every frame, updates the active state of every enabled agent that
 * is on a node. While the game is paused it does nothing.
 *
 * Listeners and scripts called from here may attach and detach agents and send messages: the
 * walks over the agents and the queue stay safe (agents gone meanwhile are passed over, agents
 * and messages added meanwhile wait for the next walk).
 */
class AIController
{
    friend class Game;
    friend class AIAgent;

public:
    AIController();
    ~AIController();
    AIController(const AIController&) = delete;
    AIController& operator=(const AIController&) = delete;

    /** The first agent whose id equals this one exactly; null when none. */
    AIAgent* findAgent(const char* id) const;

    /**
     * Takes over the message. With a delay (milliseconds of game time) it waits in the queue;
     * otherwise it goes to its receiver, or with an empty receiver to every agent in turn until
     * one handles it, and is deleted.
     */
    void sendMessage(AIMessage* message, float delay = 0);

    /** Delivers the messages that are due, then updates the agents' active states. */
    void update(float elapsedTime);

    /** Releases every agent and deletes every queued message. */
    void finalize();

private:
    void pause() { _paused = true; }
    void resume() { _paused = false; }

    /** Puts the agent at the head of the list with a reference (once, however often added). */
    void addAgent(AIAgent* agent);
    /** Takes the agent out of the list and releases the list's reference; otherwise nothing. */
    void removeAgent(AIAgent* agent);

    void deliver(AIMessage* message);

    bool _paused = false;
    AIMessage* _messages = nullptr;
    AIAgent* _agents = nullptr;
};

} // namespace tessera
