#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QVariant>

// One lens or camera entry as the lens database stores it: the names its row
// is found by, its scrambled element and its index row. Made without the
// database, so that the entries of many files can be made ready on several
// threads and written in their order afterwards.
struct LensDatabaseRow
{
    QString maker;
    QString model;
    // A lens's crop factor text; a camera's variant, null when it has none.
    QVariant extra;
    QByteArray bytes;
    // False when the stored element would not decode again: such a row gets
    // no index row, and searches decode it (and skip it) whole.
    bool indexed = false;
    QByteArray summary;
    QStringList mounts;
};
