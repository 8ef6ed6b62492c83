#pragma once

#include "AbortTester.h"
#include "CacheEntryRecord.h"
#include "CacheLane.h"
#include "ImageCacheEntry.h"

#include <functional>

class QReadLocker;

// A lane of rasters. Compression and decompression never run under the lane
// lock: the lock is released around them and the entry is found again (or
// left uncounted when it was removed meanwhile).
class ImageCacheLane : public CacheLane<ImageCacheEntry>
{
public:
    explicit ImageCacheLane(const QString& name);

    // Run after a lane has grown (insert, a search that decompressed); the
    // owner uses it to start pruning when the cache is full. Never called
    // under the lane lock.
    void setFillCheck(std::function<void()> check) { m_fillCheck = std::move(check); }
    // While an insert on this thread runs the fill check: the entry it
    // stored (lane, item, key, rectangles), else null.
    static const CacheEntryRecord* storedOnThisThread();

    // Stores entry, first dropping entries of the same key with equal frame
    // and raster rectangles. An abort seen before the store changes nothing.
    void insert(const QUuid& item, const QString& key, const ImageCacheEntryPtr& entry,
                const std::shared_ptr<AbortTester>& abort = {});

    // contains, and without allowFromThumbnail the newest entry must not be
    // made from a thumbnail.
    bool containsUsable(const QUuid& item, const QString& key, bool allowFromThumbnail) const;
    void removeFromThumbnail(const QUuid& item);
    // Up to 10 items all stay; beyond that only keep does. Every kept item
    // loses its keys ending with suffix.
    void trimToItem(const QUuid& keep, const QString& suffix);
    // Rasters leave memory; entries left with nothing leave the lane.
    void releaseRasters();
    // keepRaster: add a compressed form beside the raster and free nothing
    // (background compression); otherwise free memory (pruning).
    void compressEntry(const CacheEntryRecord& record, bool keepRaster, bool allowCompression);

    // The entry's raster, rebuilt from its compressed form when needed. When
    // heldLock holds this lane's read lock it is released first and stays
    // released.
    BFImageBufferPtr fetchRaster(const ImageCacheEntryPtr& entry, bool touch, QReadLocker* heldLock = nullptr);

    // The entry under key whose frame best fits frame R and whose raster
    // covers S (in R's coordinates); nearestWidth accepts other widths than
    // R's, taking the nearest at least as large. outFrame gets the chosen
    // frame. Empty when nothing fits or only a thumbnail-made raster fits
    // and allowFromThumbnail is false.
    BFImageBufferPtr findRaster(const QUuid& item, const QString& key, const IntRect& R, const IntRect& S,
                                bool allowFromThumbnail, IntRect& outFrame, bool nearestWidth);
    // A quick look for something to show: waits at most 10 ms for the lane,
    // never decompresses; may crop S out of a raster of frame R.
    BFImageBufferPtr findCachedImage(const QUuid& item, const QString& key, const IntRect& R, const IntRect& S,
                                     bool anyKey, IntRect& outFrame);

    // Brings totalSize down to target: pre-cache entries first (newest
    // first), then rasters are compressed or released, then entries (or,
    // with keepEntriesOnPrune, their rasters) go, least recently used first.
    void prune(uint64_t target, const std::shared_ptr<AbortTester>& abort = {});

    QList<CacheEntryRecord> records() const;

protected:
    void removeOtherKeys(const QUuid& item, const QString& key) override;

private:
    void runFillCheck() const;
    // Frees entry's raster, when it has one, and takes the bytes off the
    // total of a held entry; write lock held.
    void releaseRaster(const EntryPtr& entry);
    // Takes entry out of item's key, when it is still there; write lock held.
    void dropEntry(const QUuid& item, const QString& key, const EntryPtr& entry);
    // Drops the entries of list for which match is true; write lock held.
    template <class Match>
    void dropWhere(EntryList& list, Match match);

    std::function<void()> m_fillCheck;
};
