/*
 * Hands out ids for attribute values and virtual paths from in-memory tables, filled from the
 * catalog or left empty. Each kind has a table in both directions and a counter that only rises. A
 * new value starts as pending: addValue() enters it with no holders, holdPendingValues() counts
 * each query that will insert it, and then confirmPendingValues() ends the wait or
 * releasePendingValues() counts down and forgets it. Separately, a read-write lock guards the
 * shared items and master records, but not the id tables.
 */
#include "DBIdProvider.h"

#include "AttributeValueTypes.h"
#include "ImageMediaItem.h"
#include "LogToConsole.h"

#include <QSqlQuery>
#include <QUuid>

// Lets QVariant serve as a hash key. The type matters: an int 5 and a string "5" hash differently,
// so a value must be looked up in the type it was stored in. Types without a case share hash 0 and
// are told apart by comparison alone.
uint qHash(const QVariant& value, uint seed)
{
    if (!value.isValid() || value.isNull())
        return 0;
    switch (value.userType()) {
    case QMetaType::Int:
        return ::qHash(value.toInt(), seed);
    case QMetaType::QString:
        return ::qHash(value.toString(), seed);
    case QMetaType::QByteArray:
        return ::qHash(value.toByteArray(), seed);
    case QMetaType::QUuid:
        return ::qHash(value.toUuid(), seed);
    case QMetaType::Float:
        return ::qHash(value.toFloat(), seed);
    default:
        return 0;
    }
}

DBIdProvider::DBIdProvider()
    : d(new DBIdProviderData)
{
}

DBIdProvider::DBIdProvider(QSqlDatabase main, bool load)
    : d(new DBIdProviderData)
{
    if (load)
        loadAttributeValues(main);
}

DBIdProvider::DBIdProvider(QSqlDatabase main, QSqlDatabase extra, bool load)
    : d(new DBIdProviderData)
{
    if (load) {
        loadAttributeValues(main);
        loadVirtualPaths(extra);
    }
}

void DBIdProvider::loadVirtualPaths(QSqlDatabase extra)
{
    QSqlQuery query(extra);
    query.setForwardOnly(true);
    if (!query.exec(QStringLiteral("SELECT Id, Path FROM VirtualPaths")))
        return;
    while (query.next()) {
        bool ok = false;
        const qint64 id = query.value(0).toLongLong(&ok);
        if (!ok)
            continue;
        // Raised before the path is judged, so unusable rows count too: if the highest row is 9
        // and its path is empty, the next id is still 10.
        d->nextPathId = qMax(d->nextPathId, id + 1);
        const QString text = query.value(1).toString();
        const VirtualPath path(text);
        const bool usable = path.isValid()
            && (path.schemeType() == VirtualPath::KeywordScheme || path.schemeType() == VirtualPath::CollectionScheme);
        if (!usable) {
            // An empty text is a retired id; anything else is worth a line.
            if (!text.isEmpty())
                LogToConsole(QStringLiteral("Skipping extra.db VirtualPaths Id=%1").arg(id));
            // The id stays known with an empty path: hasPathId() finds it, but no path leads back
            // to it.
            d->paths.insert(id, VirtualPath());
            continue;
        }
        d->paths.insert(id, path);
        d->pathIds.insert(path, id);
    }
}

qint64 DBIdProvider::addPath(const VirtualPath& path)
{
    const qint64 id = d->nextPathId++;
    d->pathIds.insert(path, id);
    d->paths.insert(id, path);
    return id;
}

qint64 DBIdProvider::releasePath(const VirtualPath& path)
{
    const auto found = d->pathIds.find(path);
    if (found == d->pathIds.end())
        return -1;
    const qint64 id = found.value();
    d->pathIds.erase(found);
    // Only the way from path to id is removed. The id keeps an empty entry, and adding the same
    // path later gives it a new id.
    d->paths.insert(id, VirtualPath());
    return id;
}

void DBIdProvider::forgetPath(qint64 pathId)
{
    const auto found = d->paths.find(pathId);
    if (found == d->paths.end())
        return;
    // The path may since belong to another id, or this id may be retired with an empty path; the
    // reverse entry goes only if it still names this id. It is removed first, because it is looked
    // up through the entry erased below.
    if (d->pathIds.value(found.value(), -1) == pathId)
        d->pathIds.remove(found.value());
    d->paths.erase(found);
}

void DBIdProvider::holdPendingValues(const QVariantList& valueIds)
{
    for (const QVariant& id : valueIds) {
        const auto found = d->pendingValues.find(id.toLongLong());
        // Ids that are not pending are skipped. An id listed twice counts twice, so the same list
        // has to be given when releasing.
        if (found != d->pendingValues.end())
            ++found.value();
    }
}

void DBIdProvider::confirmPendingValues(const QVariantList& valueIds)
{
    // One commit is enough, whatever the count: a later release by another query finds no pending
    // entry and leaves the value alone.
    for (const QVariant& id : valueIds)
        d->pendingValues.remove(id.toLongLong());
}

void DBIdProvider::releasePendingValues(const QVariantList& valueIds)
{
    for (const QVariant& v : valueIds) {
        const qint64 id = v.toLongLong();
        const auto found = d->pendingValues.find(id);
        // With two holders, the first failure lowers the count from 2 to 1 and the value stays;
        // the second brings it to 0 and the value is forgotten. A value that was never held is
        // forgotten at the first release.
        if (found == d->pendingValues.end() || --found.value() > 0)
            continue;
        d->pendingValues.erase(found);
        const QPair<qint64, QVariant> value = d->values.take(id);
        auto attribute = d->valueIds.find(value.first);
        // The value may have been given a newer id meanwhile, and that entry must survive.
        if (attribute != d->valueIds.end() && attribute->value(value.second, -1) == id)
            attribute->remove(value.second);
    }
}

void DBIdProvider::loadAttributeValues(QSqlDatabase main)
{
    QSqlQuery query(main);
    query.setForwardOnly(true);
    if (!query.exec(QStringLiteral("SELECT Id, AttribId, StrValue, IntValue, FloatValue FROM AttributeValues")))
        return;
    const QVector<int>& types = attributeValueTypes();
    while (query.next()) {
        const qint64 id = query.value(0).toLongLong();
        const qint64 attribute = query.value(1).toLongLong();
        if (attribute < 1 || attribute > types.size())
            continue;
        // Attribute ids start at 1 and the list at 0: attribute 3 takes its type from position 2.
        const int type = types.at(int(attribute - 1));
        QVariant value;
        if (!query.value(2).isNull()) {
            value = query.value(2).toString();
        } else {
            value = query.value(query.value(3).isNull() ? 4 : 3);
            // Gives the key the type callers look it up with. A stored 5 is read as a 64-bit
            // integer, which hashes to 0; as an int it hashes by its value, and without the
            // conversion valueId() would miss it.
            value.convert(type);
        }
        d->valueIds[attribute][value] = id;
        d->values[id] = qMakePair(attribute, value);
        d->nextValueId = qMax(d->nextValueId, id + 1);
    }
}

qint64 DBIdProvider::valueId(qint64 attributeId, const QVariant& value) const
{
    const auto attribute = d->valueIds.constFind(attributeId);
    if (attribute == d->valueIds.constEnd())
        return -1;
    return attribute->value(value, -1);
}

// Call only after valueId() returned -1: adding a known value again would point the value at the
// new id while the old id still resolves to it.
qint64 DBIdProvider::addValue(qint64 attributeId, const QVariant& value)
{
    const qint64 id = d->nextValueId++;
    d->valueIds[attributeId][value] = id;
    d->values[id] = qMakePair(attributeId, value);
    // Zero means pending with no query holding it yet; the entry itself is what isValuePending()
    // tests.
    d->pendingValues.insert(id, 0);
    return id;
}

QPair<qint64, QVariant> DBIdProvider::value(qint64 valueId) const
{
    return d->values.value(valueId, qMakePair(qint64(-1), QVariant()));
}

std::shared_ptr<ImageMediaItem> DBIdProvider::registeredItem(const QUuid& id) const
{
    QReadLocker lock(&d->registryLock);
    return d->items.value(id);
}

void DBIdProvider::registerItem(const std::shared_ptr<ImageMediaItem>& item) const
{
    // The registry holds a shared pointer, so a registered item stays alive until it is replaced
    // or the provider's shared data goes. The item must not be null, since its id is read here.
    QWriteLocker lock(&d->registryLock);
    d->items.insert(item->id(), item);
}

std::shared_ptr<MasterMediaItemData> DBIdProvider::master(const QUuid& masterId) const
{
    {
        // The common case needs only the read lock. It is released at the end of this block,
        // because taking the write lock while still holding it would deadlock.
        QReadLocker lock(&d->registryLock);
        const auto known = d->masters.constFind(masterId);
        if (known != d->masters.constEnd())
            return *known;
    }
    QWriteLocker lock(&d->registryLock);
    std::shared_ptr<MasterMediaItemData>& master = d->masters[masterId];
    // Another thread may have made the record between the two locks, so it is checked again;
    // otherwise two edits of one master could end up with different records.
    if (!master)
        master = std::make_shared<MasterMediaItemData>(masterId);
    return master;
}
