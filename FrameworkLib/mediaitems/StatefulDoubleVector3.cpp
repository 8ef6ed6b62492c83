/*
 * Packs the vector into a QVariant and reads it back, with the meta type registered once on first
 * use; a variant that does not convert gives a default vector.
 */
#include "StatefulDoubleVector3.h"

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
    int const type = metaType();
    if (value.userType() == type)
        return *static_cast<const StatefulDoubleVector3*>(value.constData());
    // The conversion rewrites the variant it is called on, hence the copy.
    QVariant copy(value);
    if (copy.isValid() && copy.canConvert(type) && copy.convert(type))
        return *static_cast<const StatefulDoubleVector3*>(copy.constData());
    return StatefulDoubleVector3();
}
