#pragma once

#include "FileOp.h"
#include "Scanner.h"

// Moves a folder with everything in it to the trash: as a whole when the
// trash takes it, else entry by entry, counting what stays behind. Nothing
// is ever deleted outside the trash.
class DirDeleteThreadWorker : public FileOp
{
    Q_OBJECT

public:
    DirDeleteThreadWorker(const QString& path, bool renderJobsCancelled, WatcherPtr watcher);

protected:
    void execute() override;

private:
    void trashRecursively(const QString& path);

    Scanner scanner_;
    QString path_;
    bool renderJobsCancelled_;
    qint64 fileCount_ = 0;
    qint64 filesHandled_ = 0;
    qint64 failures_ = 0;
};
