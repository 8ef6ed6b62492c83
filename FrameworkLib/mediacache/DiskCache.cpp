/*
 * Serves compressed rasters from a folder and keeps that folder near a size limit with a
 * background pruner. A read passes the on/off switches, the invalidated items, the status table
 * and any read hold before it touches a file, and loadImage then decompresses what was read. A
 * write updates the status table and the byte count, and starts the pruner once the count is well
 * over the limit. Invalidations are handed to the pruner, which reports back through a signal when
 * an item is cleaned; entries still pending are saved on destruction and reloaded by the
 * constructor. Counters and switches are atomics, while the two hash tables sit behind their own
 * locks.
 */
#include "DiskCache.h"

#include "CheckedSaveFile.h"
#include "OwnFile.h"
#include "PrivateFiles.h"

#include <QCoreApplication>
#include <QDataStream>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QReadLocker>
#include <QSettings>
#include <QStorageInfo>
#include <QThread>
#include <QThreadPool>
#include <QTimer>
#include <QWriteLocker>

#include <cmath>

#include "BackgroundComputation.h"
#include "DiskCachePruner.h"
#include "NativeSettings.h"
#include "ProductFolders.h"

namespace
{
const char kInvalidEntriesFile[] = "invalidEntries.map";
// Read once, when instance() builds the cache; a later change does not reach a cache that already
// exists.
std::atomic<bool> s_runsStandalone{true};
// One count for the process, so a hold applies to every DiskCache object and not just to the
// shared instance.
std::atomic<int> s_readHolds{0};

// Cleans the path first, so "a//b/" and "a/b" both give "a/b/" and file names can be appended
// directly. The root "/" already ends in a separator and is left alone.
QString withTrailingSeparator(const QString& folder)
{
    QString path = QDir::cleanPath(folder);
    if (!path.endsWith(QLatin1Char('/')))
        path += QLatin1Char('/');
    return path;
}
}  // namespace

DiskCache* DiskCache::instance()
{
    // Initialisation of a function-local static is thread-safe, so two threads that ask first at
    // the same time still get one cache.
    static std::unique_ptr<DiskCache> cache = [] {
        auto created = std::make_unique<DiskCache>(defaultCacheFolder(), s_runsStandalone.load());
        if (QCoreApplication* app = QCoreApplication::instance()) {
            // The first caller may be a worker thread. The slots and queued calls need a thread
            // with an event loop that lasts, so the cache is moved to the application's.
            if (created->thread() != app->thread())
                created->moveToThread(app->thread());
            // The pruner must be joined while the application still runs.
            DiskCache* raw = created.get();
            QObject::connect(app, &QCoreApplication::aboutToQuit, raw, [raw] {
                raw->pause();
                raw->m_pruner->wait();
            });
        }
        return created;
    }();
    return cache.get();
}

DiskCache::DiskCache(const QString& folder, bool standalone, QObject* parent)
    : QObject(parent)
    , m_folder(withTrailingSeparator(folder))
    , m_standalone(standalone)
    , m_startedAt(QDateTime::fromSecsSinceEpoch(QDateTime::currentSecsSinceEpoch()))
{
    // Has to come before readSettings, which builds its key from the object name:
    // "DiskCache/MaxSizeGB". The folder is also made first, because the default limit is taken
    // from the volume that holds it.
    setObjectName(QStringLiteral("DiskCache"));
    PrivateFiles::makeFolder(m_folder);
    readSettings();

    // Must exist before readInvalidEntries, which passes the loaded entries on to it.
    m_pruner = std::make_unique<DiskCachePruner>(this);
    connect(m_pruner.get(), &DiskCachePruner::doneCleaningUpInvalidatedItem, this,
            &DiskCache::onDoneCleaningUpInvalidatedItem);
    connect(m_pruner.get(), &DiskCachePruner::doneWithDiskCAchePrunning, this, &DiskCache::doneWithDiskCAchePrunning);
    updateEnabled();

    const bool hadInvalidEntries = QFile::exists(m_folder + QLatin1String(kInvalidEntriesFile));
    if (hadInvalidEntries)
        readInvalidEntries();
    // Deferred to the event loop, so the pruner does not start while the constructor is still
    // running. Leftover invalidations start it even when the cache is switched off.
    if (hadInvalidEntries || isWorking())
        QTimer::singleShot(0, this, &DiskCache::launchDiskPrunner);
}

DiskCache::~DiskCache()
{
    // The pruner was given a pointer to this cache, so its thread has to end before any member
    // goes away.
    m_pruner->requestStop();
    m_pruner->wait();
    saveSettings();
    writeInvalidEntries();
}

QString DiskCache::defaultCacheFolder()
{
    return applicationDataProductFolder() + QLatin1String("cache/");
}

QString DiskCache::cacheFolder()
{
    return withTrailingSeparator(defaultCacheFolder());
}

void DiskCache::setRunsStandalone(bool standalone)
{
    s_runsStandalone.store(standalone);
}

// ---- Reading and writing

MediaCompressorPtr DiskCache::loadImage(const QUuid& id, const QString& key, bool hasSegmentationRegion,
                                        BFImageBufferPtr& image)
{
    MediaCompressorPtr compressor = readFromDisk(id, key, hasSegmentationRegion);
    if (!compressor)
        return nullptr;
    BFImageBufferPtr raster = compressor->decompress();
    if (raster) {
        raster->userFlag = false;
        image = raster;
        // The table is set to Absent before the file goes, so other threads stop trying this key.
        return compressor;
    }
    // Damaged or foreign: never trusted, rendered again instead.
    setStatus(id, key, Absent);
    const QString path = cacheFilePath(id, key);
    // The size has to be taken before the removal, since a missing file reports 0. Bytes are
    // subtracted only if this call really removed the file.
    const qint64 size = QFileInfo(path).size();
    if (QFile::remove(path))
        subtractUsedBytes(quint64(std::max<qint64>(0, size)));
    return nullptr;
}

MediaCompressorPtr DiskCache::readFromDisk(const QUuid& id, const QString& key, bool hasSegmentationRegion)
{
    if (!isWorking())
        return nullptr;
    bool invalidated = false;
    {
        QReadLocker locker(&m_invalidLock);
        invalidated = m_invalidEntries.contains(id);
    }
    // Absent is final until a write marks the key Stored or clear() empties the table, so a
    // missing file is looked for once. NoEntry means the disk has not been asked yet.
    const int known = status(id, key);
    if (invalidated || known == Absent)
        return nullptr;
    // Not counted absent: the file may be good once the hold is released.
    if (known != Stored && readsHeld())
        return nullptr;

    const QString path = cacheFilePath(id, key);
    MediaCompressorPtr compressor;
    if (QFileInfo::exists(path)) {
        // Returns without touching the status: the file is there and may still serve the same key
        // when no segmentation region is involved.
        if (hasSegmentationRegion)
            return nullptr;
        compressor = std::make_shared<MediaCompressor>();
        if (!compressor->readFromDisk(path).Succeeded())
            compressor.reset();
    }
    setStatus(id, key, compressor ? Stored : Absent);
    return compressor;
}

void DiskCache::writeToDisk(const QUuid& id, const QString& key, const MediaCompressorPtr& compressor)
{
    if (!isWorking() || !compressor || id.isNull() || key.isEmpty())
        return;
    if (status(id, key) == Stored)
        return;
    if (!compressor->writeToDisk(cacheFilePath(id, key)).Succeeded())
        return;
    setStatus(id, key, Stored);
    // With a limit of 10 GiB the pruner is started above 12 GiB (trigger 1.2), while the prune
    // target is 6 GiB (0.6). The gap keeps each small write from starting a run.
    addUsedBytes(compressor->compressedSize());
    const quint64 limit = maxBytes();
    if (limit && double(usedBytes()) / double(limit) > kPruneTrigger) {
        // The pruner is launched from the cache's own thread; a write on a worker thread queues
        // the call instead.
        if (QThread::currentThread() == thread())
            launchDiskPrunner();
        else
            QMetaObject::invokeMethod(this, &DiskCache::launchDiskPrunner, Qt::QueuedConnection);
    }
}

bool DiskCache::isCached(const QUuid& id, const QString& key)
{
    return status(id, key) == Stored || QFileInfo::exists(cacheFilePath(id, key));
}

void DiskCache::invalidate(const QUuid& id)
{
    // cachedKeys returns a copy and has released its read lock by then, so setStatus can take the
    // write lock. Keys this run has not met are covered by the entry in m_invalidEntries.
    for (const QString& key : cachedKeys(id))
        setStatus(id, key, Absent);
    QHash<QUuid, QDateTime> copy;
    {
        QWriteLocker locker(&m_invalidLock);
        m_invalidEntries.insert(id, QDateTime::currentDateTime());
        copy = m_invalidEntries;
    }
    m_pruner->setInvalidEntries(copy);
    if (QThread::currentThread() == thread())
        launchDiskPrunner();
    else
        QMetaObject::invokeMethod(this, &DiskCache::launchDiskPrunner, Qt::QueuedConnection);
}

void DiskCache::holdReads()
{
    s_readHolds.fetch_add(1);
}

void DiskCache::releaseReads()
{
    // A compare-and-swap loop, not a plain decrement, so a release without a matching hold leaves
    // the count at 0 instead of -1. A failed exchange reloads holds and tests it again.
    int holds = s_readHolds.load();
    while (holds > 0 && !s_readHolds.compare_exchange_weak(holds, holds - 1)) {
    }
}

bool DiskCache::readsHeld()
{
    return s_readHolds.load() > 0;
}

void DiskCache::clearDiskCAche()
{
    instance()->clear();
}

void DiskCache::clear()
{
    if (!QDir(m_folder).exists())
        return;
    // A unique name, so that clearing twice in a row never collides.
    const QString aside = QDir::cleanPath(m_folder) + QStringLiteral(".cleared-") +
                          QUuid::createUuid().toString(QUuid::WithoutBraces);
    if (QDir().rename(QDir::cleanPath(m_folder), aside)) {
        PrivateFiles::makeFolder(m_folder);
        // The task captures only the path, by value, so it does not depend on the cache still
        // being alive.
        BackgroundComputation::threadPool()->start([aside] { QDir(aside).removeRecursively(); });
    } else {
        // When the rename fails, the files are deleted in place, and the caller waits for it.
        QDir(m_folder).removeRecursively();
        PrivateFiles::makeFolder(m_folder);
    }
    {
        QWriteLocker locker(&m_statusLock);
        // Keys go back to NoEntry rather than Absent, so the next read looks at the disk again.
        m_status.clear();
    }
    resetUsedBytes();
}

// ---- Limits and switches

void DiskCache::setMaxSizeGB(int gigabytes)
{
    gigabytes = std::clamp(gigabytes, 0, kMaxSizeGBLimit);
    const int old = m_maxSizeGB.load();
    if (gigabytes == old)
        return;
    m_maxSizeGB.store(gigabytes);
    // Widened before the shift, because a 32-bit int overflows from 2 GiB on. A limit of 10 gives
    // 10737418240 bytes.
    m_maxBytes.store(quint64(gigabytes) << 30);
    updateEnabled();
    saveSettings();
    if (gigabytes < old)
        launchDiskPrunner();
}

int DiskCache::defaultMaxSizeGB() const
{
    QStorageInfo storage(m_folder);
    if (!storage.isValid() || !storage.isReady() || storage.bytesTotal() <= 0)
        return 50;
    return defaultMaxSizeGBForVolume(storage.bytesTotal());
}

int DiskCache::defaultMaxSizeGBForVolume(qint64 totalBytes)
{
    if (totalBytes <= 0)
        return 50;
    // Whole GiB, rounded down. A volume of 100 GiB gives 10, 2000 gives 200, and 8000 would give
    // 800 but is capped at 500.
    const qint64 gigabytes = totalBytes >> 30;
    if (gigabytes < 100)
        return 10;
    return int(std::min<qint64>(gigabytes / 10, 500));
}

bool DiskCache::isBelowPruneTarget() const
{
    const quint64 limit = maxBytes();
    // Handled apart to avoid dividing by zero: with no space allowed, only an empty cache is below
    // the target.
    if (limit == 0)
        return usedBytes() == 0;
    return double(usedBytes()) / double(limit) <= double(kPruneTarget);
}

void DiskCache::pause()
{
    m_pruner->requestStop();
}

void DiskCache::resume()
{
    m_pruner->clearStopRequest();
}

void DiskCache::updateEnabled()
{
    // A limit of 0 therefore switches the cache off. Has to be called again whenever m_maxBytes
    // changes.
    m_enabled.store(m_standalone && maxBytes() != 0);
}

// ---- Status table

int DiskCache::status(const QUuid& id, const QString& key) const
{
    QReadLocker locker(&m_statusLock);
    auto item = m_status.constFind(id);
    if (item == m_status.constEnd())
        return NoEntry;
    return item->value(key, NoEntry);
}

void DiskCache::setStatus(const QUuid& id, const QString& key, int value)
{
    QWriteLocker locker(&m_statusLock);
    m_status[id][key] = value;
}

QStringList DiskCache::cachedKeys(const QUuid& id) const
{
    QReadLocker locker(&m_statusLock);
    return m_status.value(id).keys();
}

QString DiskCache::cacheFilePath(const QUuid& id, const QString& key) const
{
    return m_folder + id.toString() + QLatin1Char(' ') + key + QLatin1String(".dng");
}

QHash<QUuid, QDateTime> DiskCache::invalidEntries() const
{
    QReadLocker locker(&m_invalidLock);
    return m_invalidEntries;
}

void DiskCache::subtractUsedBytes(quint64 bytes)
{
    // Retries until no other thread has changed the count in between; each failed exchange reloads
    // current, so the clamp to 0 is worked out from the fresh value.
    quint64 current = m_usedBytes.load();
    while (!m_usedBytes.compare_exchange_weak(current, current > bytes ? current - bytes : 0)) {
    }
}

// ---- Pruning

void DiskCache::setItemOwners(DiskCachePruner::ItemOwners owners)
{
    if (m_pruner->setItemOwners(std::move(owners), m_startedAt))
        return;
    // No run will take them: a run that has just made its last check only
    // leaves its thread, which takes no time; then one is started for them.
    m_pruner->wait();
    // Comes after the wait because launchDiskPrunner does nothing while the pruner is still
    // running.
    launchDiskPrunner();
}

void DiskCache::launchDiskPrunner()
{
    bool invalidPending = false;
    {
        QReadLocker locker(&m_invalidLock);
        invalidPending = !m_invalidEntries.isEmpty();
    }
    // Pending invalidations are enough on their own, so outdated files are cleaned up even when
    // reading and writing are off.
    if ((isWorking() || invalidPending) && !m_pruner->isRunning()) {
        m_pruner->willStart();
        m_pruner->start();
    }
}

void DiskCache::onDoneCleaningUpInvalidatedItem(QUuid ID, QDateTime dateTime)
{
    QWriteLocker locker(&m_invalidLock);
    auto it = m_invalidEntries.find(ID);
    // An item invalidated again after the pruner took its copy stays until
    // a later run reports the newer time.
    if (it != m_invalidEntries.end() && it.value() <= dateTime)
        m_invalidEntries.erase(it);
}

// ---- Persistence

void DiskCache::readSettings()
{
    QSettings settings;
    int migrated = -1;
    if (settings.contains(QStringLiteral("Disk Cache Size"))) {
        const int megabytes = settings.value(QStringLiteral("Disk Cache Size"), -1).toInt();
        if (megabytes >= 0) {
            // The old setting is in megabytes and is rounded to the nearest gigabyte: 51200
            // becomes 50 and 1536 becomes 2. It takes precedence over the newer key.
            migrated = int(std::lround(megabytes / 1024.0));
            settings.remove(QStringLiteral("Disk Cache Size"));
        }
    }
    m_globalAllow.store(settings.value(QStringLiteral("Debug/globalAllowDiskCache"), m_globalAllow.load()).toBool());

    int gigabytes;
    const QString key = objectName() + QStringLiteral("/MaxSizeGB");
    if (migrated >= 0)
        gigabytes = migrated;
    else if (settings.contains(key))
        gigabytes = settings.value(key, -1).toInt();
    else
        gigabytes = defaultMaxSizeGB();
    // Catches an unreadable or out-of-range value from any of the sources, including a migrated
    // one.
    if (gigabytes < 0 || gigabytes > kMaxSizeGBLimit)
        gigabytes = defaultMaxSizeGB();
    m_maxSizeGB.store(gigabytes);
    m_maxBytes.store(quint64(gigabytes) << 30);
}

void DiskCache::saveSettings() const
{
    NativeSettings settings;
    // The switch is written only if a Debug group already exists, so ordinary settings do not gain
    // one.
    if (settings.childGroups().contains(QStringLiteral("Debug")))
        settings.setValue(QStringLiteral("Debug/globalAllowDiskCache"), m_globalAllow.load());
    settings.setValue(objectName() + QStringLiteral("/MaxSizeGB"), m_maxSizeGB.load());
}

void DiskCache::readInvalidEntries()
{
    QFile file(m_folder + QLatin1String(kInvalidEntriesFile));
    if (!OwnFile::openOrSetAside(file, QIODevice::ReadOnly))
        return;
    QDataStream stream(&file);
    // Must match the version set in writeInvalidEntries, or the saved hash may not read back.
    stream.setVersion(QDataStream::Qt_5_15);
    QHash<QUuid, QDateTime> entries;
    stream >> entries;
    // A partly read table is dropped whole rather than used as far as it got.
    if (stream.status() != QDataStream::Ok)
        entries.clear();
    {
        QWriteLocker locker(&m_invalidLock);
        m_invalidEntries = entries;
    }
    m_pruner->setInvalidEntries(entries);
}

void DiskCache::writeInvalidEntries() const
{
    const QString path = m_folder + QLatin1String(kInvalidEntriesFile);
    QReadLocker locker(&m_invalidLock);
    if (m_invalidEntries.isEmpty()) {
        // Without the file, the next start finds nothing pending and does not launch the pruner on
        // that account.
        QFile::remove(path);
        return;
    }
    CheckedSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return;
    QDataStream stream(&file);
    stream.setVersion(QDataStream::Qt_5_15);
    stream << m_invalidEntries;
    if (stream.status() == QDataStream::Ok)
        file.commit();
}
