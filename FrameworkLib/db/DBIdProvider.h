#pragma once

#include <QHash>
#include <QReadWriteLock>
#include <QUuid>
#include <QPair>
#include <QSharedData>
#include <QSqlDatabase>
#include <QVariant>

#include <memory>

class ImageMediaItem;

uint qHash(const QVariant& value, uint seed);

// The ids the program gives catalog rows itself, before the rows are
// written: attribute values (AttributeValues), both ways, with the next free
// id. Explicitly shared: copies see each other's changes. The id tables are
// changed only on the thread that runs the catalog operations.
//
// It also holds the registry of loaded items, so that every load of one
// edit gives the same item; the registry may be used from any thread.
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

    // The item loaded earlier under this id; null when none.
    std::shared_ptr<ImageMediaItem> registeredItem(const QUuid& id) const;
    // Registers an item under its id, replacing an earlier one.
    void registerItem(const std::shared_ptr<ImageMediaItem>& item) const;

private:
    struct Data : QSharedData
    {
        QHash<qint64, QHash<QVariant, qint64>> valueIds;
        QHash<qint64, QPair<qint64, QVariant>> values;
        qint64 nextValueId = 0;
        QReadWriteLock registryLock;
        QHash<QUuid, std::shared_ptr<ImageMediaItem>> items;
    };
    QExplicitlySharedDataPointer<Data> d;
};
