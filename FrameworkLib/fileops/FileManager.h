#pragma once

#include "FileOp.h"
#include "FileCopyEntry.h"
#include "FileOpKind.h"
#include "ImageSaveOptions.h"
#include "MediaItem.h"
#include "MediaList.h"

#include <QFileInfoList>
#include <QHash>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QStringList>

#include <functional>
#include <memory>

class BFImageBuffer;
struct FileBatch;
class SimpleCopyThreadWorker;
class SimpleMoveThreadWorker;
class DeleteListThreadWorker;
class DirCopyThreadWorker;
class DirDeleteThreadWorker;
class DirRenameThreadWorker;
class DestinationPresetManager;
class FileNamingPresetManager;
class FileOperationMinder;
class DiskArrivalHelper;
class FOExport;
class FORemoveBookmarks;
class IngestProgressAbortDelegate;
class VirtualPath;
class FORemoveSidecar;
struct ExportBatch;
class ImageIOWriteThreadWorker;

// The one place through which file operations are started and followed:
// it keeps the operations that run, forwards their folder changes to the
// registered folder listeners, tells the media cache when a folder change
// or file deletion is over, and reports to the file-operation minder.
// Without a main window no manager object exists, and operations are
// started detached: they delete themselves and their thread when the
// thread ends. Main thread only.
class FileManager : public QObject
{
    Q_OBJECT

public:
    FileManager(int allowedKinds, FileOp::WatcherPtr watcher, QObject* parent = nullptr);
    // Cancels the operations still running and waits for them.
    ~FileManager() override;

    static FileManager* instance();

    // The main window's disk-arrival helper, which ejects cards after a copy
    // that asks for it (not owned; none without a main window).
    void setDiskArrivalHelper(DiskArrivalHelper* helper);
    // How the main window shows an operation's progress: it answers whether
    // it made a notification for the operation (none without a window).
    using ProgressNotifier = std::function<bool(FileOp* operation)>;
    void setProgressNotifier(ProgressNotifier notifier) { progressNotifier_ = std::move(notifier); }
    // Who converts a card copy's raw files to DNG (the main window's DNG
    // conversion); called on the main thread. Without one the request is
    // logged.
    using DngConversionHandler = std::function<void(const QStringList& paths)>;
    static void setDngConversionHandler(DngConversionHandler handler);

    // Registers, wires and starts an operation whose kind is allowed; one
    // that is not allowed is deleted unstarted. Once the operation is over
    // and deleted, `ended` runs on the main thread (not when context was
    // given and is gone by then, nor when this manager goes first); for an
    // operation not allowed it runs from the event loop.
    void startFileOp(FileOp* operation, QObject* context = nullptr, std::function<void()> ended = {});
    void startFileOps(const QList<FileOp*>& operations);

    FileOperationMinder* minder() const { return minder_; }

    static bool hasActiveOperations();
    static void cancelAllOperations();
    // A listener offers the slots updateDeletedFolder(QString),
    // updateMovedFolder(QString,QString) and updateAddedFolder(QString).
    static void addFolderListener(QObject* listener);
    static void removeFolderListener(QObject* listener);

    // The background-activity report.
    static QString activityTitle();
    static QString activityStatus();
    static QStringList activityDetails();

    // The kind bit of a worker object; FileOpUnknown for null or other classes.
    static int kindOf(const QObject* operation);

    // The running manager's file-system watcher; empty without a manager.
    static FileOp::WatcherPtr currentWatcher();

    // Starts an operation without a manager. Once its thread has ended, on
    // the main thread, operation and thread are deleted and then `ended`
    // runs (not when context was given and is gone by then). The
    // application waits for what is left as it ends.
    static void startDetached(FileOp* operation, QObject* context = nullptr, std::function<void()> ended = {});
    // Waits for the threads of every operation started without a manager,
    // and deletes them with their operations; their `ended` never runs.
    // Main thread.
    static void endDetachedOperations();

    static SimpleMoveThreadWorker* createSimpleMove(const FileCopyList& jobs, std::shared_ptr<FileBatch> batch);
    static SimpleCopyThreadWorker* createSimpleCopy(const FileCopyList& jobs, std::shared_ptr<FileBatch> batch);
    // A move when the batch deletes its originals, else a copy.
    static FileOp* createCopyOrMove(const FileCopyList& jobs, std::shared_ptr<FileBatch> batch);
    static DirCopyThreadWorker* createDirCopy(const QString& source, const QString& destination, bool move);
    static DirRenameThreadWorker* createDirRename(const QString& path, const QString& newName,
                                                  bool renderJobsCancelled);
    static DirDeleteThreadWorker* createDirDelete(const QString& path, bool renderJobsCancelled);
    static DeleteListThreadWorker* createDeleteList(const QFileInfoList& files, bool renderJobsCancelled);
    static FORemoveSidecar* createRemoveSidecar(const MediaList& items, const QString& backupFolder);
    // The worker pair of a card copy, the copy worker first: the metadata
    // writer's missing sidecars reach the copy worker, the delegate gets
    // the copy's progress and messages and cancels both.
    static QList<FileOp*> createCardCopy(const FileCopyList& jobs, const QString& backupFolder,
                                         std::shared_ptr<FileBatch> batch, const VirtualPath& collection,
                                         IngestProgressAbortDelegate* delegate);
    static FORemoveBookmarks* createRemoveBookmarks(const QStringList& bookmarks, const QStringList& excluded);
    static FOExport* createExport(const ImageSaveOptions& options, const ExportBatch& batch);
    static ImageIOWriteThreadWorker* createImageWriter(const QString& readPath, const QString& writePath,
                                                       const ImageSaveOptions& options,
                                                       std::shared_ptr<BFImageBuffer> image, MediaItemPtr item);

public slots:
    // The browser's requests (the items model's signals).
    void duplicateSingleItem(MediaItemPtr mi);
    void copyItemsToDir(MediaList mis, QString dst, bool move);
    void deleteItemFiles(MediaList mis);
    // Renames the items' files by what the user sets in the rename dialog.
    void renameItems(MediaList mis, FileNamingPresetManager* fnpm, DestinationPresetManager* dpm);
    void duplicateItems(MediaList mis);
    void copyFilesToDir(QFileInfoList files, QString dst, bool move);
    // Takes the bookmarks' folders out of the catalog, unless one of them
    // lies in an excluded folder: then nothing is removed.
    void removeBookmarks(QStringList bookmarks, QStringList excluded);

signals:
    // Right before an operation that changes files starts.
    void clearUndoStack();

private:
    void onFileOpFinished(FileOp* operation);
    void connectFolderListener(FileOp* operation, QObject* listener) const;

    int allowedKinds_;
    FileOp::WatcherPtr watcher_;
    FileOperationMinder* minder_;
    QSet<FileOp*> active_;
    struct EndedCall
    {
        QPointer<QObject> receiver;
        bool forReceiver = false;
        std::function<void()> call;
    };
    QHash<FileOp*, EndedCall> endedCalls_;
    QSet<QObject*> folderListeners_;
    QPointer<DiskArrivalHelper> diskArrivalHelper_;
    ProgressNotifier progressNotifier_;
};
