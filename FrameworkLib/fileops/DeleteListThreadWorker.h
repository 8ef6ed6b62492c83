#pragma once

#include "FileOp.h"
#include "Scanner.h"

#include <QFileInfoList>

// Moves a list of files to the trash, each with its own sidecars, and
// announces every file that is gone. A file the trash refuses stays where
// it is and the run ends as failed; nothing is deleted outside the trash.
class DeleteListThreadWorker : public FileOp
{
    Q_OBJECT

public:
    DeleteListThreadWorker(const QFileInfoList& files, bool renderJobsCancelled, WatcherPtr watcher);

signals:
    void deleted(QString path);

protected:
    void execute() override;

private:
    void trashSidecarsOf(const QFileInfo& file);

    Scanner scanner_;
    QFileInfoList files_;
    bool renderJobsCancelled_;
};
