#pragma once

#include "RenderOpInput.h"
#include "ValueNode.h"

#include <QVector>

#include <memory>

// A unit of image work with numbered inputs and outputs, wired into a graph:
// each input reads one output of another operation; constants are supplied
// through value operations. evaluate() runs compute() when the results are not
// current. An operation and its graph are used by one thread at a time.
class IRenderOp
{
public:
    explicit IRenderOp(int typeId);
    IRenderOp(IRenderOp const&) = delete;
    IRenderOp& operator=(IRenderOp const&) = delete;
    virtual ~IRenderOp();

    // The value of one output; invalid unless an operation publishes it here.
    virtual ValueNode output(int index) const;
    // A new, unconnected operation of the same kind.
    virtual std::shared_ptr<IRenderOp> createInstance() const = 0;
    virtual void compute() = 0;
    // Called by invalidate() before the results count as stale.
    virtual void releaseResults();
    virtual bool isUpToDate() const;

    void evaluate();
    bool isValid() const;
    void invalidate();
    void markEvaluated();
    // Connects input index to a constant holding a copy of value; lower inputs
    // never set stay unconnected.
    void setInputValue(int index, ValueNode const& value);
    // What input index reads: its source's output, invalid when unconnected.
    ValueNode inputValue(int index) const;

    QVector<RenderOpInput> inputs;
    QVector<std::shared_ptr<ValueNode>> outputs;
    bool evaluated = false;
    int const typeId;
};
