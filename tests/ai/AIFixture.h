#pragma once

#include "ai/AIAgent.h"
#include "ai/AIController.h"
#include "ai/AIMessage.h"
#include "ai/AIState.h"
#include "ai/AIStateMachine.h"
#include "scene/Node.h"
#include "support/ControllableClock.h"
#include "support/LogCapture.h"
#include "support/RecordingGame.h"

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

namespace tessera
{
namespace test
{

/** Records every message as "<agent id> <message id>"; handles it when told to. */
struct MessageRecorder : AIAgent::Listener
{
    std::vector<std::string>* log = nullptr;
    AIAgent* agent = nullptr;
    bool handles = false;
    // Runs inside the delivery, after the record.
    std::function<void(AIMessage*)> also;

    bool messageReceived(AIMessage* message) override
    {
        log->push_back(std::string(agent->getId()) + " " + std::to_string(message->getId()));
        if (also)
            also(message);
        return handles;
    }
};

/** Records state events as "enter|exit|update <agent id> <state id>" (updates with the time). */
struct StateRecorder : AIState::Listener
{
    std::vector<std::string>* log = nullptr;
    std::function<void(AIAgent*)> onUpdate;

    void stateEnter(AIAgent* agent, AIState* state) override { record("enter", agent, state); }
    void stateExit(AIAgent* agent, AIState* state) override { record("exit", agent, state); }
    void stateUpdate(AIAgent* agent, AIState* state, float elapsedTime) override
    {
        record("update", agent, state, " " + std::to_string(static_cast<int>(elapsedTime)));
        if (onUpdate)
            onUpdate(agent);
    }

private:
    void record(const char* what, AIAgent* agent, AIState* state, const std::string& more = "")
    {
        log->push_back(std::string(what) + " " + agent->getId() + " " + state->getId() + more);
    }
};

/**
 * A running game on a controllable clock (its first frame done), and agents on nodes made by
 * the test, each with a message recorder; frame() moves game time and runs a frame.
 */
class AIFixture : public ::testing::Test
{
protected:
    ControllableClock clock;
    RecordingGame game;
    LogCapture warnings;
    AIController* controller = nullptr;
    std::vector<std::string> log;

    void SetUp() override
    {
        ASSERT_EQ(game.run(), 0);
        controller = game.getAIController();
        ASSERT_NE(controller, nullptr);
        game.frame();
    }

    void TearDown() override
    {
        for (Node* node : _nodes)
            node->release();
        game.shutdown();
        for (MessageRecorder* recorder : _recorders)
            delete recorder;
    }

    /** An agent on a new node of this id; the node keeps it and the fixture keeps the node. */
    AIAgent* attachAgent(const char* id)
    {
        Node* node = Node::create(id);
        AIAgent* agent = AIAgent::create();
        node->setAgent(agent);
        agent->release();
        auto* recorder = new MessageRecorder();
        recorder->log = &log;
        recorder->agent = agent;
        agent->setListener(recorder);
        _nodes.push_back(node);
        _recorders.push_back(recorder);
        return agent;
    }

    MessageRecorder& recorderOf(const AIAgent* agent)
    {
        for (MessageRecorder* recorder : _recorders)
            if (recorder->agent == agent)
                return *recorder;
        throw std::logic_error("no recorder");
    }

    void send(unsigned int id, const char* receiver, float delay = 0)
    {
        controller->sendMessage(AIMessage::create(id, "test", receiver, 0), delay);
    }

    void frame(double milliseconds)
    {
        clock.advance(milliseconds);
        game.frame();
    }

    std::vector<std::string> takeLog()
    {
        std::vector<std::string> taken;
        taken.swap(log);
        return taken;
    }

private:
    std::vector<Node*> _nodes;
    std::vector<MessageRecorder*> _recorders;
};

} // namespace test
} // namespace tessera
