/*
 * Wraps the pair in a QVariant under an id registered once.
 */
#include "DoubleVector2.h"

int DoubleVector2::metaType()
{
    // The static local runs the registration once, even with concurrent first calls.
    static int const type = qRegisterMetaType<DoubleVector2>("DoubleVector2");
    return type;
}

QVariant DoubleVector2::toVariant() const
{
    return QVariant(metaType(), this);
}
