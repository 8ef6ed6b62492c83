#pragma once

#include "FolderString.h"
#include "ReconcileRequest.h"

#include <QDateTime>
#include <QHash>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QTimer>

#include <functional>
#include <map>

// Keeps every folder of the folder tree under slow, steady re-examination,
// so changes the file-system watcher missed still reach the catalog. Once a
// second it hands the reconciler the folder that waited longest as a
// recursive rescan, provided its last visit is at least 300 s old. A finished
// rescan of a known folder, whoever asked for it, counts as a visit of it and
// of the sub-folders it found. Lives on the main thread; times are UTC.
class ScanningTreadmill : public QObject
{
    Q_OBJECT

public:
    using Submit = std::function<void(const ReconcileRequest& request)>;
    using Clock = std::function<QDateTime()>;

    static constexpr int kTickMs = 1000;
    static constexpr qint64 kRevisitSeconds = 300;

    // `reconciler` emits reconciled(ReconcileRequest); `submit` hands it a
    // request. The clock is the current UTC time unless one is given.
    ScanningTreadmill(QObject* reconciler, Submit submit, QObject* parent = nullptr, Clock clock = Clock());
    ~ScanningTreadmill() override;

    void start();
    void stop();
    bool isRunning() const { return running_; }
    QString statusText() const;
    int size() const { return lastVisit_.size(); }
    bool contains(const FolderString& folder) const { return lastVisit_.contains(folder); }
    // The time of the folder's last visit; null when never visited.
    QDateTime lastVisit(const FolderString& folder) const { return lastVisit_.value(folder); }
    // One tick: submits the folder that is due, if any.
    void advance();

public slots:
    void removePaths(QStringList paths, QStringList exclude);
    void addPath(FolderString path);
    void removePath(FolderString path);

private slots:
    void onRequestReconciled(ReconcileRequest req);

private:
    // Never-visited folders sort first; among equal times, the folder
    // inserted last comes first.
    static qint64 scheduleKey(const QDateTime& time);
    void insert(const FolderString& folder, const QDateTime& time);
    void erase(const FolderString& folder);
    void moveTo(const FolderString& folder, const QDateTime& time);

    QPointer<QObject> reconciler_;
    Submit submit_;
    Clock clock_;
    QHash<FolderString, QDateTime> lastVisit_;
    std::multimap<qint64, FolderString> schedule_;
    bool running_ = false;
    QTimer timer_;
    QMetaObject::Connection reconciledConnection_;
};
