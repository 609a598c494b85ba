#pragma once

#include "foundation/Ref.h"
#include "script/ScriptTarget.h"

#include <string>

namespace tessera
{

class AIAgent;

/**
 * A named state of an agent's state machine. Its work is done by an optional listener and by
 * the script events "enter" and "exit" (agent, state) and "update" (agent, state, elapsed
 * milliseconds).
 */
class AIState : public Ref, public ScriptTarget
{
    friend class AIAgent;
    friend class AIStateMachine;

public:
    class Listener
    {
    public:
        virtual ~Listener();
        virtual void stateEnter(AIAgent* agent, AIState* state);
        virtual void stateExit(AIAgent* agent, AIState* state);
        virtual void stateUpdate(AIAgent* agent, AIState* state, float elapsedTime);
    };

    static AIState* create(const char* id);

    const char* getId() const { return _id.c_str(); }
    /** Not owned; null removes it. */
    void setListener(Listener* listener) { _listener = listener; }

private:
    /** The events the class announces to scripts. */
    const ScriptEvents& scriptEvents() const override;

    explicit AIState(const char* id);
    ~AIState() override;

    void enter(AIAgent* agent);
    void exit(AIAgent* agent);
    void update(AIAgent* agent, float elapsedTime);

    std::string _id;
    Listener* _listener = nullptr;
};

} // namespace tessera
