#pragma once

#include "HalideRenderOpSet.h"

// The set the render stages use; the same operations, computed on the CPU.
class HalideCPURenderOpSet : public HalideRenderOpSet
{
};
