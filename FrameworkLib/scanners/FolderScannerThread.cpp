/*
 * Runs a loop on its own thread that takes one folder at a time off a queue, lists its sub-folders
 * and emits their names. Callers on other threads touch only the queue and the stop flag, both
 * guarded by mutex_ and signalled through wake_. Deeper levels go back into the same queue through
 * scanFolders.
 */
#include "FolderScannerThread.h"

#include "FolderEntryListSorted.h"
#include "LogToConsole.h"
#include "SkippedSubfolder.h"

#include <QDir>
#include <QMutexLocker>

FolderScannerThread::FolderScannerThread(QObject* parent)
    : AbstractFolderScanner(parent)
{
    setObjectName(QStringLiteral("FolderScannerThread"));
}

FolderScannerThread::~FolderScannerThread()
{
    // Comes before the wait, because run returns only once stopped_ is set.
    stop();
    if (!wait(kStopWaitMs)) {
        // The thread object cannot go while its thread runs: say why we wait.
        LogToConsole(QStringLiteral("FolderScannerThread: a listing did not end within %1 ms; still waiting")
                         .arg(kStopWaitMs));
        wait();
    }
}

void FolderScannerThread::queueLocked(const QString& folder, int depth)
{
    for (int i = 0; i < queue_.size(); ++i) {
        if (queue_.at(i).first == folder) {
            // Asking again never lowers the depth: a folder queued with 2 and asked for with 0
            // moves to the end and keeps 2.
            depth = std::max(depth, queue_.at(i).second);
            queue_.remove(i);
            break;
        }
    }
    queue_.append({folder, depth});
}

void FolderScannerThread::scanFolder(const QString& folder, int depth)
{
    if (depth < 0 || folder.isEmpty())
        return;
    QMutexLocker lock(&mutex_);
    queueLocked(folder, depth);
    wake_.wakeAll();
}

void FolderScannerThread::scanFolders(const QStringList& folders, int depth)
{
    if (depth < 0 || folders.isEmpty())
        return;
    QMutexLocker lock(&mutex_);
    for (const QString& folder : folders) {
        if (!folder.isEmpty())
            queueLocked(folder, depth);
    }
    wake_.wakeAll();
}

void FolderScannerThread::stop()
{
    QMutexLocker lock(&mutex_);
    stopped_ = true;
    wake_.wakeAll();
}

void FolderScannerThread::run()
{
    for (;;) {
        QPair<QString, int> entry;
        {
            QMutexLocker lock(&mutex_);
            while (!stopped_ && queue_.isEmpty())
                wake_.wait(&mutex_);
            // Stopping wins over a filled queue; folders still in it are not listed.
            if (stopped_)
                return;
            entry = queue_.takeLast();
        }
        // Called with the mutex released: list locks it again through scanFolders, which would
        // deadlock otherwise.
        list(entry.first, entry.second);
    }
}

void FolderScannerThread::list(const QString& folder, int depth)
{
    QString normalised = QDir::fromNativeSeparators(folder);
    if (!normalised.isEmpty() && !normalised.endsWith(QLatin1Char('/')))
        normalised += QLatin1Char('/');
    bool listed = false;
    const QList<Util::FileEntry> entries = Util::getFolderEntryListSorted(normalised, false, listed);
    if (!listed)
        return;
    QStringList names;
    for (const Util::FileEntry& entry : entries) {
        if (!SkippedSubfolder::isSkipped(normalised, entry.path.fileName()))
            names << entry.path.fileName();
    }
    // Carries the folder as it was queued, not the normalised form, and goes out for an empty list
    // too.
    emit scanned(folder, names);
    if (!names.isEmpty() && depth > 0) {
        QStringList paths;
        for (const QString& name : names)
            paths << normalised + name;
        scanFolders(paths, depth - 1);
    }
}
