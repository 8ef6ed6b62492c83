/*
 * Turns one catalog change into command objects and carries the notices they share.
 * createOperations picks the operation classes by kind and assigns or releases virtual path ids on
 * the way, so making the list already touches the id provider. Once started, an operation hands
 * its queries to DBManager through execQuery or execQueryGroup, which also mark it running;
 * notifyDone and notifyCanceled take that mark away, and runSync waits on it. The operations must
 * be started in list order, since later ones may rely on rows the earlier ones write.
 */
#include "DBOp.h"

#include "DBIdProvider.h"
#include "DBManager.h"
#include "DBOpAddMediaItems.h"
#include "DBOpAddVirtualPaths.h"
#include "DBOpDeleteVirtualPathEdits.h"
#include "DBOpDeleteVirtualPaths.h"
#include "DBOpDeleteVirtualPathsParamsType.h"
#include "DBUtil.h"
#include "DBOpDeleteFolders.h"
#include "DBOpMoveAllMediaItems.h"
#include "DBOpMoveAllParamsType.h"
#include "DBOpUpdateMedias.h"
#include "DBOpDeleteMediaItems.h"
#include "DBOpMoveMediaItems.h"
#include "DBOpUnwritableChange.h"
#include "DBOpUpdateEditFields.h"
#include "DBOpUpdateEditFieldsParamsType.h"
#include "DBOpUpdateEdits.h"
#include "DBOpUpdateMediaFiles.h"
#include "DBOpUpdateSidecars.h"
#include "DBQuery.h"
#include "DBQueryGroup.h"

#include <QCoreApplication>

DBOp::DBOp(QObject* parent)
    : QObject(parent)
{
    qRegisterMetaType<DBOp*>("DBOp*");
    qRegisterMetaType<DBOpUpdateEditFieldsParamsType>("DBOpUpdateEditFieldsParamsType");
    qRegisterMetaType<DBOpDeleteVirtualPathsParamsType>("DBOpDeleteVirtualPathsParamsType");
    VirtualPaths::registerMetaTypes();
}

void DBOp::execQueryGroup(const DBQueryGroup& group)
{
    // An empty group has no query whose end could report back, so both notices are sent here.
    // done() then comes before start() returns, so receivers must be connected before the start.
    if (group.isEmpty()) {
        notifyStarted();
        notifyDone();
        return;
    }
    DBManager::execQueryGroup(group);
    notifyStarted();
}

void DBOp::execQuery(const DBQuery& query)
{
    DBManager::execQuery(query);
    notifyStarted();
}

void DBOp::notifyStarted()
{
    // Set before the signal, so a slot on started() already sees isRunning() as true.
    m_running = true;
    emit started();
}

void DBOp::notifyDone()
{
    // Cleared before the signal, so a slot on done() can rely on isRunning() being false.
    m_running = false;
    emit done(this);
}

void DBOp::notifyCanceled()
{
    // A cancel before the start, after the end or for a second time emits nothing.
    if (!m_running)
        return;
    m_running = false;
    emit canceled();
}

void DBOp::runSync(DBOp* op)
{
    op->start();
    // The mark must be set by the time start() returns, or the wait ends at once. Other events of
    // this thread are delivered here too, so unrelated slots can run before the call returns.
    while (op->isRunning())
        QCoreApplication::processEvents();
}

void DBOp::runAllSync(const QList<DBOp*>& ops)
{
    for (DBOp* op : ops)
        runSync(op);
}

namespace {

// The parameter record of an extra value: held as it is, or converted; a
// value that does not convert gives an empty record.
template <typename T>
T extraValue(const QVariant& extra)
{
    if (extra.userType() == qMetaTypeId<T>())
        return extra.value<T>();
    // convert() changes the variant in place, so it works on a copy.
    QVariant converted = extra;
    if (!converted.convert(qMetaTypeId<T>()))
        return T();
    return converted.value<T>();
}

} // namespace

QList<DBOp*> DBOp::createOperations(DBIdProvider& ids, DBOperationType kind, const MediaList& items,
                                    const QVariant& extra, QObject* parent)
{
    QList<DBOp*> ops;
    if (kind == DBOpAdd || kind == DBOpUpdateEdit || kind == DBOpUpdateFields) {
        // The paths exist before the items refer to them.
        QList<qint64> newIds;
        VirtualPathList newPaths;
        DBUtil::assignVirtualPathIds(items, ids, newIds, newPaths);
        if (!newIds.isEmpty())
            ops << new DBOpAddVirtualPaths(ids, newIds, newPaths, parent);
    }
    switch (kind) {
    case DBOpAdd: {
        // Masters go first because a virtual copy finds its media file through its master's edit
        // row: copy, master becomes master, copy. A null item goes with the copies.
        MediaList ordered;
        for (const MediaItemPtr& item : items) {
            if (item && item->isMaster())
                ordered << item;
        }
        for (const MediaItemPtr& item : items) {
            if (!item || !item->isMaster())
                ordered << item;
        }
        ops << new DBOpAddMediaItems(ids, ordered, parent);
        break;
    }
    case DBOpMarkDeleted:
    case DBOpDeleteEdit:
    case DBOpPurge:
        // A purge with an extra value is about folders: a bool, true or false, deletes them, and
        // another type leaves the list empty.
        if (kind == DBOpPurge && !extra.isNull()) {
            if (extra.userType() == QMetaType::Bool)
                ops << new DBOpDeleteFolders(items, parent);
            break;
        }
        // The offset tells the three deletions apart, 0 being DBOpMarkDeleted, so the order of
        // these enumerators matters.
        ops << new DBOpDeleteMediaItems(DBIdProvider(), uniqueMediaItems(items), kind - DBOpMarkDeleted, parent);
        break;
    case DBOpUpdateMedia:
        ops << new DBOpUpdateMedias(ids, uniqueMediaItems(items), parent);
        break;
    case DBOpMoveAll: {
        const DBOpMoveAllParamsType params = extra.value<DBOpMoveAllParamsType>();
        if (!params.fromFolders.isEmpty())
            ops << new DBOpMoveAllMediaItems(params.fromFolders, params.toFolders, parent);
        break;
    }
    case DBOpUpdateEdit:
        ops << new DBOpUpdateEdits(ids, uniqueMediaItems(items), parent);
        break;
    case DBOpUpdateFields: {
        const auto fields = extraValue<DBOpUpdateEditFieldsParamsType>(extra);
        // Like every write of items: one answer per item, from its last copy.
        if (fields.isEmpty() && !items.isEmpty())
            ops << new DBOpUnwritableChange(kind, uniqueMediaItems(items), QStringLiteral("the change names no field"),
                                            parent);
        else if (!fields.isEmpty())
            ops << new DBOpUpdateEditFields(ids, uniqueMediaItems(items), fields, parent);
        break;
    }
    case DBOpUpdateSidecar:
        ops << new DBOpUpdateSidecars(DBIdProvider(), uniqueMediaItems(items), parent);
        break;
    case DBOpUpdateFile:
        ops << new DBOpUpdateMediaFiles(DBIdProvider(), uniqueMediaItems(items), parent);
        break;
    case DBOpMove:
        ops << new DBOpMoveMediaItems(DBIdProvider(), uniqueMediaItems(items), parent);
        break;
    case DBOpDeletePaths: {
        const QList<qint64> released =
            DBUtil::releaseVirtualPathIds(ids, extraValue<DBOpDeleteVirtualPathsParamsType>(extra));
        if (!released.isEmpty()) {
            ops << new DBOpDeleteVirtualPathEdits(released, parent);
            ops << new DBOpDeleteVirtualPaths(released, parent);
        }
        break;
    }
    default:
        ops << new DBOpUnwritableChange(kind, items, QStringLiteral("the catalog knows no such change"), parent);
        break;
    }
    return ops;
}
