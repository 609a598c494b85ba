#pragma once

// The members every control class shares, bound again for each derived control class. Only the
// binding files that bind control classes include this; each instantiates it for its own classes.

#include "bindings/TargetMembers.h"

#include "graphics/Font.h"
#include "graphics/Texture.h"
#include "scene/NodeCloneContext.h"
#include "script/ScriptBinding.h"
#include "ui/Container.h"
#include "ui/Control.h"
#include "ui/Theme.h"

namespace tessera
{
namespace binding
{

/** The states a control style setter applies to, as the script passes them. */
inline unsigned char mask(int states)
{
    return static_cast<unsigned char>(states);
}

} // namespace binding

/**
 * The members every control class shares, written once for Control and bound for each control
 * class (UIBindings.cpp compiles them).
 */
void sharedControlMembers(SharedMembers<Control>& c);

/**
 * The members every control class shares, bound for each derived class (containers and forms
 * take them with `.members(controlMembers<Container>)`). Animation targets' members stay bound
 * per class: a container's getAnimation hides the target's.
 */
template <class T>
void controlMembers(ClassBinding<T>& c)
{
    c.members(sharedControlMembers).members(animationTargetMembers<T>).members(scriptTargetMembers<T>);
}

} // namespace tessera
