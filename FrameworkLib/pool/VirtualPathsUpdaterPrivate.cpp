/*
 * Turns notices about media items into signals for the pool, and writes path edits back to the
 * items. Added and removed batches are passed on at once. A path change takes two steps: the
 * notice before it makes remember() store the item with a copy, and the update notice after it
 * makes flush() send everything collected as one list. Edits made here follow the same order of
 * notice, write, notice, but carry kHandlerId, which the change and update handlers skip. The
 * pending list is shared between threads under its own mutex, while item writes take
 * PoolItemsLock.
 */
#include "VirtualPathsUpdaterPrivate.h"

#include "MediaItemPropertyID.h"
#include "PoolItemsLock.h"
#include "VirtualPaths.h"

#include <QMutexLocker>
#include <QWriteLocker>

#include <algorithm>

VirtualPathsUpdaterPrivate::VirtualPathsUpdaterPrivate(QObject* parent)
    : QObject(parent)
{
    // Queued connections look argument types up by name, so the strings match the spelling used in
    // the signal and slot declarations.
    qRegisterMetaType<PoolRequestPrivate>("PoolRequestPrivate");
    qRegisterMetaType<ChangedItems>("VirtualPathsUpdaterPrivate::ChangedItems");
}

VirtualPathsUpdaterPrivate::~VirtualPathsUpdaterPrivate()
{
    // Done here because the overrides and the pending list no longer exist once the base
    // destructors run.
    stopHandling();
}

// The unsigned subtraction checks both ends of the range at once: MPR_VirtualPaths + 2 gives 2 and
// passes, while MPR_VirtualPaths - 1 wraps to 4294967295 and fails.
bool VirtualPathsUpdaterPrivate::isVirtualPathProperty(int property)
{
    // 'exiy' (all paths), 'exiz' (keywords) and 'exi{' (collections).
    return quint32(property) - quint32(MPR_VirtualPaths) <= 2u;
}

void VirtualPathsUpdaterPrivate::prepareProcessRequest(PoolRequestPrivate request)
{
    // The signal takes a reference, so a directly connected receiver works on this method's own
    // copy and the caller's request stays as it was.
    emit doProcessRequest(request);
}

void VirtualPathsUpdaterPrivate::mediaItemsBatch(int, const MediaList& items, int batchKind)
{
    if (batchKind == ItemsAdded || batchKind == CopiesAdded)
        emit doUpdateVPSForAdded(items);
    else if (batchKind == ItemsRemoved || batchKind == CopiesRemoved)
        emit doUpdateVPSForDeleted(items);
}

void VirtualPathsUpdaterPrivate::mediaItemPropertyChanged(int origin, const MediaItemPtr& item, int property, const QVariant&)
{
    if (origin != kHandlerId && isVirtualPathProperty(property))
        remember(item);
}

void VirtualPathsUpdaterPrivate::mediaItemPropertiesChanged(int origin, const MediaItemPtr& item,
                                                            const QVector<int>& properties, const QVector<QVariant>&)
{
    if (origin == kHandlerId)
        return;
    // One matching property is enough, so the item is remembered once even when several path
    // properties change together.
    if (std::any_of(properties.begin(), properties.end(), isVirtualPathProperty))
        remember(item);
}

void VirtualPathsUpdaterPrivate::mediaItemsPropertyChanged(int origin, const MediaList& items, int property,
                                                           const QVariant&)
{
    if (origin == kHandlerId || !isVirtualPathProperty(property))
        return;
    for (const MediaItemPtr& item : items)
        remember(item);
}

void VirtualPathsUpdaterPrivate::mediaItemsPropertyValuesChanged(int origin, const MediaList& items, int property,
                                                                 const QVector<QVariant>&)
{
    mediaItemsPropertyChanged(origin, items, property, QVariant());
}

void VirtualPathsUpdaterPrivate::mediaItemAboutToBeFilled(int origin, const MediaItemPtr& item,
                                                          const MediaItemPtr& source)
{
    // A fill names no property, so the two path sets are compared and a fill that leaves them
    // equal is not collected.
    if (origin != kHandlerId && item && source && item->virtualPaths() != source->virtualPaths())
        remember(item);
}

void VirtualPathsUpdaterPrivate::mediaItemsUpdated(int origin, const MediaList&)
{
    if (origin != kHandlerId)
        flush();
}

void VirtualPathsUpdaterPrivate::mediaItemUpdated(int origin, const MediaItemPtr&)
{
    if (origin != kHandlerId)
        flush();
}

void VirtualPathsUpdaterPrivate::remember(const MediaItemPtr& item)
{
    if (!item)
        return;
    // The copy still holds the paths from before the change.
    const MediaItemPtr before = item->deepCopy();
    // The copy is made before locking, which keeps the mutex held only for the append. An item
    // changed twice before a flush gets two entries, each with its own earlier state.
    QMutexLocker locker(&m_pendingMutex);
    m_pending.append({ item, before });
}

void VirtualPathsUpdaterPrivate::flush()
{
    ChangedItems changed;
    {
        QMutexLocker locker(&m_pendingMutex);
        // The swap empties the pending list under the mutex, and the signal goes out after
        // unlocking, so a direct receiver that causes another remember() or flush() does not
        // deadlock.
        changed.swap(m_pending);
    }
    if (!changed.isEmpty())
        emit doUpdateVPSForChanged(changed);
}

void VirtualPathsUpdaterPrivate::setItemsPaths(const QList<std::pair<MediaItemPtr, VirtualPaths>>& changes)
{
    if (changes.isEmpty())
        return;
    MediaList items;
    QVector<QVariant> values;
    for (const auto& change : changes) {
        items << change.first;
        values << QVariant::fromValue(change.second);
    }
    // This must precede the write, since handlers such as remember() read the old paths from the
    // item. Entry i of values belongs to entry i of items.
    notifyItemsPropertyValuesChanged(kHandlerId, items, MPR_VirtualPaths, values);
    {
        QWriteLocker locker(&PoolItemsLock::get());
        for (const auto& change : changes)
            change.first->setVirtualPaths(change.second);
    }
    notifyItemsUpdated(kHandlerId, items);
}

void VirtualPathsUpdaterPrivate::setItemPaths(const MediaItemPtr& item, const VirtualPaths& paths)
{
    notifyPropertyChanged(kHandlerId, item, MPR_VirtualPaths, QVariant::fromValue(paths));
    {
        QWriteLocker locker(&PoolItemsLock::get());
        item->setVirtualPaths(paths);
    }
    notifyItemUpdated(kHandlerId, item);
}

MediaList VirtualPathsUpdaterPrivate::removeVirtualPathFromItems(const VirtualPath& path, const MediaList& items)
{
    QList<std::pair<MediaItemPtr, VirtualPaths>> changes;
    MediaList result;
    for (const MediaItemPtr& item : items) {
        if (!item)
            continue;
        VirtualPaths paths = item->virtualPaths();
        QSet<VirtualPath> own = paths.paths(path.schemeType());
        // Items without the path are left out of both the edit and the result: of three items with
        // two carrying it, one notice covers those two.
        if (!own.remove(path))
            continue;
        paths.setPaths(path.schemeType(), own);
        changes.append({ item, paths });
        result << item;
    }
    setItemsPaths(changes);
    return result;
}

MediaList VirtualPathsUpdaterPrivate::moveVirtualPathOnItems(const VirtualPath& from, const VirtualPath& to,
                                                            const MediaList& items)
{
    for (const MediaItemPtr& item : items) {
        if (!item)
            continue;
        VirtualPaths paths = item->virtualPaths();
        QSet<VirtualPath> own = paths.paths(from.schemeType());
        // Removing before inserting keeps the path on the item when from and to are equal. An item
        // that lacks from still receives to.
        own.remove(from);
        paths.setPaths(from.schemeType(), own);
        paths.insert(to);
        // An item whose paths come out the same, such as one that already had to but not from,
        // gets no write and no notices.
        if (paths != item->virtualPaths())
            setItemPaths(item, paths);
    }
    return items;
}

MediaList VirtualPathsUpdaterPrivate::copyVirtualPathToItems(const VirtualPath& to, const MediaList& items)
{
    MediaList result;
    for (const MediaItemPtr& item : items) {
        if (!item || item->virtualPaths().contains(to, VirtualPaths::ExactMatch))
            continue;
        VirtualPaths paths = item->virtualPaths();
        paths.insert(to);
        if (paths != item->virtualPaths())
            setItemPaths(item, paths);
        result << item;
    }
    return result;
}
