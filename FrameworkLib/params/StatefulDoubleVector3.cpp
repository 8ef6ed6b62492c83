#include "StatefulDoubleVector3.h"

#include "VariantValue.h"

int StatefulDoubleVector3::metaType()
{
    static int const type = qRegisterMetaType<StatefulDoubleVector3>("StatefulDoubleVector3");
    return type;
}

QVariant StatefulDoubleVector3::toVariant() const
{
    return QVariant(metaType(), this);
}

StatefulDoubleVector3 StatefulDoubleVector3::fromVariant(const QVariant& value)
{
    return variantValue<StatefulDoubleVector3>(value, metaType());
}
