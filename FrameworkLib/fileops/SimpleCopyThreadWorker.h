#pragma once

#include "FileCopyEntry.h"
#include "FileOp.h"
#include "Scanner.h"

#include <QPair>

#include <memory>

struct FileBatch;

// Copies files to new names and places, each with its sidecar, through a
// temporary file beside the target. A file the copy replaces goes to the
// trash once the new copy is complete.
class SimpleCopyThreadWorker : public FileOp
{
    Q_OBJECT

public:
    SimpleCopyThreadWorker(const FileCopyList& jobs, std::shared_ptr<FileBatch> batch, WatcherPtr watcher);

    // The source sidecar's XMP without its virtual copies, written as a new
    // XMP file at target; false when the source could not be read.
    static bool writeSidecarWithoutVirtualCopies(const QString& sourceSidecar, const QString& target);

protected:
    void execute() override;

private:
    bool copyOne(const FileCopyEntry& job);
    void copySidecar(const QFileInfo& source, const QFileInfo& destination);
    void fail(const FileCopyEntry& job, QFileDevice::FileError error);

    Scanner scanner_;
    FileCopyList jobs_;
    QList<QPair<QFileInfo, QFileInfo>> failedJobs_;
    std::shared_ptr<FileBatch> batch_;
};
