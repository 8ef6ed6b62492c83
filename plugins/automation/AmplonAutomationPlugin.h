#pragma once

#include "AutomationPlugin.h"

namespace automation {

// The enlargement: the run over the target document inside one history
// state named "Amplon 3 Filter", stepped back when the run fails, so that a
// failed run leaves the document as it was.
class AmplonAutomationPlugin : public AutomationPlugin
{
public:
    int32_t DoIt(LvActionsMessage* message) override;
};

} // namespace automation
