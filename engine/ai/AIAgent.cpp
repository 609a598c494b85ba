/*
 * Ties an agent to its node and to the game's AI controller, and routes messages and updates to
 * it. setNode enrols the agent in the controller when it gets a node and withdraws it when it
 * loses one. The controller then calls processMessage and update. processMessage applies a
 * state-change message to the state machine first, then offers the message to the listener and
 * falls back to the script event.
 */
#include "ai/AIAgent.h"

#include "ai/AIController.h"
#include "ai/AIMessage.h"
#include "ai/AIState.h"
#include "ai/AIStateMachine.h"
#include "core/GameServices.h"
#include "scene/Node.h"

namespace tessera
{

AIAgent::Listener::~Listener() = default;

AIAgent::AIAgent() : _stateMachine(new AIStateMachine(this))
{
}

const ScriptEvents& AIAgent::scriptEvents() const
{
    static constexpr ScriptEvent events[] = {{"message", "<AIMessage>"}};
    static constexpr ScriptEvents table(events);
    return table;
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
    // Answers an empty string rather than null, so findAgent's strcmp can compare every agent,
    // even one without a node.
    return _node ? _node->getId() : "";
}

void AIAgent::setNode(Node* node)
{
    AIController* controller = gameServices::aiController();
    if (!node && controller)
        controller->removeAgent(this);
    _node = node;
    // Taken by another node, it moves to the head of the controller's list as if new.
    if (node && controller)
        controller->addAgent(this);
}

AIAgent* Node::getAgent() const
{
    return static_cast<AIAgent*>(attachment(NodeAttachment::AGENT));
}

void Node::setAgent(AIAgent* agent)
{
    attach(NodeAttachment::AGENT, agent);
}

bool AIAgent::processMessage(AIMessage* message)
{
    // Held throughout: a listener or script may detach the agent from its node and controller.
    addRef();
    if (message->_messageType == AIMessage::MESSAGE_TYPE_STATE_CHANGE && message->_parameterCount > 0 &&
        message->_parameters[0].type == AIMessage::STRING)
    {
        // A state name the machine does not know leaves the state unchanged, and the message is
        // still offered below; a switched state stays switched even when nobody handles the
        // message.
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
