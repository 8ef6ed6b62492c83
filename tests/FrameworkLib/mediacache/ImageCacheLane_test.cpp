/*
 * Exercises a lane of the memory cache: storing rasters by item and key, finding one that fits a
 * wanted frame, compressing or dropping entries, and counting bytes. Tests insert entries and keep
 * their own pointers to them, so they can see through raster, compressed and detached what the
 * lane did. The rule they return to is that totalSize equals the sum of the record sizes, also
 * after several threads have worked on the lane. The lane's switches decide whether keys, entries
 * and compressed forms live side by side or replace each other.
 */
#include "ImageCacheLane.h"


#include <gtest/gtest.h>

#include <QThread>

#include <atomic>
#include <cstring>
#include <thread>
#include <vector>

namespace {

// With the default value the bytes run from 100 to 149, one step every 97 bytes, and start again
// at 100 after 97 * 50 = 4850 bytes.
BFImageBufferPtr makeRaster(const IntRect& area, bool fromThumbnail = false, uint8_t value = 100)
{
    PixelOrganization organization(ColorModelRGB, 3, false);
    organization.SetColorSpace(1000);
    auto raster = std::make_shared<BFImageBuffer>(organization, area, 1, fromThumbnail);
    raster->maxValue = 255;
    // A smooth ramp compresses like a photograph, not like noise.
    auto* bytes = static_cast<uint8_t*>(raster->data);
    for (uint64_t i = 0; i < raster->bufferSize; ++i)
        bytes[i] = uint8_t(value + (i / 97) % 50);
    return raster;
}

// The frame is the whole picture at its scale, the area the part the raster covers. Equal
// rectangles make a whole entry; a smaller area makes a partial one.
ImageCacheEntryPtr makeEntry(const QUuid& item, const IntRect& frame, const IntRect& area, bool fromThumbnail = false)
{
    auto entry = std::make_shared<ImageCacheEntry>();
    entry->item = item;
    entry->setRaster(makeRaster(area, fromThumbnail));
    entry->frameRect = frame;
    return entry;
}

// Recounts the total from the records. The list and totalSize are read one after the other, so
// comparing them is meaningful only while no other thread changes the lane.
uint64_t sizeOfEntries(ImageCacheLane& lane)
{
    uint64_t total = 0;
    for (const CacheEntryRecord& record : lane.records())
        total += record.size;
    return total;
}

// Asks to stop at the first question, so an operation that heeds it must leave the lane as it was.
class AlwaysAbort : public AbortTester
{
public:
    bool AbortRequested() override { return true; }
};

class ImageCacheLaneTest : public ::testing::Test
{
protected:
    QUuid a = QUuid::createUuid();
    QUuid b = QUuid::createUuid();
    IntRect frame{0, 0, 100, 80};
};

TEST_F(ImageCacheLaneTest, InsertReplacesTwinOfEqualRectanglesAndCountsBytes)
{
    ImageCacheLane lane("SourceLane");
    const auto first = makeEntry(a, frame, frame);
    lane.insert(a, "Thumb", first);
    // Same key but other rectangles: this entry stays beside the first. The next insert has the
    // first one's rectangles and takes its place, which leaves two entries under one key.
    lane.insert(a, "Thumb", makeEntry(a, IntRect(0, 0, 200, 160), IntRect(0, 0, 200, 160)));
    lane.insert(a, "Thumb", makeEntry(a, frame, frame));
    EXPECT_EQ(lane.keys(a), (QList<QString>{"Thumb", "Thumb"}));
    // The replaced entry lives on through the test's pointer; the flag tells a holder that the
    // lane no longer counts it.
    EXPECT_TRUE(first->detached);
    EXPECT_EQ(lane.totalSize(), sizeOfEntries(lane));
    EXPECT_FALSE(lane.entry(a, "Thumb")->detached);
}

TEST_F(ImageCacheLaneTest, LaneConfigurationsDecideWhatAStoreDrops)
{
    ImageCacheLane rendered("RenderedLane");
    // Without keeping all keys, a store under a new key drops what the item held under its other
    // keys, here "1" when "2" arrives.
    rendered.setKeepAllKeys(false);
    rendered.insert(a, "1", makeEntry(a, frame, frame));
    rendered.insert(a, "2", makeEntry(a, frame, frame));
    EXPECT_EQ(rendered.keys(a), (QList<QString>{"2"}));

    ImageCacheLane active("ActiveItemLane");
    // Without multiple entries a key holds one entry whatever its rectangles, so the 300 x 300 one
    // replaces the 100 x 80 one and the total is its size alone.
    active.setMultiEntries(false);
    active.insert(a, "stage", makeEntry(a, frame, frame));
    const auto bigger = makeEntry(a, IntRect(0, 0, 300, 300), IntRect(0, 0, 300, 300));
    active.insert(a, "stage", bigger);
    EXPECT_EQ(active.keys(a).size(), 1);
    EXPECT_EQ(active.totalSize(), bigger->size());
}

TEST_F(ImageCacheLaneTest, AbortedInsertChangesNothing)
{
    ImageCacheLane lane("SourceLane");
    bool checked = false;
    // The check belongs to a completed store; an aborted one must not set it off.
    lane.setFillCheck([&] { checked = true; });
    lane.insert(a, "Thumb", makeEntry(a, frame, frame), std::make_shared<AlwaysAbort>());
    EXPECT_FALSE(lane.contains(a, "Thumb"));
    EXPECT_EQ(lane.totalSize(), 0u);
    EXPECT_FALSE(checked);
}

TEST_F(ImageCacheLaneTest, CompressedOnlyEntryIsRebuiltOnFetchAndKeepsItsForm)
{
    ImageCacheLane lane("SourceLane");
    const auto entry = makeEntry(a, frame, frame);
    lane.insert(a, "Preview", entry);
    // Taken now because the compression below frees the raster and with it this number.
    const uint64_t rasterBytes = entry->raster->bufferSize;
    // With false as the second argument the raster is freed once the compressed form exists, as in
    // pruning; with true it stays beside it.
    lane.compressEntry(lane.records().first(), false, true);
    ASSERT_TRUE(entry->compressed);
    ASSERT_FALSE(entry->raster);
    EXPECT_EQ(lane.totalSize(), entry->compressed->compressedSize());
    EXPECT_LT(lane.totalSize(), rasterBytes);

    const BFImageBufferPtr raster = lane.fetchRaster(entry, true);
    ASSERT_TRUE(raster);
    EXPECT_EQ(raster->area, frame);
    EXPECT_TRUE(entry->compressed);
    // The rebuilt raster is put back into the entry and counted, so the total grows by its bytes
    // while the compressed form stays.
    EXPECT_EQ(lane.totalSize(), entry->compressed->compressedSize() + raster->bufferSize);
}

TEST_F(ImageCacheLaneTest, CompressEntryModes)
{
    ImageCacheLane lane("SourceLane");
    const auto thumbnailMade = makeEntry(a, frame, frame, true);
    lane.insert(a, "Thumb", thumbnailMade);
    // The background compressor never frees: a thumbnail-made raster stays.
    lane.compressEntry(lane.records().first(), true, true);
    EXPECT_TRUE(lane.contains(a, "Thumb"));
    EXPECT_FALSE(thumbnailMade->compressed);
    // The pruner drops what may not be compressed.
    lane.compressEntry(lane.records().first(), false, true);
    EXPECT_FALSE(lane.contains(a, "Thumb"));
    EXPECT_EQ(lane.totalSize(), 0u);

    const auto plain = makeEntry(a, frame, frame);
    lane.insert(a, "Preview", plain);
    lane.compressEntry(lane.records().first(), true, true);
    EXPECT_TRUE(plain->raster && plain->compressed);
    // Both forms are held now, and the total has to include the compressed form that was added
    // after the insert.
    EXPECT_EQ(lane.totalSize(), plain->size());
}

TEST_F(ImageCacheLaneTest, ReleaseRastersKeepsOnlyCompressedForms)
{
    ImageCacheLane lane("SourceLane");
    const auto both = makeEntry(a, frame, frame);
    lane.insert(a, "Preview", both);
    lane.compressEntry(lane.records().first(), true, true);
    // This entry has no compressed form. Releasing its raster would leave it empty, so the lane
    // drops it, while the entry of a only loses its raster.
    lane.insert(b, "Preview", makeEntry(b, frame, frame));
    lane.releaseRasters();
    EXPECT_TRUE(lane.contains(a, "Preview"));
    EXPECT_FALSE(both->raster);
    EXPECT_FALSE(lane.contains(b, "Preview"));
    EXPECT_EQ(lane.totalSize(), sizeOfEntries(lane));
}

TEST_F(ImageCacheLaneTest, TrimToItemKeepsTenItemsAndDropsSuffixedKeys)
{
    // Ten items are the most that are kept. With 10, the 20 keys lose those ending in the suffix
    // and 10 remain; with 11, the other items go entirely and the first item's one unsuffixed key
    // is left.
    for (int count : {10, 11}) {
        ImageCacheLane lane("ActiveItemLane");
        QList<QUuid> ids;
        for (int i = 0; i < count; ++i) {
            ids.append(QUuid::createUuid());
            lane.insert(ids.last(), "0|Stage|FullResPreview", makeEntry(ids.last(), frame, frame));
            lane.insert(ids.last(), "0|Stage|RenderAllLayers", makeEntry(ids.last(), frame, frame));
        }
        lane.trimToItem(ids.first(), "RenderAllLayers");
        EXPECT_EQ(lane.allKeys().size(), count == 10 ? 10 : 1) << count;
        EXPECT_EQ(lane.keys(ids.first()), (QList<QString>{"0|Stage|FullResPreview"}));
        EXPECT_EQ(lane.totalSize(), sizeOfEntries(lane));
    }
}

TEST_F(ImageCacheLaneTest, FindRasterTakesTheNearestWidthAtLeastAsLarge)
{
    ImageCacheLane lane("RenderedLane");
    // The exact width goes in last, after a narrower and a wider one, so stopping at the first
    // entry that is large enough would give 1200.
    for (int width : {800, 1200, 1000}) {
        const IntRect f(0, 0, width, width * 3 / 4);
        lane.insert(a, "k", makeEntry(a, f, f));
    }
    const IntRect R(0, 0, 1000, 750);
    IntRect found;
    BFImageBufferPtr raster = lane.findRaster(a, "k", R, R, true, found, true);
    ASSERT_TRUE(raster);
    EXPECT_EQ(found.Width(), 1000);

    lane.removeKey(a, "k");
    // No exact match now: 800 is too narrow, and of 1200 and 1400 the nearer one wins.
    for (int width : {800, 1200, 1400}) {
        const IntRect f(0, 0, width, width * 3 / 4);
        lane.insert(a, "k", makeEntry(a, f, f));
    }
    raster = lane.findRaster(a, "k", R, R, true, found, true);
    ASSERT_TRUE(raster);
    EXPECT_EQ(found.Width(), 1200);
    // The last argument permits a raster of another size. With false only an exact match would do,
    // and an empty wanted rectangle finds nothing even with true.
    EXPECT_FALSE(lane.findRaster(a, "k", R, R, true, found, false));
    EXPECT_FALSE(lane.findRaster(a, "k", IntRect(), IntRect(), true, found, true));
}

TEST_F(ImageCacheLaneTest, FindRasterRefusesThumbnailMadeRasterWhenNotAllowed)
{
    ImageCacheLane lane("SourceLane");
    lane.insert(a, "Thumb", makeEntry(a, frame, frame, true));
    IntRect found;
    EXPECT_FALSE(lane.findRaster(a, "Thumb", frame, frame, false, found, true));
    // The same entry is found once thumbnail-made rasters are allowed, so the refusal above came
    // from its origin and not from its size.
    EXPECT_TRUE(lane.findRaster(a, "Thumb", frame, frame, true, found, true));
}

TEST_F(ImageCacheLaneTest, FindCachedImageCropsAndNeverDecompresses)
{
    ImageCacheLane lane("SourceLane");
    const auto entry = makeEntry(a, frame, frame);
    lane.insert(a, "", entry);
    IntRect found;
    const IntRect S(10, 10, 50, 40);
    const BFImageBufferPtr crop = lane.findCachedImage(a, "", frame, S, false, found);
    ASSERT_TRUE(crop);
    // The crop has the wanted area of 40 x 30, while found reports the frame of the entry it was
    // cut from.
    EXPECT_EQ(crop->area, S);
    EXPECT_EQ(found, frame);

    // Only the compressed form is left. findCachedImage then finds nothing, whereas findRaster
    // rebuilds the raster.
    lane.compressEntry(lane.records().first(), false, true);
    EXPECT_FALSE(lane.findCachedImage(a, "", frame, frame, false, found));
    IntRect foundByRaster;
    EXPECT_TRUE(lane.findRaster(a, "", frame, frame, true, foundByRaster, true));
}

TEST_F(ImageCacheLaneTest, FindCachedImageOverAllKeysNeedsAWholeFrame)
{
    ImageCacheLane lane("SourceLane");
    // The raster covers the left 50 of the frame's 100 columns. A search over all keys refuses
    // such a part, but a search by its own key accepts it, even for the whole frame.
    lane.insert(a, "part", makeEntry(a, frame, IntRect(0, 0, 50, 80)));
    IntRect found;
    EXPECT_FALSE(lane.findCachedImage(a, "", frame, frame, true, found));
    EXPECT_TRUE(lane.findCachedImage(a, "part", frame, frame, false, found));
}

TEST_F(ImageCacheLaneTest, PruneTakesNewestPreCacheEntriesFirst)
{
    ImageCacheLane lane("RenderedLane");
    const auto plain = makeEntry(a, frame, frame);
    lane.insert(a, "plain", plain);
    QList<ImageCacheEntryPtr> pre;
    for (int i = 0; i < 3; ++i) {
        // Each width differs, or the entries would count as twins under their shared key and
        // replace one another.
        pre.append(makeEntry(b, IntRect(0, 0, 100 + i, 80), IntRect(0, 0, 100 + i, 80)));
        pre.last()->preCache = true;
        lane.insert(b, "pre", pre.last());
        // Spaces the entries in time, so that the last one is clearly the newest.
        QThread::msleep(2);
    }
    // Losing the newest pre-cached entry is just enough to reach this target. The plain entry is
    // the oldest of all, yet it keeps its raster because pre-cached entries go first.
    lane.prune(lane.totalSize() - pre.last()->size());
    EXPECT_TRUE(pre.last()->detached);
    EXPECT_FALSE(pre.first()->detached);
    EXPECT_FALSE(plain->detached);
    EXPECT_TRUE(plain->raster);
}

TEST_F(ImageCacheLaneTest, PruneReachesItsTargetAmongEntriesOfEqualAge)
{
    ImageCacheLane lane("SourceLane");
    // With compression off, pruning can reach its target only by removing entries.
    lane.setCompressionAllowed(false);
    QList<ImageCacheEntryPtr> entries;
    for (int i = 0; i < 6; ++i) {
        entries.append(makeEntry(a, IntRect(0, 0, 100 + i, 80), IntRect(0, 0, 100 + i, 80)));
        lane.insert(a, "Preview", entries.last());
    }
    // One stamp for all: every entry is a candidate of the same age.
    for (const ImageCacheEntryPtr& entry : entries)
        entry->lastUsed = 5;
    // The six entries are nearly equal in size, so about two may stay. Pruning must count entries
    // of the same age one by one and not treat them as a single candidate.
    const uint64_t target = lane.totalSize() / 3;
    lane.prune(target);
    EXPECT_LE(lane.totalSize(), target);
    EXPECT_EQ(lane.totalSize(), sizeOfEntries(lane));
}

TEST_F(ImageCacheLaneTest, PruneCompressesBeforeRemovingAndStopsOnAbort)
{
    ImageCacheLane lane("SourceLane");
    const auto older = makeEntry(a, frame, frame, true);
    lane.insert(a, "Thumb", older);
    QThread::msleep(2);
    const auto newer = makeEntry(b, frame, frame);
    lane.insert(b, "Thumb", newer);
    const uint64_t full = lane.totalSize();

    // The target of 0 would empty the lane, but the abort comes before anything is freed.
    lane.prune(0, std::make_shared<AlwaysAbort>());
    EXPECT_EQ(lane.totalSize(), full);

    // The target lies half a raster below the full size. Compressing the older entry frees at
    // least that much, so the newer one is left alone.
    lane.prune(full - older->raster->bufferSize / 2);
    EXPECT_TRUE(older->compressed);  // also a thumbnail-made raster
    EXPECT_FALSE(older->raster);
    EXPECT_TRUE(newer->raster);
    EXPECT_TRUE(lane.contains(a, "Thumb"));

    // Compressed forms take bytes too, so a target of 0 is met only by removing both entries.
    lane.prune(0);
    EXPECT_EQ(lane.totalSize(), 0u);
    EXPECT_TRUE(lane.allKeys().isEmpty());
}

TEST_F(ImageCacheLaneTest, ActiveItemLaneKeepsEntriesWhenPruned)
{
    ImageCacheLane lane("ActiveItemLane");
    lane.setMultiEntries(false);
    lane.setCompressionAllowed(false);
    // Pruning then frees the raster but leaves the entry listed. With no compressed form to
    // rebuild from, a fetch returns null and the entry counts 0 bytes.
    lane.setKeepEntriesOnPrune(true);
    const auto entry = makeEntry(a, frame, frame);
    lane.insert(a, "stage", entry);
    lane.prune(0);
    EXPECT_TRUE(lane.contains(a, "stage"));
    EXPECT_FALSE(lane.fetchRaster(entry, false));
    EXPECT_EQ(lane.totalSize(), 0u);
}

TEST_F(ImageCacheLaneTest, RemovedItemNeverReachesTheDiskButOtherLeavingsDo)
{
    QList<QString> offered;
    // Guards the list in case an offer arrives on another thread.
    QMutex mutex;
    ImageCacheEntry::setDiskOffer([&](const QUuid&, const QString& kind, const MediaCompressorPtr&) {
        QMutexLocker locker(&mutex);
        offered.append(kind);
    });
    {
        ImageCacheLane lane("SourceLane");
        for (const QUuid& id : {a, b}) {
            auto entry = makeEntry(id, frame, frame);
            entry->diskKind = "Preview";
            lane.insert(id, "Preview", entry);
        }
        // The offer hands over a compressed form, so each entry is given one before it leaves the
        // lane.
        for (const CacheEntryRecord& record : lane.records())
            lane.compressEntry(record, false, true);
        // Both entries have the same disk kind, and the one offer expected is for the key removed
        // from b: a removed item's entries are not offered.
        lane.removeItem(a);
        lane.removeKey(b, "Preview");
    }
    // The callback refers to this test's local list and mutex, so it has to be gone before they
    // are.
    ImageCacheEntry::setDiskOffer({});
    EXPECT_EQ(offered, (QList<QString>{"Preview"}));
}

// Writers insert, compress, prune and remove while readers search and fetch;
// the byte count always matches what the lane holds.
TEST_F(ImageCacheLaneTest, ConcurrentUseKeepsTheTotalExact)
{
    ImageCacheLane lane("SourceLane");
    const QList<QUuid> ids{QUuid::createUuid(), QUuid::createUuid(), QUuid::createUuid()};
    std::atomic<bool> stop{false};
    std::vector<std::thread> threads;
    for (int w = 0; w < 2; ++w) {
        // The writer's number is captured by value because the loop changes it; it makes the two
        // writers start on different items.
        threads.emplace_back([&, w] {
            for (int i = 0; i < 150; ++i) {
                const QUuid& id = ids.at((i + w) % ids.size());
                // Widths are 40, 48, 56, 64 and 72, so the readers' wanted 48 meets narrower,
                // equal and wider entries.
                const int width = 40 + (i % 5) * 8;
                const IntRect f(0, 0, width, 30);
                lane.insert(id, i % 2 ? "Preview" : "Thumb", makeEntry(id, f, f, i % 7 == 0));
                if (i % 10 == 0)
                    lane.prune(lane.totalSize() / 2);
                if (i % 17 == 0)
                    lane.removeItem(id);
                if (i % 13 == 0) {
                    for (const CacheEntryRecord& record : lane.records())
                        lane.compressEntry(record, i % 2 == 0, true);
                }
            }
        });
    }
    for (int r = 0; r < 3; ++r) {
        threads.emplace_back([&, r] {
            while (!stop) {
                const QUuid& id = ids.at(r);
                IntRect found;
                const IntRect f(0, 0, 48, 30);
                if (BFImageBufferPtr raster = lane.findRaster(id, "Preview", f, f, true, found, true)) {
                    // The raster stays valid through the reader's own pointer even if a writer
                    // removes its entry now, and its width must still be that of the frame
                    // reported with it.
                    EXPECT_EQ(raster->Width(), found.Width());
                }
                lane.findCachedImage(id, "Thumb", f, f, true, found);
                if (ImageCacheEntryPtr entry = lane.entry(id, "Thumb"))
                    lane.fetchRaster(entry, true);
                lane.keys(id);
            }
        });
    }
    // The first two threads are the writers. They end by themselves, and only then are the readers
    // told to stop, so there is reading for as long as there is writing.
    threads[0].join();
    threads[1].join();
    stop = true;
    for (size_t i = 2; i < threads.size(); ++i)
        threads[i].join();
    // Compared only after the readers have ended too, because a fetch that rebuilds a raster also
    // changes the total.
    EXPECT_EQ(lane.totalSize(), sizeOfEntries(lane));
}

// A lane that is empty, or was just cleared, holds Qt's shared empty table;
// a lookup that could change the table would copy it on every reader's
// thread at once and free the same nodes twice.
TEST_F(ImageCacheLaneTest, ReadersNeverChangeTheTablesTheyShare)
{
    ImageCacheLane lane("SourceLane");
    std::atomic<bool> stop{false};
    std::vector<std::thread> readers;
    for (int r = 0; r < 6; ++r) {
        readers.emplace_back([&] {
            const IntRect f(0, 0, 48, 30);
            IntRect found;
            // The readers ask for a, while only b is ever stored, so each search misses and has no
            // reason to change a table.
            while (!stop)
                lane.findRaster(a, "Preview", f, f, true, found, true);
        });
    }
    const IntRect f(0, 0, 48, 30);
    for (int i = 0; i < 3000; ++i) {
        // Only every third round stores something; the other two clear a lane that is already
        // empty, so readers meet both states.
        if (i % 3 == 0)
            lane.insert(b, "Preview", makeEntry(b, f, f));
        lane.clear();
        std::this_thread::yield();
    }
    stop = true;
    for (std::thread& reader : readers)
        reader.join();
    EXPECT_EQ(lane.totalSize(), 0u);
}

}  // namespace
