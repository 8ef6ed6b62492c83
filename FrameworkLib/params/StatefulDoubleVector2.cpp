/*
 * Stores the two-component value in a QVariant and reads it back, both under one metatype id that
 * is registered on first use.
 */
#include "StatefulDoubleVector2.h"

#include "VariantValue.h"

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
    return variantValue<StatefulDoubleVector2>(value, metaType());
}
