#pragma once

#include "AutomationPlugin.h"

namespace automation {

// The enlargement: the run over the target document inside one history
// state named "Amplon 3 Filter".
class AmplonAutomationPlugin : public AutomationPlugin
{
public:
    int32_t DoIt(LvActionsMessage* message) override;
};

} // namespace automation
