/*
 * Keeps cache jobs away from folders and files that other work has locked. A folder lock aborts
 * the running jobs it covers and waits for them and for background work; the ticket is granted
 * once its list of waits is empty. Releasing the lock restarts the process timer so held-back
 * entries can run. File and single-folder locks are simpler: they record what is locked, abort
 * running jobs and drop queued ones.
 */
#include "MediaCache.h"

#include "DiskPrecachingThread.h"

#include <QDir>
#include <QFileInfo>

namespace {

QString withTrailingSlash(const QString& folder)
{
    if (folder.isEmpty() || folder.endsWith(QLatin1Char('/')))
        return folder;
    return folder + QLatin1Char('/');
}

// Falls back to the file path when the item has no folder; the closing slash makes results
// comparable with lock folders.
QString folderOf(const ImageMediaItem& item)
{
    if (!item.folder().isEmpty())
        return withTrailingSlash(item.folder());
    return withTrailingSlash(QFileInfo(item.filePath()).path());
}

bool sideCovers(const QString& side, bool recursive, const QString& folder)
{
    if (side.isEmpty())
        return false;
    // The slash keeps a recursive lock on /a/b from covering /a/bc, which a bare prefix test would
    // match.
    const QString key = withTrailingSlash(side);
    return recursive ? folder.startsWith(key) : folder == key;
}

}  // namespace

bool MediaCache::isFolderFree(const ImageMediaItem& item, const RequestClient* client) const
{
    // The cache only reads: a folder is free unless a lock that was passed to
    // the cache holds it, or holds a folder above it recursively.
    if (!locker)
        return true;
    // Picks out locks held by the asking client itself; without a client it matches none.
    const void* const work = client;
    return !locker->folderConflicts(folderOf(item), false, true, [work](const DualFolderLockData& data) {
        return work && data.holderWork == work;
    });
}

bool MediaCache::coversFolder(const DualFolderLockData& data, const QString& folder)
{
    if (folder.isEmpty())
        return false;
    const QString key = withTrailingSlash(folder);
    return sideCovers(data.sourceFolder, data.sourceRecursive, key)
        || sideCovers(data.destinationFolder, data.destinationRecursive, key);
}

// Collects the numbers of everything the lock must wait for. With nothing to wait for it is
// granted at once, otherwise the ticket is parked for grantReadyLocks.
void MediaCache::lock(const LockTicketPtr<DualFolderLockData>& ticket)
{
    QList<int> waits = waitsOfBackgroundWork(ticket->data);
    for (const MediaCacheJobEntry& entry : qAsConst(m_running)) {
        if (!coversFolder(ticket->data, folderOf(*entry.item)))
            continue;
        // The holder's own renders go on under its lock.
        if (entry.client && ticket->data.holderWork == static_cast<const void*>(entry.client))
            continue;
        waits.append(entry.request.requestNumber);
        // Jobs stopped by a lock run again once the folders are free.
        if (!entry.aborted())
            entry.requeueOnAbort->store(true);
        entry.abortDelegate->SetAbortRequested(true);
    }
    if (waits.isEmpty()) {
        locker->lockDone(ticket);
        return;
    }
    m_pendingLocks.insert(ticket.get(), waits);
    m_pendingTickets.insert(ticket.get(), ticket);
}

void MediaCache::unlock(const LockTicketPtr<DualFolderLockData>& ticket)
{
    // A ticket released while still waiting must leave both maps, or it would be granted later.
    m_pendingLocks.remove(ticket.get());
    m_pendingTickets.remove(ticket.get());
    locker->unlockDone(ticket);
    // Entries held back by the lock may run now.
    if (!m_stopped && !m_processTimer.isActive())
        m_processTimer.start();
}

void MediaCache::grantReadyLocks()
{
    for (auto it = m_pendingLocks.begin(); it != m_pendingLocks.end();) {
        if (!it->isEmpty()) {
            ++it;
            continue;
        }
        // The ticket is taken out while the iterator still supplies its key; erasing comes after
        // and returns the next position.
        const LockTicketPtr<DualFolderLockData> ticket = m_pendingTickets.take(it.key());
        it = m_pendingLocks.erase(it);
        if (ticket)
            locker->lockDone(ticket);
    }
}

void MediaCache::diskCachingThreadDone()
{
    if (!m_pendingLocks.isEmpty()) {
        // In the wait lists 0 stands for the background disk work, as opposed to a request number.
        for (QList<int>& waits : m_pendingLocks)
            waits.removeAll(0);
        grantReadyLocks();
    }
    if (m_diskPrecacher && !m_diskPrecacher->isRunning())
        m_diskPrecacher->setItem(nullptr);
    if (!m_stopped && !m_processTimer.isActive())
        m_processTimer.start();
}

bool MediaCache::isFileLocked(const QString& path) const
{
    if (m_lockedPaths.contains(path))
        return true;
    // Compares as QDir, so a trailing slash makes no difference. Subfolders of the locked folder
    // are not included.
    return !m_lockedFolder.isEmpty() && QDir(QFileInfo(path).path()) == QDir(m_lockedFolder);
}

// Replaces the earlier set, so an empty set releases all files. abortedAny is only ever raised, so
// the caller must initialise it.
void MediaCache::lockFiles(const QSet<QString>& paths, bool& abortedAny)
{
    m_lockedPaths = paths;
    auto locked = [&paths](const MediaCacheJobEntry& entry) { return paths.contains(entry.item->filePath()); };
    for (const MediaCacheJobEntry& entry : qAsConst(m_running)) {
        if (locked(entry)) {
            abortJob(entry);
            abortedAny = true;
        }
    }
    removeQueuedWhere(locked);
}

void MediaCache::lockFolder(const QString& folder, bool& abortedAny)
{
    m_lockedFolder = folder;
    // An empty folder lifts the lock, and no job needs to be stopped for that.
    if (folder.isEmpty())
        return;
    const QDir locked(folder);
    auto inFolder = [&locked](const MediaCacheJobEntry& entry) {
        return QDir(QFileInfo(entry.item->filePath()).path()) == locked;
    };
    for (const MediaCacheJobEntry& entry : qAsConst(m_running)) {
        if (inFolder(entry)) {
            abortJob(entry);
            abortedAny = true;
        }
    }
    removeQueuedWhere(inFolder);
}
