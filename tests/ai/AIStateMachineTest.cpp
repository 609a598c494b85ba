/*
 * Checks AIStateMachine on the fixture's agents. A new machine starts in a default state that
 * machines share and that none of them lists. setState sends a message to the agent's node id, or
 * broadcasts it when there is no node, and the state changes when that message is delivered, with
 * exit running before enter. StateRecorder logs state events and the agent's MessageRecorder logs
 * the change as message "0". The tests also cover states a machine does not list, removal of the
 * active state, references held by the state list, and a new default state once all machines are
 * gone.
 */
#include "AIFixture.h"

#include <gmock/gmock.h>

using namespace tessera;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

namespace
{

class AIStateMachineTest : public test::AIFixture
{
protected:
    // Shared by every state in a test; it writes into the fixture's log.
    test::StateRecorder states;

    void SetUp() override
    {
        // Runs the base setup first so that the game is running and log exists before the recorder
        // points at it.
        test::AIFixture::SetUp();
        states.log = &log;
    }

    /** An agent with the states "idle" and "run", each recorded. */
    AIAgent* agentWithStates(const char* id)
    {
        AIAgent* agent = attachAgent(id);
        agent->getStateMachine()->addState("idle")->setListener(&states);
        agent->getStateMachine()->addState("run")->setListener(&states);
        return agent;
    }
};

TEST_F(AIStateMachineTest, AnAgentStartsInTheSharedDefaultState)
{
    AIAgent* a = attachAgent("a");
    AIAgent* b = attachAgent("b");
    AIStateMachine* machine = a->getStateMachine();
    EXPECT_EQ(machine->getAgent(), a);
    ASSERT_NE(machine->getActiveState(), nullptr);
    // The default state's id is "" yet getState("") finds nothing, because the default state is
    // not in the list.
    EXPECT_STREQ(machine->getActiveState()->getId(), "");
    EXPECT_EQ(machine->getActiveState(), b->getStateMachine()->getActiveState());
    EXPECT_EQ(machine->getState(""), nullptr);
    EXPECT_EQ(machine->getState(nullptr), nullptr);
}

TEST_F(AIStateMachineTest, ExitRunsBeforeEnterEvenForTheSameState)
{
    AIAgent* a = agentWithStates("a");
    AIStateMachine* machine = a->getStateMachine();
    AIState* defaultState = machine->getActiveState();
    // Listens on the default state so that its exit is logged. The listener is removed at the end
    // so that the shared state keeps no pointer to this test's recorder.
    defaultState->setListener(&states);

    machine->setState("run");
    // "exit a " ends with a space because the default state's id is empty.
    EXPECT_THAT(takeLog(), ElementsAre("exit a ", "enter a run", "a 0"))
        << "the change is a message, which the agent's listener sees too";
    EXPECT_STREQ(machine->getActiveState()->getId(), "run");
    // Setting the active state again still runs exit, then enter.
    machine->setState("run");
    EXPECT_THAT(takeLog(), ElementsAre("exit a run", "enter a run", "a 0"));
    machine->setState(machine->getState("idle"));
    EXPECT_THAT(takeLog(), ElementsAre("exit a run", "enter a idle", "a 0"));
    frame(16);
    EXPECT_THAT(takeLog(), ElementsAre("update a idle 16"));
    defaultState->setListener(nullptr);
}

TEST_F(AIStateMachineTest, AStateTheMachineDoesNotListChangesNothing)
{
    AIAgent* a = agentWithStates("a");
    AIAgent* b = agentWithStates("b");
    AIStateMachine* machine = a->getStateMachine();
    machine->setState("idle");
    takeLog();

    machine->setState("nosuch");
    EXPECT_THAT(takeLog(), IsEmpty()) << "an unknown id sends nothing";
    AIState* stranger = b->getStateMachine()->addState("walk");
    // A state from another machine: the change message reaches a, but a lists no "walk", so its
    // state stays as it was.
    machine->setState(stranger);
    EXPECT_THAT(takeLog(), ElementsAre("a 0")) << "delivered, but no state of that id to switch to";
    EXPECT_STREQ(machine->getActiveState()->getId(), "idle");
    EXPECT_STREQ(b->getStateMachine()->getActiveState()->getId(), "") << "sent to a's node id only";
}

TEST_F(AIStateMachineTest, AnAgentWithoutANodeChangesStateByBroadcast)
{
    AIAgent* a = agentWithStates("a");
    AIAgent* b = agentWithStates("b");
    agentWithStates("c");
    // This agent has no node, so the controller does not list it.
    AIAgent* loose = AIAgent::create();
    AIState* run = loose->getStateMachine()->addState("run");

    test::MessageRecorder& handler = recorderOf(b);
    handler.handles = true;
    // Without a node the change is broadcast. c, the newest, enters run. b enters run and handles
    // the message, so the walk stops before a.
    loose->getStateMachine()->setState(run);
    EXPECT_THAT(takeLog(), ElementsAre("enter c run", "c 0", "enter b run", "b 0"));
    EXPECT_STREQ(a->getStateMachine()->getActiveState()->getId(), "") << "b handled it first";
    EXPECT_STREQ(loose->getStateMachine()->getActiveState()->getId(), "") << "not listed: no messages";
    loose->release();
}

TEST_F(AIStateMachineTest, TheActiveStateOutlivesItsRemovalUntilTheNextChange)
{
    AIAgent* a = agentWithStates("a");
    AIStateMachine* machine = a->getStateMachine();
    machine->setState("run");
    AIState* run = machine->getActiveState();
    takeLog();

    // Removing the active state takes it off the list but leaves it active and still updated until
    // the next change.
    machine->removeState(run);
    EXPECT_EQ(machine->getState("run"), nullptr);
    EXPECT_EQ(machine->getActiveState(), run);
    frame(10);
    EXPECT_THAT(takeLog(), ElementsAre("update a run 10"));
    machine->setState("idle");
    EXPECT_THAT(takeLog(), ElementsAre("exit a run", "enter a idle", "a 0"));
    machine->removeState(run); // no longer listed: nothing
}

TEST_F(AIStateMachineTest, StatesAddedByReferenceAreHeldByTheList)
{
    AIAgent* a = attachAgent("a");
    AIState* shared = AIState::create("shared");
    a->getStateMachine()->addState(shared);
    // Two references: the creator's and the state list's.
    EXPECT_EQ(shared->getRefCount(), 2u);
    // A null state is ignored.
    a->getStateMachine()->addState(static_cast<AIState*>(nullptr));
    EXPECT_EQ(a->getStateMachine()->getState("shared"), shared);
    a->getStateMachine()->removeState(shared);
    EXPECT_EQ(shared->getRefCount(), 1u);
    shared->release();
}

TEST_F(AIStateMachineTest, AFreshDefaultStateAfterTheLastMachineGoes)
{
    AIAgent* first = AIAgent::create();
    AIAgent* second = AIAgent::create();
    // The default state both machines share.
    AIState* old = first->getStateMachine()->getActiveState();
    // Held past the machines, as a script may hold it: the state lives on, but is not reused.
    old->addRef();
    first->release();
    EXPECT_EQ(second->getStateMachine()->getActiveState(), old) << "one machine still shares it";
    second->release();
    EXPECT_EQ(old->getRefCount(), 1u);

    // The old default state is still alive, but the next machine gets a new one, also with an
    // empty id.
    AIAgent* later = AIAgent::create();
    EXPECT_NE(later->getStateMachine()->getActiveState(), old);
    EXPECT_STREQ(later->getStateMachine()->getActiveState()->getId(), "");
    later->release();
    old->release();
}

} // namespace
