/*
 * The value is complete from construction, so output() can be read without evaluate() having run.
 */
#include "RenderValueOp.h"

#include "RenderOpType.h"

RenderValueOp::RenderValueOp(ValueNode const& v) : IRenderOp(RenderOpType::Value), value(v) {}

ValueNode RenderValueOp::output(int) const
{
    return value;
}

std::shared_ptr<IRenderOp> RenderValueOp::createInstance() const
{
    return nullptr;
}

void RenderValueOp::compute() {}
