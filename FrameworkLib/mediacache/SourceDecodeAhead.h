#pragma once

#include "BFImageBuffer.h"
#include "ReadImageResult.h"

#include <QString>

#include <condition_variable>
#include <functional>
#include <list>
#include <memory>
#include <mutex>
#include <thread>

class ImageMediaItem;
class ProgressAbortDelegate;

// Full-size decodes of the files a render is expected to read next, each on a
// thread of its own while the current render works. At most two are held:
// the one the next render is about to take and the one after it; starting a
// third drops the oldest, so a run stays one decoded source ahead.
class SourceDecodeAhead
{
public:
    // Decodes into raster, polling abort; runs on the decode's thread.
    using Decode =
        std::function<ReadImageResult(BFImageBufferPtr& raster, const std::shared_ptr<ProgressAbortDelegate>& abort)>;

    SourceDecodeAhead();
    SourceDecodeAhead(const SourceDecodeAhead&) = delete;
    SourceDecodeAhead& operator=(const SourceDecodeAhead&) = delete;
    // Cancels (see cancel).
    ~SourceDecodeAhead();

    // What a read of the item's file depends on: path, size and change time
    // of the file, the item's orientation and lens values. Empty when the
    // file cannot be looked at.
    static QString keyOf(const ImageMediaItem& item);

    static constexpr int kMaxHeld = 2;
    // How long a cancel (or the drop of the oldest) waits for an aborted
    // decode to end. A decode stuck past it (a file that does not answer)
    // goes on on its own thread, which owns all it uses, and counts toward
    // kMaxHeld until it ends; this object's destruction lets it go.
    static constexpr int kStopWaitMs = 1000;

    // Starts decoding for key unless a decode for key is held already;
    // whether it started.
    bool start(const QString& key, Decode decode);
    // Hands over the decode made for key, waiting for it to end. False (and
    // nothing taken) when none was started for key, or it was aborted or
    // threw, or was cancelled meanwhile, or abort (may be null) was set
    // while waiting: the caller then reads the file itself.
    bool take(const QString& key, BFImageBufferPtr& raster, ReadImageResult& outcome,
              const std::shared_ptr<ProgressAbortDelegate>& abort = nullptr);
    // Aborts the decodes under way, waits for them (at most kStopWaitMs)
    // and drops what was held.
    void cancel();
    // Decodes started and not yet taken or dropped.
    int held() const;

private:
    struct Entry
    {
        QString key;
        std::thread thread;
        std::shared_ptr<ProgressAbortDelegate> abort;
        bool running = true;
        // Out of the list: what the decode gives is not kept.
        bool dropped = false;
        bool usable = false;
        BFImageBufferPtr raster;
        ReadImageResult outcome{GenericResultCode::Failed};
    };
    // What the decode threads share with this object; each holds it, so a
    // thread that outlives this object still has its lock.
    struct Shared
    {
        std::mutex mutex;
        std::condition_variable done;
        std::list<std::shared_ptr<Entry>> entries;
        // Dropped decodes that did not stop within kStopWaitMs, kept with
        // their threads: they count toward kMaxHeld until they end.
        std::list<std::shared_ptr<Entry>> stopping;
    };
    // Aborts entries already taken out of the list, waits for them within
    // kStopWaitMs, joins those that ended and keeps the others as stopping.
    void drop(std::list<std::shared_ptr<Entry>>& entries);
    // Takes the stopping entries that have ended out of the list (the lock
    // held), to be joined once it is released.
    std::list<std::shared_ptr<Entry>> endedStopping();
    static void join(std::list<std::shared_ptr<Entry>>& ended);

    const std::shared_ptr<Shared> m_shared;
};
