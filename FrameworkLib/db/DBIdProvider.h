#pragma once

#include <QHash>
#include <QPair>
#include <QSharedData>
#include <QSqlDatabase>
#include <QVariant>

uint qHash(const QVariant& value, uint seed);

// The ids the program gives catalog rows itself, before the rows are
// written: attribute values (AttributeValues), both ways, with the next free
// id. Explicitly shared: copies see each other's changes. Changed only on
// the thread that runs the catalog operations.
class DBIdProvider
{
public:
    DBIdProvider();
    // Filled from the catalog's AttributeValues rows when load is true.
    DBIdProvider(QSqlDatabase main, bool load);

    void loadAttributeValues(QSqlDatabase main);

    // The id of a value of an attribute; -1 when unknown.
    qint64 valueId(qint64 attributeId, const QVariant& value) const;
    // A new id for a value the provider does not know yet (the next free id).
    qint64 addValue(qint64 attributeId, const QVariant& value);
    // (attribute id, value) of a value id; attribute -1 when unknown.
    QPair<qint64, QVariant> value(qint64 valueId) const;
    qint64 nextValueId() const { return d->nextValueId; }
    int valueCount() const { return d->values.size(); }

private:
    struct Data : QSharedData
    {
        QHash<qint64, QHash<QVariant, qint64>> valueIds;
        QHash<qint64, QPair<qint64, QVariant>> values;
        qint64 nextValueId = 0;
    };
    QExplicitlySharedDataPointer<Data> d;
};
