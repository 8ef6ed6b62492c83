#pragma once

#include "SearchValue.h"

#include <QList>
#include <QPair>
#include <QString>

// The stored text of a query of property criteria: a header line
// "0:<major>.<minor>&<mode>" ('*' mode 0, '+' mode 1, '!' any other) and one
// line "<property>:<value text>" per criterion, joined by line feeds; no
// criteria give a null text. Reading is lenient: without the "0:" header
// there are no criteria, a bad version keeps 0.1, a line without ':' or of
// property -1 is passed over, and a property that is no number reads as 0.
struct QueryTextForm
{
    int major = 0;
    int minor = 1;
    int mode = 1;
    QList<QPair<qint64, SearchValue>> terms;

    QString encode() const;
    static QueryTextForm decode(const QString& text);
};
