#pragma once

#include "ExportBatch.h"
#include "FileOp.h"
#include "ImageSaveOptions.h"

#include <QFileInfo>
#include <QStringList>

class MediaLock;

// Exports camera raw, DNG, document and HEIF originals as they are: each
// source is copied to its destination and gets an XMP sidecar beside the
// copy that carries the item's edit. Where the kind of file allows it
// (OriginalCopyValues), the copy's own metadata takes the user's values too
// before it is put in place; its image data stay the original's.
class FOExport : public FileOp
{
    Q_OBJECT

public:
    // The outcome of one copy.
    enum RawExportResult
    {
        Exported = 0,
        LockFailed = 1,
        FolderUnavailable = 2,
        CopyFailed = 3,
        ReplaceFailed = 4,
        RenameFailed = 5,
        SidecarReplaceFailed = 6,
        SidecarWriteFailed = 7,
        // The export was cancelled while the job waited for its folder or
        // its file: nothing was changed, and that is no failure.
        CanceledWaiting = 8,
        // The copy's own metadata could not take the user's values; nothing
        // was put in place.
        MetadataWriteFailed = 9
    };

    FOExport(const ImageSaveOptions& options, const ExportBatch& batch, WatcherPtr watcher);

    // Whether an original of this file type is copied as it is.
    static bool isCopiedAsOriginal(int fileType);
    // The sidecar written beside an exported original: its name up to the
    // first dot followed by ".xmp" (photo.final.cr2 gets photo.xmp), as raw
    // tools name it. When another file of the run (runDestinations) or
    // another file already in the folder has that base name, whatever the
    // case, the sidecar takes the copy's whole name instead (IMG.NEF.xmp):
    // IMG.CR2 and IMG.NEF would share IMG.xmp, and the second copy would
    // replace the first one's edit.
    static QString sidecarPathFor(const QFileInfo& destination, const QStringList& runDestinations = {});

protected:
    void execute() override;

private:
    struct RawExportJob
    {
        MediaItemPtr item;
        QFileInfo destination;
    };

    // The failing file's error of a job, as the problem report carries it.
    struct JobError
    {
        QFileDevice::FileError code = QFileDevice::NoError;
        QString text;
    };

    // False when a destination folder is not writable: nothing is exported.
    bool collectJobs(QList<RawExportJob>& jobs);
    RawExportResult exportOne(const RawExportJob& job, const QStringList& runDestinations, JobError& error);
    RawExportResult copyToDestination(const RawExportJob& job, const QFileInfo& source, JobError& error);
    RawExportResult writeSidecar(const RawExportJob& job, const QString& sidecar, JobError& error);
    void reportSummary(int jobCount, const QList<BatchCopyErrorInfo>& failures);

    ImageSaveOptions options_;
    ExportBatch batch_;
    MediaLock* mediaLock_ = nullptr;
};
