/*
 * Moves or renames the queued files one by one; execute checks the folder, runs moveOne for each
 * job and words the closing status from the failures collected. moveOne suspends watching, locks
 * both folders, opens the destination folder as a descriptor, locks both paths and only then
 * displaces an existing target and moves the file. moveSidecar follows once the photo has moved,
 * and its result decides which scanner call reports the move. A failed job does not stop the ones
 * after it.
 */
#include "SimpleMoveThreadWorker.h"

#include "BFXmpPathInfo.h"
#include "FileBatch.h"
#include "FilePathString.h"
#include "FileTransfer.h"
#include "LogToConsole.h"
#include "MediaLock.h"
#include "OwnFolders.h"
#include "PathLock.h"
#include "PlatformHelpers.h"
#include "SharedFolderLinks.h"
#include "Util.h"

#include <QDir>
#include <QScopeGuard>
#include <QThread>

#include <cerrno>
#include <cstring>
#include <unistd.h>

SimpleMoveThreadWorker::SimpleMoveThreadWorker(const FileCopyList& jobs, std::shared_ptr<FileBatch> batch,
                                               WatcherPtr watcher)
    : FileOp(QStringLiteral("FOSimpleMove"), new QThread, std::move(watcher))
    , jobs_(jobs)
    , batch_(std::move(batch))
{
}

// A batch with media items is worded as a rename, one without as a move; callers pass both
// wordings in that order.
QString SimpleMoveThreadWorker::text(const char* rename, const char* move) const
{
    return batch_->hasMediaItems() ? tr(rename) : tr(move);
}

void SimpleMoveThreadWorker::execute()
{
    reportStatus(QStringLiteral("Preparing..."));
    // A rename is checked against the folder of the batch's first media item, a move against the
    // batch's destination folder.
    const QFileInfo folder = batch_->hasMediaItems()
                                 ? QFileInfo(QFileInfo(batch_->mediaItems.first()->filePath().toString()).absolutePath())
                                 : batch_->destinationFolder();
    if (!isDirectoryWritable(folder)) {
        reportFailure();
        reportStatus(text("Cannot rename any files. The permissions for %1 won't allow renaming.",
                          "Cannot move any files. The permissions for %1 won't allow moving.")
                         .arg(QDir::toNativeSeparators(folder.absoluteFilePath())));
        return;
    }
    const int count = jobs_.size();
    reportStatus(text("Renaming %1 files", "Moving %1 files").arg(count));
    for (int i = 0; i < count; ++i) {
        if (isCanceled())
            break;
        moveOne(jobs_.at(i));
        if (isCanceled())
            break;
        // Counts the files before this one, so two jobs report 0 and 0.5; 1.0 follows after the
        // loop only when no job failed.
        emit progress(qMin(1.0, double(i) / double(count)));
    }

    if (failedJobs_.isEmpty()) {
        if (isCanceled())
            reportCanceled(text("Cancelled renaming", "Cancelled moving"));
        else
            reportStatus(text("Finished renaming %1 files", "Finished moving %1 files").arg(count));
        emit progress(1.0);
    } else {
        QString message;
        // One failed job out of one names its target; otherwise the text depends on whether the
        // failures equal the job count, so two failures out of five give "Some of your files".
        if (failedJobs_.size() == count)
            message = count == 1 ? text("Couldn't rename that file to %1", "Couldn't move that file to %1")
                                       .arg(QDir::toNativeSeparators(jobs_.first().targetPath))
                                 : text("None of your files could be renamed.", "None of your files could be moved.");
        else
            message = text("Some of your files couldn't be renamed", "Some of your files couldn't be moved");
        // The cause the user can act on: no permission bit would tell it.
        if (!refusedLink_.isEmpty()) {
            // The full stop goes so that the cause can follow a colon: "None of your files could
            // be moved." becomes "None of your files could be moved: " plus the refusal. With
            // several refused links, the last one is named.
            if (message.endsWith(QLatin1Char('.')))
                message.chop(1);
            message += QStringLiteral(": ") + SharedFolderLinks::refusal(refusedLink_);
        }
        reportFailure();
        reportStatus(message);
    }
    jobs_.clear();
}

// Has a single way out, at the end, so that the media lock is released and watching resumes
// whether the move worked or not. Failures are recorded through the local fail and not returned.
void SimpleMoveThreadWorker::moveOne(const FileCopyEntry& job)
{
    const QFileInfo& source = job.source;
    const QFileInfo destination(job.targetPath);
    const QString sourcePath = source.absoluteFilePath();
    const QString destinationPath = destination.absoluteFilePath();
    suspendWatching(sourcePath);
    suspendWatching(destinationPath);
    MediaLock lock(MediaLock::FileReconcilerTarget | MediaLock::MediaCacheTarget);
    const bool locked = lockFolders(lock, toFolderPath(source.absolutePath()), true, false,
                                    toFolderPath(destination.absolutePath()), true, false);
    // The destination's folder, made where missing, is reached without
    // another user's link in a shared folder; the move goes into the folder
    // so reached, whatever its path leads to by then.
    QString refused;
    int folder = -1;
    // Tries up to 24 times with 125 ms between tries, which is at most 23 pauses or 2.875 seconds
    // of waiting. A refused link ends the loop at once, since it is an answer and not a passing
    // failure.
    for (int look = 0; look < 24 && folder < 0 && refused.isEmpty(); ++look) {
        if (look > 0)
            QThread::msleep(125);
        folder = SharedFolderLinks::openFolder(destination.absolutePath(), true, &refused);
    }
    // Set up after the loop because the lambda captures the descriptor by value; the folder stays
    // open until the method ends, as the trash and move steps below work through it.
    const auto closeFolder = qScopeGuard([folder] {
        if (folder >= 0)
            ::close(folder);
    });

    const auto fail = [&](QFileDevice::FileError error) {
        failedJobs_.append({source, destination});
        reportProblem(source, destination, error);
    };

    if (!refused.isEmpty()) {
        LogToConsole(QStringLiteral("Move of %1: %2").arg(sourcePath, SharedFolderLinks::refusal(refused)));
        // Kept for execute, which adds it to the closing message.
        refusedLink_ = refused;
        fail(QFileDevice::PermissionsError);
    } else if (folder < 0) {
        fail(QFileDevice::FatalError);
    } else {
        emit folderAdded(destination.absolutePath());
        PathLock sourceLock(sourcePath);
        PathLock destinationLock(destinationPath);
        // A cancel while either path is held elsewhere leaves both as they are.
        const bool held = lockPath(sourceLock) && (destinationPath == sourcePath || lockPath(destinationLock));
        // True for a change of letter case on a case-insensitive volume: for IMG.JPG to img.jpg
        // the destination already "exists", but it is the source. Without this check the photo
        // itself would go to the trash before the move.
        const bool itself = Util::isSameFile(sourcePath, destinationPath);
        bool ready = held;
        if (held && Util::pathExists(destinationPath) && !itself) {
            // The batch chose to replace it; it stays recoverable where the
            // volume has a trash.
            ready = FileTransfer::trashOrRemoveIn(folder, destinationPath);
            // Reported before the move, so the scanner hears that the old file is gone before
            // another one is announced at the same path.
            if (ready)
                scanner_.onFileDeleted(FilePathString(destinationPath));
        }
        QFileDevice::FileError error = QFileDevice::NoError;
        if (!ready) {
            // Not holding the locks is reported as an abort; holding them but being unable to
            // displace the old target is reported as a removal error.
            fail(held ? QFileDevice::RemoveError : QFileDevice::AbortError);
        } else if (sourcePath == destinationPath) {
            // Nothing to do.
        } else if (!FileTransfer::moveInto(sourcePath, folder, destinationPath, error)) {
            fail(error);
        } else {
            // Also true when the photo has no sidecar, as nothing is then left for the reconciler
            // to carry.
            const bool carried = moveSidecar(source, destination);
            QThread::msleep(10);
            // A sidecar left behind is the reconciler's to carry; one carried
            // here must not be carried again.
            if (carried)
                scanner_.onFileMovedByProgram(FilePathString(sourcePath), FilePathString(destinationPath));
            else
                scanner_.onFileRenamed(FilePathString(sourcePath), FilePathString(destinationPath));
        }
        // The path locks are given up before the folder lock, in the reverse order of taking them.
        destinationLock.unlock();
        sourceLock.unlock();
    }
    if (locked)
        lock.tryUnlock();
    resumeWatching(sourcePath);
    resumeWatching(destinationPath);
}

// Returns true when the sidecar followed or there was none, and false when it stays behind. The
// photo has already moved by then, so a false result does not fail the job.
bool SimpleMoveThreadWorker::moveSidecar(const QFileInfo& source, const QFileInfo& destination)
{
    const BFXmpPathInfo sidecar{FilePathString(source.absoluteFilePath())};
    if (!sidecar.IsFromAnyXmp())
        return true;
    const QString from = sidecar.metadataReadPath();
    const QString to =
        BFXmpPathInfo::xmpPathForVersion(FilePathString(destination.absoluteFilePath()), BFXmpPathInfo::XmpVersion7)
            .toString();
    // The program's own folders in the photo folder, never taken through a
    // link: the sidecar goes into the folder so reached.
    const QString toFolder = QFileInfo(to).absolutePath();
    const int folder = OwnFolders::open(BFXmpPathInfo::userFolderOf(toFolder), toFolder, true);
    if (folder < 0) {
        LogToConsole(QStringLiteral("Move: the sidecar %1 stays; its folder %2 cannot be used: %3")
                         .arg(from, toFolder, QString::fromLocal8Bit(std::strerror(errno))));
        return false;
    }
    const auto closeFolder = qScopeGuard([folder] { ::close(folder); });
    PathLock fromLock(from);
    PathLock toLock(to);
    // The second lock is skipped when both paths are equal, and not tried when the first one
    // fails.
    if (!lockPath(fromLock) || (to != from && !lockPath(toLock))) {
        LogToConsole(QStringLiteral("Move: the sidecar %1 stays; the move was cancelled").arg(from));
        return false;
    }
    suspendWatching(from);
    suspendWatching(to);
    QFileDevice::FileError error = QFileDevice::NoError;
    // Stays true when from equals to, where nothing has to be done, and when the target path is
    // free; the branches below change it only where a step can fail.
    bool followed = true;
    if (Util::isSameFile(from, to))
        // Only the letter case differs (a case-insensitive volume): the
        // sidecar takes the new spelling too.
        followed = from == to || FileTransfer::renameOnto(from, to, folder);
    else if (Util::pathExists(to))
        followed = FileTransfer::trashOrRemoveIn(folder, to);
    // After a successful case-only rename the target exists, so this step is passed over; after an
    // old sidecar was cleared away the path is free and the step runs.
    if (followed && from != to && !Util::pathExists(to)) {
        // Migration and base-name sidecars may serve other files of the
        // folder too (IMG.xmp for IMG.CR2 and IMG.JPG): those stay and the
        // moved file takes a copy.
        followed = sidecar.isProductSidecar() ? FileTransfer::moveInto(from, folder, to, error)
                                              : FileTransfer::copyOnto(from, to, error);
    }
    if (!followed)
        LogToConsole(QStringLiteral("Move: the sidecar %1 could not follow to %2").arg(from, to));
    resumeWatching(from);
    resumeWatching(to);
    return followed;
}
