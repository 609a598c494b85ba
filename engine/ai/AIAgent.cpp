#include "ai/AIAgent.h"

#include "ai/AIMessage.h"
#include "ai/AIState.h"
#include "ai/AIStateMachine.h"
#include "scene/Node.h"

namespace tessera
{

AIAgent::Listener::~Listener() = default;

AIAgent::AIAgent() : _stateMachine(new AIStateMachine(this))
{
    registerEvent("message", "<AIMessage>");
}

AIAgent::~AIAgent()
{
    delete _stateMachine;
}

AIAgent* AIAgent::create()
{
    return new AIAgent();
}

const char* AIAgent::getId() const
{
    return _node ? _node->getId() : "";
}

bool AIAgent::processMessage(AIMessage* message)
{
    // Held throughout: a listener or script may detach the agent from its node and controller.
    addRef();
    if (message->_messageType == AIMessage::MESSAGE_TYPE_STATE_CHANGE && message->_parameterCount > 0 &&
        message->_parameters[0].type == AIMessage::STRING)
    {
        if (AIState* state = _stateMachine->getState(message->_parameters[0].stringValue))
            _stateMachine->switchTo(state);
    }
    bool handled = false;
    if (_listener && _listener->messageReceived(message))
        handled = true;
    else
        handled = fireScriptEvent<bool>("message", message);
    release();
    return handled;
}

void AIAgent::update(float elapsedTime)
{
    addRef();
    _stateMachine->getActiveState()->update(this, elapsedTime);
    release();
}

} // namespace tessera
