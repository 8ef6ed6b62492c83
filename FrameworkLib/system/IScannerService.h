#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>

class FilePathString;
class FileReconcilerThread;

// The process-wide folder-scanning service behind every Scanner handle. The
// folder scanner installs its implementation with Scanner::installService at
// start-up. Each call builds one reconcile request and queues it for the
// reconciler thread without waiting; an implementation returns at once when
// scanning is disabled or it has no reconciler. Calls arrive from any thread.
class IScannerService
{
public:
    virtual ~IScannerService() = default;

    virtual void onFileAdded(const FilePathString& file) = 0;
    virtual void onFileChanged(const FilePathString& file) = 0;
    virtual void onFileDeleted(const FilePathString& file) = 0;
    virtual void onFileRenamed(const FilePathString& oldFile, const FilePathString& newFile) = 0;
    // A move or rename the program made itself, the file's sidecar carried
    // with it already: nothing else may carry that sidecar again.
    virtual void onFileMovedByProgram(const FilePathString& oldFile, const FilePathString& newFile) = 0;
    virtual void onFolderAdded(const QString& folder, bool flag) = 0;
    virtual void onFolderDeleted(const QString& folder) = 0;
    virtual void onFolderRenamed(const QString& oldFolder, const QString& newFolder) = 0;
    virtual void onSidecarWritten(const QString& file, const QDateTime& modified) = 0;
    virtual void onUnknownPathChange(const QString& path) = 0;
    // A root folder left the bookmarks: its catalog entries go, except those
    // below the other folders, which stay bookmarked.
    virtual void bookmarkRemoved(const QString& folder, const QStringList& otherFolders) = 0;
    // A new root folder: the background scan visits it from now on.
    virtual void addPath(const QString& folder) = 0;

    // The reconciler thread, or null when scanning is disabled.
    virtual FileReconcilerThread* reconciler() const = 0;

    // Background scanning as a whole, called on the main thread: start the
    // reconciler and the treadmill; stop them without waiting; stop and join
    // them for good (once only). A disabled service does nothing.
    virtual void start() = 0;
    // Asks the reconciler to work at full speed for a while (the first scan
    // of a fresh catalog).
    virtual void startInitialOverdrive() = 0;
    // Re-reads the background reconciling speed the user just changed.
    virtual void applyPerformanceSettings() = 0;
    virtual void stop() = 0;
    virtual void shutdown() = 0;
    virtual bool isRunning() const = 0;
    // "Stopped", "Idle" or "Scanning" (translated), and the status lines of a
    // running service.
    virtual QString stateText() const = 0;
    virtual QStringList stateDetails() const = 0;
};
