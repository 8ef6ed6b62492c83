// The reconciler as a whole: construction, start and stop on its thread, the
// background speed, the request queue and the extract cycle.
#include "FileReconcilerThread.h"

#include "FileScannerThread.h"
#include "FileSystemWatcher.h"
#include "LogToConsole.h"
#include "Locker.h"
#include "MediaFileScannerQueue.h"
#include "MediaFileScannerThread.h"
#include "MediaItemsPool.h"

#include <QCoreApplication>
#include <QEvent>
#include <QMutexLocker>
#include <QSettings>
#include <QThread>
#include <QTimer>

#include <algorithm>

namespace {

const QString kObjectName = QStringLiteral("FileReconcilerThread");
const QString kSpeedSetting = QStringLiteral("Background Reconciling Speed");
constexpr int kDefaultLevel = 500;

// Registered when the program loads, before any queued call can carry one.
const int kHintType = qRegisterMetaType<PrioritizeScanningHint>("PrioritizeScanningHint");
const int kScanRequestType = qRegisterMetaType<MediaFileScanRequest>("MediaFileScanRequest");
const int kWatcherType =
    qRegisterMetaType<std::shared_ptr<Brackenfold::FileSystemWatcher>>("std::shared_ptr<Brackenfold::FileSystemWatcher>");
const int kFileListType = qRegisterMetaType<MediaFileList>("MediaFileList");
const int kPathType = qRegisterMetaType<FilePathString>("FilePathString");
const int kListType = qRegisterMetaType<MediaList>("MediaList");
const int kFileType = qRegisterMetaType<MediaFile>("MediaFile");
const int kItemsType = qRegisterMetaType<VirtualMediaItem>("VirtualMediaItem");

const QEvent::Type kTakeHotListings = QEvent::Type(QEvent::registerEventType());

} // namespace

FileReconcilerThread::FileReconcilerThread(const QString& appVersion)
    : FileReconcilerThread(appVersion, nullptr)
{
}

FileReconcilerThread::FileReconcilerThread(const QString& appVersion,
                                           std::function<bool(VirtualMediaItem&)> metadataReader)
    : appVersion_(appVersion)
{
    locker = new Locker<DualFolderLockData>(this, true);
    mediaFileScanner_ = metadataReader ? new MediaFileScannerThread(appVersion_, std::move(metadataReader))
                                       : new MediaFileScannerThread(appVersion_);
    fileScanner_ = new FileScannerThread;
    setObjectName(kObjectName);
    workerThread()->setObjectName(kObjectName);
    locker->moveToThread(workerThread());

    // The scanners learn a new locked pair before the reconciler goes on
    // (see tellScanner); a listing and a hot path travel queued.
    connect(this, &FileReconcilerThread::folderNeedsScanning, fileScanner_, &FileScannerThread::scan,
            Qt::QueuedConnection);
    connect(fileScanner_, &FileScannerThread::scanned, this,
            [this](FileScanRequest listing) { receiveListing(listing); }, Qt::DirectConnection);
    connect(this, &ScannerThread::hotPathChanged, fileScanner_, &ScannerThread::setHotPath, Qt::QueuedConnection);

    updateBackgroundThrottle();
    connect(this, &FileReconcilerThread::backgroundThrottleChanged, this,
            &FileReconcilerThread::onBackgroundThrottleChanged, Qt::QueuedConnection);
}

FileReconcilerThread::~FileReconcilerThread()
{
    // No slot of ours may run while the members go.
    stopAndJoin();
    delete mediaFileScanner_;
    delete fileScanner_;
    fsWatcher_.reset();
}

void FileReconcilerThread::initialize()
{
    ScannerThread::initialize();
    mediaFileScanQueue_ = new MediaFileScannerQueue(this);
    connectMediaFileScanQueue();

    pool_ = new MediaItemsPool(QStringLiteral("Reconciler_Pool"), 0, this, MediaItemsPool::Making::CatalogPoolOnly);
    connect(pool_, &MediaItemsPool::moreMediaItems, this, &FileReconcilerThread::onMoreMediaItems,
            Qt::DirectConnection);
    connect(pool_, &MediaItemsPool::mediaFoldersRetrieved, this, &FileReconcilerThread::onMediaFoldersRetrieved,
            Qt::QueuedConnection);
    connect(pool_, &MediaItemsPool::mediaFoldersLoadFailed, this, &FileReconcilerThread::onMediaFoldersLoadFailed,
            Qt::QueuedConnection);
    connect(pool_, &MediaItemsPool::mediaFilesLoadFinished, this, &FileReconcilerThread::onMediaFilesLoadFinished);
    connect(pool_, &MediaItemsPool::virtualPathLoadFailed, this,
            [this](VirtualPath vp) { onFolderLoadFailed(vp.toFolder()); });
    if (!pool_->pool())
        LogToConsole(QStringLiteral("FileReconcilerThread: no media items pool; requests wait until there is one"));

    if (!mediaFileScanner_->isRunning())
        mediaFileScanner_->start();
    if (!fileScanner_->isRunning()) {
        fileScanner_->start();
        QMetaObject::invokeMethod(fileScanner_, "setHotPath", Qt::QueuedConnection,
                                  Q_ARG(FolderString, hotPath()));
    }

    QSettings settings;
    settings.beginGroup(kObjectName);
    if (settings.value(QStringLiteral("initialOverdrive"), initialOverdrive_).toBool())
        QMetaObject::invokeMethod(this, "setInitialOverdrive", Qt::QueuedConnection, Q_ARG(bool, true));
    // The work an earlier run of the thread left goes on.
    postExtract();
}

void FileReconcilerThread::cleanup()
{
    // The first scan's overdrive timer belongs to this thread: it goes with
    // it, not with the destructor on another thread.
    delete overdriveTimer_;
    overdriveTimer_ = nullptr;
    delete pool_;
    pool_ = nullptr;
    for (ScannerThread* scanner : {static_cast<ScannerThread*>(mediaFileScanner_),
                                   static_cast<ScannerThread*>(fileScanner_)}) {
        if (scanner->workerThread()->isRunning()) {
            scanner->quit();
            if (!scanner->wait(kStopWaitMs))
                LogToConsole(QStringLiteral("FileReconcilerThread: %1 did not stop").arg(scanner->objectName()));
        }
    }
    takeBackUnansweredScans();
    ScannerThread::cleanup();
}

bool FileReconcilerThread::stopping() const
{
    return workerThread()->isInterruptionRequested() || workerThread()->isFinished();
}

std::shared_ptr<AbstractMediaItemsPoolPrivate> FileReconcilerThread::poolPrivate() const
{
    return pool_ ? pool_->pool() : nullptr;
}

void FileReconcilerThread::wakeCycle()
{
    if (isIdle()) {
        postExtract();
        return;
    }
    // A cycle waiting out a step for blocked work goes at once when what it
    // waits for comes, as it would at full speed.
    if (waitsOutAStep_.load() && !wakePosted_.exchange(true))
        postExtract();
}

int FileReconcilerThread::quantiseLevel(int value)
{
    if (value < 250)
        return 0;
    if (value < 500)
        return 250;
    if (value < 750)
        return 500;
    if (value < 1000)
        return 750;
    return 1000;
}

int FileReconcilerThread::intervalForLevel(int level)
{
    switch (level) {
    case 0:
        return 1;
    case 250:
        return 100;
    case 500:
        return 500;
    case 750:
        return 2000;
    case 1000:
        return 4000;
    default:
        return 500;
    }
}

QString FileReconcilerThread::nameForLevel(int level)
{
    switch (level) {
    case 0:
        return QStringLiteral("Fast");
    case 250:
        return QStringLiteral("MedFast");
    case 500:
        return QStringLiteral("Normal");
    case 750:
        return QStringLiteral("MedSlow");
    case 1000:
        return QStringLiteral("Slow");
    default:
        return QStringLiteral("INVALID");
    }
}

void FileReconcilerThread::updateBackgroundThrottle()
{
    // A value that is not a number reads as 0, the fastest level.
    const int level = quantiseLevel(QSettings().value(kSpeedSetting, kDefaultLevel).toInt());
    if (level == backgroundThrottle_)
        return;
    backgroundThrottle_ = level;
    emit backgroundThrottleChanged();
}

void FileReconcilerThread::onBackgroundThrottleChanged()
{
    if (!isOwnThread())
        return;
    if (throttle() != 0)
        setThrottle(intervalForLevel(backgroundThrottle_));
    QMutexLocker lock(&statusMutex);
    if (statusList.size() >= 4)
        statusList[3] = QStringLiteral(" Throttle: %1ms ").arg(throttle());
    if (statusList.size() >= 5)
        statusList[4] = QStringLiteral(" Background throttle: %1 ").arg(nameForLevel(backgroundThrottle_));
}

void FileReconcilerThread::requestHotScanning(const MediaList& mis, PrioritizeScanningHint hint)
{
    if (!mis.isEmpty())
        QMetaObject::invokeMethod(this, "setHotScanning", Qt::QueuedConnection, Q_ARG(MediaList, mis),
                                  Q_ARG(int, int(hint)));
}

void FileReconcilerThread::startInitialOverdrive()
{
    QMetaObject::invokeMethod(this, "setInitialOverdrive", Qt::QueuedConnection, Q_ARG(bool, true));
}

void FileReconcilerThread::stopInitialOverdrive()
{
    QMetaObject::invokeMethod(this, "setInitialOverdrive", Qt::QueuedConnection, Q_ARG(bool, false));
}

bool FileReconcilerThread::liesUnderHotPath(const ReconcileRequest& req, const FolderString& hot) const
{
    if (req.cause() != ReconcileRequest::CauseScan)
        return false;
    if (hot.isEmpty())
        return req.path().isEmpty();
    return hot.contains(req.path());
}

void FileReconcilerThread::enqueueRequest(ReconcileRequest req)
{
    if (stopping() || req.isNull() || !req.isValid())
        return;
    if (!(req.target() == ReconcileRequest::TargetFolder && req.cause() == ReconcileRequest::CauseScan)) {
        {
            QMutexLocker lock(&queueMutex_);
            if (req.priority() == ReconcileRequest::kFrontPriority)
                requestQueue_.prepend(req);
            else
                requestQueue_.append(req);
        }
        setThrottle(0);
    } else {
        const FolderString hot = hotPath();
        {
            QMutexLocker lock(&pendingFoldersMutex_);
            const FolderString key(req.path());
            auto it = pendingFolders_.find(key);
            if (it != pendingFolders_.end())
                it.value().mergeWatchers(req);
            else
                pendingFolders_.insert(key, req);
        }
        if (liesUnderHotPath(req, hot))
            setThrottle(0);
    }
    wakeCycle();
}

// On the file scanner's thread. The listing of the folder the user looks at
// goes ahead of the read answers already waiting on the reconciler's thread:
// it is taken at the next of them, or by its own event.
void FileReconcilerThread::receiveListing(const FileScanRequest& listing)
{
    const FolderString hot = hotPath();
    if (hot.isEmpty() || !hot.contains(listing.folder())) {
        QMetaObject::invokeMethod(this, [this, listing] { onFolderScanned(listing); }, Qt::QueuedConnection);
        return;
    }
    {
        QMutexLocker lock(&hotListingsMutex_);
        hotListings_.push_back(listing);
    }
    QCoreApplication::postEvent(this, new QEvent(kTakeHotListings), Qt::HighEventPriority);
}

// Also at each read answer: an event posted while the thread works through
// its posted events goes behind all of them, whatever its priority.
void FileReconcilerThread::takeHotListings()
{
    std::vector<FileScanRequest> listings;
    {
        QMutexLocker lock(&hotListingsMutex_);
        listings.swap(hotListings_);
    }
    for (const FileScanRequest& listing : listings)
        onFolderScanned(listing);
}

// The folder the user looks at is reconciled as soon as its data are in,
// before the requests queued ahead of it (during a first scan, one for
// every file read), but not before a lock waiting at their front.
void FileReconcilerThread::reconcileWaitingHotFolder()
{
    takeHotListings();
    if (stopping() || !hotFolderWaits())
        return;
    {
        QMutexLocker lock(&queueMutex_);
        if (!requestQueue_.isEmpty() && requestQueue_.first().target() == ReconcileRequest::TargetLock)
            return;
    }
    const ReconcileRequest scan = extractScanning();
    if (!scan.isNull() && scan.state() == ReconcileRequest::StatePopulated)
        reconcileRequest(scan);
}

bool FileReconcilerThread::event(QEvent* event)
{
    if (event->type() != kTakeHotListings)
        return ScannerThread::event(event);
    takeHotListings();
    return true;
}

void FileReconcilerThread::writeStatus(const QString& head, int folders, int requests)
{
    QMutexLocker lock(&statusMutex);
    statusList = QStringList{head,
                             QStringLiteral(" Scan requests count: %1 ").arg(folders),
                             QStringLiteral(" Reconcile requests count: %1 ").arg(requests),
                             QStringLiteral(" Throttle: %1ms ").arg(throttle()),
                             QStringLiteral(" Background throttle: %1 ").arg(nameForLevel(backgroundThrottle_))};
}

int FileReconcilerThread::pendingFolderCount() const
{
    QMutexLocker lock(&pendingFoldersMutex_);
    return pendingFolders_.size();
}

int FileReconcilerThread::queuedRequestCount() const
{
    QMutexLocker lock(&queueMutex_);
    return requestQueue_.size();
}

void FileReconcilerThread::beforeExtract()
{
    waitsOutAStep_ = false;
    wakePosted_ = false;
    if (hasScanWork() && (throttle() != 0 || hasHotScanWork()))
        dispatchNextScan();
}

void FileReconcilerThread::afterExtract()
{
    if (!hasScanWork())
        return;
    setIdle(false);
    dispatchNextScan();
    if (!hasScanWork())
        return;
    // What is left could not go although the scanner has room: it waits for
    // the answer of a read of its own file (which wakes the reconciler), for
    // its file to stand still or for a lock to go. It is looked at again
    // after a step, not at every turn.
    if (!hotFolderWaits() && throttle() < kBlockedScanStepMs) {
        setThrottle(kBlockedScanStepMs);
        waitsOutAStep_ = true;
    }
}

bool FileReconcilerThread::hotFolderWaits() const
{
    const FolderString hot = hotPath();
    if (hot.isEmpty())
        return false;
    QMutexLocker lock(&pendingFoldersMutex_);
    auto it = pendingFolders_.lowerBound(hot);
    return it != pendingFolders_.end() && hot.contains(it.key());
}

bool FileReconcilerThread::hotFolderCanGo() const
{
    const FolderString hot = hotPath();
    if (hot.isEmpty())
        return false;
    QMutexLocker lock(&pendingFoldersMutex_);
    auto it = pendingFolders_.lowerBound(hot);
    if (it == pendingFolders_.end() || !hot.contains(it.key()))
        return false;
    const ReconcileRequest& req = it.value();
    if (req.state() == ReconcileRequest::StatePopulated)
        return true;
    if (req.state() != ReconcileRequest::StateIdle)
        return false;
    return !(req.needsPathLock() && isBlockedBy(pathLocker_, req)) && !isBlockedBy(scanLocker_, req)
           && !waitsToBeTriedAgain(req);
}

void FileReconcilerThread::extract()
{
    if (stopping())
        return;
    writeStatus(QStringLiteral("Processing requests"), pendingFolderCount(), queuedRequestCount());

    for (;;) {
        reconcileWaitingHotFolder();
        if (stopping())
            return;
        const ReconcileRequest req = populateAndExtract();
        if (req.isNull())
            break;
        if (req.state() == ReconcileRequest::StatePopulated)
            reconcileRequest(req);
    }
    if (stopping())
        return;

    const ReconcileRequest scan = extractScanning();
    if (!scan.isNull() && scan.state() == ReconcileRequest::StatePopulated)
        reconcileRequest(scan);

    // Before the catalog is there no waiting folder can move on, hot or not.
    // A hot folder waiting for its data, a lock or a retry is woken by what
    // it waits for, and looked at after a step in any case (a data wait
    // may time out).
    if (!poolExists()) {
        setThrottle(kCatalogWaitStepMs);
    } else if (hotFolderWaits()) {
        const bool canGo = hotFolderCanGo();
        setThrottle(canGo ? 0 : kBlockedScanStepMs);
        waitsOutAStep_ = !canGo;
    } else if (initialOverdrive_) {
        setThrottle(1);
    } else {
        setThrottle(intervalForLevel(backgroundThrottle_));
    }

    const int folders = pendingFolderCount();
    const int requests = queuedRequestCount();
    setIdle(folders == 0 && requests == 0);
    writeStatus(QStringLiteral("Processing requests "), folders, requests);
}

void FileReconcilerThread::reconcileRequest(ReconcileRequest req)
{
    const int triesBefore = retries_.value(req, 0);
    reconcileTarget(req);
    // A request that went through is done with its tries; one taken back
    // (or given up) has had them counted by retryLater.
    if (retries_.value(req, 0) == triesBefore)
        retries_.remove(req);
}

void FileReconcilerThread::reconcileTarget(ReconcileRequest req)
{
    switch (req.target()) {
    case ReconcileRequest::TargetFolder:
        reconcileFolder(FolderReconcileRequest(req));
        break;
    case ReconcileRequest::TargetFile:
        reconcileFile(req);
        break;
    case ReconcileRequest::TargetSidecar:
        reconcileSidecar(req);
        break;
    case ReconcileRequest::TargetMediaItem:
        reconcileMediaItem(req);
        break;
    case ReconcileRequest::TargetLock:
        reconcileLock(req);
        break;
    case ReconcileRequest::TargetNone:
        break;
    }
}

QStringList FileReconcilerThread::statusLines() const
{
    return {QStringLiteral("FileScanner: %1").arg(fileScanner_->statusLines().join(QLatin1Char(';'))),
            QStringLiteral("MetadataParser: %1").arg(mediaFileScanner_->statusLines().join(QLatin1Char(';'))),
            QStringLiteral("Reconciler: %1").arg(Stateful::statusLines().join(QLatin1Char(';')))};
}
