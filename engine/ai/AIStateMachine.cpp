#include "ai/AIStateMachine.h"

#include "ai/AIAgent.h"
#include "ai/AIController.h"
#include "ai/AIMessage.h"
#include "ai/AIState.h"
#include "core/GameServices.h"
#include "scene/Node.h"

#include <algorithm>
#include <cstring>

namespace tessera
{

namespace
{

// The default state and the number of machines that share it. The machines count apart from
// the state's references, which scripts may add to as well: the state is made afresh only
// once no machine holds it, and never forgotten while one does.
AIState* defaultState = nullptr;
unsigned int defaultStateHolders = 0;

AIState* holdDefaultState()
{
    if (!defaultState)
        defaultState = AIState::create("");
    else
        defaultState->addRef();
    ++defaultStateHolders;
    return defaultState;
}

void releaseDefaultState()
{
    AIState* state = defaultState;
    if (--defaultStateHolders == 0)
        defaultState = nullptr;
    state->release();
}

} // namespace

AIStateMachine::AIStateMachine(AIAgent* agent) : _agent(agent), _activeState(holdDefaultState())
{
    // The active state is held apart from the default state's share.
    _activeState->addRef();
}

AIStateMachine::~AIStateMachine()
{
    for (AIState* state : _states)
        state->release();
    _states.clear();
    _activeState->release();
    _activeState = nullptr;
    releaseDefaultState();
}

AIState* AIStateMachine::addState(const char* id)
{
    AIState* state = AIState::create(id);
    _states.push_back(state);
    return state;
}

void AIStateMachine::addState(AIState* state)
{
    if (!state)
        return;
    state->addRef();
    _states.push_back(state);
}

void AIStateMachine::removeState(AIState* state)
{
    auto found = std::find(_states.begin(), _states.end(), state);
    if (found == _states.end())
        return;
    _states.erase(found);
    state->release();
}

AIState* AIStateMachine::getState(const char* id) const
{
    if (!id)
        return nullptr;
    for (AIState* state : _states)
    {
        if (std::strcmp(state->getId(), id) == 0)
            return state;
    }
    return nullptr;
}

void AIStateMachine::setState(const char* id)
{
    if (AIState* state = getState(id))
        setState(state);
}

void AIStateMachine::setState(AIState* state)
{
    if (!state)
        return;
    AIController* controller = gameServices::aiController();
    if (!controller)
        return;
    const Node* node = _agent ? _agent->getNode() : nullptr;
    const char* id = node ? node->getId() : "";
    AIMessage* message = AIMessage::create(0, id, id, 1);
    message->_messageType = AIMessage::MESSAGE_TYPE_STATE_CHANGE;
    message->setString(0, state->getId());
    controller->sendMessage(message);
}

void AIStateMachine::switchTo(AIState* state)
{
    // This reference becomes the active one; taken first, as the old state's exit may take
    // the new state out of the list.
    state->addRef();
    AIState* old = _activeState;
    old->exit(_agent);
    // An exit that changed the state itself has made another state active meanwhile: that one
    // gives way in its turn.
    AIState* replaced = _activeState;
    _activeState = state;
    replaced->release();
    state->enter(_agent);
}

} // namespace tessera
