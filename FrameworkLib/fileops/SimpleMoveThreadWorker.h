#pragma once

#include "FileCopyEntry.h"
#include "FileOp.h"
#include "Scanner.h"

#include <QPair>

#include <memory>

struct FileBatch;

// Moves or renames files, each with its sidecar. A file at the target that
// the batch chose to replace goes to the trash first; between volumes a
// source is removed only after its copy holds the same bytes. Nothing goes
// through another user's link in a shared folder on the way to a target.
class SimpleMoveThreadWorker : public FileOp
{
    Q_OBJECT

public:
    SimpleMoveThreadWorker(const FileCopyList& jobs, std::shared_ptr<FileBatch> batch, WatcherPtr watcher);

protected:
    void execute() override;

private:
    void moveOne(const FileCopyEntry& job);
    // Whether the sidecar went with the file (or it has none).
    bool moveSidecar(const QFileInfo& source, const QFileInfo& destination);
    QString text(const char* rename, const char* move) const;

    Scanner scanner_;
    FileCopyList jobs_;
    QList<QPair<QFileInfo, QFileInfo>> failedJobs_;
    // The last link on the way to a destination that another user made in
    // a shared folder, which no file was moved through.
    QString refusedLink_;
    std::shared_ptr<FileBatch> batch_;
};
