#pragma once

#include <QMetaType>
#include <QVariant>

// Shared pointers travel in kernel argument lists as QVariants of their own
// meta-type. A variant of another type gives an empty pointer.
template <typename Ptr>
Ptr variantPointer(QVariant const& value)
{
    if (value.userType() != qMetaTypeId<Ptr>())
        return Ptr();
    return value.value<Ptr>();
}

template <typename Ptr>
bool holdsPointer(QVariant const& value)
{
    return value.userType() == qMetaTypeId<Ptr>();
}

// Values of Qt's own types (integers, floats, booleans ...) pass to kernels as they are.
inline bool isBuiltInValue(QVariant const& value)
{
    return value.isValid() && value.userType() < QMetaType::User;
}
