/*
 * Checks how AIController routes messages and updates agents, using the fixture's agents, each on
 * its own node and each with a MessageRecorder. Messages go to the agent whose node id matches the
 * receiver, or to every listed agent when the receiver is empty. Delays count game time only.
 * Agents join and leave the controller's list together with their nodes. Every recorder writes
 * into the fixture's shared log, and takeLog empties it, so each expectation sees only what
 * happened since the previous call. The warnings capture holds the text the controller logs.
 */
#include "AIFixture.h"

#include <gmock/gmock.h>

using namespace tessera;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

namespace
{

using AIControllerTest = test::AIFixture;

TEST_F(AIControllerTest, MessagesReachTheAgentOfTheReceiverIdOrWarn)
{
    attachAgent("a");
    AIAgent* b = attachAgent("b");
    EXPECT_EQ(controller->findAgent("b"), b);
    // The lookup is case-sensitive: "B" does not find the agent on node "b".
    EXPECT_EQ(controller->findAgent("B"), nullptr);

    // With no delay the message is delivered inside sendMessage, so its record is already in the
    // log before any frame runs.
    send(7, "b");
    EXPECT_THAT(takeLog(), ElementsAre("b 7"));

    // Dropped with the warning; the sanitizers' leak check sees that it was deleted.
    send(8, "ghost");
    EXPECT_THAT(takeLog(), IsEmpty());
    // An unknown receiver yields exactly this warning and no delivery.
    EXPECT_EQ(warnings.text(),
              "tessera::AIController::sendMessage -- Failed to locate AIAgent for message recipient: ghost\n");
}

TEST_F(AIControllerTest, BroadcastGoesNewestAgentFirstAndStopsAtTheFirstHandler)
{
    attachAgent("a");
    AIAgent* b = attachAgent("b");
    attachAgent("c");

    // An empty receiver broadcasts. The walk starts with the newest agent, c, and runs back to a.
    send(1, "");
    EXPECT_THAT(takeLog(), ElementsAre("c 1", "b 1", "a 1")) << "nobody handles it: everybody sees it";

    // b's listener now returns true, so the walk stops after b and a never sees message 2.
    recorderOf(b).handles = true;
    send(2, "");
    EXPECT_THAT(takeLog(), ElementsAre("c 2", "b 2"));
    EXPECT_THAT(warnings.text(), IsEmpty());
}

TEST_F(AIControllerTest, ADelayCountsInGameTimeWithoutThePauses)
{
    attachAgent("a");
    // Trace: 250 + 249 = 499 ms of game time. The 1000 ms advanced while paused are not counted,
    // so only the final 1 ms frame reaches the 500 ms delay.
    send(5, "a", 500);
    frame(250);
    game.pause();
    frame(1000);
    game.resume();
    frame(249);
    EXPECT_THAT(takeLog(), IsEmpty()) << "499 ms of game time";
    frame(1);
    EXPECT_THAT(takeLog(), ElementsAre("a 5"));
    frame(500);
    EXPECT_THAT(takeLog(), IsEmpty()) << "delivered once";
}

TEST_F(AIControllerTest, MessagesDueInOneFrameArriveNewestFirstAndTheRestWait)
{
    attachAgent("a");
    // The three messages are due at 100, 300 and 200 ms. At 250, messages 1 and 3 are due and
    // arrive newest first (3, then 1), while 2 waits until 300.
    send(1, "a", 100);
    send(2, "a", 300);
    send(3, "a", 200);
    frame(250);
    EXPECT_THAT(takeLog(), ElementsAre("a 3", "a 1"));
    frame(50);
    EXPECT_THAT(takeLog(), ElementsAre("a 2"));
}

TEST_F(AIControllerTest, APausedControllerNeitherDeliversNorUpdates)
{
    AIAgent* a = attachAgent("a");
    test::StateRecorder states;
    states.log = &log;
    a->getStateMachine()->addState("run")->setListener(&states);
    a->getStateMachine()->setState("run");
    send(4, "a", 10);
    // Drops the enter and state-change records that setState produced, leaving only what the
    // update writes.
    takeLog();

    // The clock moves outside frame(), and update is called directly with 16. The elapsed argument
    // reaches the state listener unchanged, and the message due at 10 ms is delivered before the
    // agent update in the same call.
    clock.advance(50);
    game.pause();
    controller->update(16);
    EXPECT_THAT(takeLog(), IsEmpty());
    game.resume();
    controller->update(16);
    EXPECT_THAT(takeLog(), ElementsAre("a 4", "update a run 16"));
}

TEST_F(AIControllerTest, ADisabledAgentGetsMessagesButNoUpdates)
{
    AIAgent* a = attachAgent("a");
    test::StateRecorder states;
    states.log = &log;
    a->getStateMachine()->addState("run")->setListener(&states);
    a->getStateMachine()->setState("run");
    takeLog();

    // A disabled agent still appears in delivery ("a 3") but gets no "update" line until it is
    // enabled again.
    a->setEnabled(false);
    send(3, "a", 10);
    frame(20);
    EXPECT_THAT(takeLog(), ElementsAre("a 3"));
    a->setEnabled(true);
    frame(20);
    EXPECT_THAT(takeLog(), ElementsAre("update a run 20"));
}

TEST_F(AIControllerTest, AgentsLeaveWithTheirNodeOrWhenReplaced)
{
    Node* node = Node::create("solo");
    AIAgent* first = AIAgent::create();
    node->setAgent(first);
    EXPECT_EQ(first->getNode(), node);
    EXPECT_STREQ(first->getId(), "solo");
    EXPECT_EQ(first->getRefCount(), 3u) << "creator, node, controller";
    EXPECT_EQ(controller->findAgent("solo"), first);

    AIAgent* second = AIAgent::create();
    // Replacing the agent detaches the first one: it loses its node and its id, and its count
    // drops to the creator's single reference.
    node->setAgent(second);
    EXPECT_EQ(first->getNode(), nullptr);
    EXPECT_STREQ(first->getId(), "");
    EXPECT_EQ(first->getRefCount(), 1u);
    EXPECT_EQ(controller->findAgent("solo"), second);

    // Releasing the node takes its agent off the controller's list and drops both of their
    // references to it.
    node->release();
    EXPECT_EQ(second->getNode(), nullptr);
    EXPECT_EQ(second->getRefCount(), 1u);
    EXPECT_EQ(controller->findAgent("solo"), nullptr);
    first->release();
    second->release();
}

TEST_F(AIControllerTest, AnAgentMovedToAnotherNodeIsListedOnceAndStaysWithIt)
{
    Node* from = Node::create("from");
    Node* to = Node::create("to");
    AIAgent* agent = AIAgent::create();
    from->setAgent(agent);
    to->setAgent(agent);
    EXPECT_EQ(agent->getNode(), to);
    EXPECT_EQ(agent->getRefCount(), 4u) << "creator, both nodes, controller once";

    // Releasing the old node leaves the agent on "to", still findable under that id.
    from->release();
    EXPECT_EQ(agent->getNode(), to);
    EXPECT_EQ(controller->findAgent("to"), agent);
    send(1, "");
    EXPECT_THAT(warnings.text(), IsEmpty());
    to->release();
    EXPECT_EQ(agent->getRefCount(), 1u);
    agent->release();
}

// Listeners that detach agents (their own included) and send messages while the controller
// walks its agents and its queue; the sanitizers watch for use after free.
TEST_F(AIControllerTest, CallbacksMayDetachAgentsAndSendMessagesDuringTheWalks)
{
    AIAgent* a = attachAgent("a");
    AIAgent* b = attachAgent("b");
    AIAgent* c = attachAgent("c");
    test::StateRecorder states;
    states.log = &log;
    for (AIAgent* agent : {a, b, c})
    {
        agent->getStateMachine()->addState("run")->setListener(&states);
        agent->getStateMachine()->setState("run");
    }
    takeLog();

    // c is updated first: it takes b (the next in the walk) and itself off their nodes.
    states.onUpdate = [&](AIAgent* agent)
    {
        if (agent == c)
        {
            // c detaches b before b's turn comes, so the walk skips b and goes on to a, as the
            // expected log shows.
            b->getNode()->setAgent(nullptr);
            c->getNode()->setAgent(nullptr);
        }
    };
    frame(10);
    EXPECT_THAT(takeLog(), ElementsAre("update c run 10", "update a run 10"));
    states.onUpdate = nullptr;

    // During a broadcast, the first receiver detaches the next and sends one message now and
    // one later; during the queue's delivery, a receiver queues another.
    Node* d = Node::create("d");
    AIAgent* e = AIAgent::create();
    d->setAgent(e);
    test::MessageRecorder dRecorder;
    dRecorder.log = &log;
    dRecorder.agent = e;
    e->setListener(&dRecorder);
    dRecorder.also = [&](AIMessage* message)
    {
        if (message->getId() == 1)
        {
            // d is the newest agent and is reached first, so a is detached before its turn and
            // never logs message 1. Message 2, sent with no delay, is delivered to d inside this
            // very delivery, and message 3 waits 5 ms.
            a->getNode()->setAgent(nullptr);
            send(2, "d");
            send(3, "d", 5);
        }
        else if (message->getId() == 3)
        {
            // Message 4 is queued while the queue itself is being delivered. It is not delivered
            // in that same frame but in the next one, after its 0.5 ms.
            send(4, "d", 0.5f);
        }
    };
    send(1, "");
    // "d 2" follows "d 1" because the nested send is delivered before the broadcast returns.
    EXPECT_THAT(takeLog(), ElementsAre("d 1", "d 2"));
    frame(5);
    EXPECT_THAT(takeLog(), ElementsAre("d 3"));
    frame(1);
    EXPECT_THAT(takeLog(), ElementsAre("d 4"));
    d->release();
    e->release();
}

TEST_F(AIControllerTest, ShutDownReleasesTheAgentsAndDropsTheQueue)
{
    AIAgent* a = attachAgent("a");
    // The extra reference keeps a readable after shutdown, so its count can be checked.
    a->addRef();
    send(1, "a", 1000);
    // Shutdown runs with message 1 still queued. The queued message is dropped, and the leak check
    // verifies that it was freed.
    game.shutdown();
    EXPECT_EQ(game.getAIController(), nullptr);
    // The controller's reference is gone once it has shut down.
    EXPECT_EQ(a->getRefCount(), 2u) << "the test's and the node's";
    a->release();
}

} // namespace
