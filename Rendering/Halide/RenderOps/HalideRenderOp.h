#pragma once

#include "IRenderOp.h"

// Base of the operations of the Halide operation sets. They compute directly
// on the calling thread; an ahead-of-time compiled pipeline could stand behind
// the same interface.
class HalideRenderOp : public IRenderOp
{
public:
    explicit HalideRenderOp(int typeId) : IRenderOp(typeId) {}
};
