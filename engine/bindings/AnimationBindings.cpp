/*
 * Registers the animation classes with Lua: values, targets, animations and their channels, clips
 * with their listeners, and the controller. It also fills the shared member sets that ScriptTarget
 * and AnimationTarget subclasses pull in. Where a script passes an index, a range or a table
 * array, the wrapping lambda checks it against the engine object's own sizes before any engine
 * call copies data, and raises binding::ArgumentError with the offending parameter named.
 * bindAnimationClasses runs each binder in turn and then marks the channel metatable as tracked,
 * so script values of channels can be emptied when their animation goes.
 */
#include "bindings/Bindings.h"

#include "animation/Animation.h"
#include "animation/AnimationClip.h"
#include "animation/AnimationController.h"
#include "animation/AnimationTarget.h"
#include "animation/AnimationValue.h"
#include "bindings/TargetMembers.h"
#include "math/Curve.h"
#include "scene/NodeCloneContext.h"
#include "script/ScriptValues.h"

#include <cstdio>
#include <vector>

namespace tessera
{
namespace
{

using binding::checkedIndex;

// The components [index, index + count) of a value, checked before the engine copies them.
void checkComponents(const AnimationValue* value, unsigned int index, unsigned int count)
{
    // The value's own component count is the bound every range is checked against.
    const unsigned int size = value->getComponentCount();
    // index <= size is tested first so that size - index cannot wrap around as unsigned. With size
    // 4: index 3, count 1 passes; index 3, count 2 fails (2 > 1); index 4, count 0 passes as an
    // empty range at the end; index 5 fails before any subtraction.
    if (index <= size && count <= size - index)
        return;
    // snprintf truncates a message that would not fit in the 160 bytes instead of overrunning the
    // buffer.
    char message[160];
    std::snprintf(message, sizeof(message), "Parameter 3: %u components from index %u go past the value's %u.", count,
                  index, size);
    // Thrown before getFloats or setFloats runs, so a bad range never reaches the engine's copy.
    throw binding::ArgumentError{message};
}

// The constructor takes the component count, which fixes the size checkComponents later enforces.
void bindAnimationValue(lua_State* L)
{
    // Table arrays arrive as copies, so what getFloats writes reaches only a light userdata.
    // The single-component accessors keep the engine's own answer to an index past the end (0,
    // and nothing written); the ranges are the script's error before anything is copied.
    ClassBinding<AnimationValue>(L, "AnimationValue")
        .constructor<unsigned int>()
        .method("getComponentCount", &AnimationValue::getComponentCount)
        .method("getByteSize", &AnimationValue::getByteSize)
        .method("getFloat", &AnimationValue::getFloat)
        .method("setFloat", &AnimationValue::setFloat)
        .method("getFloats",
                [](const AnimationValue* self, unsigned int index, LuaArray<float> values, unsigned int count)
                {
                    // The script array is checked against count before the component range, so a
                    // short array is reported ahead of a bad range.
                    float* out = checkedArray(values, count, 2);
                    // The engine copy runs only after both checks pass.
                    checkComponents(self, index, count);
                    self->getFloats(index, out, count);
                })
        .method("setFloats",
                [](AnimationValue* self, unsigned int index, LuaArray<float> values, unsigned int count)
                {
                    // Same order as getFloats: array length first, then the component range, then
                    // the engine copy.
                    const float* in = checkedArray(values, count, 2);
                    checkComponents(self, index, count);
                    self->setFloats(index, in, count);
                });
}

void bindAnimationTarget(lua_State* L)
{
    // Pulls in the shared AnimationTarget members before adding cloneInto and the TargetType
    // enumeration.
    ClassBinding<AnimationTarget>(L, "AnimationTarget")
        .members(animationTargetMembers<AnimationTarget>)
        // Transforms and nodes bind their own cloneInto, which hides this one as in C++.
        .method("cloneInto", [](const AnimationTarget* self, AnimationTarget& target, NodeCloneContext& context)
                { self->cloneInto(&target, context); })
        .enumeration<AnimationTarget::TargetType>();
}

// getChannels: a new table of the animation's channels, lent to the script (their targets own them).
int channelsOf(lua_State* L, const void*, ScriptUtil::CallError& error)
{
    // A missing or wrong self leaves its report in error, and the -1 return passes that failure
    // on.
    const Animation* self = binding::selfOf<Animation>(L, error);
    if (!self)
        return -1;
    const std::vector<Animation::Channel*>& channels = self->getChannels();
    // The table is pre-sized to the channel count; an animation with no channels yields an empty
    // table.
    lua_createtable(L, static_cast<int>(channels.size()), 0);
    for (size_t i = 0; i < channels.size(); ++i)
    {
        // Each channel is pushed with false as the ownership flag, so the script's value never
        // deletes the channel.
        ScriptUtil::pushObject(L, channels[i], &binding::ClassInfo<Animation::Channel>::tag(), false, 1);
        // The pushed channel sits at -1, so the table is at -2; rawseti stores it at i + 1 for
        // Lua's 1-based array and pops it. For three channels this gives keys 1, 2 and 3.
        lua_rawseti(L, -2, static_cast<int>(i + 1));
    }
    // One result, the table, is left on the stack for the caller.
    return 1;
}

void bindAnimation(lua_State* L)
{
    // Channels have getters only; scripts cannot change a channel's target, curve or property.
    ClassBinding<Animation::Channel>(L, "Animation::Channel")
        .method("getAnimation", &Animation::Channel::getAnimation)
        .method("getTarget", &Animation::Channel::getTarget)
        .method("getPropertyId", &Animation::Channel::getPropertyId)
        .method("getCurve", &Animation::Channel::getCurve)
        .method("getDuration", &Animation::Channel::getDuration);

    ClassBinding<Animation>(L, "Animation")
        .method("getId", &Animation::getId)
        .method("getDuration", &Animation::getDuration)
        .method("createClips", [](Animation* self, const char* url) { self->createClips(url); })
        .method("createClip",
                [](Animation* self, const char* id, unsigned long begin, unsigned long end)
                {
                    // A clip plays a range of the animation: it begins no later than it ends, and
                    // ends within the animation.
                    if (end < begin || end > self->getDuration())
                    {
                        // 192 bytes leaves room for the fixed text plus three unsigned long
                        // values; snprintf truncates if it would not fit.
                        char message[192];
                        std::snprintf(message, sizeof(message),
                                      "Parameters 2 and 3: the range %lu to %lu ms is not within the animation's "
                                      "0 to %lu ms.",
                                      begin, end, self->getDuration());
                        // With a duration of 1000: begin 200, end 1000 is accepted; begin 200, end
                        // 1001 fails because it ends past the animation; begin 500, end 300 fails
                        // because it ends before it begins; begin equal to end is let through.
                        throw binding::ArgumentError{message};
                    }
                    // Reached only for a range that fits inside the animation.
                    return self->createClip(id, begin, end);
                })
        .method(
            "getClip", [](Animation* self) { return self->getClip(); },
            [](Animation* self, const char* id) { return self->getClip(id); },
            [](Animation* self, unsigned int index)
            { return self->getClip(checkedIndex(index, self->getClipCount(), 1, "clips")); })
        .method("getClipCount", &Animation::getClipCount)
        .method(
            "play", [](Animation* self) { self->play(); }, [](Animation* self, const char* id) { self->play(id); })
        .method(
            "stop", [](Animation* self) { self->stop(); }, [](Animation* self, const char* id) { self->stop(id); })
        .method(
            "pause", [](Animation* self) { self->pause(); }, [](Animation* self, const char* id) { self->pause(id); })
        .method("targets", &Animation::targets)
        .method("getController", &Animation::getController)
        .overload("getChannels", ScriptUtil::Overload{1, &binding::acceptsObject, &channelsOf, nullptr});
}

void bindAnimationClip(lua_State* L)
{
    // Scripts cannot implement a listener; the class carries the event names and lets a
    // listener made in C++ be handed around.
    ClassBinding<AnimationClip::Listener>(L, "AnimationClip::Listener")
        .method("animationEvent", [](AnimationClip::Listener* self, AnimationClip& clip,
                                     AnimationClip::Listener::EventType type) { self->animationEvent(&clip, type); })
        .enumeration<AnimationClip::Listener::EventType>();

    using Listener = AnimationClip::Listener;
    // Each listener adder has two overloads: one takes a C++ listener object, the other takes the
    // name of a script function.
    ClassBinding<AnimationClip>(L, "AnimationClip")
        .method("getId", &AnimationClip::getId)
        .method("getAnimation", &AnimationClip::getAnimation)
        .method("getStartTime", &AnimationClip::getStartTime)
        .method("getEndTime", &AnimationClip::getEndTime)
        .method("getDuration", &AnimationClip::getDuration)
        .method("getElapsedTime", &AnimationClip::getElapsedTime)
        .method("setRepeatCount", &AnimationClip::setRepeatCount)
        .method("getRepeatCount", &AnimationClip::getRepeatCount)
        .method("setActiveDuration", &AnimationClip::setActiveDuration)
        .method("getActiveDuration", &AnimationClip::getActiveDuration)
        .method("setSpeed", &AnimationClip::setSpeed)
        .method("getSpeed", &AnimationClip::getSpeed)
        .method("setBlendWeight", &AnimationClip::setBlendWeight)
        .method("getBlendWeight", &AnimationClip::getBlendWeight)
        .method("setLoopBlendTime", &AnimationClip::setLoopBlendTime)
        .method("getLoopBlendTime", &AnimationClip::getLoopBlendTime)
        .method("isPlaying", &AnimationClip::isPlaying)
        .method("play", &AnimationClip::play)
        .method("stop", &AnimationClip::stop)
        .method("pause", &AnimationClip::pause)
        .method("crossFade", &AnimationClip::crossFade)
        .method(
            "addBeginListener", [](AnimationClip* self, Listener* listener) { self->addBeginListener(listener); },
            [](AnimationClip* self, const char* function) { self->addBeginListener(function); })
        .method(
            "addEndListener", [](AnimationClip* self, Listener* listener) { self->addEndListener(listener); },
            [](AnimationClip* self, const char* function) { self->addEndListener(function); })
        .method(
            "addListener",
            [](AnimationClip* self, Listener* listener, unsigned long time) { self->addListener(listener, time); },
            [](AnimationClip* self, const char* function, unsigned long time) { self->addListener(function, time); })
        .method("update", &AnimationClip::update)
        .method("clone",
                [](const AnimationClip* self, Animation& animation) { return owned(self->clone(&animation)); });

    // Pushes the class table so the constant can be stored as a field on it.
    ScriptUtil::pushClassTable(L, "AnimationClip");
    // Stored as a plain Lua integer, so scripts can pass it straight back to setRepeatCount.
    lua_pushinteger(L, AnimationClip::REPEAT_INDEFINITE);
    lua_setfield(L, -2, "REPEAT_INDEFINITE");
    // Pops the class table and leaves the stack as it was on entry.
    lua_pop(L, 1);
}

void bindAnimationController(lua_State* L)
{
    // Binds the controller's methods one to one with the C++ ones; the static getCurrent and
    // getGameTime need no instance.
    ClassBinding<AnimationController>(L, "AnimationController")
        .method("stopAllAnimations", &AnimationController::stopAllAnimations)
        .method("pause", &AnimationController::pause)
        .method("resume", &AnimationController::resume)
        .method("getRunningClipCount", &AnimationController::getRunningClipCount)
        .method("getRunningClipCapacity", &AnimationController::getRunningClipCapacity)
        .method("getState", &AnimationController::getState)
        .method("initialize", &AnimationController::initialize)
        .method("finalize", &AnimationController::finalize)
        .method("update", &AnimationController::update)
        .staticMethod("getCurrent", &AnimationController::getCurrent)
        .staticMethod("getGameTime", &AnimationController::getGameTime)
        .enumeration<AnimationController::State>();
}

} // namespace

// Each script callback is named by an event string and a function name; removing one takes the
// same pair.
void sharedScriptTargetMembers(SharedMembers<ScriptTarget>& c)
{
    c.method("addScriptCallback", [](ScriptTarget* self, const char* event, const char* function)
             { self->addScriptCallback(event, function); })
        .method("removeScriptCallback", [](ScriptTarget* self, const char* event, const char* function)
                { self->removeScriptCallback(event, function); });
}

// Each createAnimation overload is picked by its argument shape: a URL, a Properties object, or
// explicit keys with or without tangents.
void sharedAnimationTargetMembers(SharedMembers<AnimationTarget>& c)
{
    using binding::componentsOf;
    using Floats = LuaArray<float>;
    using Times = LuaArray<unsigned int>;
    c.method(
         "createAnimation",
         [](AnimationTarget* self, const char* id, const char* url) { return self->createAnimation(id, url); },
         [](AnimationTarget* self, const char* id, Properties* properties)
         { return self->createAnimation(id, properties); },
         [](AnimationTarget* self, const char* id, int property, unsigned int keyCount, Times keyTimes,
            Floats keyValues, Curve::InterpolationType type) -> Animation*
         {
             // Key values hold one entry per component for each key. For a 4-component property
             // with 3 keys, keyTimes must hold 3 entries and keyValues 12.
             const size_t values = keyCount * componentsOf(self, property);
             // Each array is checked against the count it must cover, together with the parameter
             // number that is reported if it falls short.
             return self->createAnimation(id, property, keyCount, checkedArray(keyTimes, keyCount, 4),
                                          checkedArray(keyValues, values, 5), type);
         },
         [](AnimationTarget* self, const char* id, int property, unsigned int keyCount, Times keyTimes,
            Floats keyValues, Floats keyIn, Floats keyOut, Curve::InterpolationType type) -> Animation*
         {
             // The tangent arrays keyIn and keyOut must each be as long as keyValues, one entry
             // per component for each key.
             const size_t values = keyCount * componentsOf(self, property);
             return self->createAnimation(id, property, keyCount, checkedArray(keyTimes, keyCount, 4),
                                          checkedArray(keyValues, values, 5), checkedArray(keyIn, values, 6),
                                          checkedArray(keyOut, values, 7), type);
         })
        .method("createAnimationFromTo",
                [](AnimationTarget* self, const char* id, int property, Floats from, Floats to,
                   Curve::InterpolationType type, unsigned long duration) -> Animation*
                {
                    // from and to each hold one full value of the property, so each needs exactly
                    // its component count.
                    const size_t count = componentsOf(self, property);
                    return self->createAnimationFromTo(id, property, checkedArray(from, count, 3),
                                                       checkedArray(to, count, 4), type, duration);
                })
        .method("createAnimationFromBy",
                [](AnimationTarget* self, const char* id, int property, Floats from, Floats by,
                   Curve::InterpolationType type, unsigned long duration) -> Animation*
                {
                    // by is an offset of the same shape as from, so both are checked against the
                    // property's component count.
                    const size_t count = componentsOf(self, property);
                    return self->createAnimationFromBy(id, property, checkedArray(from, count, 3),
                                                       checkedArray(by, count, 4), type, duration);
                })
        .method(
            "destroyAnimation", [](AnimationTarget* self) { self->destroyAnimation(); },
            [](AnimationTarget* self, const char* id) { self->destroyAnimation(id); })
        .method("getPropertyId", [](AnimationTarget* self, AnimationTarget::TargetType type, const char* name)
                { return self->getPropertyId(type, name); })
        .method("getTargetType", [](const AnimationTarget* self) { return self->getTargetType(); })
        .method("getAnimationPropertyComponentCount",
                [](AnimationTarget* self, int property) { return self->getAnimationPropertyComponentCount(property); })
        .method("getAnimationPropertyValue", [](AnimationTarget* self, int property, AnimationValue& value)
                { self->getAnimationPropertyValue(property, &value); })
        .method(
            "setAnimationPropertyValue",
            [](AnimationTarget* self, int property, AnimationValue& value)
            { self->setAnimationPropertyValue(property, &value); },
            [](AnimationTarget* self, int property, AnimationValue& value, float blendWeight)
            { self->setAnimationPropertyValue(property, &value, blendWeight); });
}

void bindAnimationClasses(lua_State* L)
{
    // Binders run in a fixed sequence; once they finish, the channel metatable is handed to
    // scriptValues for tracking.
    bindAnimationValue(L);
    bindAnimationTarget(L);
    bindAnimation(L);
    bindAnimationClip(L);
    bindAnimationController(L);
    // A channel is part of its animation: the values scripts were lent of it empty when it goes.
    scriptValues::track(L, binding::ClassInfo<Animation::Channel>::metatable());
}

} // namespace tessera
