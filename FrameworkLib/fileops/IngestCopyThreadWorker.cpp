#include "IngestCopyThreadWorker.h"
#include "PrecopiedFiles.h"

#include "BFXmpPathInfo.h"
#include "FileBatch.h"
#include "FileCopyThread.h"
#include "FilePathString.h"
#include "LogToConsole.h"
#include "FileTypes.h"
#include "FileUtils.h"
#include "MediaLock.h"
#include "PathLock.h"
#include "SharedFolderLinks.h"
#include "SourceDeletionCheck.h"
#include "Util.h"

#include <QDir>
#include <QHash>
#include <QSettings>
#include <QThread>

#include <utility>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

QString sidecarOf(const QFileInfo& copy)
{
    return BFXmpPathInfo::xmpPathForVersion(FilePathString(copy.absoluteFilePath()), BFXmpPathInfo::XmpVersion7)
        .toString();
}

} // namespace

IngestCopyThreadWorker::IngestCopyThreadWorker(const FileCopyList& jobs, const QString& backupFolder,
                                               std::shared_ptr<FileBatch> batch, WatcherPtr watcher)
    : FileOp(QStringLiteral("FOIngest"), new QThread, std::move(watcher))
    , jobs_(jobs)
    , batch_(std::move(batch))
    , backupFolder_(backupFolder)
{
    setObjectName(QStringLiteral("IngestCopyThreadWorker"));
    operationThread()->setObjectName(QStringLiteral("IngestCopyThreadWorker"));
}

IngestCopyThreadWorker::~IngestCopyThreadWorker()
{
    if (copyThread_) {
        copyThread_->stop();
        copyThread_->wait();
        delete copyThread_;
    }
}

QString IngestCopyThreadWorker::elapsedText(qint64 milliseconds)
{
    const qint64 seconds = milliseconds / 1000;
    return QStringLiteral("%1:%2.%3")
        .arg(seconds / 60)
        .arg(seconds % 60, 2, 10, QLatin1Char('0'))
        .arg(milliseconds % 1000, 3, 10, QLatin1Char('0'));
}

void IngestCopyThreadWorker::NoMetadataForFile(QString image_file)
{
    noMetadataFiles_.append(QFileInfo(image_file));
}

void IngestCopyThreadWorker::execute()
{
    // However the run ends, the copies made ahead that it left are let go.
    struct EndOfImport
    {
        PrecopiedFiles* precopied;
        ~EndOfImport()
        {
            if (precopied)
                precopied->importEnded();
        }
    } endOfImport{batch_->precopied};
    elapsed_.start();
    copyThread_ = new FileCopyThread;
    copyThread_->start(QThread::InheritPriority);
    const QFileInfo destinationFolder = batch_->destinationFolder();
    MediaLock destinationLock(MediaLock::FileReconcilerTarget | MediaLock::MediaCacheTarget);
    const QString destinationFolderPath = toFolderPath(destinationFolder.absolutePath());
    const bool destinationLocked =
        lockFolders(destinationLock, destinationFolderPath, true, true, QString(), false, false);
    MediaLock backupLock(MediaLock::FileReconcilerTarget | MediaLock::MediaCacheTarget);
    bool backupLocked = false;

    bool backupFailed = false;
    if (!backupFolder_.isEmpty()) {
        muteWatcher();
        suspendWatching(backupFolder_);
        const QFileInfo backup(backupFolder_);
        // Made in its folder as reached without another user's link on the
        // way, as the main destination is; never through a link at its name.
        QString refused;
        const int parent = SharedFolderLinks::openFolder(backup.absolutePath(), false, &refused);
        const bool made = parent >= 0 && ::mkdirat(parent, QFile::encodeName(backup.fileName()).constData(), 0777) == 0;
        if (parent >= 0)
            ::close(parent);
        if (!made) {
            if (refused.isEmpty())
                emit fatalError(tr("Could not make backup directory '%1'").arg(backupFolder_));
            else
                emit fatalError(tr("Could not make backup directory '%1': %2")
                                    .arg(backupFolder_, SharedFolderLinks::refusal(refused)));
            backupFailed = true;
        } else {
            emit folderAdded(backupFolder_);
            const QString backupPath = toFolderPath(backupFolder_);
            // Folder names keep their case here: a prefix in another case is
            // another folder.
            const bool inside = !destinationFolderPath.isEmpty() && backupPath.startsWith(destinationFolderPath);
            if (!inside && !backupPath.isEmpty())
                backupLocked = lockFolders(backupLock, backupPath, true, true, QString(), false, false);
        }
        resumeWatching(backupFolder_);
    }

    const bool convertDng = batch_->destinationSettings.convertToDng();
    QStringList dngPaths;
    bool anyFailed = false;
    const int count = jobs_.size();
    for (int i = 0; i < count && !backupFailed; ++i) {
        muteWatcher();
        const FileCopyEntry& job = jobs_.at(i);
        const QFileInfo destination(job.targetPath);
        suspendWatching(destination.absoluteFilePath());
        PathLock pathLock(destination.absoluteFilePath());
        if (!lockPath(pathLock))
            break;
        // Never made or entered through another user's link in a shared folder.
        const bool existed = QDir(destination.absolutePath()).exists();
        QString refused;
        if (!SharedFolderLinks::makeFolder(destination.absolutePath(), &refused)) {
            if (refused.isEmpty())
                emit fatalError(tr("Cannot create folder for copying photos from card."));
            else
                emit fatalError(tr("Cannot copy photos from card: %1").arg(SharedFolderLinks::refusal(refused)));
            break;
        }
        if (!existed)
            emit folderAdded(destination.absolutePath());
        if (i == 0 && !isDirectoryWritable(QDir(destination.absolutePath()))) {
            emit fatalError(tr("Cannot copy photos from card. Can't copy to %1").arg(destination.absolutePath()));
            break;
        }
        QStringList destinations{destination.absoluteFilePath()};
        if (!backupFolder_.isEmpty())
            destinations << QDir(backupFolder_).filePath(job.source.fileName());
        const bool ok = copyOne(job.source, destinations);
        if (ok && convertDng && fileTypeForPath(destination.absoluteFilePath()) == 1)
            dngPaths << destination.absoluteFilePath();
        anyFailed = anyFailed || !ok;
        processThreadEvents();
        emit progress(double(i) / double(count));
        if (isCanceled()) {
            emit progress(1.0);
            break;
        }
    }
    if (anyFailed) {
        if (failedCopies_.size() == count)
            emit fatalError(tr("Lumivane could not copy any of your photos. Make sure the destination folder can be "
                               "copied to."));
        else
            emit fatalError(tr("Lumivane could not copy some of your photos. %1 photos Could not be copied")
                                .arg(failedCopies_.size()));
    }

    announcePendingFiles();
    if (backupLocked)
        backupLock.tryUnlock();
    if (destinationLocked)
        destinationLock.tryUnlock();
    // Originals go only once the backup asked for exists beside their copies.
    if (backupFailed && batch_->deleteOriginals)
        LogToConsole(QStringLiteral("Copy from card: the originals stay, the backup folder could not be made"));
    else
        deleteOriginals();
    if (batch_->ejectDevice && !batch_->devicePaths.isEmpty() && !isCanceled())
        emit ejectPossibleDevices(batch_->devicePaths);
    const QStringList unmarked = batch_->writeMarkers();
    if (!unmarked.isEmpty())
        emit fatalError(tr("Your photos were copied, but not marked as copied in their folder: %1")
                            .arg(unmarked.join(QLatin1Char(' '))));
    jobs_.clear();

    QSettings settings;
    settings.beginGroup(QStringLiteral("Debug"));
    if (settings.value(QStringLiteral("FileCopyDebug"), false).toBool()) {
        emit statusChanged(QStringLiteral("File ingest completed: %1").arg(elapsedText(elapsed_.elapsed())));
        emit setAutoClose(false);
    }
    emit progress(1.0);
    if (convertDng && !dngPaths.isEmpty())
        emit convertToDng(dngPaths);
}

bool IngestCopyThreadWorker::copyOne(const QFileInfo& source, const QStringList& destinations)
{
    if (destinations.isEmpty())
        return true;
    // A copy made ahead becomes the main copy by a rename; it is verified
    // against the card below like any other before the card may lose it.
    QStringList toCopy = destinations;
    bool adopted = false;
    if (batch_->precopied && !QFileInfo::exists(destinations.first())
        && batch_->precopied->takeFile(source.absoluteFilePath(), destinations.first(), adopted) && adopted) {
        // A copy that no longer matches the card is read again from it.
        if (Util::sameFileContent(source.absoluteFilePath(), destinations.first()))
            toCopy.removeFirst();
        else
            QFile::remove(destinations.first());
    }
    const int error = toCopy.isEmpty() ? int(QFileDevice::NoError) : copyThread_->copyFile(source, toCopy);
    if (error != QFileDevice::NoError) {
        failedCopies_.append({source, QFileInfo(destinations.first())});
        reportProblem(source, QFileInfo(destinations.first()), QFileDevice::FileError(error));
        return false;
    }
    for (int i = 0; i < destinations.size(); ++i) {
        const QString& destination = destinations.at(i);
        copyFileDates(source.absoluteFilePath(), destination);
        QFile::setPermissions(destination, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup
                                               | QFileDevice::ReadOther);
        const QFileInfo copy(destination);
        if (i > 0) {
            scanner_.onFileAdded(FilePathString(copy.absoluteFilePath()));
            continue;
        }
        if (Util::sameFileContent(source.absoluteFilePath(), destination))
            verifiedSources_.insert(source.absoluteFilePath());
        batch_->recordCopied(source);
        if (!waitsForSidecar(copy))
            scanner_.onFileAdded(FilePathString(copy.absoluteFilePath()));
        else if (!noMetadataFiles_.contains(copy))
            pendingFiles_.append(copy);
        announcePendingFiles();
    }
    return true;
}

bool IngestCopyThreadWorker::waitsForSidecar(const QFileInfo& copy) const
{
    // Only copies whose metadata the user changes wait for their sidecars.
    return batch_->ingestMetadata && batch_->ingestMetadata->alterMetadata && !QFileInfo::exists(sidecarOf(copy));
}

void IngestCopyThreadWorker::announcePendingFiles()
{
    QElapsedTimer sinceLastSidecar;
    sinceLastSidecar.start();
    // Once the writer has ended, one more look finds the sidecars it wrote last.
    bool finishedWriterLooked = false;
    while (!pendingFiles_.isEmpty()) {
        if (isCanceled())
            return;
        const QList<QFileInfo> waiting = std::exchange(pendingFiles_, {});
        for (const QFileInfo& file : waiting) {
            if (QFileInfo::exists(sidecarOf(file)))
                scanner_.onFileAdded(FilePathString(file.absoluteFilePath()));
            else if (!noMetadataFiles_.contains(file))
                pendingFiles_.append(file);
        }
        if (pendingFiles_.size() < waiting.size())
            sinceLastSidecar.restart();
        processThreadEvents();
        if (pendingFiles_.isEmpty())
            break;
        // A metadata writer that ended, or that stopped answering, must not
        // hold the copy: the catalog hears of the copies without sidecars.
        const bool writerEnded = finishedWriterLooked;
        finishedWriterLooked = writerFinished_.load();
        if (writerEnded || sinceLastSidecar.elapsed() > kSidecarWaitLimitMs) {
            LogToConsole(QStringLiteral("Copy from card: no sidecar came for %1 copies; they are added without one")
                             .arg(pendingFiles_.size()));
            for (const QFileInfo& file : std::exchange(pendingFiles_, {}))
                scanner_.onFileAdded(FilePathString(file.absoluteFilePath()));
            return;
        }
        QThread::msleep(kSidecarPollMs);
    }
}

bool IngestCopyThreadWorker::hasMatchingCopy(const QFileInfo& source, const QString& copyPath) const
{
    if (verifiedSources_.contains(source.absoluteFilePath()))
        return true;
    // A copy from an earlier run, or one that did not match when it was
    // made, is compared again now.
    return !copyPath.isEmpty() && Util::sameFileContent(source.absoluteFilePath(), copyPath);
}

bool IngestCopyThreadWorker::refusedDeletion(const QFileInfo& file, QString& firstReason)
{
    const QString reason = SourceDeletionCheck::refusalForFile(file);
    if (reason.isEmpty())
        return false;
    if (firstReason.isEmpty())
        firstReason = reason;
    return true;
}

void IngestCopyThreadWorker::deleteOriginals()
{
    // A cancelled run leaves the card as it is. A run that stopped early
    // still removes the files whose copies were verified; the rest stay.
    if (!batch_->deleteOriginals || isCanceled())
        return;
    QHash<QString, QString> copyOf;
    for (const FileCopyEntry& job : qAsConst(jobs_))
        copyOf.insert(job.source.absoluteFilePath(), job.targetPath);
    QSet<QString> failed;
    for (const auto& entry : qAsConst(failedCopies_))
        failed.insert(entry.first.absoluteFilePath());
    // Files that stay because no copy of theirs with the same bytes is known;
    // those whose copy failed were reported already.
    int kept = 0;
    // Checked before and checked again here, file by file: a card copy never
    // deletes the system's files or another user's.
    int refused = 0;
    QString refusal;
    if (batch_->deleteOption == 1) {
        // Emptying the folders removes a file only when its copy matches it:
        // a file whose copy failed stays, and so does every supported file
        // this run did not copy (left out of the batch, or copied in an
        // earlier run to a place this run does not know).
        for (const QFileInfo& file : batch_->allSourceFiles()) {
            const QString path = file.absoluteFilePath();
            if (failed.contains(path))
                continue;
            if (!hasMatchingCopy(file, copyOf.value(path))) {
                ++kept;
                continue;
            }
            if (refusedDeletion(file, refusal)) {
                ++refused;
                continue;
            }
            batch_->removeMarker(file.absoluteDir());
            QFile::remove(path);
            QDir folder = file.absoluteDir();
            if (folder.entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot).isEmpty())
                folder.removeRecursively();
        }
    } else if (batch_->deleteOption == 2) {
        int failedRemovals = 0;
        // A job is recorded as copied when its copy was made now or in an
        // earlier run; either copy is looked for at the job's destination.
        for (const FileCopyEntry& job : qAsConst(jobs_)) {
            if (!batch_->alreadyCopied(job.source))
                continue;
            if (!hasMatchingCopy(job.source, job.targetPath)) {
                LogToConsole(QStringLiteral("Copy from card: %1 stays, its copy %2 is missing or differs")
                                 .arg(job.source.absoluteFilePath(), job.targetPath));
                ++kept;
                continue;
            }
            if (refusedDeletion(job.source, refusal)) {
                ++refused;
                continue;
            }
            if (!QFile::remove(job.source.absoluteFilePath()))
                ++failedRemovals;
        }
        if (failedRemovals > 0)
            emit fatalError(tr("Lumivane could not delete %1 photos from your card. Please make sure your card is not "
                               "read-only.")
                                .arg(failedRemovals));
    }
    if (refused > 0) {
        LogToConsole(QStringLiteral("Copy from card: %1 originals stay, deleting them is refused: %2")
                         .arg(refused)
                         .arg(refusal));
        emit fatalError(tr("%1 photos were not deleted after copying. %2").arg(refused).arg(refusal));
    }
    if (kept > 0) {
        LogToConsole(QStringLiteral("Copy from card: %1 files stay on the card without a matching copy").arg(kept));
        emit fatalError(tr("%1 photos were left on your card because no copy with the same content was found.")
                            .arg(kept));
    }
}
