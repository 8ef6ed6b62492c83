#pragma once

#include "FolderString.h"
#include "MediaFile.h"
#include "ScannerThread.h"
#include "LockedFolderPair.h"
#include "VirtualMediaItem.h"

#include <QUuid>

#include <functional>

// Turns one media file into a fresh catalog item, on its own thread: checks
// that the file may be read, refreshes its record (time, size, the version of
// the program that scanned it), builds a new image item and reads the
// metadata of the file and its sidecar into it. Reports the item with
// scanned, or a reason (MediaFileScanRequest::Failure) with scanFailed.
// Driven by its scan slot alone.
class MediaFileScannerThread : public ScannerThread
{
    Q_OBJECT

public:
    // Reads the metadata of the file and of its sidecar into the item (it may
    // add virtual copies and sets the file's hash and validity); true when
    // the read succeeded.
    using MetadataReader = std::function<bool(VirtualMediaItem& items)>;

    // The program's scanner, reading with the metadata layer.
    explicit MediaFileScannerThread(const QString& scannerVersion);
    MediaFileScannerThread(const QString& scannerVersion, MetadataReader reader);
    ~MediaFileScannerThread() override;

    // Scans taking longer than this are logged.
    static constexpr qint64 kSlowScanMs = 2000;
    // The media-file validity code of a file the read could not use.
    static constexpr int kValidityUnreadable = 4;

public slots:
    bool scan(MediaFile mf, QUuid id);
    bool scan(MediaFile mf) { return scan(mf, QUuid()); }
    void lockPath(FolderString src, FolderString dst, bool recursive, bool canScan);

signals:
    void scanned(MediaFile mf, VirtualMediaItem vmi);
    void scanFailed(MediaFile mf, int reason);

protected:
    void extract() override {}

private:
    bool isPathLocked(const QString& folder) const;
    bool fail(const MediaFile& mf, int reason);

    LockedFolderPair locked_;
    bool canScan_ = false;
    QString scannerVersion_;
    MetadataReader reader_;
};
