#pragma once

#include "FileScanRequest.h"
#include "FolderString.h"
#include "ScannerThread.h"
#include "LockedFolderPair.h"

#include <QMutex>

#include <map>

// Lists one folder at a time for the reconciler: its media files, its
// sub-folders and, for every kind of sidecar, the sidecar files of that kind.
// Pending folders are served in path order, folders at or under the hot path
// first. Every folder asked for is answered with scanned: a folder that could
// not be listed whole, or that is locked, is answered with an incomplete
// listing (FileScanRequest::complete false), from which nothing may be
// concluded about files that are not in it. A request dropped that way is
// announced with canceled first.
class FileScannerThread : public ScannerThread
{
    Q_OBJECT

public:
    FileScannerThread();
    ~FileScannerThread() override;

    // Listings taking longer than this are logged.
    static constexpr qint64 kSlowListingMs = 1500;

    int pendingCount() const;

public slots:
    void scan(FolderString folder);
    void lockPath(FolderString src, FolderString dst, bool recursive, bool canScan);

signals:
    void scanned(FileScanRequest req);
    void canceled(FileScanRequest req);

private slots:
    // Reachable by name, so a queued call runs this scanner's own extract.
    void extract() override;

private:
    // Path order as the folder tree shows it; case alone decides last.
    struct FolderLess
    {
        bool operator()(const FolderString& a, const FolderString& b) const { return a < b; }
    };

    void process(FileScanRequest& request);
    bool isPathLocked(const QString& folder) const;
    void answerIncomplete(const FileScanRequest& request);

    mutable QMutex mutex_;
    std::map<FolderString, FileScanRequest, FolderLess> pending_;
    LockedFolderPair locked_;
};
