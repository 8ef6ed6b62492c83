#pragma once

#include <QMetaType>
#include <QVariant>

// Three doubles that may be unknown: state 1 means set, 0 not set. The
// components of an unset value are 0.
struct StatefulDoubleVector3
{
    double x = 0.0;
    double y = 0.0;
    double z = 0.0;
    int state = 0;

    bool isSet() const { return state == 1; }

    static int metaType();  // "StatefulDoubleVector3", registered on first use
    QVariant toVariant() const;
    static StatefulDoubleVector3 fromVariant(const QVariant& value);
};

Q_DECLARE_METATYPE(StatefulDoubleVector3)
