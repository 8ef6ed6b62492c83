#pragma once

#include "IRenderOp.h"

// A constant in the graph: every output index gives a copy of the value.
class RenderValueOp : public IRenderOp
{
public:
    explicit RenderValueOp(ValueNode const& value);

    ValueNode output(int index) const override;
    // Constants are not made through an operation set.
    std::shared_ptr<IRenderOp> createInstance() const override;
    void compute() override;

    ValueNode value;
};
