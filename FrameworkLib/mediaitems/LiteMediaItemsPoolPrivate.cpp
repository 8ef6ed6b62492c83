/*
 * Serves one flat in-memory list of media items as a pool: a folder query registers its watcher
 * and gets the whole list, whatever folder was asked for. A read-write lock guards the list while
 * it is copied or extended.
 */
#include "LiteMediaItemsPoolPrivate.h"

LiteMediaItemsPoolPrivate::LiteMediaItemsPoolPrivate()
{
    s_noDatabase = true;
}

QPair<MediaList, bool> LiteMediaItemsPoolPrivate::folderMediaItems(const QString& folder, bool recursive, bool,
                                                                   MediaItemsWatcher* watcher)
{
    watch(watcher, VirtualPath::parseFolder(folder), recursive, false);
    QReadLocker locker(&m_itemsLock);
    return { m_items, false };
}

void LiteMediaItemsPoolPrivate::addVirtualCopy(QObject*, const MediaItemPtr& copy)
{
    if (!copy)
        return;
    {
        QWriteLocker locker(&m_itemsLock);
        m_items.append(copy);
    }
    // Announced after the lock is released: a direct receiver may read the pool.
    emit mediaItemAdded(copy);
}

void LiteMediaItemsPoolPrivate::addVirtualCopies(QObject*, const MediaList& copies)
{
    // Each copy is locked and announced separately, so a query in between can see part of the
    // batch; null entries are skipped.
    for (const MediaItemPtr& copy : copies)
        addVirtualCopy(nullptr, copy);
}
