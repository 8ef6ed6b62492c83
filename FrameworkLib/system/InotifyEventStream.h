#pragma once

#include "FileEventRecord.h"
#include "WatcherOptions.h"

#include <QHash>
#include <QObject>
#include <QStringList>
#include <QTimer>

#include <memory>
#include <vector>

class InotifyInstance;
class QSocketNotifier;
struct InotifyEvent;

namespace Brackenfold {

// The folder event stream on Linux: one inotify watch per folder below each
// root, kept up to date as folders appear, move and vanish. Raw events are
// turned into stream records: the two halves of a rename are paired by
// their cookie and given consecutive ids, a lost queue (IN_Q_OVERFLOW)
// becomes a must-scan record for every root, the changes of one path in a
// batch are merged into one record, files found in a new folder
// are reported as created, and events for paths in the own-writes registry
// carry the own-event flag. Lives on the thread that creates it; the
// records are delivered there by `eventsArrived`.
class InotifyEventStream : public QObject
{
    Q_OBJECT

public:
    explicit InotifyEventStream(const WatcherOptions& options, QObject* parent = nullptr);
    ~InotifyEventStream() override;

    // False when no inotify instance could be opened; see errorString.
    bool isOpen() const;
    // The last error reported by `watchError`, or empty.
    QString errorString() const { return errorString_; }

    // Watches exactly the trees below `roots` (absolute folder paths).
    // Watches of folders that stay covered are kept.
    void setRoots(const QStringList& roots);
    QStringList roots() const { return roots_; }
    int watchCount() const { return wdByPath_.size(); }
    bool isWatching(const QString& folder) const;

signals:
    void eventsArrived(const Brackenfold::FileEventRecords& records);
    // A clear message when watching is incomplete (watch limit, no instance).
    void watchError(const QString& message);

private slots:
    void readAvailable();
    void flushBatch();

private:
    enum class Scan { WatchOnly, ReportEntries };

    static QString cleanFolder(const QString& path);
    bool isCoveredBy(const QString& path, const QStringList& roots) const;
    bool isTopRoot(const QString& path) const;
    void addTree(const QString& folder, bool isRoot, Scan scan, FileEventRecords& out);
    bool addOneWatch(const QString& folder, bool isRoot);
    void removeTree(const QString& folder);
    void renameTree(const QString& oldFolder, const QString& newFolder);
    void forgetWatch(int wd);
    void resync(FileEventRecords& out);
    bool hasUnpairedMove() const;
    void append(FileEventRecords& out, const QString& path, quint32 flags);
    void appendPair(FileEventRecords& out, const QString& from, const QString& to, quint32 typeFlag);
    void reportError(const QString& message);

    WatcherOptions options_;
    std::unique_ptr<InotifyInstance> inotify_;
    QSocketNotifier* notifier_ = nullptr;
    QTimer pairTimer_;
    QStringList roots_;
    QHash<int, QString> pathByWd_;
    QHash<QString, int> wdByPath_;
    std::vector<InotifyEvent> raw_;
    QHash<QString, int> plainRecordIndex_; // path -> its record in the batch being built
    quint64 nextId_ = 1;
    bool limitReached_ = false;
    QString errorString_;
};

} // namespace Brackenfold
