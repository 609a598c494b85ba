/*
 * Keeps agents in an intrusive singly linked list through each agent's _next, and queued messages
 * in another such list through each message's _next, newest first. sendMessage either queues a
 * message with a delivery time or hands it to deliver at once. update takes out the due messages,
 * delivers them, then updates the agents. The list holds one reference to each agent it contains:
 * addAgent takes it and removeAgent drops it. An agent's _controller records which list it is on,
 * and deliver destroys every message it is given.
 */
#include "ai/AIController.h"

#include "ai/AIAgent.h"
#include "ai/AIMessage.h"
#include "core/GameServices.h"
#include "foundation/Logger.h"
#include "foundation/RefPtr.h"

#include <cstring>
#include <vector>

namespace tessera
{

namespace
{

// Callbacks run during a walk of the agents may detach any agent (the one called included) or
// attach new ones. A walk therefore goes over its own held copy of the list and passes over the
// agents that have left it meanwhile.
std::vector<RefPtr<AIAgent>> heldAgents(AIAgent* first, AIAgent* (*next)(AIAgent*))
{
    std::vector<RefPtr<AIAgent>> agents;
    for (AIAgent* agent = first; agent; agent = next(agent))
        agents.push_back(retainRef(agent));
    return agents;
}

} // namespace

AIController::AIController() = default;

AIController::~AIController()
{
    finalize();
}

AIAgent* AIController::findAgent(const char* id) const
{
    if (!id)
        return nullptr;
    for (AIAgent* agent = _agents; agent; agent = agent->_next)
    {
        if (std::strcmp(agent->getId(), id) == 0)
            return agent;
    }
    return nullptr;
}

void AIController::sendMessage(AIMessage* message, float delay)
{
    if (!message)
        return;
    if (delay > 0)
    {
        // The delivery time is game time now plus the delay. For example, sent at game time 1000
        // with a delay of 250, the message gets 1250 and goes out on the first update whose time
        // reaches 1250.
        message->_deliveryTime = gameServices::gameTime() + delay;
        message->_next = _messages;
        _messages = message;
        return;
    }
    deliver(message);
}

void AIController::deliver(AIMessage* message)
{
    message->_next = nullptr;
    if (message->_receiver.empty())
    {
        for (AIAgent* agent : heldAgents(_agents, [](AIAgent* agent) { return agent->_next; }))
        {
            // The _controller check passes over agents removed since the copy was taken; the first
            // agent that answers true ends a broadcast.
            if (agent->_controller == this && agent->processMessage(message))
                break;
        }
    }
    else if (AIAgent* agent = findAgent(message->_receiver.c_str()))
    {
        agent->processMessage(message);
    }
    else
    {
        Logger::report(Logger::LEVEL_WARN, "tessera::AIController::sendMessage",
                       "Failed to locate AIAgent for message recipient: %s", message->_receiver.c_str());
    }
    AIMessage::destroy(message);
}

void AIController::update(float elapsedTime)
{
    if (_paused)
        return;

    // The due messages leave the queue before any is delivered: delivery may send more.
    const double now = gameServices::gameTime();
    AIMessage* due = nullptr;
    AIMessage** dueTail = &due;
    // Walking pointers to links lets a message be unlinked without a previous pointer; dueTail
    // appends, so the due list keeps the queue's order, newest sent first.
    for (AIMessage** link = &_messages; *link;)
    {
        AIMessage* message = *link;
        if (message->_deliveryTime <= now)
        {
            *link = message->_next;
            message->_next = nullptr;
            *dueTail = message;
            dueTail = &message->_next;
        }
        else
        {
            link = &message->_next;
        }
    }
    while (due)
    {
        AIMessage* message = due;
        due = message->_next;
        deliver(message);
    }

    for (AIAgent* agent : heldAgents(_agents, [](AIAgent* agent) { return agent->_next; }))
    {
        if (agent->_controller == this && agent->_node && agent->_enabled)
            agent->update(elapsedTime);
    }
}

void AIController::finalize()
{
    while (_messages)
    {
        AIMessage* message = _messages;
        _messages = message->_next;
        AIMessage::destroy(message);
    }
    while (_agents)
        removeAgent(_agents);
}

void AIController::addAgent(AIAgent* agent)
{
    if (!agent)
        return;
    // The reference is taken before leaving any earlier list, this one included, so removeAgent's
    // release cannot free the agent, and re-adding still leaves exactly one reference.
    agent->addRef();
    if (agent->_controller)
        agent->_controller->removeAgent(agent);
    agent->_controller = this;
    agent->_next = _agents;
    _agents = agent;
}

void AIController::removeAgent(AIAgent* agent)
{
    if (!agent || agent->_controller != this)
        return;
    for (AIAgent** link = &_agents; *link; link = &(*link)->_next)
    {
        if (*link == agent)
        {
            *link = agent->_next;
            break;
        }
    }
    agent->_next = nullptr;
    agent->_controller = nullptr;
    agent->release();
}

} // namespace tessera
