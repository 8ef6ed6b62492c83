#include "Importer.h"

#include "FileTypes.h"
#include "FileUtils.h"
#include "ImageIO2.h"
#include "ImageMediaItem.h"
#include "ImporterRun.h"
#include "LogToConsole.h"
#include "MediaFile.h"
#include "MediaItemsPool.h"
#include "MediaItemsWatcher.h"
#include "MediaParamsHistory.h"
#include "MetaDataIO.h"
#include "FourCharCode.h"
#include "SharedSettings.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <QFutureInterface>
#include <QFutureWatcher>
#include <QMutex>
#include <QMutexLocker>
#include <QThreadPool>
#include <QTimer>

#include <algorithm>
#include <exception>

namespace {

struct HostMask
{
    QMutex mutex;
    std::shared_ptr<ImageMediaItem> item;
};

HostMask& hostMask()
{
    static HostMask mask;
    return mask;
}

std::shared_ptr<ImageMediaItem> hostItem(const QString& name, const IntRect& bounds)
{
    const QSize size(bounds.right - bounds.left, bounds.bottom - bounds.top);
    auto item = std::make_shared<ImageMediaItem>(QUuid::createUuid(), fileTypeForPath(name), 1, size);
    item->setMasterId(item->id());
    item->setFolder(QString());
    item->setFileName(name);
    MediaFile file{FilePathString(QString(), name)};
    file.setFileType(fileTypeForPath(name));
    item->setMediaFile(file);
    ImageMediaItemMetadata metadata = item->metadata();
    metadata.captureTime = QDateTime::currentDateTimeUtc();
    item->setMetadata(metadata);
    // All there is to know of it came with the host's image.
    item->setFilled(true);
    return item;
}

} // namespace

Importer::Importer(QThreadPool* readers)
    : QObject(nullptr)
    , readers_(readers ? readers : QThreadPool::globalInstance())
{
    MediaItem::registerMetaType();
    // The program waits for the global pool only briefly at its end: a long
    // walk must not hold it there.
    if (QCoreApplication* application = QCoreApplication::instance())
        connect(application, &QCoreApplication::aboutToQuit, this, &Importer::cancelImports);
}

Importer::~Importer()
{
    cancelImports();
}

QStringList Importer::nameFilters()
{
    return supportedFileNameFilters();
}

void Importer::addItem(MediaItemPtr mi)
{
    if (auto pool = mediaItemsPool()->pool())
        pool->addVirtualCopy(this, mi);
    else
        LogToConsole(QStringLiteral("Importer: no media items pool; %1 not added").arg(mi ? mi->id().toString() : QString()));
    emit FilesAdded();
}

MediaList Importer::items()
{
    auto pool = mediaItemsPool()->pool();
    return pool ? pool->folderMediaItems(MediaItemsWatcher::allFolders(), true, false, nullptr).first : MediaList();
}

namespace {

// What one turn of the event loop adds of the arrived items, at the most:
// a worker that reads faster than the pool's watchers take items must not
// hold this thread. The count bounds the work the pool's queued notices
// leave for the next turn.
constexpr qint64 kAddingSliceMs = 10;
constexpr int kAddingSliceItems = 32;

} // namespace

struct Importer::Running
{
    Waiting waiting;
    QFutureWatcher<MediaItemPtr>* watcher = nullptr;
    // Read, not yet in the pool, in walk order.
    std::deque<MediaItemPtr> arrived;
    // The worker has ended its walk.
    bool read = false;
};

void Importer::importPaths(const QStringList& paths, QObject* context, ImportDone done)
{
    QFutureInterface<MediaItemPtr> progress;
    Waiting next;
    next.run = std::make_shared<ImporterRun>(
        paths, networkPauseMs(), [progress](const std::shared_ptr<ImageMediaItem>& item, const QString&) mutable {
            progress.reportResult(MediaItemPtr(item));
        });
    next.progress = progress;
    next.guarded = context != nullptr;
    next.context = context;
    next.done = std::move(done);
    waiting_.push_back(std::move(next));
    startNext();
}

bool Importer::isImporting() const
{
    return running_ || !waiting_.empty();
}

void Importer::startNext()
{
    if (running_ || waiting_.empty())
        return;
    running_ = std::make_unique<Running>();
    running_->waiting = std::move(waiting_.front());
    waiting_.pop_front();

    auto* watcher = new QFutureWatcher<MediaItemPtr>(this);
    running_->watcher = watcher;
    connect(watcher, &QFutureWatcherBase::resultsReadyAt, this, [this, watcher](int begin, int end) {
        for (int index = begin; index < end; ++index)
            running_->arrived.push_back(watcher->resultAt(index));
        scheduleAdding();
    });
    connect(watcher, &QFutureWatcherBase::finished, this, [this] {
        running_->read = true;
        scheduleAdding();
    });
    QFutureInterface<MediaItemPtr> progress = running_->waiting.progress;
    progress.reportStarted();
    watcher->setFuture(progress.future());

    // The worker holds only the walk and the future: it never calls into
    // this object, which may go while a file is read.
    std::shared_ptr<ImporterRun> run = running_->waiting.run;
    readers_->start([run, progress]() mutable {
        run->walk();
        progress.reportFinished();
    });
}

void Importer::scheduleAdding()
{
    if (addingScheduled_)
        return;
    addingScheduled_ = true;
    // A timer, not a posted call: input and paint events come between slices.
    QTimer::singleShot(0, this, &Importer::addArrived);
}

void Importer::addArrived()
{
    addingScheduled_ = false;
    QElapsedTimer slice;
    slice.start();
    // A receiver of FilesAdded may cancel the import: running_ is asked anew.
    for (int added = 0; running_ && !running_->arrived.empty() && added < kAddingSliceItems
                        && slice.elapsed() < kAddingSliceMs;
         ++added) {
        const MediaItemPtr item = running_->arrived.front();
        running_->arrived.pop_front();
        addItem(item);
    }
    if (!running_)
        return;
    if (!running_->arrived.empty())
        scheduleAdding();
    else if (running_->read)
        finishRunning();
}

void Importer::finishRunning()
{
    if (!running_)
        return;
    std::unique_ptr<Running> finished = std::move(running_);
    finished->watcher->deleteLater();
    const Waiting& ended = finished->waiting;
    if (ended.done && (!ended.guarded || ended.context))
        ended.done(ended.run->report());
    startNext();
}

void Importer::cancelImports()
{
    const int waiting = int(waiting_.size());
    waiting_.clear();
    if (!running_)
        return;
    LogToConsole(QStringLiteral("Importer: the import of %1 paths stops; %2 more waited")
                     .arg(running_->waiting.run->pathCount())
                     .arg(waiting));
    running_->waiting.run->stop();
    // Items read but not yet added are dropped with the watcher.
    running_->waiting.progress.cancel();
    disconnect(running_->watcher, nullptr, this, nullptr);
    running_->watcher->deleteLater();
    running_.reset();
}

int Importer::networkPauseMs() const
{
    if (standalone_ && standalone_())
        return 0;
    SharedSettings settings;
    settings.beginGroup(QStringLiteral("FilterDialog"));
    return std::max(0, settings.value(QStringLiteral("ImportLatencyMs"), 0).toInt());
}

std::unique_ptr<ImporterRun> Importer::blockingRun(const QStringList& paths, QStringList* added)
{
    return std::make_unique<ImporterRun>(
        paths, networkPauseMs(), [this, added](const std::shared_ptr<ImageMediaItem>& item, const QString& path) {
            addItem(item);
            if (added)
                added->append(path);
        });
}

void Importer::addFiles(const QStringList& paths, ImportReport* report)
{
    const std::unique_ptr<ImporterRun> run = blockingRun(paths, nullptr);
    run->walk();
    if (report)
        report->append(run->report());
}

void Importer::addPath(const QString& path, ImportReport* report)
{
    addFiles(QStringList{path}, report);
}

void Importer::addFolder(const QDir& folder, QStringList& added, ImportReport* report)
{
    const std::unique_ptr<ImporterRun> run = blockingRun(QStringList(), &added);
    run->walkFolder(folder);
    if (report)
        report->append(run->report());
}

void Importer::addFile(const QFileInfo& file, QStringList& added, ImportReport* report)
{
    const std::unique_ptr<ImporterRun> run = blockingRun(QStringList(), &added);
    run->walkFile(file);
    if (report)
        report->append(run->report());
}

std::shared_ptr<ImageMediaItem> Importer::itemForFile(const QFileInfo& file, const std::function<bool()>& stopped)
{
    const QString path = file.absoluteFilePath();
    const int type = fileTypeForPath(path);
    QSize size(-1, -1);
    bool readable = false;
    // Reads run on workers, where a throw would end the program: a file
    // that makes a reader throw is one that cannot be read.
    try {
        if (std::shared_ptr<ImageIO2> reader = ImageIO2::create(path)) {
            // The item's thumbnail or render reads the image and judges its
            // data: its size is the header's.
            reader->setSizeReadChecksData(false);
            readable = reader->readImageSize(size, true).Succeeded() && size.width() > 0 && size.height() > 0;
        }
    } catch (const std::exception& error) {
        LogToConsole(QStringLiteral("Importer: the size of %1 could not be read: %2")
                         .arg(path, QString::fromLocal8Bit(error.what())));
        readable = false;
    }
    // The folder part ends in '/': metadata reads and the written files'
    // metadata go by folder and name joined.
    auto item = std::make_shared<ImageMediaItem>(FolderString(file.absolutePath()), file.fileName(),
                                                 file.lastModified(), file.size());
    item->mediaFile().setFileType(type);
    item->mediaFile().setValidity(readable ? MediaFile::kValid : 1);
    item->setImageSize(readable ? size : QSize(-1, -1));
    if (readable) {
        // Orientation, capture data, texts, rating, keywords and edit, from
        // the sidecar or the file, as a catalog scan reads them; also what
        // makes the file unusable (an unsupported colour model, say). A file
        // whose metadata alone cannot be read still renders: the image
        // reader has read it, with the size it gave.
        bool read = false;
        try {
            MetaDataIO reader;
            reader.setStopCheck(stopped);
            read = reader.PushMetaData(std::static_pointer_cast<MediaItem>(item)) == 1;
        } catch (const std::exception& error) {
            LogToConsole(QStringLiteral("Importer: the metadata of %1 could not be read: %2")
                             .arg(path, QString::fromLocal8Bit(error.what())));
        }
        if (!read || !item->imageSize().isValid())
            item->setImageSize(size);
        if (item->mediaFile().validity() == 1)
            item->mediaFile().setValidity(MediaFile::kValid);
    }
    item->setSidecarValidity(MediaFile::kValid);
    // Read as a catalog scan would fill it: a model may now select it.
    item->setFilled(true);
    return item;
}

void Importer::removeCropAndRotation(MediaParams& edit)
{
    for (int key : {fourCharCode("CrRt"), fourCharCode("CrTx"), fourCharCode("CrAr"), fourCharCode("CRtE")})
        edit.removeValueFromAllLayers(key);
}

void Importer::addHostImage(const IntRect& imageBounds, const IntRect* maskBounds)
{
    auto image = hostItem(ImageIO2::kHostImagePath, imageBounds);
    if (hostImage_) {
        MediaParams edit = hostImage_->params();
        removeCropAndRotation(edit);
        image->setHistory(MediaParamsHistory(edit, QString()));
        if (auto pool = mediaItemsPool()->pool())
            pool->removeVirtualCopies(this, MediaList{hostImage_});
    }
    hostImage_ = image;
    addItem(image);
    auto mask = hostItem(ImageIO2::kHostImageMaskPath, maskBounds ? *maskBounds : imageBounds);
    HostMask& shared = hostMask();
    QMutexLocker locker(&shared.mutex);
    shared.item = mask;
}

std::shared_ptr<ImageMediaItem> Importer::hostMaskItem()
{
    HostMask& shared = hostMask();
    QMutexLocker locker(&shared.mutex);
    return shared.item;
}
