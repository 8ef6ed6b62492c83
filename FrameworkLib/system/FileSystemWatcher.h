#pragma once

#include "FilePathString.h"
#include "FolderStringSet.h"
#include "PendingFileEvent.h"
#include "Scanner.h"
#include "WatcherOptions.h"

#include <QFileInfo>
#include <QObject>
#include <QString>
#include <QStringList>

namespace Brackenfold {

class WatcherWorker;

// Tells the rest of the program what changed on disk below the folders the
// library shows. Reports outside the watched folders and file reports about
// files that are neither media files nor sidecars are dropped; the rest go
// to the folder scanner as reconcile requests and, for folders, out as
// signals for the folder tree. New and changed media files in monitored
// folders are first offered to the folder monitor. One per process, on the
// main thread; only willWriteSideCar, didWriteSideCar and mute may be called
// from other threads.
class FileSystemWatcher : public QObject
{
    Q_OBJECT

public:
    explicit FileSystemWatcher(const WatcherOptions& options = WatcherOptions());
    ~FileSystemWatcher() override;

    void ignorePath(const QString& path);
    void stopWatching();
    // Mutes the calls into the scanner; the folder signals still go out.
    void setNotificationsDisabled(bool disabled);
    void startMonitoringFolder(const QString& path);
    void clearMonitoredFolders();
    // Called by the worker for every classified event before it is routed;
    // true when a receiver took the file over.
    bool offerToMonitor(const PendingFileEvent& event);

    // Whether changes in the folder (in folder form) are of interest.
    bool isWatchedFolder(const QString& folder) const;

    WatcherWorker* worker() const { return worker_; }
    const FolderStringSet& watchedRoots() const { return currentPaths; }
    const FolderStringSet& expandedRoots() const { return expandedFolders; }

    // /a/b/c/ gives /a/b/, a folder one level below the root gives "/",
    // and "/" gives the empty string.
    static QString parentFolderPath(const QString& folder);

    // For the background-activity list. Main thread.
    static QString activityName();
    static QString activityStatus();
    static QStringList activityDetails();

signals:
    void folderAdded(const QString& folder);
    void folderDeleted(const QString& folder);
    void folderChanged(const QString& folder);
    void folderRenamed(const QString& oldFolder, const QString& newFolder);
    void unknownPathChange(const QString& path);
    // Connect directly: the receiver sets `processed` when it takes the file over.
    void monitorFileAdded(const FilePathString& filePath, bool& processed);
    void monitorFileChanged(const FilePathString& filePath, bool& processed);
    // Watching is incomplete, for example at the system's watch limit.
    void watchError(const QString& message);

public slots:
    void setCurrentPaths(const FolderStringSet& paths);
    void willWriteSideCar(const QFileInfo& esse);
    void didWriteSideCar(const QFileInfo& esse);
    void fileDidChange(const FilePathString& path_string, int change_id);
    void fileDidChangeName(const FilePathString& old_file_info, const FilePathString& new_file_info);
    void dirDidChange(const QString& path, int change_id);
    void dirDidChangeName(const QString& old_file_info, const QString& new_file_info);
    void folderDidChangeExpansionInUI(const QString& path, bool expanded);
    void mute();
    void ambiguousChange(const QString& path);

private:
    static bool isUnderRoots(const QString& folder, const FolderStringSet& roots);
    static bool isRelevantFile(const FilePathString& file);
    // Whether something other than a folder stands at the path (a link to
    // a folder is none), as a folder scan sees it.
    static bool isNoFolder(const QString& path);
    // Names a folder event's path that a folder scan would not list.
    static void leaveOut(const QString& path);
    bool isMonitoredFolder(const QString& folder) const;

    FolderStringSet currentPaths;
    FolderStringSet expandedFolders;
    WatcherWorker* worker_ = nullptr;
    Scanner scanner;
    FolderStringSet monitoredFolders;
};

} // namespace Brackenfold
