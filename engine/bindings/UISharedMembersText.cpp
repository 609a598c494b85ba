// The members every control shares, for the text and button controls; split from the
// other control classes so that the binding files build side by side.

#include "bindings/ControlMembers.h"
#include "bindings/UIControlMembers.h"

#include "ui/CheckBox.h"
#include "ui/Label.h"

namespace tessera
{

template void bindSharedControlMembers<Label>(ClassBinding<Label>&);
template void bindSharedControlMembers<Button>(ClassBinding<Button>&);
template void bindSharedControlMembers<CheckBox>(ClassBinding<CheckBox>&);
template void bindSharedControlMembers<RadioButton>(ClassBinding<RadioButton>&);

} // namespace tessera
