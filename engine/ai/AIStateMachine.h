#pragma once

#include <vector>

namespace tessera
{

class AIAgent;
class AIState;

/**
 * The states of one agent and the active one. A machine starts in the default state: one
 * state with an empty id shared by every machine that exists; it is made afresh once every
 * machine that shared it is gone. A change of state travels as a state-change message through
 * the game's AI controller, so it reaches the agent the way every other message does.
 *
 * The machine holds a reference on its active state, so taking the active state out of the
 * list leaves it active and alive until the next change.
 */
class AIStateMachine
{
    friend class AIAgent;

public:
    AIAgent* getAgent() const { return _agent; }
    AIState* getActiveState() const { return _activeState; }

    /** A new state with this id, appended to the list (which keeps it); returns it. */
    AIState* addState(const char* id);
    /** Appends the state (the list takes a reference); null is ignored. */
    void addState(AIState* state);
    /** Takes the state out of the list and releases the list's reference; otherwise nothing. */
    void removeState(AIState* state);
    /** The first listed state of this id; null when none (the default state is never listed). */
    AIState* getState(const char* id) const;

    /** Sends the change to the state of this id; nothing when no listed state has it. */
    void setState(const char* id);
    /**
     * Sends the change to this state's id to the agent's node id (to every agent when the
     * agent has no node); an agent switches when its own machine lists a state of that id.
     */
    void setState(AIState* state);

    AIStateMachine(const AIStateMachine&) = delete;
    AIStateMachine& operator=(const AIStateMachine&) = delete;

private:
    explicit AIStateMachine(AIAgent* agent);
    ~AIStateMachine();

    /** Exit of the active state, then enter of the new one, even when they are the same. */
    void switchTo(AIState* state);

    AIAgent* _agent;
    AIState* _activeState;
    std::vector<AIState*> _states;
};

} // namespace tessera
