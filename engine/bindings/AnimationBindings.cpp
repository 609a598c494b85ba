#include "bindings/Bindings.h"

#include "animation/Animation.h"
#include "animation/AnimationClip.h"
#include "animation/AnimationController.h"
#include "animation/AnimationTarget.h"
#include "animation/AnimationValue.h"
#include "bindings/TargetMembers.h"

namespace tessera
{
namespace
{

void bindAnimationValue(lua_State* L)
{
    // Table arrays arrive as copies, so what getFloats writes reaches only a light userdata.
    ClassBinding<AnimationValue>(L, "AnimationValue")
        .constructor<unsigned int>()
        .method("getComponentCount", &AnimationValue::getComponentCount)
        .method("getByteSize", &AnimationValue::getByteSize)
        .method("getFloat", &AnimationValue::getFloat)
        .method("setFloat", &AnimationValue::setFloat)
        .method("getFloats", [](const AnimationValue* self, unsigned int index, LuaArray<float> values,
                                unsigned int count) { self->getFloats(index, checkedArray(values, count, 2), count); })
        .method("setFloats", [](AnimationValue* self, unsigned int index, LuaArray<float> values, unsigned int count)
                { self->setFloats(index, checkedArray(values, count, 2), count); });
}

void bindAnimationTarget(lua_State* L)
{
    ClassBinding<AnimationTarget>(L, "AnimationTarget").members(animationTargetMembers<AnimationTarget>);
}

void bindAnimation(lua_State* L)
{
    ClassBinding<Animation>(L, "Animation")
        .method("getId", &Animation::getId)
        .method("getDuration", &Animation::getDuration)
        .method("createClips", [](Animation* self, const char* url) { self->createClips(url); })
        .method("createClip", &Animation::createClip)
        .method(
            "getClip", [](Animation* self) { return self->getClip(); },
            [](Animation* self, const char* id) { return self->getClip(id); },
            [](Animation* self, unsigned int index) { return self->getClip(index); })
        .method("getClipCount", &Animation::getClipCount)
        .method(
            "play", [](Animation* self) { self->play(); }, [](Animation* self, const char* id) { self->play(id); })
        .method(
            "stop", [](Animation* self) { self->stop(); }, [](Animation* self, const char* id) { self->stop(id); })
        .method(
            "pause", [](Animation* self) { self->pause(); }, [](Animation* self, const char* id) { self->pause(id); })
        .method("targets", &Animation::targets);
}

void bindAnimationClip(lua_State* L)
{
    // Scripts cannot implement a listener; the class carries the event names and lets a
    // listener made in C++ be handed around.
    ClassBinding<AnimationClip::Listener>(L, "AnimationClip::Listener")
        .enumeration<AnimationClip::Listener::EventType>();

    using Listener = AnimationClip::Listener;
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
}

void bindAnimationController(lua_State* L)
{
    ClassBinding<AnimationController>(L, "AnimationController")
        .method("stopAllAnimations", &AnimationController::stopAllAnimations)
        .method("pause", &AnimationController::pause)
        .method("resume", &AnimationController::resume)
        .method("getRunningClipCount", &AnimationController::getRunningClipCount)
        .staticMethod("getCurrent", &AnimationController::getCurrent);
}

} // namespace

void bindAnimationClasses(lua_State* L)
{
    bindAnimationValue(L);
    bindAnimationTarget(L);
    bindAnimation(L);
    bindAnimationClip(L);
    bindAnimationController(L);
}

} // namespace tessera
