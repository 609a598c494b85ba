/*
 * Drives an AI agent from Lua through the game's script interpreter. botScript creates a node, an
 * agent and two states, each with enter, exit and update callbacks, plus a message callback that
 * switches state to the name carried in a GO message. The callbacks append to the script's global
 * log table, which recorded() joins and clears. The tests follow state changes made by immediate
 * and delayed orders, and check that the script can send or destroy only the messages it created.
 */
#include "AIFixture.h"

#include "script/ScriptController.h"
#include "support/LuaChunk.h"

#include <gmock/gmock.h>
#include <lua.hpp>

using namespace tessera;
using ::testing::HasSubstr;
using ::testing::IsEmpty;

namespace
{

class AIScriptTest : public test::AIFixture
{
protected:
    /** Runs a chunk in the game's interpreter; returns the error text, empty on success. */
    std::string run(const std::string& chunk)
    {
        // Delegates to test::runChunk on the game's interpreter.
        return test::runChunk(game.getScriptController()->getLuaState(), chunk.c_str());
    }

    /** What the script recorded since the last call, joined with commas. */
    std::string recorded()
    {
        lua_State* L = game.getScriptController()->getLuaState();
        // Remembers the stack top so that the returned string, or the error value left by a failed
        // chunk, is popped afterwards.
        const int top = lua_gettop(L);
        std::string text;
        // If the chunk fails, text stays empty.
        if (luaL_dostring(L, "local text = table.concat(log, ',') log = {} return text") == LUA_OK)
            text = lua_tostring(L, -1);
        lua_settop(L, top);
        return text;
    }
};

// The script owns the agent and its node; orders arrive as messages naming the next state.
const char* const botScript = R"(
log = {}
function record(text) log[#log + 1] = text end
function onEnter(agent, state) record('enter ' .. state:getId()) end
function onExit(agent, state) record('exit ' .. state:getId()) end
function onUpdate(agent, state, elapsed) record('update ' .. state:getId() .. ' ' .. elapsed) end

node = Node.create('bot')
agent = AIAgent.create()
node:setAgent(agent)
machine = agent:getStateMachine()
for _, id in ipairs({'patrol', 'chase'}) do
    local state = machine:addState(id)
    state:addScriptCallback('enter', 'onEnter')
    state:addScriptCallback('exit', 'onExit')
    state:addScriptCallback('update', 'onUpdate')
end

GO = 1
function onMessage(message)
    if message:getId() ~= GO then return false end
    record('go ' .. message:getString(0))
    agent:getStateMachine():setState(message:getString(0))
    return true
end
agent:addScriptCallback('message', 'onMessage')

ai = Game.getInstance():getAIController()
function order(state, delay)
    local message = AIMessage.create(GO, 'script', 'bot', 1)
    message:setString(0, state)
    if delay then ai:sendMessage(message, delay) else ai:sendMessage(message) end
    return message
end
)";

TEST_F(AIScriptTest, AScriptDrivesAnAgentThroughTwoStatesByMessages)
{
    ASSERT_EQ(run(botScript), "");
    EXPECT_EQ(run("assert(ai:findAgent('bot'):getNode():getId() == 'bot')"), "");

    // With no delay, the message is delivered during sendMessage, so "go patrol" and "enter
    // patrol" are logged before order returns.
    EXPECT_EQ(run("sent = order('patrol')"), "");
    EXPECT_EQ(recorded(), "go patrol,enter patrol");
    // After sending, the script's handle no longer counts as an AIMessage to the bindings.
    EXPECT_THAT(run("sent:getId()"), HasSubstr("'AIMessage' expected.")) << "sent: no longer the script's";
    frame(16);
    EXPECT_EQ(recorded(), "update patrol 16");

    // The order is due at 100 ms. After 50 ms only the update runs. At 100 ms the message is
    // delivered first, so exit and enter come before "update chase 50" in the same frame.
    EXPECT_EQ(run("order('chase', 100)"), "");
    frame(50);
    EXPECT_EQ(recorded(), "update patrol 50");
    frame(50);
    EXPECT_EQ(recorded(), "go chase,exit patrol,enter chase,update chase 50");
    EXPECT_EQ(run("assert(machine:getActiveState():getId() == 'chase')"), "");
    EXPECT_THAT(warnings.text(), IsEmpty());
}

TEST_F(AIScriptTest, AMessageBeingDeliveredStaysTheEngines)
{
    ASSERT_EQ(run(botScript), "");
    // Replaces onMessage with one that tries to resend and destroy the message it is handed. Both
    // calls are refused with the warnings checked below.
    ASSERT_EQ(run(R"(
function onMessage(message)
    record('got ' .. message:getId() .. ' ' .. message:getParameterType(0))
    ai:sendMessage(message)
    AIMessage.destroy(message)
    return false
end
kept = AIMessage.create(3, 'script', '', 1)
dropped = AIMessage.create(4, 'script', '', 0)
kept:setInt(0, 12)
)"),
              "");
    EXPECT_EQ(run("ai:sendMessage(kept)"), "");
    // From Lua, getParameterType answers with the type's name as a string.
    EXPECT_EQ(recorded(), "got 3 INTEGER");
    EXPECT_EQ(warnings.text(),
              "tessera::AIController::sendMessage -- The message belongs to the engine; a script sends or destroys "
              "only messages it created.\n"
              "tessera::AIMessage::destroy -- The message belongs to the engine; a script sends or destroys only "
              "messages it created.\n");
    // A message the script made and never sent goes with the script's value (the leak check
    // watches); one it destroys is gone for the script too.
    EXPECT_EQ(run("dropped = nil collectgarbage()"), "");
    EXPECT_EQ(run("gone = AIMessage.create(5, '', '', 0) AIMessage.destroy(gone)"), "");
    EXPECT_THAT(run("gone:getId()"), HasSubstr("'AIMessage' expected."));
    // The type constants reach Lua as those same name strings.
    EXPECT_EQ(run("assert(AIMessage.STRING == 'STRING')"), "");
}

} // namespace
