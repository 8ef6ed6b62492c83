#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <atomic>
#include <memory>

class FilePathString;
class FileReconcilerThread;
class IScannerService;

// A handle on the process-wide folder-scanning service. Every handle takes a
// reference to the service installed when it is constructed and carries a
// mute flag of its own. Each notification returns at once when the flag is
// set or no service exists; otherwise the service queues one reconcile
// request (it does not wait). Safe to call from any thread.
class Scanner
{
public:
    Scanner();
    ~Scanner();

    Scanner(const Scanner&) = delete;
    Scanner& operator=(const Scanner&) = delete;

    void setNotificationsDisabled(bool disabled);
    bool notificationsDisabled() const;

    void onFileAdded(const FilePathString& file) const;
    void onFileChanged(const FilePathString& file) const;
    void onFileDeleted(const FilePathString& file) const;
    void onFileRenamed(const FilePathString& oldFile, const FilePathString& newFile) const;
    void onFileMovedByProgram(const FilePathString& oldFile, const FilePathString& newFile) const;
    void onFolderAdded(const QString& folder, bool flag) const;
    void onFolderDeleted(const QString& folder) const;
    void onFolderRenamed(const QString& oldFolder, const QString& newFolder) const;
    void onSidecarWritten(const QString& file, const QDateTime& modified) const;
    void onUnknownPathChange(const QString& path) const;
    // Also on a handle whose notifications are off.
    void bookmarkRemoved(const QString& folder, const QStringList& otherFolders) const;
    // Hands a new root folder to the background scan; without a service the
    // folder is only logged. The mute flag does not apply here.
    void addPath(const QString& folder) const;

    // Asks the service's reconciler for its initial overdrive; the mute flag
    // does not apply here.
    void startInitialOverdrive() const;

    // The service's reconciler thread; null without a service or when
    // scanning is disabled. The mute flag does not apply here.
    FileReconcilerThread* reconciler() const;

    // Installs (or, with null, removes) the shared service. Handles made
    // earlier keep the service they took.
    static void installService(std::shared_ptr<IScannerService> service);
    static std::shared_ptr<IScannerService> installedService();

    // Background scanning of the installed service; without one these do
    // nothing, isRunning is false, stateText is "None" and stateDetails empty.
    // Called on the main thread: start once the main window is initialised,
    // stop when it cancels its work, shutdown (stop and join) on quit.
    static void start();
    // The background reconciling speed changed in the preferences.
    static void applyPerformanceSettings();
    static void stop();
    static void shutdown();
    static bool isRunning();
    static QString stateName();
    static QString stateText();
    static QStringList stateDetails();

private:
    IScannerService* target() const;

    std::shared_ptr<IScannerService> service_;
    std::atomic<bool> notificationsDisabled_{false};
};
