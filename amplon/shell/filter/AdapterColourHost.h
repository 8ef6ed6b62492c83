#pragma once

#include "ColourHost.h"

namespace amplon {

// The colour controls' host colours and picker, through the host adapter
// of the general filter.
class AdapterColourHost : public ColourHost
{
public:
    bool pick(ParameterColour& colour) override;
    ParameterColour foreground() override;
    ParameterColour background() override;
};

} // namespace amplon
