/*
 * Gives every file operation its life in a thread and the helpers it shares with others. The
 * constructor moves the object into its thread, the thread's start leads to execute(), and the
 * finished signal then asks the thread to quit. The helpers for waiting, locking and trashing work
 * in short steps, so a cancel is noticed between them.
 */
#include "FileOp.h"

#include "FileSystemWatcher.h"
#include "MediaLock.h"
#include "PathLock.h"
#include "PlatformHelpers.h"
#include "SharedFolderLinks.h"
#include "Util.h"

#include <QAbstractEventDispatcher>
#include <QDir>
#include <QElapsedTimer>
#include <QThread>

// The thread is used but not deleted here; whoever ends the operation deletes both. The object has
// no parent because Qt refuses to move a child to another thread.
FileOp::FileOp(const QString& name, QThread* thread, WatcherPtr watcher)
    : QObject(nullptr)
    , watcher_(std::move(watcher))
    , thread_(thread)
    , name_(name)
{
    // Registered so that the problem signal can carry this type through queued connections between
    // threads.
    BatchCopyErrorInfo::registerMetaType();
    moveToThread(thread_);
    thread_->setObjectName(name_);
    connect(
        thread_, &QThread::started, this,
        [this] {
            execute();
            emit finished();
        },
        Qt::QueuedConnection);
    // The quit call is delivered in the thread that owns the QThread object. If that thread blocks
    // in wait(), it must call quit() itself first.
    connect(this, &FileOp::finished, thread_, &QThread::quit, Qt::QueuedConnection);
}

FileOp::~FileOp() = default;

void FileOp::start()
{
    thread_->start(QThread::InheritPriority);
}

// Tries up to ten times with 125 ms pauses, so a failure takes about 1.25 seconds. A folder that
// already exists is not announced.
bool FileOp::makeParentFolder(const QFileInfo& file)
{
    const QDir folder = file.dir();
    int attempts = 0;
    while (!folder.exists() && attempts < 10) {
        // Never made through another user's link in a shared folder.
        SharedFolderLinks::makeFolder(file.absolutePath());
        ++attempts;
        if (folder.exists())
            break;
        QThread::msleep(125);
    }
    const bool exists = folder.exists();
    if (attempts > 0 && exists)
        emit folderAdded(file.absolutePath());
    return exists;
}

void FileOp::muteWatcher()
{
    if (watcher_)
        watcher_->mute();
}

// Pairs with resumeWatching for the same path.
void FileOp::suspendWatching(const QString& path)
{
    if (watcher_ && !path.isEmpty())
        watcher_->willWriteSideCar(QFileInfo(path));
}

void FileOp::resumeWatching(const QString& path)
{
    if (watcher_ && !path.isEmpty())
        watcher_->didWriteSideCar(QFileInfo(path));
}

void FileOp::reportProblem(const QFileInfo& source, const QFileInfo& destination, QFileDevice::FileError error)
{
    BatchCopyErrorInfo info;
    info.source = source;
    info.destination = destination;
    info.error = error;
    emit problem(info);
}

void FileOp::reportCanceled(const QString& text)
{
    emit statusChanged(text);
    emit canceled();
}

// Sleeps in 25 ms naps: 500 takes 20 of them, and 30 is rounded up to two. False means canceled.
bool FileOp::sleepUnlessCanceled(int milliseconds)
{
    for (int slept = 0; slept < milliseconds; slept += 25) {
        if (isCanceled())
            return false;
        QThread::msleep(25);
    }
    return !isCanceled();
}

// The answer is whether the path is gone, so one that never existed counts as success.
bool FileOp::trashRetrying(const QString& path, bool removeAsLastResort)
{
    // Never through another user's link in a folder others may write in:
    // the trash refuses it, and the removal would take what it leads to.
    if (!SharedFolderLinks::refusedLinkOn(QFileInfo(path).absolutePath()).isEmpty())
        return false;
    const auto present = [&path] { return Util::pathExists(path); };
    if (moveToTrash(QFileInfo(path)) || !present())
        return true;
    // A cancel during the pause skips the second attempt.
    if (!sleepUnlessCanceled(500) || !present())
        return !present();
    if (moveToTrash(QFileInfo(path)))
        return true;
    // This deletes for good instead of trashing, and QFile::remove takes files, not folders.
    if (removeAsLastResort) {
        QFile::remove(path);
        sleepUnlessCanceled(500);
    }
    return !present();
}

// Lets a busy execute() receive queued calls; it must be called from the operation's own thread.
void FileOp::processThreadEvents()
{
    if (QAbstractEventDispatcher* dispatcher = QThread::currentThread()->eventDispatcher())
        dispatcher->processEvents(QEventLoop::AllEvents);
}

bool FileOp::lockFolders(MediaLock& lock, const QString& sourceFolder, bool sourceRecursive, bool sourceShared,
                         const QString& destinationFolder, bool destinationRecursive, bool destinationShared)
{
    while (!isCanceled()) {
        QElapsedTimer attempt;
        attempt.start();
        if (lock.tryLockFolders(sourceFolder, sourceRecursive, sourceShared, destinationFolder, destinationRecursive,
                                destinationShared, kLockStepMs))
            return true;
        // A refusal answers before the step is over; only a wait that ran
        // out is tried again.
        if (attempt.elapsed() < kLockStepMs)
            return false;
    }
    return false;
}

// Has no early refusal: it keeps trying until it gets the lock or is canceled.
bool FileOp::lockPath(PathLock& lock)
{
    while (!isCanceled()) {
        if (lock.tryLock(kLockStepMs))
            return true;
    }
    return false;
}
