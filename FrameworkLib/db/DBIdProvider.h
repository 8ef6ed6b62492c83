#pragma once

#include <QHash>
#include <QReadWriteLock>
#include <QUuid>
#include <QPair>
#include <QSharedData>
#include <QSqlDatabase>
#include <QVariant>

#include <memory>

#include "VirtualPath.h"

class ImageMediaItem;
class MasterMediaItemData;

uint qHash(const QVariant& value, uint seed);

// The ids the program gives catalog rows itself, before the rows are
// written: attribute values (AttributeValues) and virtual paths
// (VirtualPaths), both ways, with the next free id of each. Explicitly
// shared: copies see each other's changes. The id tables are changed only on
// the thread that runs the catalog operations.
//
// A value id stays pending from its allocation until a query that inserts
// its row commits; while pending, every item that refers to it inserts the
// row as well (ignored when present), so no item depends on another's
// query. A pending id whose every query failed is forgotten again; the next
// id never goes back, so a forgotten id is not given twice.
//
// It also holds the registry of loaded items, so that every load of one
// edit gives the same item; the registry may be used from any thread.
class DBIdProvider
{
public:
    DBIdProvider();
    // Filled from the catalog's AttributeValues rows when load is true.
    DBIdProvider(QSqlDatabase main, bool load);
    // Filled from both catalog files when load is true.
    DBIdProvider(QSqlDatabase main, QSqlDatabase extra, bool load);

    void loadAttributeValues(QSqlDatabase main);
    // Keyword and collection paths of the VirtualPaths rows; every row, read
    // or not, raises the next free id, so a retired id is not given again.
    void loadVirtualPaths(QSqlDatabase extra);

    // The id of a value of an attribute; -1 when unknown.
    qint64 valueId(qint64 attributeId, const QVariant& value) const;
    // A new id for a value the provider does not know yet (the next free id).
    qint64 addValue(qint64 attributeId, const QVariant& value);
    // (attribute id, value) of a value id; attribute -1 when unknown.
    QPair<qint64, QVariant> value(qint64 valueId) const;
    qint64 nextValueId() const { return d->nextValueId; }
    int valueCount() const { return d->values.size(); }

    // Whether the value's row may not be in the catalog yet.
    bool isValuePending(qint64 valueId) const { return d->pendingValues.contains(valueId); }
    // A query that inserts these values' rows was handed to the catalog.
    void holdPendingValues(const QVariantList& valueIds);
    // That query committed: the rows are in the catalog.
    void confirmPendingValues(const QVariantList& valueIds);
    // That query failed: values no other query will insert are forgotten.
    void releasePendingValues(const QVariantList& valueIds);

    // The id of a path; -1 when unknown.
    qint64 pathId(const VirtualPath& path) const { return d->pathIds.value(path, -1); }
    // The path of an id: null when unknown, empty (unknown scheme) when retired.
    VirtualPath path(qint64 pathId) const { return d->paths.value(pathId); }
    bool hasPathId(qint64 pathId) const { return d->paths.contains(pathId); }
    qint64 nextPathId() const { return d->nextPathId; }
    // A new id for a path the provider does not know yet.
    qint64 addPath(const VirtualPath& path);
    // Retires a known path: its id stays taken; -1 when unknown.
    qint64 releasePath(const VirtualPath& path);
    // Forgets a path whose row could not be written, so that its next use
    // gives it a new id and writes it again.
    void forgetPath(qint64 pathId);

    // The item loaded earlier under this id; null when none.
    std::shared_ptr<ImageMediaItem> registeredItem(const QUuid& id) const;
    // Registers an item under its id, replacing an earlier one.
    void registerItem(const std::shared_ptr<ImageMediaItem>& item) const;
    // The master record of a master id, made on first use, so that every
    // loaded edit of one master shares it.
    std::shared_ptr<MasterMediaItemData> master(const QUuid& masterId) const;

private:
    struct DBIdProviderData : QSharedData
    {
        QHash<qint64, QHash<QVariant, qint64>> valueIds;
        QHash<qint64, QPair<qint64, QVariant>> values;
        qint64 nextValueId = 0;
        QHash<qint64, int> pendingValues;
        QHash<VirtualPath, qint64> pathIds;
        QHash<qint64, VirtualPath> paths;
        qint64 nextPathId = 0;
        QReadWriteLock registryLock;
        QHash<QUuid, std::shared_ptr<ImageMediaItem>> items;
        QHash<QUuid, std::shared_ptr<MasterMediaItemData>> masters;
    };
    QExplicitlySharedDataPointer<DBIdProviderData> d;
};
