#pragma once

#include <QList>

#include <memory>

class IRenderOp;

// Makes render operations by type id. Sets are kept as function-local statics
// and never deleted through this interface.
class IRenderOpSet
{
public:
    // The registered prototypes, in ascending type-id order.
    virtual QList<std::shared_ptr<IRenderOp>> operations() const = 0;
    // A new, unconnected operation; empty when the set has no such type.
    virtual std::shared_ptr<IRenderOp> createOperation(int typeId) const = 0;

protected:
    IRenderOpSet() = default;
    IRenderOpSet(IRenderOpSet const&) = default;
    IRenderOpSet& operator=(IRenderOpSet const&) = default;
    ~IRenderOpSet() = default;
};
