#pragma once

#include "BFImageBufferMetaType.h"

#include <QVariant>

#include <memory>

// One value of the render-operation graph: a QVariant with two flags that
// copies carry along.
class ValueNode : public QVariant
{
public:
    ValueNode() = default;
    explicit ValueNode(QVariant const& value, bool firstFlag = false, bool secondFlag = false)
        : QVariant(value), first(firstFlag), second(secondFlag)
    {
    }
    ValueNode(ValueNode const&) = default;
    ValueNode& operator=(ValueNode const&) = default;
    virtual ~ValueNode() = default;

    bool firstFlag() const { return first; }
    bool secondFlag() const { return second; }

private:
    bool first = false;
    bool second = false;
};

// Default values that declare the kinds of operation inputs and outputs.
std::shared_ptr<ValueNode> makeImageValueNode();
std::shared_ptr<ValueNode> makePointerValueNode();
std::shared_ptr<ValueNode> makeFloatValueNode();
std::shared_ptr<ValueNode> makeIntValueNode();
