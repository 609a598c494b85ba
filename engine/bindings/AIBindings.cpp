#include "bindings/Bindings.h"

#include "ai/AIAgent.h"
#include "ai/AIController.h"
#include "ai/AIMessage.h"
#include "ai/AIState.h"
#include "ai/AIStateMachine.h"
#include "bindings/TargetMembers.h"
#include "foundation/Logger.h"
#include "graphics/Joint.h"
#include "scene/Node.h"
#include "script/ScriptBinding.h"
#include "script/ScriptTarget.h"
#include "script/ScriptValues.h"

namespace tessera
{
namespace
{

using binding::ClassInfo;

// A message a script made is the script's until it sends or destroys it; from then on the
// engine deletes it, so the script's value lets go of it: its finaliser must not delete it
// again, and a later use is a script error instead of a dangling pointer. A message the script
// did not make (one being delivered to it) stays the engine's: sending or destroying it is
// refused with a warning.
enum class Take
{
    TAKEN,
    REFUSED,
    FAILED
};

Take takeScriptMessage(lua_State* L, int index, int parameter, const char* reporter, ScriptUtil::CallError& error,
                       AIMessage** message)
{
    ScriptUtil::LuaObject* object = ScriptUtil::getSelf(L, index, ClassInfo<AIMessage>::key());
    if (!object || !object->instance)
    {
        ScriptUtil::fail(L, error, "Failed to convert parameter %d to type '%s'.", parameter,
                         ClassInfo<AIMessage>::metatable());
        return Take::FAILED;
    }
    if (!object->owned)
    {
        Logger::report(Logger::LEVEL_WARN, reporter,
                       "The message belongs to the engine; a script sends or destroys only messages it created.");
        return Take::REFUSED;
    }
    *message = static_cast<AIMessage*>(object->instance);
    ScriptUtil::handOver(L, index, nullptr);
    object->instance = nullptr;
    object->origin = nullptr;
    return Take::TAKEN;
}

bool acceptsSend(lua_State* L)
{
    return lua_type(L, 1) == LUA_TUSERDATA && lua_type(L, 2) == LUA_TUSERDATA &&
           (lua_gettop(L) < 3 || lua_type(L, 3) == LUA_TNUMBER);
}

int sendMessage(lua_State* L, const void*, ScriptUtil::CallError& error)
{
    ScriptUtil::LuaObject* self = binding::refSelf<AIController>(L, error);
    if (!self)
        return -1;
    AIMessage* message = nullptr;
    switch (takeScriptMessage(L, 2, 1, "tessera::AIController::sendMessage", error, &message))
    {
    case Take::FAILED:
        return -1;
    case Take::REFUSED:
        return 0;
    case Take::TAKEN:
        break;
    }
    const float delay = lua_gettop(L) >= 3 ? static_cast<float>(lua_tonumber(L, 3)) : 0.0f;
    static_cast<AIController*>(self->instance)->sendMessage(message, delay);
    return 0;
}

bool acceptsDestroy(lua_State* L)
{
    return lua_type(L, 1) == LUA_TUSERDATA;
}

int destroyMessage(lua_State* L, const void*, ScriptUtil::CallError& error)
{
    AIMessage* message = nullptr;
    switch (takeScriptMessage(L, 1, 1, "tessera::AIMessage::destroy", error, &message))
    {
    case Take::FAILED:
        return -1;
    case Take::REFUSED:
        return 0;
    case Take::TAKEN:
        break;
    }
    AIMessage::destroy(message);
    return 0;
}

// Room a script may ask a message for: far beyond any message, far below what would exhaust memory.
constexpr unsigned int MAX_SCRIPT_MESSAGE_PARAMETERS = 65536;

// The parameter accessors check the index against the message's count first: an index past it
// is the script's error. A slot of another type stays the engine's warning and quiet answer.
template <class R, R (AIMessage::*Get)(unsigned int) const>
R getParameter(const AIMessage* self, unsigned int index)
{
    return (self->*Get)(binding::checkedIndex(index, self->getParameterCount(), 1, "parameters"));
}

template <class V, void (AIMessage::*Set)(unsigned int, V)>
void setParameter(AIMessage* self, unsigned int index, V value)
{
    (self->*Set)(binding::checkedIndex(index, self->getParameterCount(), 1, "parameters"), value);
}

void bindMessageParameters(ClassBinding<AIMessage>& c)
{
    c.method("getParameterCount", &AIMessage::getParameterCount)
        .method("getParameterType", &getParameter<AIMessage::ParameterType, &AIMessage::getParameterType>)
        .method("getInt", &getParameter<int, &AIMessage::getInt>)
        .method("setInt", &setParameter<int, &AIMessage::setInt>)
        .method("getLong", &getParameter<long, &AIMessage::getLong>)
        .method("setLong", &setParameter<long, &AIMessage::setLong>)
        .method("getFloat", &getParameter<float, &AIMessage::getFloat>)
        .method("setFloat", &setParameter<float, &AIMessage::setFloat>)
        .method("getDouble", &getParameter<double, &AIMessage::getDouble>)
        .method("setDouble", &setParameter<double, &AIMessage::setDouble>)
        .method("getBoolean", &getParameter<bool, &AIMessage::getBoolean>)
        .method("setBoolean", &setParameter<bool, &AIMessage::setBoolean>)
        .method("getString", &getParameter<const char*, &AIMessage::getString>)
        .method("setString", &setParameter<const char*, &AIMessage::setString>);
}

void bindMessage(lua_State* L)
{
    ClassBinding<AIMessage>(L, "AIMessage")
        .staticMethod("create",
                      [](unsigned int id, const char* sender, const char* receiver, unsigned int parameterCount)
                      {
                          const unsigned int count =
                              binding::checkedCount(parameterCount, MAX_SCRIPT_MESSAGE_PARAMETERS, 4, "parameters");
                          return owned(AIMessage::create(id, sender, receiver, count));
                      })
        .method("getId", &AIMessage::getId)
        .method("getSender", &AIMessage::getSender)
        .method("getReceiver", &AIMessage::getReceiver)
        .members(bindMessageParameters)
        .enumeration<AIMessage::ParameterType>();

    // The static destroy is written against the stack, as it takes the message from the script.
    ScriptUtil::pushClassTable(L, "AIMessage");
    ScriptUtil::Binding* destroy = ScriptUtil::pushBinding(L, "lua_AIMessage_static_destroy");
    destroy->overloads.push_back(ScriptUtil::Overload{1, &acceptsDestroy, &destroyMessage, nullptr});
    lua_setfield(L, -2, "destroy");
    lua_pop(L, 1);
}

void bindState(lua_State* L)
{
    // Scripts cannot implement a listener; the class lets C++ listeners be passed and called.
    ClassBinding<AIState::Listener>(L, "AIState::Listener")
        .method("stateEnter",
                [](AIState::Listener* self, AIAgent& agent, AIState& state) { self->stateEnter(&agent, &state); })
        .method("stateExit",
                [](AIState::Listener* self, AIAgent& agent, AIState& state) { self->stateExit(&agent, &state); })
        .method("stateUpdate", [](AIState::Listener* self, AIAgent& agent, AIState& state, float elapsedTime)
                { self->stateUpdate(&agent, &state, elapsedTime); });

    ClassBinding<AIState>(L, "AIState")
        .base<ScriptTarget>()
        .staticMethod("create", [](const char* id) { return owned(AIState::create(id)); })
        .method("getId", &AIState::getId)
        .method("setListener", &AIState::setListener)
        .members(scriptTargetMembers<AIState>);

    ClassBinding<AIStateMachine>(L, "AIStateMachine")
        .method("getAgent", &AIStateMachine::getAgent)
        .method("getActiveState", &AIStateMachine::getActiveState)
        .method(
            "addState", [](AIStateMachine* self, const char* id) { return self->addState(id); },
            [](AIStateMachine* self, AIState& state) { self->addState(&state); })
        .method("removeState", &AIStateMachine::removeState)
        .method("getState", &AIStateMachine::getState)
        .method(
            "setState", [](AIStateMachine* self, const char* id) { self->setState(id); },
            [](AIStateMachine* self, AIState* state) { self->setState(state); });
}

void bindAgent(lua_State* L)
{
    ClassBinding<AIAgent::Listener>(L, "AIAgent::Listener")
        .method("messageReceived",
                [](AIAgent::Listener* self, AIMessage& message) { return self->messageReceived(&message); });

    ClassBinding<AIAgent>(L, "AIAgent")
        .base<ScriptTarget>()
        .staticMethod("create", []() { return owned(AIAgent::create()); })
        .method("getId", &AIAgent::getId)
        .method("getNode", &AIAgent::getNode)
        .method("getStateMachine", &AIAgent::getStateMachine)
        .method("isEnabled", &AIAgent::isEnabled)
        .method("setEnabled", &AIAgent::setEnabled)
        .method("setListener", &AIAgent::setListener)
        .members(scriptTargetMembers<AIAgent>);
}

void bindController(lua_State* L)
{
    // A controller of the script's own holds no agents unless given; it deletes its queue when collected.
    ClassBinding<AIController>(L, "AIController")
        .constructor<>()
        .method("findAgent", &AIController::findAgent)
        .overload("sendMessage", ScriptUtil::Overload{2, &acceptsSend, &sendMessage, nullptr})
        .overload("sendMessage", ScriptUtil::Overload{3, &acceptsSend, &sendMessage, nullptr})
        .method("update", &AIController::update)
        .method("finalize", &AIController::finalize);
}

template <class T>
void agentMembers(ClassBinding<T>& c)
{
    c.method("getAgent", [](const T* self) { return self->getAgent(); })
        .method("setAgent", [](T* self, AIAgent* agent) { self->setAgent(agent); });
}

// The AI members of classes bound with their own subsystems: nodes, and joints again.
void bindAIAttachments(lua_State* L)
{
    ClassBinding<Node>(L, "Node").members(agentMembers<Node>);
    ClassBinding<Joint>(L, "Joint").members(agentMembers<Joint>);
}

} // namespace

void bindAIClasses(lua_State* state)
{
    bindMessage(state);
    bindState(state);
    bindAgent(state);
    bindController(state);
    bindAIAttachments(state);
    // A delivered message is lent for the length of the call: the values scripts keep of it empty after.
    scriptValues::track(state, binding::ClassInfo<AIMessage>::metatable());
}

} // namespace tessera
