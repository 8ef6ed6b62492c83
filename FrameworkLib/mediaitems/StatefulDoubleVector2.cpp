/*
 * Moves the vector into and out of a QVariant under a meta type registered on the first call to
 * metaType(); a value that cannot be converted yields a default vector.
 */
#include "StatefulDoubleVector2.h"

int StatefulDoubleVector2::metaType()
{
    static int const type = qRegisterMetaType<StatefulDoubleVector2>("StatefulDoubleVector2");
    return type;
}

QVariant StatefulDoubleVector2::toVariant() const
{
    return QVariant(metaType(), this);
}

StatefulDoubleVector2 StatefulDoubleVector2::fromVariant(const QVariant& value)
{
    int const type = metaType();
    if (value.userType() == type)
        return *static_cast<const StatefulDoubleVector2*>(value.constData());
    // convert() changes the variant in place, so it needs a copy.
    QVariant copy(value);
    if (copy.isValid() && copy.canConvert(type) && copy.convert(type))
        return *static_cast<const StatefulDoubleVector2*>(copy.constData());
    return StatefulDoubleVector2();
}
