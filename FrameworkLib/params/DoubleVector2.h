#pragma once

#include <QMetaType>
#include <QVariant>

// A point or pair of doubles, such as a white point (x, y), in a QVariant
// of the meta type "DoubleVector2".
struct DoubleVector2
{
    double x = 0.0;
    double y = 0.0;

    // The meta type id, registered on first use.
    static int metaType();
    QVariant toVariant() const;
};

Q_DECLARE_METATYPE(DoubleVector2)
