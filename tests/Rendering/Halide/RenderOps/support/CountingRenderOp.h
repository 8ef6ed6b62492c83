#pragma once

#include "IRenderOp.h"

// An operation that counts its computations and publishes its input 0 as
// output 0.
class CountingRenderOp : public IRenderOp
{
public:
    CountingRenderOp() : IRenderOp(99) {}

    std::shared_ptr<IRenderOp> createInstance() const override { return std::make_shared<CountingRenderOp>(); }
    void compute() override
    {
        ++computeCount;
        published = inputValue(0);
    }
    ValueNode output(int index) const override { return index == 0 ? published : ValueNode(); }
    void releaseResults() override { ++releaseCount; }

    int computeCount = 0;
    int releaseCount = 0;
    ValueNode published;
};
