// The members every control shares, for the input and picture controls; split from the
// other control classes so that the binding files build side by side.

#include "bindings/ControlMembers.h"
#include "bindings/UIControlMembers.h"

#include "ui/ImageControl.h"
#include "ui/JoystickControl.h"
#include "ui/Slider.h"
#include "ui/TextBox.h"

namespace tessera
{

template void bindSharedControlMembers<TextBox>(ClassBinding<TextBox>&);
template void bindSharedControlMembers<Slider>(ClassBinding<Slider>&);
template void bindSharedControlMembers<ImageControl>(ClassBinding<ImageControl>&);
template void bindSharedControlMembers<JoystickControl>(ClassBinding<JoystickControl>&);

} // namespace tessera
