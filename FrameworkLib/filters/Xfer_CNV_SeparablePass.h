#pragma once

#include "Xfer_CNV_Pass.h"

// A general separable pass: the weights come from a tap table.
class Xfer_CNV_SeparablePass : public Xfer_CNV_Pass<CNV_SeparableParams_struct>
{
public:
    using Xfer_CNV_Pass<CNV_SeparableParams_struct>::Xfer_CNV_Pass;
};
