/*
 * Copies the queued files one after another: execute checks that the destination folder is
 * writable, takes a media lock and hands each job to copyOne. That fills a temporary first, then
 * swaps it in for the target under a path lock, has copySidecar bring the metadata along and tells
 * the scanner. A job that fails is recorded by fail and the loop goes on with the next one, so the
 * closing status is chosen from the number of recorded failures.
 */
#include "SimpleCopyThreadWorker.h"
#include "XmpEncodeLock.h"

#include "BFXmpPathInfo.h"
#include "FileBatch.h"
#include "FilePathString.h"
#include "FileTransfer.h"
#include "LogToConsole.h"
#include "MediaLock.h"
#include "MetaDataIO.h"
#include "OutputFileClaim.h"
#include "PathLock.h"
#include "PlatformHelpers.h"
#include "RemoveVirtualCopies.h"
#include "ScopedSignalHandler.h"
#include "Util.h"

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
#include <exiv2/exiv2.hpp>
#pragma GCC diagnostic pop

#include <QDir>
#include <QThread>

#include <cstdio>

#include <signal.h>

SimpleCopyThreadWorker::SimpleCopyThreadWorker(const FileCopyList& jobs, std::shared_ptr<FileBatch> batch,
                                               WatcherPtr watcher)
    : FileOp(QStringLiteral("FOSimpleCopy"), new QThread, std::move(watcher))
    , jobs_(jobs)
    , batch_(std::move(batch))
{
}

void SimpleCopyThreadWorker::execute()
{
    reportStatus(QStringLiteral("Preparing..."));
    const QFileInfo destinationFolder = batch_->destinationFolder();
    if (!isDirectoryWritable(destinationFolder)) {
        reportFailure();
        reportStatus(tr("Cannot copy any files. The permissions for %1 won't allow copying")
                         .arg(destinationFolder.absoluteFilePath()));
        return;
    }
    // Kept for the messages and the progress fraction; with an empty list the loop body, and so
    // the division by count, is not reached.
    const int count = jobs_.size();
    reportStatus(QStringLiteral("Copying %1 files").arg(count));
    MediaLock lock(MediaLock::FileReconcilerTarget | MediaLock::MediaCacheTarget);
    const bool locked =
        lockFolders(lock, toFolderPath(destinationFolder.absolutePath()), false, true, QString(), false, false);

    for (int i = 0; i < count; ++i) {
        if (isCanceled())
            break;
        const FileCopyEntry& job = jobs_.at(i);
        suspendWatching(QFileInfo(job.targetPath).absoluteFilePath());
        copyOne(job);
        if (isCanceled())
            break;
        // The fraction counts the files before this one: with four jobs it reports 0, 0.25, 0.5
        // and 0.75, and the closing 1.0 comes after the loop when nothing failed.
        emit progress(qMin(1.0, double(i) / double(count)));
        resumeWatching(QFileInfo(job.targetPath).absoluteFilePath());
    }
    if (locked)
        lock.tryUnlock();

    // Failures outrank a cancel: a run that was cancelled after a file had failed ends with the
    // failure text.
    if (failedJobs_.isEmpty()) {
        if (isCanceled())
            reportCanceled(tr("Cancelled copying"));
        else
            reportStatus(QStringLiteral("Finished copying %1 files").arg(count));
        emit progress(1.0);
    } else {
        QString text;
        // With three jobs, three failures give "None of your files", one or two give "Some of your
        // files"; a single failed job names its target instead.
        if (failedJobs_.size() == count)
            text = count == 1 ? tr("Couldn't copy that file to %1").arg(jobs_.first().targetPath)
                              : tr("None of your files could be copied.");
        else
            text = tr("Some of your files couldn't be copied");
        reportFailure();
        reportStatus(text);
    }
    jobs_.clear();
}

// The slow copying happens before the path lock is taken, so the lock covers only the swap, and a
// copy that fails midway leaves an existing target untouched.
bool SimpleCopyThreadWorker::copyOne(const FileCopyEntry& job)
{
    const QFileInfo destination(job.targetPath);
    makeParentFolder(destination);
    emit folderAdded(destination.absolutePath());

    const std::unique_ptr<OutputFileClaim> temporary =
        FileTransfer::newTemporary(destination.absoluteFilePath(), job.source.absoluteFilePath());
    QFileDevice::FileError error = QFileDevice::NoError;
    if (!FileTransfer::copyInto(*temporary, job.source.absoluteFilePath(), error)) {
        fail(job, error);
        return false;
    }
    PathLock pathLock(destination.absoluteFilePath());
    if (!lockPath(pathLock)) {
        fail(job, QFileDevice::AbortError);
        return false;
    }
    // Looked up before the old file is moved away, since afterwards the path no longer tells a
    // replacement from a new file; the scanner call at the end depends on it.
    const bool existed = Util::pathExists(destination.absoluteFilePath());
    // The replaced file stays recoverable where the volume has a trash.
    if (existed && !moveToTrashOrRemove(destination)) {
        fail(job, QFileDevice::RemoveError);
        return false;
    }
    // An empty result from commit means that the temporary did not become the target.
    if (temporary->commit().isEmpty()) {
        fail(job, QFileDevice::RenameError);
        return false;
    }
    // Comes before the scanner is told, so a sidecar that could be copied is already in place by
    // then. Its outcome does not affect the result of this job.
    copySidecar(job.source, destination);
    const FilePathString written(destination.absoluteFilePath());
    if (existed)
        scanner_.onFileChanged(written);
    else
        scanner_.onFileAdded(written);
    return true;
}

// Returns nothing on purpose of its callers' logic: the photo counts as copied whatever happens to
// its sidecar.
void SimpleCopyThreadWorker::copySidecar(const QFileInfo& source, const QFileInfo& destination)
{
    const BFXmpPathInfo sidecar{FilePathString(source.absoluteFilePath())};
    if (!sidecar.IsFromAnyXmp())
        return;
    const QString sourceSidecar = sidecar.metadataReadPath();
    // The target path is built for XmpVersion7 whichever kind of sidecar the source was read from,
    // so a copy may change the sidecar's kind.
    const QString target =
        BFXmpPathInfo::xmpPathForVersion(FilePathString(destination.absoluteFilePath()), BFXmpPathInfo::XmpVersion7)
            .toString();
    // Writers of the sidecar take turns.
    PathLock lock(target);
    if (!lockPath(lock))
        return;
    // Both paths are resumed at the end of the method; a return added in between would leave them
    // suspended.
    for (const QString& path : {sourceSidecar, target})
        suspendWatching(path);
    std::unique_ptr<OutputFileClaim> temporary = FileTransfer::newTemporary(target, destination.absoluteFilePath());
    // Stripping is tried only when the batch asks for it and the temporary is open. When it is not
    // asked for, or fails, written stays false and the sidecar is copied unchanged below.
    bool written = batch_->stripVirtualCopies && temporary->isOpen()
        && writeSidecarWithoutVirtualCopies(sourceSidecar, temporary->descriptorPath());
    QFileDevice::FileError error = QFileDevice::NoError;
    if (!written) {
        // What a stripped write left goes with its temporary.
        temporary = FileTransfer::newTemporary(target, destination.absoluteFilePath());
        written = FileTransfer::copyInto(*temporary, sourceSidecar, error);
    }
    if (written && temporary->commit().isEmpty())
        LogToConsole(QStringLiteral("Copy: the sidecar %1 could not be put at %2").arg(sourceSidecar, target));
    for (const QString& path : {sourceSidecar, target})
        resumeWatching(path);
}

void SimpleCopyThreadWorker::fail(const FileCopyEntry& job, QFileDevice::FileError error)
{
    // The size of this list is what execute compares with the job count, so each failed job must
    // be added exactly once.
    failedJobs_.append({job.source, QFileInfo(job.targetPath)});
    reportProblem(job.source, QFileInfo(job.targetPath), error);
}

// Works on a copy of the source's XMP and leaves the source file unchanged. False tells
// copySidecar to fall back to a plain copy, so what a failed attempt left at target must not be
// used.
bool SimpleCopyThreadWorker::writeSidecarWithoutVirtualCopies(const QString& sourceSidecar, const QString& target)
{
    // One whose XMP does not parse is copied as it is rather than emptied.
    MetaDataIO::OpenNotes notes;
    const MetaDataIO::ImagePtr source = MetaDataIO::OpenExiv(sourceSidecar, &notes);
    if (!source || !notes.xmpLeftOut.isEmpty())
        return false;
    try {
        Exiv2::XmpData xmp = source->xmpData();
        RemoveVirtualCopies(xmp);
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
        // release() passes ownership out of the smart pointer that Exiv2 returns, so that the
        // std::unique_ptr here is the sole owner.
        std::unique_ptr<Exiv2::Image> written(
            Exiv2::ImageFactory::create(Exiv2::ImageType::xmp, QFile::encodeName(target).toStdString()).release());
#pragma GCC diagnostic pop
        if (!written)
            return false;
        written->setXmpData(xmp);
        // Held while writeMetadata encodes the XMP, and released when the try block is left, also
        // by an exception.
        const XmpEncodeLock encoding;
        ScopedSignalHandler guard(SIGSEGV);
        if (!guard.run([&] { written->writeMetadata(); })) {
            // Left unfreed, as freeing it could fault again; the sidecar is
            // copied as it is instead, into a fresh temporary.
            (void)written.release();
            LogToConsole(QStringLiteral("Copy: writing the sidecar %1 without its virtual copies ended by a memory "
                                        "fault inside Exiv2").arg(target));
            return false;
        }
    } catch (const Exiv2::AnyError& e) {
        // Exiv2's errors derive from std::exception, so this handler has to stand before the
        // general one for its message to be logged.
        LogToConsole(QStringLiteral("Copy: the sidecar %1 could not be written without its virtual copies: %2")
                         .arg(target, QString::fromStdString(e.what())));
        return false;
    } catch (const std::exception&) {
        return false;
    }
    return true;
}
