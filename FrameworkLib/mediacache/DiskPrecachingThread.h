#pragma once

#include <QMutex>
#include <QThread>

#include <atomic>
#include <memory>

#include "ProgressAbortDelegate.h"

class DiskCache;
class ImageMediaItem;
class MediaCache;

// Fills the disk cache while the user does nothing: for one item per run it
// renders the standard sources not yet on disk ("OneToOne", "Preview",
// "Thumb"), each smaller one resized from the larger one of the same run,
// compresses them and stores them. A picture whose whole decode would take
// more than half the cache's decode budget gets no "OneToOne" ahead. The media cache starts it for one item at
// a time and joins it before it goes.
class DiskPrecachingThread : public QThread
{
    Q_OBJECT

public:
    static const char kFullKey[];
    static const char kPreviewKey[];
    static const char kThumbKey[];

    DiskPrecachingThread(MediaCache* cache, DiskCache* disk);
    ~DiskPrecachingThread() override;

    // Keeps a private copy of the item for the next run (empty: none) and
    // clears the abort flag. Call while the thread is not running.
    void setItem(const std::shared_ptr<ImageMediaItem>& item);
    // The item of the current run, or empty.
    std::shared_ptr<ImageMediaItem> item() const;
    // Stops the run when it works on that item; its disk files are then
    // invalidated when the run ends.
    void cancelIfCurrent(const ImageMediaItem& item);
    // Stops the run without invalidating (pause, folder locks).
    void abort();
    const std::shared_ptr<ProgressAbortDelegate>& abortTester() const { return m_abort; }

protected:
    void run() override;

private:
    bool aborted() const { return m_abort->AbortRequested(); }

    MediaCache* m_cache;
    DiskCache* m_disk;
    mutable QMutex m_mutex;  // guards m_item
    std::shared_ptr<ImageMediaItem> m_item;
    std::shared_ptr<ProgressAbortDelegate> m_abort = std::make_shared<ProgressAbortDelegate>();
    std::atomic<bool> m_invalidateAfter{false};
};
