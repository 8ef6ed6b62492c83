#pragma once

#include "FileOp.h"
#include "Scanner.h"

#include <QList>

// Copies a folder with everything in it into another folder, or moves it
// there: a rename when the volume allows, else a copy after which every
// source file whose copy holds the same bytes goes to the trash, and every
// source folder whose content all went with it. Existing files are never
// replaced, links are copied as links, and a folder is never copied into
// itself.
class DirCopyThreadWorker : public FileOp
{
    Q_OBJECT

public:
    DirCopyThreadWorker(const QString& source, const QString& destination, bool move, WatcherPtr watcher);

    const QList<BatchCopyErrorInfo>& failures() const { return failures_; }

protected:
    void execute() override;

private:
    bool copyRecursively(const QString& source, const QString& target);
    bool copyFile(const QFileInfo& source, const QString& target);
    void recordFailure(const QFileInfo& source, const QString& target, QFileDevice::FileError error);

    Scanner scanner_;
    QString source_;
    QString destination_;
    qint64 fileCount_ = 0;
    qint64 filesHandled_ = 0;
    bool move_;
    QList<BatchCopyErrorInfo> failures_;
};
