#pragma once

#include <QMetaType>
#include <QVariant>

// Three doubles, such as a camera neutral, in a QVariant of the meta type
// "DoubleVector3".
struct DoubleVector3
{
    double x = 0.0;
    double y = 0.0;
    double z = 0.0;

    static int metaType();
    QVariant toVariant() const;
};

Q_DECLARE_METATYPE(DoubleVector3)
