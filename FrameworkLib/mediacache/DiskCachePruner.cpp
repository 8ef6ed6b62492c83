/*
 * Each pass lists the cache folder once and works from that snapshot: orphans leave it first, the
 * byte count is rebuilt from the rest, the lowest-scored files are deleted, and the invalidated
 * items' files go last. Other threads hand over owners and invalid entries under m_mutex; the pass
 * takes them out under the lock and does its file work unlocked. A stop request ends the pass
 * early, without the closing signal.
 */
#include "DiskCachePruner.h"

#include <QDir>
#include <QFile>
#include <QMultiMap>
#include <QMutexLocker>

#include <algorithm>
#include <utility>

#include "DiskCache.h"
#include "LogToConsole.h"
#include "PlatformHelpers.h"

namespace
{
FileExtensionFilter cacheFileFilter()
{
    QSet<QString> extensions = FileExtensionFilter::supportedExtensions();
    // Added by hand because the cache's own file names end in .dng; in a set a second insert
    // changes nothing.
    extensions.insert(QStringLiteral("dng"));
    return FileExtensionFilter(false, extensions);
}
}  // namespace

DiskCachePruner::DiskCachePruner(DiskCache* cache) : m_cache(cache)
{
    setObjectName(QStringLiteral("DiskCachePruner"));
}

DiskCachePruner::~DiskCachePruner()
{
    // The request must come before the wait, or the destructor would sit through a whole run.
    requestStop();
    wait();
}

void DiskCachePruner::setInvalidEntries(const QHash<QUuid, QDateTime>& entries)
{
    QMutexLocker locker(&m_mutex);
    m_invalidEntries = entries;
}

bool DiskCachePruner::setItemOwners(ItemOwners owners, const QDateTime& writtenBefore)
{
    QMutexLocker locker(&m_mutex);
    m_owners = std::move(owners);
    m_ownersBefore = writtenBefore;
    // Read under the lock that stored the owners, so it agrees with ownersLeft(): either the run
    // still sees them, or the caller gets false and has to start one.
    return m_takesOwners;
}

void DiskCachePruner::willStart()
{
    QMutexLocker locker(&m_mutex);
    // Covers the gap between start() and the first lines of run(), in which owners would otherwise
    // be refused.
    m_takesOwners = true;
}

bool DiskCachePruner::ownersLeft()
{
    QMutexLocker locker(&m_mutex);
    // Testing for owners and lowering the flag form one locked step; owners arriving just
    // afterwards are answered with false. After a stop they stay stored for a later run.
    m_takesOwners = bool(m_owners) && !stopRequested();
    return m_takesOwners;
}

void DiskCachePruner::removeOrphans(QVector<Util::FileEntry>& listing, const ItemOwners& owners,
                                    const QDateTime& writtenBefore)
{
    QSet<QUuid> owned;
    // On false the set may be incomplete, and deleting by it could take files of live items.
    if (!owners(owned)) {
        LogToConsole(QStringLiteral("Disk cache: the items' owner cannot tell its items; no file is taken for "
                                    "an orphan"));
        return;
    }
    QSet<QUuid> orphans;
    int removed = 0;
    // Backwards, so that removeAt(i) shifts only entries already visited.
    for (int i = listing.size() - 1; i >= 0; --i) {
        const Util::FileEntry& entry = listing.at(i);
        // "{uuid} <key>.dng"; a file of another name is none of the cache's.
        const QUuid id(entry.path.fileName().section(QLatin1Char(' '), 0, 0));
        // A name that does not start with an id gives a null one. A file written exactly at
        // writtenBefore is kept.
        if (id.isNull() || owned.contains(id) || !(entry.modified < writtenBefore))
            continue;
        if (QFile::remove(entry.path.toString())) {
            orphans.insert(id);
            ++removed;
            // Only a deleted file leaves the listing; one that could not be removed is still
            // counted by prune(). The reference entry is stale from here on.
            listing.removeAt(i);
        }
    }
    if (removed > 0)
        LogToConsole(QStringLiteral("Disk cache: removed %1 files of %2 items that no item owns any more")
                         .arg(removed)
                         .arg(orphans.size()));
}

float DiskCachePruner::scoreOf(qint64 sizeBytes, qint64 ageSeconds)
{
    const float age = float(ageSeconds);
    const float size = float(sizeBytes);
    // For example, 129600 s (a day and a half) gives 50 and 1 MiB gives 80, so the file scores
    // 130.
    const float ageScore = std::clamp(100.0f - 100.0f * age / float(kFullAgeSeconds), 0.0f, 100.0f);
    const float sizeScore = std::clamp(100.0f - 100.0f * size / float(kFullSizeBytes), 0.0f, 200.0f);
    return ageScore + sizeScore;
}

void DiskCachePruner::run()
{
    {
        QMutexLocker locker(&m_mutex);
        m_takesOwners = true;
    }
    // Owners told while a pass runs, after it asked, get a pass of their
    // own before the run ends: none waits for a later trigger.
    do
        prune();
    while (ownersLeft());
}

void DiskCachePruner::prune()
{
    if (stopRequested())
        return;
    const QString folder = m_cache->folder();
    if (!QDir(folder).exists()) {
        emit doneWithDiskCAchePrunning();
        return;
    }

    QVector<Util::FileEntry> listing;
    listFolderEntriesNative(QDir(folder).absolutePath(), cacheFileFilter(),
                            [&listing](const Util::FileEntry& entry) { listing.append(entry); }, nullptr);
    const QDateTime now = QDateTime::currentDateTime();

    ItemOwners owners;
    QDateTime ownersBefore;
    {
        QMutexLocker locker(&m_mutex);
        // Emptying m_owners makes this the only pass that asks them, and the callback then runs
        // without the lock.
        owners = std::exchange(m_owners, ItemOwners());
        ownersBefore = m_ownersBefore;
    }
    if (owners)
        removeOrphans(listing, owners, ownersBefore);

    // removeOrphans() leaves the byte count alone, so the recount has to follow it.
    m_cache->resetUsedBytes();
    // Every file of one score is a candidate, so equal scores do not keep
    // the folder above its target.
    QMultiMap<float, int> candidates;
    quint64 total = 0;
    for (int i = 0; i < listing.size(); ++i) {
        const Util::FileEntry& entry = listing.at(i);
        // A negative size would wrap to a huge unsigned number; the subtractions below clamp the
        // same way, so both sides match.
        total += quint64(std::max<qint64>(0, entry.size));
        candidates.insert(scoreOf(entry.size, entry.modified.secsTo(now)), i);
    }
    m_cache->addUsedBytes(total);

    // Deleting starts above the target, not at the limit: with a limit of 1000 bytes, 601 are
    // already too many.
    const float threshold = kTarget * float(m_cache->maxBytes());
    if (float(m_cache->usedBytes()) > threshold) {
        // The map is sorted by rising score, so the least worth keeping goes first. A failed
        // removal subtracts nothing and the loop moves on.
        for (auto it = candidates.cbegin(); it != candidates.cend(); ++it) {
            if (float(m_cache->usedBytes()) <= threshold)
                break;
            if (stopRequested())
                return;
            const Util::FileEntry& entry = listing.at(it.value());
            if (QFile::remove(entry.path.toString()))
                m_cache->subtractUsedBytes(quint64(std::max<qint64>(0, entry.size)));
        }
    }

    QHash<QUuid, QDateTime> invalid;
    {
        QMutexLocker locker(&m_mutex);
        invalid = m_invalidEntries;
    }
    for (auto it = invalid.cbegin(); it != invalid.cend(); ++it) {
        const QString prefix = it.key().toString();
        for (const Util::FileEntry& entry : listing) {
            // The listing still names files deleted above; removing them again fails, so their
            // bytes are not subtracted twice.
            if (entry.path.fileName().startsWith(prefix) && entry.modified < it.value() &&
                QFile::remove(entry.path.toString()))
                m_cache->subtractUsedBytes(quint64(std::max<qint64>(0, entry.size)));
        }
        // Tested before the signal: a stopped run leaves this item unreported, and it stays in
        // m_invalidEntries for the next run.
        if (stopRequested())
            return;
        emit doneCleaningUpInvalidatedItem(it.key(), it.value());
    }
    emit doneWithDiskCAchePrunning();
}
