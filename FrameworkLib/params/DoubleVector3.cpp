/*
 * Wraps the three doubles in a QVariant under an id registered once.
 */
#include "DoubleVector3.h"

int DoubleVector3::metaType()
{
    static int const type = qRegisterMetaType<DoubleVector3>("DoubleVector3");
    return type;
}

QVariant DoubleVector3::toVariant() const
{
    // QVariant copies the object behind the pointer, so the result outlives it.
    return QVariant(metaType(), this);
}
