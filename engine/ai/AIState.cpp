#include "ai/AIState.h"

#include "ai/AIAgent.h"

namespace tessera
{

AIState::Listener::~Listener() = default;

void AIState::Listener::stateEnter(AIAgent*, AIState*)
{
}

void AIState::Listener::stateExit(AIAgent*, AIState*)
{
}

void AIState::Listener::stateUpdate(AIAgent*, AIState*, float)
{
}

AIState::AIState(const char* id) : _id(id ? id : "")
{
}

const ScriptEvents& AIState::scriptEvents() const
{
    static constexpr ScriptEvent events[] = {
        {"enter", "<AIAgent><AIState>"}, {"exit", "<AIAgent><AIState>"}, {"update", "<AIAgent><AIState>f"}};
    static constexpr ScriptEvents table(events);
    return table;
}

AIState::~AIState() = default;

AIState* AIState::create(const char* id)
{
    return new AIState(id);
}

// Each holds the state while its listener and scripts run: either may take the state out of
// every list that holds it, or make another state active.
void AIState::enter(AIAgent* agent)
{
    addRef();
    if (_listener)
        _listener->stateEnter(agent, this);
    fireScriptEvent<void>("enter", agent, this);
    release();
}

void AIState::exit(AIAgent* agent)
{
    addRef();
    if (_listener)
        _listener->stateExit(agent, this);
    fireScriptEvent<void>("exit", agent, this);
    release();
}

void AIState::update(AIAgent* agent, float elapsedTime)
{
    addRef();
    if (_listener)
        _listener->stateUpdate(agent, this, elapsedTime);
    fireScriptEvent<void>("update", agent, this, static_cast<double>(elapsedTime));
    release();
}

} // namespace tessera
