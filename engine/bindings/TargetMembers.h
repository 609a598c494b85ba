#pragma once

// Members that classes inherit from ScriptTarget and AnimationTarget, bound again for every
// derived class (a derived object calls its own class's binding).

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

template <class T>
void scriptTargetMembers(ClassBinding<T>& c)
{
    c.method("addScriptCallback",
             [](T* self, const char* event, const char* function) { self->addScriptCallback(event, function); })
        .method("removeScriptCallback",
                [](T* self, const char* event, const char* function) { self->removeScriptCallback(event, function); });
}

template <class T>
void animationTargetMembers(ClassBinding<T>& c)
{
    using binding::componentsOf;
    using Floats = LuaArray<float>;
    using Times = LuaArray<unsigned int>;
    c.method(
         "createAnimation", [](T* self, const char* id, const char* url) { return self->createAnimation(id, url); },
         [](T* self, const char* id, Properties* properties) { return self->createAnimation(id, properties); },
         [](T* self, const char* id, int property, unsigned int keyCount, Times keyTimes, Floats keyValues,
            Curve::InterpolationType type) -> Animation*
         {
             const size_t values = keyCount * componentsOf(self, property);
             return self->createAnimation(id, property, keyCount, checkedArray(keyTimes, keyCount, 4),
                                          checkedArray(keyValues, values, 5), type);
         },
         [](T* self, const char* id, int property, unsigned int keyCount, Times keyTimes, Floats keyValues,
            Floats keyIn, Floats keyOut, Curve::InterpolationType type) -> Animation*
         {
             const size_t values = keyCount * componentsOf(self, property);
             return self->createAnimation(id, property, keyCount, checkedArray(keyTimes, keyCount, 4),
                                          checkedArray(keyValues, values, 5), checkedArray(keyIn, values, 6),
                                          checkedArray(keyOut, values, 7), type);
         })
        .method("createAnimationFromTo",
                [](T* self, const char* id, int property, Floats from, Floats to, Curve::InterpolationType type,
                   unsigned long duration) -> Animation*
                {
                    const size_t count = componentsOf(self, property);
                    return self->createAnimationFromTo(id, property, checkedArray(from, count, 3),
                                                       checkedArray(to, count, 4), type, duration);
                })
        .method("createAnimationFromBy",
                [](T* self, const char* id, int property, Floats from, Floats by, Curve::InterpolationType type,
                   unsigned long duration) -> Animation*
                {
                    const size_t count = componentsOf(self, property);
                    return self->createAnimationFromBy(id, property, checkedArray(from, count, 3),
                                                       checkedArray(by, count, 4), type, duration);
                })
        .method(
            "destroyAnimation", [](T* self) { self->destroyAnimation(); },
            [](T* self, const char* id) { self->destroyAnimation(id); })
        .method(
            "getAnimation", [](T* self) { return self->getAnimation(); },
            [](T* self, const char* id) { return self->getAnimation(id); })
        .method("getPropertyId", [](T* self, AnimationTarget::TargetType type, const char* name)
                { return self->getPropertyId(type, name); })
        .method("getTargetType", [](const T* self) { return self->getTargetType(); })
        .method("getAnimationPropertyComponentCount",
                [](T* self, int property) { return self->getAnimationPropertyComponentCount(property); })
        .method("getAnimationPropertyValue",
                [](T* self, int property, AnimationValue& value) { self->getAnimationPropertyValue(property, &value); })
        .method(
            "setAnimationPropertyValue",
            [](T* self, int property, AnimationValue& value) { self->setAnimationPropertyValue(property, &value); },
            [](T* self, int property, AnimationValue& value, float blendWeight)
            { self->setAnimationPropertyValue(property, &value, blendWeight); });
}

} // namespace tessera
