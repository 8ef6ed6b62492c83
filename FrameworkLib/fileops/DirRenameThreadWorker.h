#pragma once

#include "FileOp.h"

// Gives a folder a new name inside its parent folder. Never replaces an
// existing folder.
class DirRenameThreadWorker : public FileOp
{
    Q_OBJECT

public:
    DirRenameThreadWorker(const QString& oldPath, const QString& newName, bool renderJobsCancelled,
                          WatcherPtr watcher);

    const QString& newPath() const { return newPath_; }

signals:
    // Declared again so that connections by name reach these.
    void folderMoved(QString old_path, QString new_path);
    void folderAdded(QString new_path);

protected:
    void execute() override;

private:
    QString oldPath_;
    QString newPath_;
    bool renderJobsCancelled_;
};
