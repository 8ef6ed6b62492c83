/*
 * Copies each chosen original to its destination and puts an XMP sidecar beside it. execute() has
 * collectJobs() filter the batch and test the folders, then runs exportOne() for one job after
 * another and ends with reportSummary(). Within a job, copyToDestination() fills a temporary file,
 * gives it its metadata and renames it into place, and writeSidecar() follows only when that
 * succeeded. One MediaLock serves the whole run and is taken and given back for each job. A failed
 * job is recorded and the next one goes on; cancelling ends the loop.
 */
#include "FOExport.h"

#include "FilePathString.h"
#include "FileTransfer.h"
#include "FileTypes.h"
#include "LogToConsole.h"
#include "MediaLock.h"
#include "MetaDataIO.h"
#include "OriginalCopyValues.h"
#include "OutputFileClaim.h"
#include "PathLock.h"
#include "PlatformHelpers.h"
#include "Scanner.h"
#include "Util.h"
#include "VirtualMediaItem.h"

#include <QDir>
#include <QFile>
#include <QSet>
#include <QThread>

#include <algorithm>

// Options and batch are kept as copies, so the caller's own objects need not last until execute()
// runs.
FOExport::FOExport(const ImageSaveOptions& options, const ExportBatch& batch, WatcherPtr watcher)
    : FileOp(QStringLiteral("FOExport"), new QThread, std::move(watcher))
    , options_(options)
    , batch_(batch)
{
}

// collectJobs() filters with this, so an entry of another type is passed over without an error and
// does not count as a job.
bool FOExport::isCopiedAsOriginal(int fileType)
{
    return fileType == 1 || fileType == 2 || fileType == 7 || fileType == 9 || fileType == 10;
}

namespace {

// Removes a file for good: the user chose to replace it, so it does not go
// to the trash.
bool removeForGood(const QString& path, QFileDevice::FileError& code, QString& text)
{
    QFile file(path);
    if (file.remove())
        return true;
    // The two output arguments are written on failure only; after a success they keep what the
    // caller put in them.
    code = QFileDevice::RemoveError;
    text = file.errorString();
    return false;
}

// An earlier copy is replaced by the rename itself; only a name held by
// something that is not a file (a folder, say) cannot be replaced.
bool replaceable(const QString& path, QFileDevice::FileError& code, QString& text)
{
    const QFileInfo existing(path);
    // exists() and isFile() follow links, so a link to a folder would be refused without the
    // isSymLink() test.
    if (!existing.exists() || existing.isFile() || existing.isSymLink())
        return true;
    code = QFileDevice::RemoveError;
    text = QStringLiteral("%1 is not a file").arg(path);
    return false;
}

} // namespace

QString FOExport::sidecarPathFor(const QFileInfo& destination, const QStringList& runDestinations)
{
    // Called before the copy is made, so the folder may not exist yet; its listing is then empty
    // and only the run's own destinations can force the long name.
    const QString folder = destination.absolutePath();
    const QString name = destination.fileName();
    const QString base = destination.baseName();
    // Another image of this base name; a sidecar of it is the earlier
    // export's own and is replaced.
    const auto sharesTheBaseName = [&](const QFileInfo& other) {
        // Files ending in .xmp do not count: with IMG.NEF as the destination, an IMG.xmp already
        // there leaves the short name in use, while img.jpg forces IMG.NEF.xmp.
        return other.fileName() != name && other.baseName().compare(base, Qt::CaseInsensitive) == 0 &&
               other.suffix().compare(QLatin1String("xmp"), Qt::CaseInsensitive) != 0;
    };
    const QDir dir(folder);
    // A name that starts with a dot has an empty base name: .scan.dng would get a sidecar called
    // just ".xmp", so it takes .scan.dng.xmp.
    bool ownName = base.isEmpty();
    // The run's list is needed besides the folder's: when IMG.CR2 is exported first, IMG.NEF is
    // not on disk yet, and IMG.CR2 must already take the long name.
    for (const QString& path : runDestinations)
        ownName = ownName || (QFileInfo(path).absolutePath() == folder && sharesTheBaseName(QFileInfo(path)));
    if (!ownName) {
        // Hidden and system entries are listed too, since they can own a sidecar name as well.
        const QStringList entries = dir.entryList(QDir::Files | QDir::Hidden | QDir::System);
        ownName = std::any_of(entries.cbegin(), entries.cend(),
                              [&](const QString& entry) { return sharesTheBaseName(QFileInfo(entry)); });
    }
    return dir.filePath((ownName ? name : base) + QStringLiteral(".xmp"));
}

void FOExport::execute()
{
    mediaLock_ = new MediaLock(MediaLock::FileReconcilerTarget | MediaLock::MediaCacheTarget, this);
    reportStatus(QStringLiteral("Preparing..."));

    QList<RawExportJob> jobs;
    // Jobs gathered before the unwritable folder was met are dropped, so a refused run does not
    // export half of its files.
    if (!collectJobs(jobs))
        jobs.clear();

    QStringList written;
    if (jobs.isEmpty()) {
        reportStatus(tr("No files were exported."));
        emit progress(1.0);
    } else {
        const int count = jobs.size();
        reportStatus(QStringLiteral("Exporting %1 raw files as originals.").arg(count));
        QList<BatchCopyErrorInfo> failures;
        // Holds the destinations of all jobs, also those that fail later, so the sidecar names do
        // not depend on how the copying goes.
        QStringList destinations;
        for (const RawExportJob& job : qAsConst(jobs))
            destinations << job.destination.absoluteFilePath();
        for (int i = 0; i < count; ++i) {
            if (isCanceled())
                break;
            const RawExportJob& job = jobs.at(i);
            JobError error;
            const RawExportResult result = exportOne(job, destinations, error);
            // A job cancelled while waiting for a lock is not added to the failures, so the
            // summary can still report a plain cancel.
            if (result == CanceledWaiting)
                break;
            if (result == Exported) {
                // Only jobs that got both copy and sidecar are listed for the completion action; a
                // copy whose sidecar failed stays on disk but counts as a failure.
                written << job.destination.absoluteFilePath();
            } else {
                BatchCopyErrorInfo info;
                info.source = QFileInfo(job.item->filePath().toString());
                info.destination = job.destination;
                info.error = error.code;
                info.errorText = error.text;
                LogToConsole(QStringLiteral("Export: %1 could not be exported to %2 (%3%4)")
                                 .arg(info.source.absoluteFilePath(), job.destination.absoluteFilePath())
                                 .arg(int(result))
                                 .arg(error.text.isEmpty() ? QString() : QStringLiteral(": ") + error.text));
                failures << info;
                emit problem(info);
            }
            emit progress(qMin(1.0, double(i) / double(count)));
        }
        reportSummary(count, failures);
    }
    if (!written.isEmpty())
        options_.destination.runCompletionAction(written);
}

bool FOExport::collectJobs(QList<RawExportJob>& jobs)
{
    // Holds the folders that passed the test, so many files going to one folder cost one check.
    QSet<QString> checked;
    for (int i = 0; i < batch_.copyJobs.size(); ++i) {
        // The skipped jobs are named by their position in copyJobs, so the index must run over the
        // unfiltered list.
        if (batch_.skippedCopyJobs.contains(i))
            continue;
        const OriginalCopyJob& entry = batch_.copyJobs.at(i);
        if (!entry.item || !isCopiedAsOriginal(fileTypeForPath(entry.item->filePath().toString())))
            continue;
        const QFileInfo destination(entry.destinationPath);
        // The nearest folder that exists decides whether files can be made.
        QString folder = destination.absolutePath();
        // For /out/trip/raw with only /out present, the walk stops at /out and tests that. At the
        // root the parent equals the folder itself, which ends the loop.
        while (!folder.isEmpty() && !QFileInfo::exists(folder)) {
            const QString parent = QFileInfo(folder).absolutePath();
            if (parent == folder)
                break;
            folder = parent;
        }
        if (!checked.contains(folder)) {
            if (!isDirectoryWritable(QFileInfo(folder))) {
                reportFailure();
                reportStatus(tr("Export process aborted. The permissions for %1 won't allow creating files.")
                                 .arg(folder));
                return false;
            }
            checked.insert(folder);
        }
        jobs.append({entry.item, destination});
    }
    return true;
}

FOExport::RawExportResult FOExport::exportOne(const RawExportJob& job, const QStringList& runDestinations,
                                              JobError& error)
{
    const QFileInfo source(job.item->filePath().toString());
    // The lock covers the source's folder; the destination file gets a lock of its own in
    // copyToDestination().
    if (!lockFolders(*mediaLock_, toFolderPath(source.absolutePath()), false, true, QString(), false, false)) {
        mediaLock_->tryUnlock();
        return isCanceled() ? CanceledWaiting : LockFailed;
    }
    const QString sidecar = sidecarPathFor(job.destination, runDestinations);
    // Stands as the result when the parent folder cannot be made, since nothing below then changes
    // it.
    RawExportResult result = FolderUnavailable;
    if (makeParentFolder(job.destination)) {
        // Must be asked before copying: afterwards the path exists in either case, and the scanner
        // could not be told a changed file from an added one.
        const bool existed = Util::pathExists(job.destination.absoluteFilePath());
        result = copyToDestination(job, source, error);
        if (result == Exported) {
            // The sidecar's outcome replaces that of the copy, so Exported means that both were
            // written.
            result = writeSidecar(job, sidecar, error);
            // The scanner hears of the copy whatever became of its sidecar.
            const FilePathString path(job.destination.absoluteFilePath());
            Scanner scanner;
            if (existed)
                scanner.onFileChanged(path);
            else
                scanner.onFileAdded(path);
        }
    }
    mediaLock_->tryUnlock();
    return result;
}

FOExport::RawExportResult FOExport::copyToDestination(const RawExportJob& job, const QFileInfo& source,
                                                      JobError& error)
{
    const QString target = job.destination.absoluteFilePath();
    // Watching of the target stays suspended until the single exit at the end, so each branch
    // below sets a result instead of returning.
    suspendWatching(target);
    RawExportResult result = Exported;
    const std::unique_ptr<OutputFileClaim> temporary = FileTransfer::newTemporary(target, source.absoluteFilePath());
    // The bytes go to the temporary file before the target is locked, so a long copy does not hold
    // that lock.
    if (!FileTransfer::copyInto(*temporary, source.absoluteFilePath(), error.code)) {
        result = CopyFailed;
    } else {
        PathLock lock(target);
        if (!lockPath(lock)) {
            result = isCanceled() ? CanceledWaiting : LockFailed;
        } else if (!replaceable(target, error.code, error.text)) {
            result = ReplaceFailed;
        } else {
            // A private copy of the item, as for the sidecar.
            const OriginalCopyValues::Result values = OriginalCopyValues::write(
                temporary->descriptorPath(), source.fileName(), *MediaItem::detachedCopy(job.item));
            // The rename replaces an earlier copy in one step, so a copy that
            // cannot be put in place leaves the earlier one where it was.
            const bool replacing = Util::pathExists(target);
            if (values.outcome == OriginalCopyValues::Failed) {
                error.code = QFileDevice::WriteError;
                error.text = QStringLiteral("its metadata cannot take the values set in the program: %1")
                                 .arg(values.why);
                result = MetadataWriteFailed;
            } else if (temporary->commit().isEmpty()) {
                error.code = replacing ? QFileDevice::RemoveError : QFileDevice::RenameError;
                error.text = qt_error_string(temporary->error());
                result = replacing ? ReplaceFailed : RenameFailed;
            }
        }
    }
    resumeWatching(target);
    return result;
}

FOExport::RawExportResult FOExport::writeSidecar(const RawExportJob& job, const QString& sidecar, JobError& error)
{
    // The earlier sidecar is removed first, so none of its content can remain in the new one. If
    // it cannot be removed, no new one is written.
    if (Util::pathExists(sidecar) && !removeForGood(sidecar, error.code, error.text))
        return SidecarReplaceFailed;
    // A private copy of the item, so the write reads values no other thread
    // changes meanwhile; the copy's virtual copies stay with the catalog.
    const VirtualMediaItem item(MediaList{MediaItem::detachedCopy(job.item)});
    const int status = MetaDataIO::WriteItemSideCar(item, sidecar, watcher());
    if (status != MetaDataIO::SideCarWritten) {
        // The status goes to the log only; the job's error keeps the values it came with.
        LogToConsole(QStringLiteral("Export: the sidecar %1 could not be written (%2)").arg(sidecar).arg(status));
        return SidecarWriteFailed;
    }
    return Exported;
}

void FOExport::reportSummary(int jobCount, const QList<BatchCopyErrorInfo>& failures)
{
    // Failures outweigh a cancel: a cancelled run is reported as cancelled only when no job failed
    // before it.
    if (failures.isEmpty()) {
        if (isCanceled())
            reportCanceled(tr("Cancelled exporting"));
        else
            reportStatus(QStringLiteral("Finished exporting %1 raw files").arg(jobCount));
        emit progress(1.0);
        return;
    }
    reportFailure();
    // With 5 jobs, 2 failures give the "some" message and 5 give "none"; a single failed job names
    // its folder instead.
    if (failures.size() < jobCount)
        reportStatus(tr("Some of your files couldn't be exported."));
    else if (jobCount == 1)
        reportStatus(tr("Couldn't export that file to %1.").arg(failures.first().destination.absolutePath()));
    else
        reportStatus(tr("None of your files could be exported."));
}
