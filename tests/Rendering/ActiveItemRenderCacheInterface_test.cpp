#include "ActiveItemRenderCacheInterface.h"
#include "BFImageBuffer.h"
#include "FakeMediaCache.h"
#include "MediaCacheInterface.h"
#include "TestStages.h"

#include <gtest/gtest.h>

namespace {

constexpr int kFullResPreview = 1;

ActiveItemRenderCacheInterface Bound(const QUuid& item, int kind = kFullResPreview)
{
    ActiveItemRenderCacheInterface cache;
    cache.itemId = item;
    cache.requestKind = kind;
    return cache;
}

std::shared_ptr<ActiveImageCacheEntry> EntryWith(const BFImageBufferPtr& image, QVariantList values = {})
{
    return std::make_shared<ActiveImageCacheEntry>(image, QVariant(values));
}

TEST(MediaCacheInterface, KindNames)
{
    EXPECT_EQ(MediaCacheInterface::kindName(0), "FinalRendering");
    EXPECT_EQ(MediaCacheInterface::kindName(1), "FullResPreview");
    EXPECT_EQ(MediaCacheInterface::kindName(11), "RenderAllLayers");
    EXPECT_EQ(MediaCacheInterface::kindName(12), "AutoAnalyze");
    EXPECT_EQ(MediaCacheInterface::kindName(13), "");
    EXPECT_EQ(MediaCacheInterface::kindName(-1), "");
}

TEST(ActiveItemRenderCacheInterface, KeyJoinsIndexNameAndKind)
{
    auto cache = Bound(QUuid::createUuid());
    EXPECT_EQ(cache.MakeKey("SpotFix0", 5), "5-=-SpotFix0-=-FullResPreview");
}

TEST(ActiveItemRenderCacheInterface, PlaceholderImage)
{
    auto const& placeholder = ActiveItemRenderCacheInterface::placeholderImage();
    ASSERT_TRUE(placeholder);
    EXPECT_EQ(int(placeholder->organization.colorModel), 666);
    EXPECT_EQ(placeholder->organization.colorChannels, 0);
    EXPECT_EQ(placeholder->organization.colorSpace, 9999);
    EXPECT_EQ(placeholder->area, IntRect(0, 0, 1, 1));
    EXPECT_EQ(placeholder->bytesPerSample, 1);
}

TEST(ActiveItemRenderCacheInterface, UnboundDoesNothing)
{
    FakeMediaCache lane;
    ActiveItemRenderCacheInterface cache;
    cache.requestKind = kFullResPreview;
    cache.StoreStageResult(EntryWith(MakeFloatImage(IntRect(0, 0, 4, 4))), IntRect(0, 0, 4, 4), 0, "A0", -1);
    EXPECT_TRUE(lane.items.isEmpty());
    EXPECT_FALSE(cache.LoadStageResult(IntRect(0, 0, 4, 4), IntRect(0, 0, 4, 4), 0, "A0", -1));
    EXPECT_FALSE(cache.LoadStageResultByKey(0, "A0"));
    cache.KeepStageResults(0, "A0");
    EXPECT_TRUE(cache.keptKeys.isEmpty());
    EXPECT_FALSE(cache.prepared);
}

TEST(ActiveItemRenderCacheInterface, BoundWithoutMediaCacheDoesNothing)
{
    auto cache = Bound(QUuid::createUuid());
    cache.StoreStageResult(EntryWith(MakeFloatImage(IntRect(0, 0, 4, 4))), IntRect(0, 0, 4, 4), 0, "A0", -1);
    EXPECT_FALSE(cache.LoadStageResult(IntRect(0, 0, 4, 4), IntRect(0, 0, 4, 4), 0, "A0", -1));
}

TEST(ActiveItemRenderCacheInterface, ValuesOnlyResultComesBackWithoutImage)
{
    FakeMediaCache lane;
    auto cache = Bound(QUuid::createUuid());
    auto entry = EntryWith(nullptr, {QVariant(3), QVariant("x")});
    cache.StoreStageResult(entry, IntRect(0, 0, 8, 8), 2, "Stats0", -1);
    EXPECT_EQ(entry->image, ActiveItemRenderCacheInterface::placeholderImage());

    auto found = cache.LoadStageResult(IntRect(0, 0, 8, 8), IntRect(0, 0, 8, 8), 2, "Stats0", -1);
    ASSERT_TRUE(found);
    EXPECT_FALSE(found->image);
    EXPECT_FALSE(found->imageMissing);
    EXPECT_EQ(found->parameterValues.toList(), (QVariantList{QVariant(3), QVariant("x")}));
}

TEST(ActiveItemRenderCacheInterface, FirstStoreClearsOtherItemsRenderAllLayersResults)
{
    FakeMediaCache lane;
    QUuid const me = QUuid::createUuid();
    QUuid const other = QUuid::createUuid();
    auto image = MakeFloatImage(IntRect(0, 0, 2, 2));
    lane.items[other]["0-=-A0-=-RenderAllLayers"].image = image;
    lane.items[other]["0-=-A0-=-FullResPreview"].image = image;
    lane.items[me]["0-=-A0-=-RenderAllLayers"].image = image;

    auto cache = Bound(me);
    cache.StoreStageResult(EntryWith(image), IntRect(0, 0, 2, 2), 1, "B0", -1);
    EXPECT_EQ(lane.items[other].keys(), QStringList{"0-=-A0-=-FullResPreview"});
    EXPECT_EQ(lane.items[me].size(), 2);

    // With twelve items in the lane only the bound item keeps results.
    FakeMediaCache crowded;
    for (int i = 0; i < 11; ++i)
        crowded.items[QUuid::createUuid()]["0-=-A0-=-FullResPreview"].image = image;
    crowded.items[me]["0-=-A0-=-FullResPreview"].image = image;
    auto second = Bound(me);
    second.StoreStageResult(EntryWith(image), IntRect(0, 0, 2, 2), 1, "B0", -1);
    EXPECT_EQ(crowded.items.keys(), QList<QUuid>{me});
}

TEST(ActiveItemRenderCacheInterface, DropStaleStageResultsRules)
{
    FakeMediaCache lane;
    QUuid const me = QUuid::createUuid();
    auto image = MakeFloatImage(IntRect(0, 0, 2, 2));
    QStringList const keys{"0-=-A0-=-FullResPreview", "1-=-B0-=-FullResPreview", "2-=-C0-=-FullResPreview",
                           "3-=-D0-=-FullResPreview", "3-=-D0-=-RenderAllLayers"};
    auto fill = [&] {
        lane.items.clear();
        for (QString const& key : keys)
            lane.items[me][key].image = image;
    };
    auto cache = Bound(me);

    fill();
    DropStaleStageResults(cache, 2, 4, QSet<int>{3});
    EXPECT_EQ(lane.items[me].keys(), (QStringList{"0-=-A0-=-FullResPreview", "1-=-B0-=-FullResPreview",
                                                  "3-=-D0-=-FullResPreview", "3-=-D0-=-RenderAllLayers"}));

    fill();
    DropStaleStageResults(cache, 0, 4, QSet<int>{1, 3});
    EXPECT_EQ(lane.items[me].keys(), QStringList{"3-=-D0-=-RenderAllLayers"});
}

TEST(ActiveItemRenderCacheInterface, KeepStageResultsCollectsMatchingKeys)
{
    FakeMediaCache lane;
    QUuid const me = QUuid::createUuid();
    auto image = MakeFloatImage(IntRect(0, 0, 2, 2));
    lane.items[me]["4-=-MaskGen1-=-FullResPreview"].image = image;
    lane.items[me]["4-=-MaskGen1-=-RenderAllLayers"].image = image;
    auto cache = Bound(me);
    cache.KeepStageResults(5, "MaskGen1");
    EXPECT_TRUE(cache.keptKeys.isEmpty());
    cache.KeepStageResults(4, "MaskGen1");
    EXPECT_EQ(cache.keptKeys, QStringList{"4-=-MaskGen1-=-FullResPreview"});
    EXPECT_EQ(lane.touched, QStringList{"4-=-MaskGen1-=-FullResPreview"});
}

TEST(ActiveItemRenderCacheInterface, LayerMapsOnlyForRenderAllLayers)
{
    auto image = EntryWith(MakeFloatImage(IntRect(0, 0, 2, 2)));
    for (int kind : {kFullResPreview, 11})
    {
        auto cache = Bound(QUuid::createUuid(), kind);
        cache.SetLayerImage(image, IntRect(), 2);
        cache.SetLayerMask(image, IntRect(), 2);
        EXPECT_EQ(cache.LayerImage(IntRect(), IntRect(), 2) != nullptr, kind == 11);
        EXPECT_EQ(cache.LayerMask(IntRect(), IntRect(), 2) != nullptr, kind == 11);
        EXPECT_FALSE(cache.LayerImage(IntRect(), IntRect(), 1));
    }
    ActiveItemRenderCacheInterface unbound;
    unbound.requestKind = 11;
    unbound.SetLayerImage(image, IntRect(), 0);
    EXPECT_FALSE(unbound.LayerImage(IntRect(), IntRect(), 0));
}

TEST(ActiveItemRenderCacheInterface, RememberedRunDropsAfterRenderAllLayers)
{
    FakeMediaCache lane;
    QUuid const me = QUuid::createUuid();
    auto image = MakeFloatImage(IntRect(0, 0, 2, 2));
    lane.items[me]["0-=-A0-=-RenderAllLayers"].image = image;
    lane.items[me]["1-=-B0-=-RenderAllLayers"].image = image;
    auto cache = Bound(me, 11);
    cache.DropRememberedResults();  // nothing remembered yet
    EXPECT_EQ(lane.items[me].size(), 2);
    cache.RememberRun(1, 2, {});
    cache.DropRememberedResults();
    EXPECT_EQ(lane.items[me].keys(), QStringList{"0-=-A0-=-RenderAllLayers"});
}

}  // namespace
