#pragma once

#include <QMetaType>
#include <QVariant>

// Two doubles that may be unknown: state 1 means set, 0 not set.
struct StatefulDoubleVector2
{
    double x = 0.0;
    double y = 0.0;
    int state = 0;

    bool isSet() const { return state == 1; }

    static int metaType();  // "StatefulDoubleVector2", registered on first use
    QVariant toVariant() const;
    // The value the variant holds or converts to; the unset default when it
    // does neither.
    static StatefulDoubleVector2 fromVariant(const QVariant& value);
};

Q_DECLARE_METATYPE(StatefulDoubleVector2)
