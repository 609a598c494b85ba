#pragma once

// The members every control shares, bound by UIBindings.cpp, for the control classes bound in
// UIControlsBindings.cpp.

namespace tessera
{

template <class T>
class ClassBinding;

template <class T>
void bindSharedControlMembers(ClassBinding<T>& c);

} // namespace tessera
