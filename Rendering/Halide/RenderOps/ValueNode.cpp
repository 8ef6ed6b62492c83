/*
 * Each call makes a new node with a typed null or zero; the variant's type tells the kind.
 */
#include "ValueNode.h"

std::shared_ptr<ValueNode> makeImageValueNode()
{
    return std::make_shared<ValueNode>(QVariant::fromValue(BFImageBufferPtr()));
}

std::shared_ptr<ValueNode> makePointerValueNode()
{
    // The cast makes the stored type void*; a bare nullptr would store std::nullptr_t.
    return std::make_shared<ValueNode>(QVariant::fromValue(static_cast<void*>(nullptr)));
}

std::shared_ptr<ValueNode> makeFloatValueNode()
{
    return std::make_shared<ValueNode>(QVariant::fromValue(0.0f));
}

std::shared_ptr<ValueNode> makeIntValueNode()
{
    return std::make_shared<ValueNode>(QVariant::fromValue(0));
}
