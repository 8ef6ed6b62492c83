#pragma once

#include <memory>

class IRenderOp;

// One input connection: which output of which operation supplies the value.
// An unconnected input has output index 0 and no source.
struct RenderOpInput
{
    int outputIndex = 0;
    std::shared_ptr<IRenderOp> source;
};
