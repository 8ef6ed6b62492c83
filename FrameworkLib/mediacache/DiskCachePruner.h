#pragma once

#include <QDateTime>
#include <QHash>
#include <QMutex>
#include <QSet>
#include <QThread>
#include <QUuid>
#include <QVector>

#include <atomic>
#include <functional>

class DiskCache;
namespace Util {
class FileEntry;
}

// The disk cache's worker thread. One run recounts the bytes of the cache
// folder, deletes files (large and old ones first) until the folder is back
// at 60 % of the limit, then deletes the files of invalidated items older
// than their invalidation, reporting each item cleaned and the end of the run.
// The first run after the items' owner is known first deletes the files that
// earlier runs of the program wrote for items no one owns any more.
class DiskCachePruner : public QThread
{
    Q_OBJECT

public:
    static constexpr float kTarget = 0.6f;
    static constexpr qint64 kFullAgeSeconds = 259200;  // three days
    static constexpr qint64 kFullSizeBytes = 5242880;  // 5 MiB

    // The cache outlives the pruner (it owns it and joins it before going).
    explicit DiskCachePruner(DiskCache* cache);
    ~DiskCachePruner() override;

    // Replaces the pruner's copy of the invalidated items.
    void setInvalidEntries(const QHash<QUuid, QDateTime>& entries);

    // Fills owned with the ids of every item there is (virtual copies too);
    // false when that cannot be told. Called on the pruner's thread.
    using ItemOwners = std::function<bool(QSet<QUuid>& owned)>;
    // For the next run, which asks once: the files of items it does not
    // own that were written before writtenBefore (by an earlier run of the
    // program; this run's may be of items not yet stored) are deleted.
    // True when a run under way takes them: before it ends, a run looks for
    // owners told meanwhile and makes another pass for them.
    bool setItemOwners(ItemOwners owners, const QDateTime& writtenBefore);
    // Called just before start(): the run to come takes owners told from
    // now on.
    void willStart();

    // A set stop request ends a run between file operations and makes every
    // later run end at once, until cleared.
    void requestStop() { m_stop.store(true); }
    void clearStopRequest() { m_stop.store(false); }
    bool stopRequested() const { return m_stop.load(); }

    // Worth keeping, 0..200: 100 for a file modified now (or in the future)
    // down to 0 at three days, plus 100 for an empty file down to 0 at 5 MiB.
    static float scoreOf(qint64 sizeBytes, qint64 ageSeconds);

signals:
    void doneCleaningUpInvalidatedItem(QUuid ID, QDateTime dateTime);
    void doneWithDiskCAchePrunning();

protected:
    void run() override;

private:
    DiskCache* m_cache;
    void prune();
    // Whether owners were told since this pass asked; if not, the run ends.
    bool ownersLeft();
    // Deletes the listed files of items the owners do not own and takes
    // them out of the listing.
    void removeOrphans(QVector<Util::FileEntry>& listing, const ItemOwners& owners, const QDateTime& writtenBefore);

    QMutex m_mutex;  // guards m_invalidEntries, m_owners, m_ownersBefore and m_takesOwners
    QHash<QUuid, QDateTime> m_invalidEntries;
    ItemOwners m_owners;
    QDateTime m_ownersBefore;
    // A run is under way that will still look for owners.
    bool m_takesOwners = false;
    std::atomic<bool> m_stop{false};
};
