#pragma once

#include <QDateTime>
#include <QHash>
#include <QObject>
#include <QReadWriteLock>
#include <QString>
#include <QStringList>
#include <QUuid>

#include <atomic>
#include <memory>

#include "BFImageBuffer.h"
#include "DiskCachePruner.h"
#include "MediaCompressor.h"

// Compressed copies of items' source rasters on disk, so that a later job or
// run takes a thumbnail-, preview- or full-size source from a file instead of
// decoding the image again. One file per item and size key in a flat folder:
// "{uuid} <key>.dng", the MediaCompressor form byte for byte, beside
// "invalidEntries.map" (the QDataStream form of a QHash<QUuid, QDateTime> of
// items invalidated and not yet cleaned from disk).
//
// Files are outside input: a file that does not decode is deleted and counts
// as absent, never served. An invalidated item is not read from disk until
// the pruner has deleted its files older than the invalidation.
//
// Reads and writes run on any thread; invalidation and settings on the main
// thread. The status table and the invalidated items each have their own
// lock, never both held at once. The pruner thread is stopped and joined
// before the cache goes.
class DiskCache : public QObject
{
    Q_OBJECT

public:
    enum Status
    {
        NoEntry = 0,
        Absent = 1,  // not on disk, unreadable or invalidated
        Stored = 2
    };

    static constexpr float kPruneTarget = 0.6f;
    static constexpr double kPruneTrigger = 1.2;
    static constexpr int kMaxSizeGBLimit = 9999;

    // The process-wide cache over defaultCacheFolder(), created on first use
    // (on the application's thread when there is one) and destroyed at exit.
    static DiskCache* instance();

    // A cache over folder (created when missing). standalone: the
    // application runs on its own; as a host plug-in server the disk cache is
    // off.
    explicit DiskCache(const QString& folder, bool standalone = true, QObject* parent = nullptr);
    ~DiskCache() override;

    // "<application data folder>/cache/", from QStandardPaths.
    static QString defaultCacheFolder();
    // The instance's folder; defaultCacheFolder() before there is one.
    static QString cacheFolder();
    QString folder() const { return m_folder; }

    // Whether the process runs on its own rather than as a host's server; set
    // by the application before the instance is first used (default true).
    static void setRunsStandalone(bool standalone);

    // The item's raster of that size key, from disk: the compressor read and
    // image decompressed from it (its made-from-thumbnail flag cleared).
    // Empty, image untouched, when nothing usable is on disk; a file that does
    // not decode is deleted. Items whose masks hold a segmentation region are
    // never served from disk.
    MediaCompressorPtr loadImage(const QUuid& id, const QString& key, bool hasSegmentationRegion,
                                 BFImageBufferPtr& image);
    // The file's compressed form, unchecked; empty when not working, absent,
    // invalidated or unreadable.
    MediaCompressorPtr readFromDisk(const QUuid& id, const QString& key, bool hasSegmentationRegion);
    // Stores the form unless that key is already stored; a failed write
    // changes nothing.
    void writeToDisk(const QUuid& id, const QString& key, const MediaCompressorPtr& compressor);
    // Stored, or a file exists (switches and invalidations not consulted).
    bool isCached(const QUuid& id, const QString& key);
    // Forgets the item: its keys become absent, reads are refused until the
    // pruner reports its files cleaned, and the pruner is started.
    void invalidate(const QUuid& id);

    // Which items there are, told by the catalog's owner once the catalog is
    // open. The pruner's next run asks once and deletes the files that
    // earlier runs of the program wrote for items no one owns any more (a
    // catalog made anew gives its items new ids); it is started for that.
    void setItemOwners(DiskCachePruner::ItemOwners owners);

    // While a hold is on, rasters of earlier runs are not served: their
    // camera and lens profiles may have changed, which a start-up check
    // answers after the window is up. What this run wrote is served; writes
    // go on. Holds count, any thread.
    static void holdReads();
    static void releaseReads();
    static bool readsHeld();
    // A hold for its lifetime.
    struct ReadHold
    {
        ReadHold() { holdReads(); }
        ~ReadHold() { releaseReads(); }
        ReadHold(const ReadHold&) = delete;
        ReadHold& operator=(const ReadHold&) = delete;
    };

    // Empties the folder: renamed aside and deleted in the background, then
    // made again; the status table and the byte count start over.
    static void clearDiskCAche();
    void clear();

    int maxSizeGB() const { return m_maxSizeGB.load(); }
    // Saves the limit; a lower limit starts the pruner.
    void setMaxSizeGB(int gigabytes);
    // By the volume that holds the folder: 10 below 100 GiB, else a tenth of
    // it, at most 500; 50 when the volume cannot be queried.
    int defaultMaxSizeGB() const;
    static int defaultMaxSizeGBForVolume(qint64 totalBytes);
    quint64 maxBytes() const { return m_maxBytes.load(); }

    bool isEnabled() const { return m_enabled.load(); }
    bool globalAllowDiskCache() const { return m_globalAllow.load(); }
    void setGlobalAllowDiskCache(bool allow) { m_globalAllow.store(allow); }
    // Reads and writes happen only while working.
    bool isWorking() const { return isEnabled() && globalAllowDiskCache(); }

    // usedBytes / maxBytes at most the prune target (true for an empty cache
    // with no limit).
    bool isBelowPruneTarget() const;
    void pause();
    void resume();

    int status(const QUuid& id, const QString& key) const;
    void setStatus(const QUuid& id, const QString& key, int value);
    QStringList cachedKeys(const QUuid& id) const;
    QString cacheFilePath(const QUuid& id, const QString& key) const;

    QHash<QUuid, QDateTime> invalidEntries() const;
    DiskCachePruner* pruner() const { return m_pruner.get(); }

    // Bytes believed to be in the folder; recounted by every pruner run.
    quint64 usedBytes() const { return m_usedBytes.load(); }
    void resetUsedBytes() { m_usedBytes.store(0); }
    void addUsedBytes(quint64 bytes) { m_usedBytes.fetch_add(bytes); }
    // Never below zero: a file may be counted out twice between recounts.
    void subtractUsedBytes(quint64 bytes);

public slots:
    // Starts the pruner when there is work and it is not running.
    void launchDiskPrunner();
    void onDoneCleaningUpInvalidatedItem(QUuid ID, QDateTime dateTime);

signals:
    void doneWithDiskCAchePrunning();

private:
    void readSettings();
    void saveSettings() const;
    void readInvalidEntries();
    void writeInvalidEntries() const;
    void updateEnabled();

    QString m_folder;
    bool m_standalone;
    // Whole seconds, as the pruner's listing has the files' times.
    QDateTime m_startedAt;
    std::unique_ptr<DiskCachePruner> m_pruner;
    std::atomic<bool> m_enabled{false};
    std::atomic<bool> m_globalAllow{true};
    std::atomic<int> m_maxSizeGB{0};
    std::atomic<quint64> m_maxBytes{0};
    std::atomic<quint64> m_usedBytes{0};

    mutable QReadWriteLock m_statusLock;
    QHash<QUuid, QHash<QString, int>> m_status;
    mutable QReadWriteLock m_invalidLock;
    QHash<QUuid, QDateTime> m_invalidEntries;
};
