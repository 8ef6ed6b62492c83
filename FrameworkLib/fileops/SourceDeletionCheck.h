#pragma once

#include <QCoreApplication>
#include <QFileInfo>
#include <QList>
#include <QString>
#include <QStringList>

// Whether the originals of a copy may be deleted where they lie. A copy
// from a card deletes what it copied; pointed at the wrong folder it would
// delete the system's files or another user's. So deletion is refused for
// a folder that is one of the system's own, lies inside one or holds one
// ("/"), for files on the kernel's own file systems (/proc, /sys and the
// like, wherever mounted), and for files that belong to another user.
class SourceDeletionCheck
{
    Q_DECLARE_TR_FUNCTIONS(SourceDeletionCheck)

public:
    // Empty when every folder and file may lose its files; otherwise the
    // reason for the first refusal, naming the folder or file (for the user).
    static QString refusal(const QStringList& folders, const QList<QFileInfo>& files);
    // The same for one file; files that are not there are no reason.
    static QString refusalForFile(const QFileInfo& file);

    // Whether the path (made canonical) is a system folder, lies inside one
    // or, for a folder, holds one.
    static bool isSystemFolder(const QString& path);

private:
    static QString systemFolderReason(const QString& path);
};
