#pragma once

#include <QVariant>

// The T that value holds or converts to, where type is T's registered meta
// type; T() when it does neither.
template <class T>
T variantValue(const QVariant& value, int type)
{
    if (value.userType() == type)
        return *static_cast<const T*>(value.constData());
    QVariant copy(value);
    if (copy.isValid() && copy.canConvert(type) && copy.convert(type))
        return *static_cast<const T*>(copy.constData());
    return T();
}
