#include "ParameterControl.h"

namespace amplon {

// The widget base deletes the children after the control's own part is
// gone, and a child can still signal then (a field that loses the focus
// ends its edit): cut here, nothing reaches the control's slots.
ParameterControl::~ParameterControl()
{
    for (QObject* descendant : findChildren<QObject*>())
        disconnect(descendant, nullptr, this, nullptr);
}

} // namespace amplon
