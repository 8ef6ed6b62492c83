/*
 * Keeps rasters by item and key, where an entry holds pixels, a compressed form or both, and keeps
 * the lane's byte total in step with them. Searches end in fetchRaster, which rebuilds a missing
 * raster and adds its bytes; compressEntry, releaseRasters and prune work the other way and give
 * bytes back. Since compressing and decompressing happen with the lock released, another thread
 * can remove the entry meanwhile, so the total is corrected only when the entry is not detached.
 * The fill check runs after the lock is released, so that it can start pruning, which takes the
 * same lock.
 */
#include "ImageCacheLane.h"

#include <QReadLocker>
#include <QWriteLocker>

#include <climits>
#include <cmath>
#include <cstdlib>
#include <map>

namespace {

// Both rectangles together tell apart the entries under one key: the same frame may be held with
// rasters of different parts.
bool sameRects(const ImageCacheEntry& entry, const IntRect& frame, const IntRect& raster)
{
    return entry.frameRect == frame && entry.rasterRect == raster;
}

bool abortRequested(const std::shared_ptr<AbortTester>& abort)
{
    return abort && abort->AbortRequested();
}

// What pruning and the rankings need to know of one entry.
CacheEntryRecord recordOf(const QUuid& item, const QString& key, const ImageCacheEntry& entry)
{
    // The size and lane fields are not set here. records() adds them for its callers, while the
    // index in prune does without them.
    CacheEntryRecord record;
    record.item = item;
    record.key = key;
    record.frameRect = entry.frameRect;
    record.rasterRect = entry.rasterRect;
    record.preCache = entry.preCache;
    record.diskKind = entry.diskKind;
    record.lastUsed = entry.lastUsed;
    return record;
}

// Points at a local variable of insert, so it is valid just while that call runs its fill check,
// and on that thread alone.
thread_local const CacheEntryRecord* t_storedOnThisThread = nullptr;

}  // namespace

ImageCacheLane::ImageCacheLane(const QString& name) : CacheLane<ImageCacheEntry>(name) {}

// An entry that is no longer in the list is not detached a second time, which keeps its bytes from
// being taken off the total twice.
void ImageCacheLane::dropEntry(const QUuid& item, const QString& key, const EntryPtr& entry)
{
    EntryList* const list = findListToChange(item, key);
    if (list && list->removeOne(entry))
        detach(entry);
}

template <class Match>
void ImageCacheLane::dropWhere(EntryList& list, Match match)
{
    // Going from the end backwards keeps the remaining indices valid when removeAt closes the gap.
    for (int i = list.size() - 1; i >= 0; --i) {
        if (match(*list.at(i))) {
            detach(list.at(i));
            list.removeAt(i);
        }
    }
}

void ImageCacheLane::runFillCheck() const
{
    if (m_fillCheck)
        m_fillCheck();
}

void ImageCacheLane::insert(const QUuid& item, const QString& key, const ImageCacheEntryPtr& entry,
                            const std::shared_ptr<AbortTester>& abort)
{
    {
        // The duplicate removal and the store happen under one write lock, so
        // no other insert can slip a twin in between.
        QWriteLocker locker(&m_lock);
        // The abort is tested under the lock and before the duplicates go, so an aborted insert
        // leaves the older entry in place.
        if (abortRequested(abort))
            return;
        if (EntryList* const list = findListToChange(item, key)) {
            const IntRect frame = entry->frameRect;
            const IntRect raster = entry->rasterRect;
            dropWhere(*list, [&](const ImageCacheEntry& held) { return sameRects(held, frame, raster); });
        }
        store(item, key, entry);
    }
    // The record is built outside the lock and handed to the fill check through the thread-local
    // pointer; from it the check can tell which entry this thread has just added.
    CacheEntryRecord stored;
    stored.item = item;
    stored.key = key;
    stored.frameRect = entry->frameRect;
    stored.rasterRect = entry->rasterRect;
    stored.lane = this;
    t_storedOnThisThread = &stored;
    runFillCheck();
    t_storedOnThisThread = nullptr;
}

const CacheEntryRecord* ImageCacheLane::storedOnThisThread()
{
    return t_storedOnThisThread;
}

bool ImageCacheLane::containsUsable(const QUuid& item, const QString& key, bool allowFromThumbnail) const
{
    QReadLocker locker(&m_lock);
    const EntryList* list = findList(item, key);
    if (!list || list->isEmpty())
        return false;
    // Only the entry at the front of the list decides; a better one further back does not make the
    // key usable.
    return allowFromThumbnail || !list->first()->fromThumbnail;
}

// Takes no lock itself, so the caller must hold the write lock. The entries are detached before
// their list is erased, because erasing the list alone would leave their bytes in the total.
void ImageCacheLane::removeOtherKeys(const QUuid& item, const QString& key)
{
    const auto it = m_entries.find(item);
    if (it == m_entries.end())
        return;
    for (auto k = it->begin(); k != it->end();) {
        if (k.key() == key) {
            ++k;
            continue;
        }
        for (const EntryPtr& entry : qAsConst(*k))
            detach(entry);
        k = it->erase(k);
    }
}

void ImageCacheLane::removeFromThumbnail(const QUuid& item)
{
    QWriteLocker locker(&m_lock);
    KeyTable& keys = m_entries[item];
    for (EntryList& list : keys)
        dropWhere(list, [](const ImageCacheEntry& entry) { return entry.fromThumbnail; });
}

void ImageCacheLane::trimToItem(const QUuid& keep, const QString& suffix)
{
    QWriteLocker locker(&m_lock);
    // The ids are copied and counted once before anything goes. With 12 items the count stays 12
    // through the loop, so all items but keep are removed, not just enough of them to get down to
    // 10.
    const QList<QUuid> ids = m_entries.keys();
    const int count = ids.size();
    for (const QUuid& id : ids) {
        if (count >= 11 && id != keep)
            removeItem(id);
        // Looked up again because removeItem may just have taken the item out; an item that is
        // gone has no keys left to trim.
        const auto it = m_entries.find(id);
        if (it == m_entries.end())
            continue;
        for (auto k = it->begin(); k != it->end();) {
            if (!k.key().endsWith(suffix)) {
                ++k;
                continue;
            }
            for (const EntryPtr& entry : qAsConst(*k))
                detach(entry);
            k = it->erase(k);
        }
    }
}

void ImageCacheLane::releaseRasters()
{
    QWriteLocker locker(&m_lock);
    for (KeyTable& keys : m_entries) {
        for (EntryList& list : keys) {
            for (int i = list.size() - 1; i >= 0; --i) {
                const EntryPtr entry = list.at(i);
                if (!entry->raster)
                    continue;
                // Without a compressed form the entry would hold nothing once its raster is gone,
                // so the whole entry leaves the lane. With one, just the raster is freed and
                // fetchRaster can rebuild it later.
                if (!entry->compressed) {
                    detach(entry);
                    list.removeAt(i);
                    continue;
                }
                releaseRaster(entry);
            }
        }
    }
}

// Handles the first entry that matches the record and needs work, then returns. An entry with both
// forms loses its raster, one with a raster alone is compressed if that is allowed, and what
// remains is dropped. With keepRaster, entries that cannot be compressed or already are get
// skipped instead.
void ImageCacheLane::compressEntry(const CacheEntryRecord& record, bool keepRaster, bool allowCompression)
{
    QWriteLocker locker(&m_lock);
    const EntryList* const found = findList(record.item, record.key);
    if (!found)
        return;
    // A copy of the list is walked, since the lock is released during compression and another
    // thread may change or erase the original. The shared pointers in the copy keep the entries
    // alive.
    const EntryList list = *found;
    for (const EntryPtr& entry : list) {
        if (!sameRects(*entry, record.frameRect, record.rasterRect))
            continue;
        if (entry->raster && entry->compressed) {
            if (keepRaster)
                continue;
            releaseRaster(entry);
            return;
        }
        if (entry->raster && allowCompression && compressionAllowed() && !entry->fromThumbnail) {
            // Holding its own reference keeps the pixels alive while the lock is released, even if
            // the entry gives up its raster meanwhile.
            const BFImageBufferPtr raster = entry->raster;
            auto form = std::make_shared<MediaCompressor>();
            locker.unlock();
            const bool stored = form->compress(raster) && form->compressedSize() > 0;
            locker.relock();
            if (!stored) {
                // Nothing was stored: the background compressor keeps the
                // raster; the pruner frees the memory by dropping the entry
                // rather than keeping an entry that holds nothing.
                if (!keepRaster)
                    dropEntry(record.item, record.key, entry);
                return;
            }
            // The old size is taken before either form changes, then exchanged for the new one. An
            // entry removed during the compression is no longer part of the total and must not be
            // counted again.
            const uint64_t before = entry->size();
            entry->compressed = form;
            if (!keepRaster)
                entry->raster.reset();
            if (!entry->detached) {
                subtractSize(before);
                addSize(entry->size());
            }
            return;
        }
        if (keepRaster)
            continue;
        dropEntry(record.item, record.key, entry);
        return;
    }
}

// Returns the raster at once if the entry has it. Otherwise it takes its own reference to the
// compressed form, releases the locks and decompresses. Empty comes back for a null entry, for one
// with neither form, and when decompression fails.
BFImageBufferPtr ImageCacheLane::fetchRaster(const ImageCacheEntryPtr& entry, bool touch, QReadLocker* heldLock)
{
    if (!entry)
        return {};
    MediaCompressorPtr form;
    {
        QReadLocker locker(&m_lock);
        if (entry->raster) {
            if (touch) {
                entry->lastUsed = CacheEntry::clockNow();
                entry->preCache = false;
            }
            return entry->raster;
        }
        form = entry->compressed;
        if (!form)
            return {};
    }
    // Decompression never runs under the lane lock.
    if (heldLock)
        heldLock->unlock();
    if (touch) {
        entry->lastUsed = CacheEntry::clockNow();
        entry->preCache = false;
    }
    // Threads that want the same entry queue here. The first one decompresses; the next finds the
    // raster in the check below and skips the work.
    QMutexLocker decompressing(&entry->decompressMutex);
    {
        QReadLocker locker(&m_lock);
        if (entry->raster)
            return entry->raster;
    }
    BFImageBufferPtr raster = form->decompress();
    QWriteLocker locker(&m_lock);
    if (!entry->raster && raster) {
        // findRaster tests this flag to refuse thumbnail-made rasters, so a rebuilt raster has to
        // get it from the entry.
        raster->userFlag = entry->fromThumbnail;
        entry->raster = raster;
        if (!entry->detached)
            addSize(raster->bufferSize);
    }
    return entry->raster;
}

BFImageBufferPtr ImageCacheLane::findRaster(const QUuid& item, const QString& key, const IntRect& R,
                                            const IntRect& S, bool allowFromThumbnail, IntRect& outFrame,
                                            bool nearestWidth)
{
    QReadLocker locker(&m_lock);
    const EntryList* list = findList(item, key);
    // A frame without extent scales nothing: nothing fits it.
    if (!list || R.Width() <= 0 || R.Height() <= 0)
        return {};
    const bool wholeFrame = R == S;
    // With a tolerance of 1 only an equal width passes. With nearestWidth it starts wide open and
    // shrinks with each hit: for R 1000 wide, a 1500 wide frame sets it to 500, and a 1200 wide
    // one then wins with 200.
    int64_t tolerance = nearestWidth ? INT_MAX : 1;
    EntryPtr choice;
    for (const EntryPtr& entry : *list) {
        const int64_t dw = int64_t(entry->frameRect.Width()) - R.Width();
        if (std::llabs(dw) >= tolerance)
            continue;
        // The smaller of the two ratios counts, so the frame must be at least as large as R both
        // ways. For R of 1000x800 a 1200x960 frame gives 1.2, and an S of 500x400 becomes 600x480,
        // which the entry's raster must enclose.
        const float scale = float(std::min(double(entry->frameRect.Height()) / R.Height(),
                                           double(entry->frameRect.Width()) / R.Width()));
        if (scale < 1.0f)
            continue;
        if (wholeFrame) {
            if (!(entry->frameRect == entry->rasterRect))
                continue;
        } else if (!S.ScaledWithRounding(scale).EnclosedBy(entry->rasterRect)) {
            continue;
        }
        choice = entry;
        if (dw == 0)
            break;
        tolerance = std::llabs(dw);
    }
    if (!choice)
        return {};
    BFImageBufferPtr raster = fetchRaster(choice, false, &locker);
    outFrame = choice->frameRect;
    locker.unlock();
    runFillCheck();
    if (!raster || (!allowFromThumbnail && raster->userFlag))
        return {};
    // Marked as used only now, so that a raster refused as thumbnail-made neither moves up in the
    // pruning order nor loses its pre-cache mark.
    choice->lastUsed = CacheEntry::clockNow();
    choice->preCache = false;
    return raster;
}

BFImageBufferPtr ImageCacheLane::findCachedImage(const QUuid& item, const QString& key, const IntRect& R,
                                                 const IntRect& S, bool anyKey, IntRect& outFrame)
{
    if (!m_lock.tryLockForRead(10))
        return {};
    // Created only after the lock was obtained, so each return below releases it and the failed
    // attempt above does not.
    struct Unlock {
        QReadWriteLock& lock;
        ~Unlock() { lock.unlock(); }
    } unlock{m_lock};

    const auto it = m_entries.constFind(item);
    if (it == m_entries.constEnd() || R.Width() <= 0)
        return {};
    EntryList candidates;
    if (anyKey) {
        for (const EntryList& list : *it)
            candidates += list;
    } else {
        const auto k = it->constFind(key);
        if (k == it->constEnd())
            return {};
        candidates = *k;
    }

    const bool wholeFrame = R == S;
    int64_t best = INT_MAX;
    BFImageBufferPtr result;
    for (const EntryPtr& entry : qAsConst(candidates)) {
        const BFImageBufferPtr raster = entry->raster;
        if (!raster)
            continue;
        const int64_t d = std::llabs(int64_t(entry->frameRect.Width()) - R.Width());
        if (d >= best)
            continue;
        if (wholeFrame) {
            if (anyKey) {
                // Under a foreign key the raster must cover its whole frame and may be enlarged by
                // less than 1.2 times. For R 1000 wide a 900 wide frame passes with 1.11; one 800
                // wide fails with 1.25.
                if (!(entry->frameRect == entry->rasterRect) || entry->frameRect.Width() <= 0
                    || double(R.Width()) / entry->frameRect.Width() >= 1.2)
                    continue;
            }
            entry->lastUsed = CacheEntry::clockNow();
            entry->preCache = false;
            result = raster;
            outFrame = entry->frameRect;
            best = d;
            if (d == 0)
                break;
        } else if (entry->frameRect == R && S.EnclosedBy(entry->rasterRect)) {
            entry->lastUsed = CacheEntry::clockNow();
            entry->preCache = false;
            // The caller gets a new buffer holding just S, so the cached raster stays as it is. In
            // the whole-frame case above the cached raster itself is handed out.
            auto crop = std::make_shared<BFImageBuffer>(raster->organization, S, raster->bytesPerSample, false);
            crop->maxValue = raster->maxValue;
            crop->CopyFrom(S, *raster);
            outFrame = entry->frameRect;
            return crop;
        }
    }
    return result;
}

QList<CacheEntryRecord> ImageCacheLane::records() const
{
    QReadLocker locker(&m_lock);
    QList<CacheEntryRecord> result;
    for (auto it = m_entries.constBegin(); it != m_entries.constEnd(); ++it) {
        for (auto k = it->constBegin(); k != it->constEnd(); ++k) {
            for (const EntryPtr& entry : *k) {
                CacheEntryRecord record = recordOf(it.key(), k.key(), *entry);
                record.size = entry->size();
                record.lane = const_cast<ImageCacheLane*>(this);
                result.append(record);
            }
        }
    }
    return result;
}

void ImageCacheLane::prune(uint64_t target, const std::shared_ptr<AbortTester>& abort)
{
    // Least recently used first; entries of equal stamps all take part.
    std::multimap<int64_t, CacheEntryRecord> index;
    {
        // The index is a snapshot. The lock is not kept through the passes, so each of them finds
        // its entries again by key and rectangles and skips those that have gone.
        QReadLocker locker(&m_lock);
        for (auto it = m_entries.constBegin(); it != m_entries.constEnd(); ++it)
            for (auto k = it->constBegin(); k != it->constEnd(); ++k)
                for (const EntryPtr& entry : *k) {
                    const CacheEntryRecord record = recordOf(it.key(), k.key(), *entry);
                    index.emplace_hint(index.lower_bound(record.lastUsed), record.lastUsed, record);
                }
    }
    auto reached = [&] { return totalSize() <= target; };
    if (reached())
        return;

    // Pre-cache renders were made ahead of need and never fetched: newest first.
    for (auto it = index.rbegin(); it != index.rend(); ++it) {
        const CacheEntryRecord& record = it->second;
        if (!record.preCache)
            continue;
        QWriteLocker locker(&m_lock);
        EntryList* const k = findListToChange(record.item, record.key);
        if (!k)
            continue;
        for (int i = 0; i < k->size();) {
            const EntryPtr entry = k->at(i);
            if (sameRects(*entry, record.frameRect, record.rasterRect)) {
                detach(entry);
                k->removeAt(i);
            } else {
                ++i;
            }
            if (reached())
                return;
        }
    }
    // The later passes deal with the other entries alone, so the pre-cache records leave the index
    // first.
    for (auto it = index.begin(); it != index.end();)
        it = it->second.preCache ? index.erase(it) : std::next(it);

    // Rasters: release those with a compressed form beside them, compress
    // the others where the lane allows it. A compression that stored
    // nothing keeps its raster.
    for (const auto& stamped : index) {
        if (abortRequested(abort))
            break;
        const CacheEntryRecord& record = stamped.second;
        // Remembers the entries already attempted for this record. One whose compression failed
        // keeps its raster and would otherwise be picked again and again.
        QSet<ImageCacheEntry*> tried;
        for (;;) {
            EntryPtr target_entry;
            {
                QReadLocker locker(&m_lock);
                const EntryList* list = findList(record.item, record.key);
                if (!list)
                    break;
                for (const EntryPtr& entry : *list) {
                    if (!sameRects(*entry, record.frameRect, record.rasterRect) || !entry->raster
                        || tried.contains(entry.get()))
                        continue;
                    if (entry->compressed || compressionAllowed()) {
                        target_entry = entry;
                        break;
                    }
                }
            }
            if (!target_entry)
                break;
            tried.insert(target_entry.get());
            if (!target_entry->compressed) {
                const BFImageBufferPtr raster = target_entry->raster;
                auto form = std::make_shared<MediaCompressor>();
                if (!raster || !form->compress(raster) || form->compressedSize() == 0)
                    continue;
                QWriteLocker locker(&m_lock);
                // Checked again under the write lock, because another thread may have compressed
                // the entry or released its raster during the compression.
                if (target_entry->compressed || !target_entry->raster)
                    continue;
                const uint64_t before = target_entry->size();
                target_entry->compressed = form;
                target_entry->raster.reset();
                if (!target_entry->detached) {
                    subtractSize(before);
                    addSize(target_entry->size());
                }
            } else {
                QWriteLocker locker(&m_lock);
                if (!target_entry->raster)
                    continue;
                releaseRaster(target_entry);
            }
            if (reached())
                return;
        }
        if (reached())
            return;
    }

    // Whole entries, or with keepEntriesOnPrune their rasters.
    for (const auto& stamped : index) {
        if (abortRequested(abort))
            break;
        const CacheEntryRecord& record = stamped.second;
        QWriteLocker locker(&m_lock);
        EntryList* const k = findListToChange(record.item, record.key);
        if (!k)
            continue;
        // The index moves on only when the entry stays, since removeAt shifts the next entry into
        // its place.
        for (int i = 0; i < k->size();) {
            const EntryPtr entry = k->at(i);
            if (!sameRects(*entry, record.frameRect, record.rasterRect)) {
                ++i;
            } else if (keepEntriesOnPrune()) {
                releaseRaster(entry);
                ++i;
            } else {
                detach(entry);
                k->removeAt(i);
            }
            if (reached())
                return;
        }
    }
}

void ImageCacheLane::releaseRaster(const EntryPtr& entry)
{
    if (!entry->raster)
        return;
    const uint64_t before = entry->size();
    entry->raster.reset();
    if (!entry->detached)
        subtractSize(before - entry->size());
}
