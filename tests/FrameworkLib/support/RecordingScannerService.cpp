/*
 * Turns each scanner callback into one text line, a keyword followed by its paths, and hands it to
 * record, which stores the line and then emits the signal. The list is shared under one mutex, so
 * callbacks may arrive on one thread while a test reads or clears the list on another.
 */
#include "RecordingScannerService.h"

#include "FilePathString.h"

void RecordingScannerService::record(const QString& call)
{
    {
        // The lock ends with this block, before the signal goes out. A directly connected slot may
        // call calls() or hasCall(), which would deadlock if the mutex were still held.
        QMutexLocker lock(&mutex_);
        calls_.append(call);
    }
    emit called(call);
}

QStringList RecordingScannerService::calls() const
{
    QMutexLocker lock(&mutex_);
    // The copy is made under the lock, so the caller can walk it while new calls arrive.
    return calls_;
}

void RecordingScannerService::clear()
{
    QMutexLocker lock(&mutex_);
    calls_.clear();
}

void RecordingScannerService::onFileAdded(const FilePathString& file)
{
    record(QStringLiteral("fileAdded ") + file.toString());
}

void RecordingScannerService::onFileChanged(const FilePathString& file)
{
    record(QStringLiteral("fileChanged ") + file.toString());
}

void RecordingScannerService::onFileDeleted(const FilePathString& file)
{
    record(QStringLiteral("fileDeleted ") + file.toString());
}

void RecordingScannerService::onFileRenamed(const FilePathString& oldFile, const FilePathString& newFile)
{
    // The two-argument arg fills both places in one pass, so a "%2" inside the first path stays as
    // it is.
    record(QStringLiteral("fileRenamed %1 %2").arg(oldFile.toString(), newFile.toString()));
}

void RecordingScannerService::onFileMovedByProgram(const FilePathString& oldFile, const FilePathString& newFile)
{
    record(QStringLiteral("fileMovedByProgram %1 %2").arg(oldFile.toString(), newFile.toString()));
}

void RecordingScannerService::onFolderAdded(const QString& folder, bool flag)
{
    // A true flag gives "folderAdded /a", a false one "folderAdded /a (plain)".
    record(QStringLiteral("folderAdded %1%2").arg(folder, flag ? QString() : QStringLiteral(" (plain)")));
}

void RecordingScannerService::onFolderDeleted(const QString& folder)
{
    record(QStringLiteral("folderDeleted ") + folder);
}

void RecordingScannerService::onFolderRenamed(const QString& oldFolder, const QString& newFolder)
{
    record(QStringLiteral("folderRenamed %1 %2").arg(oldFolder, newFolder));
}

void RecordingScannerService::onSidecarWritten(const QString& file, const QDateTime&)
{
    record(QStringLiteral("sidecarWritten ") + file);
}

void RecordingScannerService::onUnknownPathChange(const QString& path)
{
    record(QStringLiteral("unknownPathChange ") + path);
}

void RecordingScannerService::bookmarkRemoved(const QString& folder, const QStringList& otherFolders)
{
    // Folders /b and /c give "bookmarkRemoved /a except /b,/c"; an empty list leaves the line
    // ending in " except ".
    record(QStringLiteral("bookmarkRemoved ") + folder + QStringLiteral(" except ") + otherFolders.join(QLatin1Char(',')));
}
