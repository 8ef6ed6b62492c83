/*
 * Starts file operations, keeps track of them while they run and cleans up after them, either
 * through one manager object or detached without it. A create function builds a worker,
 * startFileOp wires it to the minder, folder listeners and disk-arrival helper and then starts its
 * thread, and the thread's end leads back to onFileOpFinished, which deletes the worker and runs
 * the caller's end call. Detached operations take a shorter path through a table guarded by a
 * mutex, which Qt's application shutdown empties. In both paths an operation must be recorded
 * before it starts, and its thread joined before anything is deleted.
 */
#include "FileManager.h"

#include "BatchMetadataThreadWorker.h"
#include "DeleteListThreadWorker.h"
#include "IngestProgressAbortDelegate.h"
#include "LogToConsole.h"
#include "DiskArrivalHelper.h"
#include "FOExport.h"
#include "FORemoveBookmarks.h"
#include "FORemoveSidecar.h"
#include "FileBatch.h"
#include "FileBatchController.h"
#include "SimpleCopyThreadWorker.h"
#include "SimpleMoveThreadWorker.h"
#include "DirCopyThreadWorker.h"
#include "DirDeleteThreadWorker.h"
#include "DirRenameThreadWorker.h"
#include "FileOperationMinder.h"
#include "ImageIOWriteThreadWorker.h"
#include "IngestCopyThreadWorker.h"
#include "MediaCache.h"

#include <QCoreApplication>
#include <QDir>
#include <QHash>
#include <QMutex>
#include <QMutexLocker>
#include <QPointer>
#include <QSet>
#include <QThread>
#include <QTimer>

namespace {

// Set by the first manager constructed and cleared by that manager's destructor; a second manager
// existing beside it does not replace it.
FileManager* theInstance = nullptr;

// Operations started without a manager, by their thread, until both are
// deleted. The application ends whatever is left as it ends, before the
// process takes down what they still use (path locks, the metadata library).
struct DetachedThreads
{
    // Guards both members below. It is held just for table access, not while a thread is being
    // joined.
    QMutex mutex;
    QHash<QThread*, FileOp*> running;
    bool routineAdded = false;
};

// A reference to the one table of the process, created on first use.
DetachedThreads& detachedThreads()
{
    static DetachedThreads* threads = new DetachedThreads; // outlives every other static
    return *threads;
}

// Null when the thread's operation was ended already.
FileOp* takeDetached(QThread* thread)
{
    // take() removes the entry as it reads it, so of the two places that end operations, the
    // finished handler and endDetachedOperations, just one gets the pointer and deletes it.
    DetachedThreads& detached = detachedThreads();
    QMutexLocker lock(&detached.mutex);
    return detached.running.take(thread);
}

// Joins the thread, then deletes the operation and the thread.
void endDetached(QThread* thread, FileOp* operation)
{
    // An operation's end asks the main thread to quit its thread, which may
    // not be delivered any more: the thread is quit here once its work returns.
    thread->quit();
    // The worker object lives in this thread, and destroying a QThread that still runs aborts the
    // process, so both deletions have to follow the join.
    thread->wait();
    delete operation;
    delete thread;
}

// Qt runs this while the application object is being destroyed; startDetached registers it.
void waitForDetachedThreads()
{
    FileManager::endDetachedOperations();
}

// Kept outside the manager object, so a handler can be set before a manager exists and outlives
// it.
FileManager::DngConversionHandler& dngConversionHandler()
{
    static FileManager::DngConversionHandler handler;
    return handler;
}

} // namespace

FileManager::FileManager(int allowedKinds, FileOp::WatcherPtr watcher, QObject* parent)
    : QObject(parent)
    , allowedKinds_(allowedKinds)
    , watcher_(std::move(watcher))
    , minder_(new FileOperationMinder(this))
{
    if (!theInstance)
        theInstance = this;
}

// Cancelling all operations first lets them wind down side by side; cancelling and waiting one at
// a time would add up their remaining times.
FileManager::~FileManager()
{
    // Operations stop at their next file and are waited for: none may run
    // on once the program tears down what it uses.
    for (FileOp* operation : qAsConst(active_))
        operation->cancel();
    for (FileOp* operation : qAsConst(active_)) {
        QThread* thread = operation->operationThread();
        // Its end would ask this thread to quit it, which waits here.
        thread->quit();
        thread->wait();
        delete operation;
        delete thread;
    }
    active_.clear();
    // End calls still pending are dropped without being run.
    endedCalls_.clear();
    if (theInstance == this)
        theInstance = nullptr;
}

FileManager* FileManager::instance()
{
    return theInstance;
}

// Held through a QPointer, so a helper destroyed before the manager reads as null and startFileOp
// skips it.
void FileManager::setDiskArrivalHelper(DiskArrivalHelper* helper)
{
    diskArrivalHelper_ = helper;
}

// Takes over the operation and its thread in either outcome. A null operation is ignored, and then
// the end call does not run either.
void FileManager::startFileOp(FileOp* operation, QObject* context, std::function<void()> ended)
{
    if (!operation)
        return;
    if (!(kindOf(operation) & allowedKinds_)) {
        // Never started: its thread never runs, so both can go now.
        QThread* thread = operation->operationThread();
        delete operation;
        delete thread;
        // The caller still hears that the operation is over, though never
        // from inside its own call.
        if (ended)
            QTimer::singleShot(0, context ? context : this, std::move(ended));
        return;
    }
    // A null QPointer cannot tell "no context was given" from "the context has been destroyed", so
    // the flag beside it records which one applies.
    if (ended)
        endedCalls_.insert(operation, EndedCall{QPointer<QObject>(context), context != nullptr, std::move(ended)});
    QThread* thread = operation->operationThread();
    // The signal is emitted in the ending thread while this manager lives in the main thread, so
    // Qt queues the call and the clean-up runs on the main thread.
    connect(thread, &QThread::finished, this, [this, operation] { onFileOpFinished(operation); });
    // An operation without a progress notification may still hand its card
    // to the disk-arrival helper for ejecting.
    const bool notified =
        operation->showsProgressNotification() && progressNotifier_ && progressNotifier_(operation);
    // With a notification in place the helper is not connected, so the eject request is left to
    // the notification's side.
    if (!notified && operation->mayEjectDevices() && diskArrivalHelper_)
        connect(operation, &FileOp::ejectPossibleDevices, diskArrivalHelper_.data(),
                &DiskArrivalHelper::ejectPossibleDevices, Qt::QueuedConnection);
    // Connects the listeners registered at this moment; one added while the operation runs hears
    // nothing from it.
    for (QObject* listener : qAsConst(folderListeners_))
        connectFolderListener(operation, listener);
    active_.insert(operation);
    // Told before the thread runs, so that its end never comes first.
    if (operation->countsAsOperation())
        minder_->operationBegan(operation->name());
    // Starting comes last because a signal emitted before the connections above exist would be
    // lost.
    operation->start();
}

// The request slots from here on pass their arguments to FileBatchController, which builds the
// work; a null item is dropped here.
void FileManager::duplicateSingleItem(MediaItemPtr mi)
{
    if (mi)
        FileBatchController::duplicateItem(*mi);
}

void FileManager::copyItemsToDir(MediaList mis, QString dst, bool move)
{
    FileBatchController::copyItemsToFolder(mis, QDir(dst), move);
}

void FileManager::deleteItemFiles(MediaList mis)
{
    FileBatchController::deleteItems(mis);
}

void FileManager::renameItems(MediaList mis, FileNamingPresetManager* fnpm, DestinationPresetManager* dpm)
{
    FileBatchController::renameItemsWithDialog(mis, fnpm, dpm);
}

void FileManager::duplicateItems(MediaList mis)
{
    FileBatchController::duplicateItemFiles(mis);
}

void FileManager::copyFilesToDir(QFileInfoList files, QString dst, bool move)
{
    FileBatchController::copyFilesToFolder(files, QDir(dst), move);
}

// Starts the operations in list order without waiting between them, so they overlap, as the pair
// from createCardCopy does.
void FileManager::startFileOps(const QList<FileOp*>& operations)
{
    for (FileOp* operation : operations)
        startFileOp(operation);
}

// Being matched by text, a misspelled or missing signal or slot still compiles; Qt merely logs a
// warning at run time and the listener stays unconnected.
void FileManager::connectFolderListener(FileOp* operation, QObject* listener) const
{
    // By name, so that a worker's own declarations of these signals are used.
    connect(operation, SIGNAL(folderDeleted(QString)), listener, SLOT(updateDeletedFolder(QString)));
    connect(operation, SIGNAL(folderMoved(QString, QString)), listener, SLOT(updateMovedFolder(QString, QString)));
    connect(operation, SIGNAL(folderAdded(QString)), listener, SLOT(updateAddedFolder(QString)));
}

// The order matters: what is needed from the operation is read first, then its thread is joined,
// then it is deleted, and the minder and the caller are told last.
void FileManager::onFileOpFinished(FileOp* operation)
{
    if (!active_.remove(operation))
        return;
    const bool counted = operation->countsAsOperation();
    const QString name = operation->name();
    // kindOf needs the complete worker object, so the kind has to be read before the deletion
    // below.
    const int kind = kindOf(operation);
    QThread* thread = operation->operationThread();
    // QThread emits finished shortly before the thread has really ended, hence the join.
    thread->wait();
    delete operation;
    thread->deleteLater();
    // The cache hears of folder renames, folder deletes and file list deletes; other kinds, such
    // as copies, moves and exports, pass by without a call.
    if (MediaCache* cache = MediaCache::instance()) {
        bool abortedAny = false;
        if (kind == FileOpDirRename || kind == FileOpDirDelete)
            cache->lockFolder(QString(), abortedAny);
        else if (kind == FileOpDeleteList)
            cache->lockFiles({}, abortedAny);
    }
    if (counted)
        minder_->operationEnded(name);
    // The pointer serves only as a key here, as the object is gone. The operation has also left
    // active_, so an end call may start follow-up work, and hasActiveOperations() no longer counts
    // this one.
    const EndedCall ended = endedCalls_.take(operation);
    if (ended.call && (!ended.forReceiver || ended.receiver))
        ended.call();
}

bool FileManager::hasActiveOperations()
{
    return theInstance && !theInstance->active_.isEmpty();
}

// Only asks: it returns without waiting, and the operations stay in active_ until their threads
// end. Detached operations are not reached.
void FileManager::cancelAllOperations()
{
    if (!theInstance)
        return;
    for (FileOp* operation : qAsConst(theInstance->active_))
        operation->cancel();
}

void FileManager::addFolderListener(QObject* listener)
{
    // The set holds plain pointers, so a listener has to be removed before it is destroyed;
    // otherwise the next startFileOp would connect to a dead object.
    if (theInstance && listener)
        theInstance->folderListeners_.insert(listener);
}

void FileManager::removeFolderListener(QObject* listener)
{
    if (theInstance && listener)
        theInstance->folderListeners_.remove(listener);
}

QString FileManager::activityTitle()
{
    return QObject::tr("File Manager");
}

QString FileManager::activityStatus()
{
    if (!theInstance)
        return QStringLiteral("Inactive");
    return theInstance->active_.isEmpty() ? QObject::tr("Idle") : QObject::tr("Processing");
}

// With three operations running the line reads "Processing 3 file operations."; detached ones are
// not counted.
QStringList FileManager::activityDetails()
{
    if (!theInstance)
        return {};
    return {QStringLiteral("Processing %1 file operations.").arg(theInstance->active_.size())};
}

// The first matching cast decides. Since qobject_cast also accepts derived classes, a worker class
// derived from another one listed here must be tested before its base.
int FileManager::kindOf(const QObject* operation)
{
    if (qobject_cast<const SimpleMoveThreadWorker*>(operation))
        return FileOpSimpleMove;
    if (qobject_cast<const SimpleCopyThreadWorker*>(operation))
        return FileOpSimpleCopy;
    if (qobject_cast<const DirCopyThreadWorker*>(operation))
        return FileOpDirCopy;
    if (qobject_cast<const DirRenameThreadWorker*>(operation))
        return FileOpDirRename;
    if (qobject_cast<const DirDeleteThreadWorker*>(operation))
        return FileOpDirDelete;
    if (qobject_cast<const DeleteListThreadWorker*>(operation))
        return FileOpDeleteList;
    if (qobject_cast<const FOExport*>(operation))
        return FileOpExport;
    if (qobject_cast<const FORemoveBookmarks*>(operation))
        return FileOpRemoveBookmarks;
    if (qobject_cast<const FORemoveSidecar*>(operation))
        return FileOpRemoveSidecar;
    if (qobject_cast<const ImageIOWriteThreadWorker*>(operation))
        return FileOpImageIOWrite;
    if (qobject_cast<const IngestCopyThreadWorker*>(operation))
        return FileOpIngestCopy;
    if (qobject_cast<const BatchMetadataThreadWorker*>(operation))
        return FileOpBatchMetadata;
    return FileOpUnknown;
}

// An empty pointer is a valid answer: FileOp tests its watcher before muting, suspending or
// resuming it, so these steps then do nothing.
FileOp::WatcherPtr FileManager::currentWatcher()
{
    // Without it the watcher takes the operations' own changes for someone
    // else's and reports them again.
    return theInstance ? theInstance->watcher_ : FileOp::WatcherPtr();
}

// The operation must not be null, unlike in startFileOp. Neither the allowed kinds nor the minder
// and the folder listeners play a part here.
void FileManager::startDetached(FileOp* operation, QObject* context, std::function<void()> ended)
{
    QThread* thread = operation->operationThread();
    DetachedThreads& detached = detachedThreads();
    QCoreApplication* application = QCoreApplication::instance();
    {
        QMutexLocker lock(&detached.mutex);
        // Entered before the start; a very short operation could otherwise finish before the table
        // knows it, and its handler would find nothing to delete.
        detached.running.insert(thread, operation);
        // The routine is registered once per process, and only when an application exists to run
        // it. A call made earlier without one leaves the flag unset, so a later call can still
        // register it.
        if (!detached.routineAdded && application) {
            qAddPostRoutine(&waitForDetachedThreads);
            detached.routineAdded = true;
        }
    }
    // Without an application nothing would deliver the end below: only
    // endDetachedOperations ends the operation then.
    if (!application) {
        operation->start();
        return;
    }
    const QPointer<QObject> receiver(context);
    const bool forReceiver = context != nullptr;
    // On the main thread once the thread's work returned; what is still
    // undelivered when the program ends, the application's end takes.
    QObject::connect(
        thread, &QThread::finished, application,
        [thread, receiver, forReceiver, ended] {
            // Null means endDetachedOperations took the operation while this call was still
            // queued. The thread is deleted by then, so its pointer may be used as a key but not
            // followed.
            FileOp* finished = takeDetached(thread);
            if (!finished)
                return;
            endDetached(thread, finished);
            if (ended && (!forReceiver || receiver))
                ended();
        },
        Qt::QueuedConnection);
    operation->start();
}

// Cancels nothing, so it blocks until the work under way in each of these threads returns.
void FileManager::endDetachedOperations()
{
    QHash<QThread*, FileOp*> left;
    {
        DetachedThreads& detached = detachedThreads();
        QMutexLocker lock(&detached.mutex);
        // Swapping empties the shared table in one step, so the waits below happen without the
        // lock and a handler delivered later finds no entry.
        left.swap(detached.running);
    }
    for (auto it = left.constBegin(); it != left.constEnd(); ++it)
        endDetached(it.key(), it.value());
}

// Like the other create functions, this returns an unstarted worker that the caller owns until it
// hands it to startFileOp or startDetached. The watcher is fixed here, so a manager made
// afterwards does not supply one.
SimpleMoveThreadWorker* FileManager::createSimpleMove(const FileCopyList& jobs, std::shared_ptr<FileBatch> batch)
{
    return new SimpleMoveThreadWorker(jobs, std::move(batch), currentWatcher());
}

SimpleCopyThreadWorker* FileManager::createSimpleCopy(const FileCopyList& jobs, std::shared_ptr<FileBatch> batch)
{
    return new SimpleCopyThreadWorker(jobs, std::move(batch), currentWatcher());
}

// The batch must not be null, because its flag is read before the pointer is moved on.
FileOp* FileManager::createCopyOrMove(const FileCopyList& jobs, std::shared_ptr<FileBatch> batch)
{
    if (batch->deleteOriginals)
        return createSimpleMove(jobs, std::move(batch));
    return createSimpleCopy(jobs, std::move(batch));
}

DirCopyThreadWorker* FileManager::createDirCopy(const QString& source, const QString& destination, bool move)
{
    return new DirCopyThreadWorker(source, destination, move, currentWatcher());
}

DirRenameThreadWorker* FileManager::createDirRename(const QString& path, const QString& newName,
                                                    bool renderJobsCancelled)
{
    return new DirRenameThreadWorker(path, newName, renderJobsCancelled, currentWatcher());
}

DirDeleteThreadWorker* FileManager::createDirDelete(const QString& path, bool renderJobsCancelled)
{
    return new DirDeleteThreadWorker(path, renderJobsCancelled, currentWatcher());
}

DeleteListThreadWorker* FileManager::createDeleteList(const QFileInfoList& files, bool renderJobsCancelled)
{
    return new DeleteListThreadWorker(files, renderJobsCancelled, currentWatcher());
}

FORemoveSidecar* FileManager::createRemoveSidecar(const MediaList& items, const QString& backupFolder)
{
    return new FORemoveSidecar(items, backupFolder, currentWatcher());
}

void FileManager::setDngConversionHandler(DngConversionHandler handler)
{
    dngConversionHandler() = std::move(handler);
}

// Both workers receive the same jobs and run in threads of their own. The batch must not be null;
// it is copied into the first worker because its metadata is still read for the second.
QList<FileOp*> FileManager::createCardCopy(const FileCopyList& jobs, const QString& backupFolder,
                                           std::shared_ptr<FileBatch> batch, const VirtualPath& collection,
                                           IngestProgressAbortDelegate* delegate)
{
    auto* copier = new IngestCopyThreadWorker(jobs, backupFolder, batch, currentWatcher());
    auto* writer = new BatchMetadataThreadWorker(currentWatcher(), jobs, batch->ingestMetadata, collection);
    // Queued, so the copy worker handles a missing sidecar in its own thread, when that thread
    // next processes events.
    connect(writer, &BatchMetadataThreadWorker::NoMetadataForFile, copier, &IngestCopyThreadWorker::NoMetadataForFile,
            Qt::QueuedConnection);
    // Direct, so the slot runs at once in the metadata writer's thread, even while the copy worker
    // is busy inside execute().
    connect(writer, &FileOp::finished, copier, &IngestCopyThreadWorker::metadataWriterFinished,
            Qt::DirectConnection);
    // Converting raw copies to DNG belongs to the main window's converter.
    connect(copier, &IngestCopyThreadWorker::convertToDng, QCoreApplication::instance(), [](const QStringList& paths) {
        // The handler is looked up on delivery, not when connecting, so one set after the card
        // copy was created is still used.
        if (dngConversionHandler())
            dngConversionHandler()(paths);
        else
            LogToConsole(QStringLiteral("Copy from card: no DNG converter; %1 raw copies stay as they are").arg(paths.size()));
    }, Qt::QueuedConnection);
    // Without a delegate the copy runs with no progress display, and cancelling has to come from
    // elsewhere, such as cancelAllOperations().
    if (delegate) {
        connect(copier, &FileOp::progress, delegate, &IngestProgressAbortDelegate::updateRequested,
                Qt::QueuedConnection);
        connect(copier, &FileOp::statusChanged, delegate, &IngestProgressAbortDelegate::statusChangedRequested,
                Qt::QueuedConnection);
        connect(copier, &FileOp::setAutoClose, delegate, &IngestProgressAbortDelegate::setAutoCloseRequested,
                Qt::QueuedConnection);
        connect(copier, &FileOp::fatalError, delegate, &IngestProgressAbortDelegate::fatalErrorRequested,
                Qt::QueuedConnection);
        // Direct, because a queued cancel would sit in the event queue of a worker thread that is
        // busy copying; this way it is called in the thread that emits the request.
        connect(delegate, &IngestProgressAbortDelegate::abortRequested, copier, &FileOp::cancel, Qt::DirectConnection);
        connect(delegate, &IngestProgressAbortDelegate::abortRequested, writer, &FileOp::cancel, Qt::DirectConnection);
    }
    return {copier, writer};
}

// The one worker created here that is given no watcher.
FORemoveBookmarks* FileManager::createRemoveBookmarks(const QStringList& bookmarks, const QStringList& excluded)
{
    return new FORemoveBookmarks(bookmarks, excluded);
}

void FileManager::removeBookmarks(QStringList bookmarks, QStringList excluded)
{
    QStringList excludedFolders;
    for (const QString& path : qAsConst(excluded))
        excludedFolders << toFolderPath(path);
    // Folder paths end with "/", so a prefix is a whole folder; names that
    // differ only in case are different folders here.
    for (const QString& bookmark : qAsConst(bookmarks)) {
        const QString folder = toFolderPath(bookmark);
        // With "/a/b" excluded, the bookmark "/a/b/c" becomes "/a/b/c/", starts with "/a/b/" and
        // ends the whole request, including bookmarks already checked. "/a/bc/" does not match,
        // thanks to the closing slash.
        for (const QString& kept : qAsConst(excludedFolders)) {
            if (folder.startsWith(kept))
                return;
        }
    }
    startFileOp(createRemoveBookmarks(bookmarks, excluded));
}

FOExport* FileManager::createExport(const ImageSaveOptions& options, const ExportBatch& batch)
{
    return new FOExport(options, batch, currentWatcher());
}

ImageIOWriteThreadWorker* FileManager::createImageWriter(const QString& readPath, const QString& writePath,
                                                         const ImageSaveOptions& options,
                                                         std::shared_ptr<BFImageBuffer> image, MediaItemPtr item)
{
    return new ImageIOWriteThreadWorker(readPath, writePath, options, std::move(image), std::move(item),
                                        currentWatcher());
}
