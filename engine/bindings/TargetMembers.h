#pragma once

// Members that classes inherit from ScriptTarget and AnimationTarget, bound for every derived
// class (a derived object calls its own class's binding).

#include "animation/Animation.h"
#include "animation/AnimationTarget.h"
#include "animation/AnimationValue.h"
#include "bindings/BindingChecks.h"
#include "core/Properties.h"
#include "script/ScriptBinding.h"
#include "script/ScriptTarget.h"

#include <cstdio>

namespace tessera
{
namespace binding
{

// Component count of a property, or 0 when the target has no such property (the engine warns).
inline size_t componentsOf(const AnimationTarget* target, int propertyId)
{
    const int count = target->getAnimationPropertyComponentCount(propertyId);
    return count > 0 ? static_cast<size_t>(count) : 0;
}

} // namespace binding

/** The members of every script target, written once (AnimationBindings.cpp compiles them). */
void sharedScriptTargetMembers(SharedMembers<ScriptTarget>& c);

/**
 * The members of every animation target but getAnimation, written once (AnimationBindings.cpp
 * compiles them).
 */
void sharedAnimationTargetMembers(SharedMembers<AnimationTarget>& c);

template <class T>
void scriptTargetMembers(ClassBinding<T>& c)
{
    c.members(sharedScriptTargetMembers);
}

template <class T>
void animationTargetMembers(ClassBinding<T>& c)
{
    // getAnimation is bound per class: nodes and containers hide the target's with their own.
    c.members(sharedAnimationTargetMembers)
        .method(
            "getAnimation", [](T* self) { return self->getAnimation(); },
            [](T* self, const char* id) { return self->getAnimation(id); });
}

} // namespace tessera
