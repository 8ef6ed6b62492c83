#pragma once

#include "FolderString.h"
#include "MediaFile.h"
#include "ScannerThread.h"
#include "LockedFolderPair.h"
#include "VirtualMediaItem.h"

#include <QMutex>
#include <QThreadPool>
#include <QUuid>

#include <atomic>
#include <deque>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

// Turns one media file into a fresh catalog item, on its own thread: checks
// that the file may be read, refreshes its record (time, size, the version of
// the program that scanned it), builds a new image item and reads the
// metadata of the file and its sidecar into it. Reports the item with
// scanned, or a reason (MediaFileScanRequest::Failure) with scanFailed.
// Driven by scan alone: the checks run on the scanner's thread, the reads on
// a few reading threads at once, and the answers come in the order asked.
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
    // Reads running at once: a card or disk reads faster with a few
    // requests queued, and the pool and the catalog work meanwhile.
    static constexpr int kParallelReads = 4;
    // Requests read ahead of the one answered next.
    static constexpr int kReadsAhead = 64;

    // As scan, ahead of every request not yet being read but those asked
    // for with scanFirst before it: a file the user waits for. Any thread;
    // it reaches the scanner's thread before the requests still waiting in
    // its event queue.
    void scanFirst(const MediaFile& mf, QUuid id);

    // Diagnostics for tests (scanner's thread): the reads asked for with
    // scanFirst that it has taken and not yet answered.
    int firstReadsTaken() const;

public slots:
    // Scans one file for a new item of that id (a new random one when null).
    // Every request is answered with scanned or scanFailed, in the order of
    // the requests; false when the file failed its checks (stopping, no
    // name, locked, not there) and is answered as failed without a read.
    bool scan(MediaFile mf, QUuid id);
    bool scan(MediaFile mf) { return scan(mf, QUuid()); }
    // Reads asked for before the lock are read and answered first.
    void lockPath(FolderString src, FolderString dst, bool recursive, bool canScan);

signals:
    void scanned(MediaFile mf, VirtualMediaItem vmi);
    void scanFailed(MediaFile mf, int reason);
    // The answers of scanFirst, emitted on the scanner's thread: a receiver
    // takes them ahead of the other answers.
    void scannedFirst(MediaFile mf, VirtualMediaItem vmi);
    void scanFailedFirst(MediaFile mf, int reason);

protected:
    bool event(QEvent* event) override;
    void extract() override {}
    // Reads in flight are waited for and answered; those not started fail
    // as stopping.
    void cleanup() override;

private:
    struct Pending {
        MediaFile mf;
        VirtualMediaItem vmi;
        int failure = -1;
        bool started = false;
        bool first = false;
        // A reading task has taken it (under readsMutex_).
        bool taken = false;
        bool read = false;
        qint64 ms = 0;
        std::atomic<bool> done{false};
    };

    bool isPathLocked(const QString& folder) const;
    bool fail(const MediaFile& mf, int reason, bool first = false);
    // The checks before a read and the item it reads into; a failure
    // reason, or -1.
    int prepare(MediaFile& mf, QUuid id, VirtualMediaItem& vmi);
    // Reports a read that ran.
    bool finish(const MediaFile& mf, VirtualMediaItem& vmi, bool read, qint64 ms, bool first = false);
    bool queueRead(MediaFile mf, QUuid id, bool first);
    void takeFirstScans();
    void startReads();
    // A reading task: takes the next read from toRead_ until none is left.
    void readWhileAnyWaits();
    // A read has started and not ended.
    bool readsUnderWay() const;
    // Answers the leading requests whose reads are done.
    void reportDone();
    void reportInTurn();
    void drainReads();

    LockedFolderPair locked_;
    bool canScan_ = false;
    QString scannerVersion_;
    MetadataReader reader_;
    std::deque<std::shared_ptr<Pending>> inTurn_;
    // Asked for with scanFirst, not yet taken on the scanner's thread.
    QMutex firstScansMutex_;
    std::vector<std::pair<MediaFile, QUuid>> firstScans_;
    // A start of the reads, or an answer of reads done, is already on its
    // way to the scanner's thread. The answer's flag is cleared before the
    // done flags are looked at, and set after a read's done flag (both in
    // one total order), so no read done goes unanswered.
    bool startPosted_ = false;
    std::atomic<bool> reportPosted_{false};
    // Reads handed to the reading tasks and not yet taken by one, those
    // asked for first ahead. A task takes one read at a time, so a read the
    // user waits for goes to the next reader that comes free, not behind
    // reads already shared out.
    QMutex readsMutex_;
    std::deque<std::shared_ptr<Pending>> toRead_;
    int readingTasks_ = 0;
    int busyReads_ = 0;
    QThreadPool readers_;
};
