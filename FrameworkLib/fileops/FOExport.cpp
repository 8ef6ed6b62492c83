#include "FOExport.h"

#include "BFXmpPathInfo.h"
#include "FilePathString.h"
#include "FileTransfer.h"
#include "FileTypes.h"
#include "LogToConsole.h"
#include "MediaLock.h"
#include "MetaDataIO.h"
#include "OutputFileClaim.h"
#include "PathLock.h"
#include "PlatformHelpers.h"
#include "Scanner.h"
#include "Util.h"
#include "VirtualMediaItem.h"

#include <QDir>
#include <QSet>
#include <QThread>

FOExport::FOExport(const ImageSaveOptions& options, const ExportBatch& batch, WatcherPtr watcher)
    : FileOp(QStringLiteral("FOExport"), new QThread, std::move(watcher))
    , options_(options)
    , batch_(batch)
{
}

bool FOExport::isCopiedAsOriginal(int fileType)
{
    return fileType == 1 || fileType == 2 || fileType == 7 || fileType == 9 || fileType == 10;
}

QString FOExport::sidecarPathFor(const QFileInfo& destination)
{
    return BFXmpPathInfo::xmpPathForVersion(FilePathString(destination.absoluteFilePath()),
                                            BFXmpPathInfo::XmpCurrentVersion)
        .toString();
}

void FOExport::execute()
{
    mediaLock_ = new MediaLock(MediaLock::FileReconcilerTarget | MediaLock::MediaCacheTarget, this);
    reportStatus(QStringLiteral("Preparing..."));

    QList<RawExportJob> jobs;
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
        for (int i = 0; i < count; ++i) {
            if (isCanceled())
                break;
            const RawExportJob& job = jobs.at(i);
            JobError error;
            const RawExportResult result = exportOne(job, error);
            if (result == CanceledWaiting)
                break;
            if (result == Exported) {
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
    QSet<QString> checked;
    for (int i = 0; i < batch_.copyJobs.size(); ++i) {
        if (batch_.skippedCopyJobs.contains(i))
            continue;
        const OriginalCopyJob& entry = batch_.copyJobs.at(i);
        if (!entry.item || !isCopiedAsOriginal(fileTypeForPath(entry.item->filePath().toString())))
            continue;
        const QFileInfo destination(entry.destinationPath);
        // The nearest folder that exists decides whether files can be made.
        QString folder = destination.absolutePath();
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

FOExport::RawExportResult FOExport::exportOne(const RawExportJob& job, JobError& error)
{
    const QFileInfo source(job.item->filePath().toString());
    if (!lockFolders(*mediaLock_, toFolderPath(source.absolutePath()), false, true, QString(), false, false)) {
        mediaLock_->tryUnlock();
        return isCanceled() ? CanceledWaiting : LockFailed;
    }
    RawExportResult result = FolderUnavailable;
    if (makeParentFolder(job.destination)) {
        const bool existed = Util::pathExists(job.destination.absoluteFilePath());
        result = copyToDestination(source, job.destination, error);
        if (result == Exported) {
            result = writeSidecar(job, error);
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

FOExport::RawExportResult FOExport::copyToDestination(const QFileInfo& source, const QFileInfo& destination,
                                                      JobError& error)
{
    const QString target = destination.absoluteFilePath();
    suspendWatching(target);
    RawExportResult result = Exported;
    const std::unique_ptr<OutputFileClaim> temporary = FileTransfer::newTemporary(target);
    if (!FileTransfer::copyInto(*temporary, source.absoluteFilePath(), error.code)) {
        result = CopyFailed;
    } else {
        PathLock lock(target);
        // A file the export replaces stays recoverable from the trash where
        // the volume has one.
        if (!lockPath(lock)) {
            result = isCanceled() ? CanceledWaiting : LockFailed;
        } else if (Util::pathExists(target) && !moveToTrashOrRemove(destination, &error.text)) {
            error.code = QFileDevice::RemoveError;
            result = ReplaceFailed;
        } else if (temporary->commit().isEmpty()) {
            error.code = QFileDevice::RenameError;
            error.text = qt_error_string(temporary->error());
            result = RenameFailed;
        }
    }
    resumeWatching(target);
    return result;
}

FOExport::RawExportResult FOExport::writeSidecar(const RawExportJob& job, JobError& error)
{
    const QString sidecar = sidecarPathFor(job.destination);
    if (Util::pathExists(sidecar) && !moveToTrashOrRemove(QFileInfo(sidecar), &error.text)) {
        error.code = QFileDevice::RemoveError;
        return SidecarReplaceFailed;
    }
    // A private copy of the item, so the write reads values no other thread
    // changes meanwhile; the copy's virtual copies stay with the catalog.
    const VirtualMediaItem item(MediaList{MediaItem::detachedCopy(job.item)});
    const int status = MetaDataIO::WriteItemSideCar(item, sidecar, watcher());
    if (status != MetaDataIO::SideCarWritten) {
        LogToConsole(QStringLiteral("Export: the sidecar %1 could not be written (%2)").arg(sidecar).arg(status));
        return SidecarWriteFailed;
    }
    return Exported;
}

void FOExport::reportSummary(int jobCount, const QList<BatchCopyErrorInfo>& failures)
{
    if (failures.isEmpty()) {
        if (isCanceled())
            reportCanceled(tr("Cancelled exporting"));
        else
            reportStatus(QStringLiteral("Finished exporting %1 raw files").arg(jobCount));
        emit progress(1.0);
        return;
    }
    reportFailure();
    if (failures.size() < jobCount)
        reportStatus(tr("Some of your files couldn't be exported."));
    else if (jobCount == 1)
        reportStatus(tr("Couldn't export that file to %1.").arg(failures.first().destination.absolutePath()));
    else
        reportStatus(tr("None of your files could be exported."));
}
