/*
 * Caches results behind the evaluated flag: evaluate() computes when the flag is unset or
 * isUpToDate() denies, and invalidate() clears it. Inputs are read through their sources at the
 * time of the call.
 */
#include "IRenderOp.h"

#include "RenderOpType.h"
#include "RenderValueOp.h"

IRenderOp::IRenderOp(int type) : typeId(type) {}

IRenderOp::~IRenderOp() = default;

ValueNode IRenderOp::output(int) const
{
    return ValueNode();
}

void IRenderOp::releaseResults() {}

bool IRenderOp::isUpToDate() const
{
    return true;
}

void IRenderOp::evaluate()
{
    if (!evaluated || !isUpToDate())
    {
        // If compute() throws, the flag is not set here and the exception reaches the caller.
        compute();
        evaluated = true;
    }
}

bool IRenderOp::isValid() const
{
    return evaluated && isUpToDate();
}

void IRenderOp::invalidate()
{
    releaseResults();
    evaluated = false;
}

void IRenderOp::markEvaluated()
{
    evaluated = true;
}

void IRenderOp::setInputValue(int index, ValueNode const& value)
{
    if (index < 0)
        return;
    // Setting input 3 of an operation without inputs grows the list to four entries, 0 to 2 having
    // no source.
    while (inputs.size() <= index)
        inputs.append(RenderOpInput());
    auto constant = std::make_shared<RenderValueOp>(value);
    inputs[index] = RenderOpInput{0, constant};
}

ValueNode IRenderOp::inputValue(int index) const
{
    if (index < 0 || index >= inputs.size() || !inputs[index].source)
        return ValueNode();
    // The source is not evaluated here, so one that has to compute its output must be evaluated
    // beforehand.
    return inputs[index].source->output(inputs[index].outputIndex);
}
