#pragma once

#include <QDateTime>
#include <QHash>
#include <QMutex>
#include <QThread>
#include <QUuid>

#include <atomic>

class DiskCache;

// The disk cache's worker thread. One run recounts the bytes of the cache
// folder, deletes files (large and old ones first) until the folder is back
// at 60 % of the limit, then deletes the files of invalidated items older
// than their invalidation, reporting each item cleaned and the end of the run.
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
    QMutex m_mutex;  // guards m_invalidEntries
    QHash<QUuid, QDateTime> m_invalidEntries;
    std::atomic<bool> m_stop{false};
};
