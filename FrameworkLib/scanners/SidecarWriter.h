#pragma once

#include "FilePathString.h"
#include "MediaList.h"
#include "SidecarHold.h"
#include "SidecarWriteQueue.h"
#include "Stateful.h"
#include "VirtualMediaItem.h"

#include <QHash>
#include <QMutex>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QUuid>

#include <atomic>
#include <functional>
#include <memory>

class MediaItemsPool;
class OwedSidecars;
class PoolRequest;
class QThread;
namespace Brackenfold {
class FileSystemWatcher;
}

// Writes the XMP sidecars of changed items on its own thread,
// "SidecarWriterThread", a little after the changes, in batches. Items wait
// in two lanes (edit-only changes and all others, SidecarWriteQueue); other
// threads may ask for an immediate write, waiting for it or not. A waiting
// caller is served first: a batch in progress sets its remaining items aside
// and writes them once the last waiting caller is served.
//
// Locked paths are never written. lockPath returns at once: a write in
// progress is only allowed to put its new sidecar in place when its path is
// still unlocked, and that last step runs under the writer's mutex, so once
// lockPath has returned no sidecar appears at that path until it is unlocked.
// The mutex is never held while a write prepares its file or sleeps between
// its tries. The writer made last is the process's SidecarHold.
//
// What the catalog holds and a sidecar lacks is owed to it until written:
// the program's writer looks the owed sidecars up in the catalog when it
// starts (OwedSidecars: writes a kill, a crash or a full disk kept from
// being made) and writes them. Those of a folder not in memory wait for it,
// looked at every second whatever the folder's load answers; an owed
// sidecar not written in this run is told in the log, and the catalog
// still owes it at the next start. A write that fails on a full disk waits
// for room on that disk, looked at every few seconds, and is made once
// there is. What the user should know of (a sidecar that cannot be read,
// one set aside, a name no file can have, a full disk) is told once through
// sidecarTrouble; the catalog keeps the changes and still owes the sidecar.
class SidecarWriter : public QObject, public Stateful, public SidecarHold::Holder
{
    Q_OBJECT

public:
    // Runs `swapIn` (which puts the prepared sidecar in place) when the path
    // is still open for writing; false when it is locked or swapIn failed.
    using Commit = std::function<bool(const std::function<bool()>& swapIn)>;
    // The item as it is now, with the other items of its file; an item with
    // a null id when it cannot be found, with *notLoaded set when its folder
    // is not in memory yet.
    using Resolver = std::function<VirtualMediaItem(const MediaItemPtr& item, bool* notLoaded)>;
    // Starts loading the items of the item's file; the request's end brings
    // them. Null when they cannot be loaded.
    using Requester = std::function<PoolRequest*(const MediaItemPtr& item)>;
    // How one write ended. A failed write is tried once more; a refused one
    // (the item cannot have a sidecar as it stands) is not.
    enum WriteResult { Written, Failed, Refused };
    // What of a write the user is told (sidecarTrouble), once in a run for
    // each file: a sidecar that cannot be read (left as it is), a damaged
    // one moved aside under its backup name and written anew, a sidecar
    // name no file can have (too long, a folder's), a full disk; and a
    // damaged one moved aside whose new one could not be written (the write
    // failed, and is tried again as any failed write); a folder whose
    // sidecars cannot be written at all (read-only media), once a folder.
    enum Trouble { NoTrouble, Unreadable, SetAside, CannotExist, DiskFull, SetAsideUnwritten, ReadOnly };
    struct WriteOutcome
    {
        WriteOutcome(WriteResult result = Failed, Trouble trouble = NoTrouble, QString file = QString(), int error = 0)
            : result(result), trouble(trouble), file(std::move(file)), error(error)
        {
        }
        WriteResult result;
        Trouble trouble;
        // The file of the trouble: the sidecar that cannot be read, the
        // backup a damaged one was moved to, the name no file can have.
        QString file;
        int error;
    };
    // Writes the sidecar of a private copy of the items of one file, putting
    // it in place through `commit` and telling the watcher about its own
    // write.
    using WriteFunction = std::function<WriteOutcome(const VirtualMediaItem& items, const Commit& commit,
                                                     const std::shared_ptr<Brackenfold::FileSystemWatcher>& watcher)>;

    SidecarWriter(std::shared_ptr<Brackenfold::FileSystemWatcher> watcher, Resolver resolver, WriteFunction write,
                  Requester requester = nullptr);
    // The program's writer: items are looked up in the media items pool with
    // the other items of their file (a folder not in memory is loaded first)
    // and their sidecars composed from the catalog state.
    explicit SidecarWriter(std::shared_ptr<Brackenfold::FileSystemWatcher> watcher);
    // The program's write: the sidecar composed from the items' catalog
    // state, put in place through `commit`.
    static WriteOutcome composeSidecar(const VirtualMediaItem& items, const Commit& commit,
                                       const std::shared_ptr<Brackenfold::FileSystemWatcher>& watcher);
    ~SidecarWriter() override;

    SidecarWriteQueue& queue() { return queue_; }

    // Thread-safe. Adds the items to a lane; returns at once.
    void enqueue(int lane, const MediaList& items);
    // Thread-safe. Writes the sidecars the catalog owes to these items (an
    // id and a file path each, as OwedSidecars finds them); returns at once.
    void writeOwed(const MediaList& items);
    // Thread-safe. A look-up of the owed sidecars begins, and ends (after
    // its writeOwed, or without one when it failed). Quitting does not wait
    // for a look-up under way: it is let go, told in the log and counted,
    // and the catalog still owes its sidecars. An end that comes after is
    // ignored.
    void beginOwedLookUp() { ++owedLookUps_; }
    void endOwedLookUp();
    // Thread-safe. Writes now what is pending for the items, or everything
    // for an empty list; with `wait`, returns when it is written.
    void requestDump(const MediaList& items, bool wait);
    void lockPath(const FilePathString& path);
    // Releases one lock of the path; false when it held none.
    bool unlockPath(const FilePathString& path);
    MediaList unlockedItems(const MediaList& items) const;
    // SidecarHold: a lock of the path, and its release after the batch in
    // hand, so that a write that began before the lock has ended by then.
    // Writes refused meanwhile are queued again on release when the photo is
    // still there (its delete failed).
    void holdPath(const FilePathString& mediaPath) override;
    void releasePath(const FilePathString& mediaPath) override;

    bool isWriting() const { return writing_.load(); }
    bool isRunning() const;
    // Writes that failed twice (each failure is tried once more, in lane 1).
    int failureCount() const { return failures_.load(); }
    // Items passed over because their folder refuses new files (a folder
    // the user may only read): their edits stay in the catalog.
    int readOnlyCount() const { return readOnly_.load(); }
    // Writes waiting for room on a full disk.
    int waitingForRoomCount() const { return waitingForRoomCount_.load(); }
    // Loads of items whose folder was not in memory, still running.
    int pendingRequestCount() const { return pendingRequests_.load(); }
    // Owed sidecars waiting for their folders to be in memory.
    int owedWaitingCount() const { return owedWaiting_.load(); }
    // Owed sidecars given up in this run (their items are not in the pool,
    // or their folders would not load): the catalog still owes them.
    int owedLeftCount() const { return owedLeft_.load(); }
    // Look-ups of owed sidecars the writer's end left unanswered.
    int owedLookUpsLeftCount() const { return owedLookUpsLeft_.load(); }

    // How long the destructor waits for the thread, and quitting for the
    // item loads under way.
    static constexpr int kStopWaitMs = 30000;
    void setStopWait(int milliseconds) { stopWaitMs_ = milliseconds; }
    // How often quitting looks whether the item loads have ended.
    static constexpr int kQuitPollMs = 20;
    // A failed write is tried again once, after this lane's delay.
    static constexpr int kRetryLane = 1;
    // How many times the folder of owed sidecars is asked for before they
    // are left to the next start.
    static constexpr int kOwedFolderLoads = 3;
    // A load of such a folder unanswered this long is asked for again.
    static constexpr int kOwedFolderLoadWaitMs = 30000;
    // A disk with less free than this is full for a sidecar; how often the
    // disks of writes waiting for room are looked at.
    static constexpr qint64 kRoomBytes = 1 << 20;
    static constexpr int kRoomCheckMs = 5000;

    // Waits for the thread to end, at most `milliseconds` (negative: no
    // limit); whether it ended.
    bool wait(int milliseconds);

signals:
    // A write the user should know of (Trouble), on the writer's thread:
    // the photograph, the file of the trouble (for a full disk the
    // photograph's folder) and the errno of the failed step (0 for a
    // sidecar moved aside).
    void sidecarTrouble(int trouble, QString photo, QString file, int error);

public slots:
    void start();
    void quit();
    // Waits for the thread to end, without a time limit.
    void wait();

protected:
    void timerEvent(QTimerEvent* event) override;

private slots:
    // Reached through the thread's start and end, or by name as queued calls.
    void initialize();
    void cleanup();
    void internalQuit();
    void internalEnqueue(int ct, MediaList mis);
    void dump(MediaList mis, bool block);
    void beginBlockingWrite();
    void endBlockingWrite();
    // The end of a load of an item's file (requestItem), by the request's id.
    void onPoolRequestDone(QString id);
    void onPoolRequestFailed(QString id);

private:
    struct ItemRequest
    {
        // Guarded: a request the pool ends otherwise than by its answer
        // deletes itself.
        QPointer<PoolRequest> request;
        int lane = 0;
        QString path;
        // An item of the file was queued after the load began: the load's
        // copy may be older than what that queued.
        bool superseded = false;
    };
    void writeBatch(QList<VirtualMediaItem> batch, bool block);
    WriteOutcome writeOne(const VirtualMediaItem& entry);
    // Tells the user of the trouble, once in a run for each file of it.
    void tell(const WriteOutcome& outcome, const QString& photo);
    // The items as the pool has them; those whose folder is not in memory
    // go to `notLoaded`, those the pool lacks though their folder is in
    // memory to `missing` (when given; else they are told in the log).
    QList<VirtualMediaItem> resolve(const MediaList& items, MediaList* notLoaded, MediaList* missing = nullptr) const;
    void queueItems(int lane, const MediaList& items);
    void requestItem(int lane, const MediaItemPtr& item);
    void endHold(const FilePathString& mediaPath);
    // Under writeMutex_: a write of the item refused by a lock.
    void noteRefused(const FilePathString& path, const MediaItemPtr& item);
    void stopThread();
    // The catalog's owed sidecars (queueOwed, at the start of the program's
    // writer): those of folders not in memory wait in owedNotLoaded_ until
    // their folder is, whatever its load answers; the load only brings the
    // folder, and is asked for again when it ended without it.
    void queueOwed(const MediaList& items);
    void queueOwedNowLoaded();
    void askOwedFolders();
    void timeOwedFolderLoads(int elapsedMs);
    void onOwedFolderLoadEnded(const QString& folder, bool loaded);
    // Owed items the pool does not hold though their folder is in memory.
    void leaveOwed(const MediaList& items, const QString& why);
    // At the thread's end, however the writer stops: what is still owed and
    // not written in this run is told.
    void tellOwedLeft();
    // The program's writer keeps the catalog's count of what is owed: a
    // file without a sidecar owes one once a change of it is queued, and a
    // sidecar written is owed nothing more.
    void markOwed(const QList<VirtualMediaItem>& entries);
    void noteWritten(const VirtualMediaItem& entry);
    // A failed write whose disk is full waits for room; false when the
    // disk has room (the failure was another).
    bool waitForRoom(const VirtualMediaItem& entry);
    // Queues the waiting writes of the disks that have room again.
    void resumeWhereRoom();

    QThread* thread_ = nullptr;
    std::shared_ptr<Brackenfold::FileSystemWatcher> watcher_;
    Resolver resolver_;
    WriteFunction write_;
    Requester requester_;
    // The writer's own facade of the pool (made on the creating thread, so it
    // has no parent here); goes once the writer thread has ended.
    std::unique_ptr<MediaItemsPool> pool_;
    // Quitting waits for running loads at most until then.
    qint64 quitDeadline_ = 0;
    int timerId_ = 0;
    SidecarWriteQueue queue_;

    mutable QMutex writeMutex_;
    // Locks are counted: a path is free when every lock taken is released.
    QHash<FilePathString, int> lockedPaths_;
    // The locks taken through SidecarHold, counted, and the items whose
    // writes they refused.
    QHash<FilePathString, int> heldPaths_;
    QHash<FilePathString, MediaList> refusedWhileHeld_;
    QHash<QUuid, VirtualMediaItem> deferred_;
    int blockingCount_ = 0;
    // Items whose last write failed: the next failure is final.
    QSet<QUuid> retried_;
    // Image folders found read-only, each logged once; only the writer
    // thread touches it.
    QSet<QString> readOnlyFolders_;
    // Writes waiting for room on their disk, by item id, and the folders
    // whose full disk was logged; the writer thread's.
    QHash<QUuid, VirtualMediaItem> waitingForRoom_;
    // The program's look-up of owed sidecars while it runs; the writer
    // thread's.
    QPointer<OwedSidecars> owedLookUp_;
    // Owed items whose folder is not in memory yet, and the loads asked for
    // those folders, by folder; the writer thread's.
    MediaList owedNotLoaded_;
    struct OwedFolderLoad
    {
        QPointer<PoolRequest> request;
        int asked = 0;
        bool running = false;
        int runningMs = 0;
    };
    QHash<QString, OwedFolderLoad> owedLoads_;
    QSet<QString> fullFolders_;
    // The troubles told in this run, by kind and file; the writer thread's.
    QSet<QString> told_;
    int sinceRoomCheckMs_ = 0;

    // Loads of items whose folder was not in memory, by request id.
    QHash<QString, ItemRequest> itemRequests_;

    std::atomic<bool> writing_{false};
    std::atomic<int> pendingEnqueues_{0};
    std::atomic<int> pendingRequests_{0};
    std::atomic<int> owedWaiting_{0};
    std::atomic<int> owedLeft_{0};
    std::atomic<int> owedLookUps_{0};
    // Owed items passed to writeOwed and not queued yet.
    std::atomic<int> owedPosted_{0};
    std::atomic<int> owedLookUpsLeft_{0};
    std::atomic<int> failures_{0};
    int stopWaitMs_ = kStopWaitMs;
    std::atomic<int> readOnly_{0};
    std::atomic<int> waitingForRoomCount_{0};
};
