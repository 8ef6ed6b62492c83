#pragma once

#include "FileEventRecord.h"
#include "FilePathString.h"
#include "PendingFileEvent.h"
#include "WatcherOptions.h"

#include <QDateTime>
#include <QFileInfo>
#include <QHash>
#include <QList>
#include <QObject>
#include <QSet>
#include <QStringList>
#include <QTimer>
#include <QVector>

class FolderStringSet;

namespace Brackenfold {

class FileSystemWatcher;
class InotifyEventStream;

// The platform half of the folder watcher. It owns the event stream over
// the watched folders, pairs renames, and reports what changed. Folder
// changes and renames are reported at once; file additions, changes and
// removals wait until their file has been quiet for the quiet time, and
// repeated events for one file are merged into one report. Main thread.
class WatcherWorker : public QObject
{
    Q_OBJECT

public:
    explicit WatcherWorker(QObject* parent, const WatcherOptions& options = WatcherOptions());
    ~WatcherWorker() override;

    // Watches the folders plus every persistent watch (duplicates kept).
    void setWatchedFolders(const FolderStringSet& folders);
    void addWatch(const QString& path, bool persistent);
    void removeWatch(const QString& path, bool persistent);
    // Stops the stream until the next change of the watch list.
    void stopStream();
    // Drops every event for exactly this path (cleaned).
    void ignorePath(const QString& path);

    QStringList details() const;

    // Writers announce their own files here, from any thread; the events
    // those writes cause are skipped.
    void mute();
    void willWriteSideCar(const QFileInfo& sidecar);
    void didWriteSideCar(const QFileInfo& sidecar);

    bool isStreaming() const { return stream != nullptr; }
    QList<QFileInfo> watches() const { return currentWatches; }
    QList<QFileInfo> persistent() const { return persistentWatches; }
    QStringList pendingPaths() const;
    bool isDelayTimerActive() const { return delayTimer.isActive(); }
    // The last watch error, or empty.
    QString lastError() const { return error; }
    InotifyEventStream* eventStream() const { return stream; }

public slots:
    // One batch of the stream, in stream order.
    void handleStreamEvents(const Brackenfold::FileEventRecords& events);
    // Pairs renames and reports the events of one batch; the lists run in
    // parallel and are ignored when their lengths differ.
    void processEvents(const QVector<quint32>& flags, const QList<QFileInfo>& items, const QVector<quint64>& ids);

signals:
    void fileChanged(const FilePathString& file, int kind);
    void fileRenamed(const FilePathString& oldFile, const FilePathString& newFile);
    void directoryChanged(const QString& path, int kind);
    void directoryRenamed(const QString& old_file, const QString& new_file);
    void ambiguousChange(const QString& path);
    // Watching is incomplete (for example the system's watch limit).
    void watchError(const QString& message);

private slots:
    void emitDelayedEvent();
    void onStreamError(const QString& message);

private:
    void restartStream(const QList<QFileInfo>& folders);
    void releaseStream();
    void processEvent(quint32 flags, const QFileInfo& oldItem, const QFileInfo& newItem);
    void reportHalf(const QFileInfo& half, bool isDir);
    void emitRecord(const PendingFileEvent& record);
    static FilePathString filePathOf(const QFileInfo& info);
    // A folder itself; a link to one is not.
    static bool isFolder(const QFileInfo& info);
    static QString ignoreKey(const QString& path);

    FileSystemWatcher* owner = nullptr;
    InotifyEventStream* stream = nullptr;
    QDateTime created;
    QList<PendingFileEvent> pending;
    QHash<QString, int> pendingIndex; // cleaned path -> its record in pending
    QTimer delayTimer;
    QList<QFileInfo> currentWatches;
    QList<QFileInfo> persistentWatches;
    QSet<QString> ignoredPaths;
    WatcherOptions options;
    QString error;
};

} // namespace Brackenfold
