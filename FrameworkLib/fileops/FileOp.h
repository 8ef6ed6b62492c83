#pragma once

#include "BatchCopyErrorInfo.h"

#include <QFileInfo>
#include <QObject>
#include <QString>
#include <QStringList>

#include <atomic>
#include <memory>

class MediaLock;
class PathLock;
class QThread;

namespace Brackenfold {
class FileSystemWatcher;
}

// The base of every file-operation worker. A worker is made on the main
// thread with a thread of its own, moves onto that thread and runs its work
// body once when the thread starts; it reports only through the queued
// signals below, and `finished` always comes last. Cancelling only sets a
// flag that the work body polls between files.
class FileOp : public QObject
{
    Q_OBJECT

public:
    using WatcherPtr = std::shared_ptr<Brackenfold::FileSystemWatcher>;

    FileOp(const QString& name, QThread* thread, WatcherPtr watcher);
    ~FileOp() override;

    // Whether the file manager shows a progress notification for it.
    virtual bool showsProgressNotification() const { return true; }
    // Whether the volumes it reports may be ejected afterwards.
    virtual bool mayEjectDevices() const { return false; }
    // Whether the file-operation minder counts it as an operation under way.
    virtual bool countsAsOperation() const { return true; }

    // Starts the thread; the work body runs there.
    void start();
    // Any thread.
    void cancel() { canceled_.exchange(true); }
    bool isCanceled() const { return canceled_.load(); }
    QString name() const { return name_; }
    QThread* operationThread() const { return thread_; }

signals:
    void folderAdded(QString path);
    void folderDeleted(QString path);
    void folderMoved(QString oldPath, QString newPath);
    void progress(double unit_progress);
    void setAutoClose(bool autoClose);
    void problem(BatchCopyErrorInfo info);
    void canceled();
    void failed();
    void statusChanged(QString status);
    void finished();
    void ejectPossibleDevices(QStringList paths);
    void fatalError(QString msg);

protected:
    // The work body; runs once on the operation's thread.
    virtual void execute() = 0;

    // Makes sure the file's folder exists: up to 10 attempts 125 ms apart.
    // Emits folderAdded when it had to create it.
    bool makeParentFolder(const QFileInfo& file);
    void muteWatcher();
    // Tell the watcher that a path is about to change, and that it is done.
    void suspendWatching(const QString& path);
    void resumeWatching(const QString& path);
    void reportStatus(const QString& text) { emit statusChanged(text); }
    void reportFailure() { emit failed(); }
    // Emits problem for one file that could not be copied, moved or written.
    void reportProblem(const QFileInfo& source, const QFileInfo& destination, QFileDevice::FileError error);
    void reportCanceled(const QString& text);
    // Delivers the events queued for the operation's thread once (queued
    // slot calls from other workers).
    static void processThreadEvents();
    // Sleeps in short steps; false when cancelled meanwhile.
    bool sleepUnlessCanceled(int milliseconds);
    // Wait for a folder pair or a path as long as it is held elsewhere, in
    // steps of kLockStepMs: false when the operation is cancelled meanwhile
    // (or a target refuses the folders), so a cancel never waits on a lock.
    static constexpr int kLockStepMs = 250;
    bool lockFolders(MediaLock& lock, const QString& sourceFolder, bool sourceRecursive, bool sourceShared,
                     const QString& destinationFolder, bool destinationRecursive, bool destinationShared);
    bool lockPath(PathLock& lock);
    // Moves the file or folder to the trash; when that fails and it is still
    // there, tries once more after 500 ms, and, when `removeAsLastResort`,
    // then removes the file. True when the path is gone; false, with nothing
    // done, when another user's link in a folder others may write in is on
    // the way.
    bool trashRetrying(const QString& path, bool removeAsLastResort);

    WatcherPtr watcher() const { return watcher_; }

private:
    WatcherPtr watcher_;
    QThread* thread_;
    std::atomic<bool> canceled_{false};
    QString name_;
};
