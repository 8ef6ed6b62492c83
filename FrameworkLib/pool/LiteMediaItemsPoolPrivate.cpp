/*
 * Keeps the handed-in items in one list behind a read-write lock; additions are announced by
 * signal, removals are returned to the caller.
 */
#include "LiteMediaItemsPoolPrivate.h"

#include <QSet>

LiteMediaItemsPoolPrivate::LiteMediaItemsPoolPrivate()
{
    s_noDatabase = true;
}

QPair<MediaList, bool> LiteMediaItemsPoolPrivate::folderMediaItems(const QString& folder, bool recursive, bool,
                                                                   MediaItemsWatcher* watcher)
{
    // Watching starts before the list is read: the other way round, an item appended in between
    // could be in neither the answer nor a notice.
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
    for (const MediaItemPtr& copy : copies)
        addVirtualCopy(nullptr, copy);
}

MediaList LiteMediaItemsPoolPrivate::removeVirtualCopies(QObject*, const MediaList& copies)
{
    const QSet<QUuid> ids = mediaItemIds(copies);
    MediaList removed;
    QWriteLocker locker(&m_itemsLock);
    // Backwards, so that taking an item moves none still to be visited; prepend restores the
    // list's order: B and D taken from A, B, C, D come back as B, D.
    for (int i = m_items.size() - 1; i >= 0; --i) {
        if (m_items.at(i) && ids.contains(m_items.at(i)->id()))
            removed.prepend(m_items.takeAt(i));
    }
    return removed;
}
