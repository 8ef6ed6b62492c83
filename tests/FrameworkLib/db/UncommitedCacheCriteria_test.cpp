// The property criteria of the filters over uncommitted changes: a search's
// ISO, f-stop, e-mail and folder words, and a smart collection's query.
#include "DBOpsUncommitedCacheDynamicPathFilter.h"
#include "DBOpsUncommitedCacheSearchFilter.h"
#include "ImageMediaItem.h"
#include "MediaItemsQuery.h"

#include <gtest/gtest.h>

namespace {

// Every item shares the file name beach.jpg and the f-number 2.8, so the cases below can tell
// items apart only by folder, stars, ISO and colour label.
std::shared_ptr<ImageMediaItem> item(const QString& folder, int stars, int iso, const QString& label)
{
    auto result = std::make_shared<ImageMediaItem>(QUuid::createUuid(), 1, 1, QSize(100, 100));
    // Each item is its own master; the MPR_IsVirtualCopy case below, which asks for false, expects
    // all three items to match.
    result->setMasterId(result->id());
    result->setMediaFile(MediaFile(FilePathString(folder, QStringLiteral("beach.jpg"))));
    result->setStarRating(stars);
    result->setColorLabel(label);
    ImageMediaItemMetadata m;
    m.iso = iso;
    m.fNumber = 2.8f;
    result->setMetadata(m);
    return result;
}

TEST(UncommitedCacheCriteria, SearchFiltersTestTheSearchTextsCriteria)
{
    const auto summer400 = item(QStringLiteral("/photos/2024/Summer/"), 3, 400, QStringLiteral("Red"));
    const auto summer800 = item(QStringLiteral("/photos/2024/Summer/"), 3, 800, QStringLiteral("Red"));
    const auto winter400 = item(QStringLiteral("/photos/2024/winter/"), 3, 400, QStringLiteral("Red"));
    // The 1 takes in the folders below /photos/ as well; the items lie two levels down, so the
    // scope itself rules none of them out.
    const UniPath scope = UniPath::fromFolder(QStringLiteral("/photos/"), 1);
    struct Case
    {
        const char* text;
        // Expected verdicts for summer400, summer800 and winter400, in that order.
        bool in[3];
    };
    // All parts of a text must hold together. In "iso 400 2024/summer" the ISO drops summer800 and
    // the folder drops winter400, while "summer" still matches "Summer" despite the case. "f/4
    // beach" finds nothing although the file name matches, and the e-mail finds nothing because
    // item() sets no contact address.
    const Case cases[] = {
        { "", { true, true, true } },
        { "iso 400", { true, false, true } },
        { "iso 400 2024/summer", { true, false, false } },
        { "f/2.8 beach", { true, true, true } },
        { "f/4 beach", { false, false, false } },
        { "nobody@example.com", { false, false, false } },
    };
    for (const Case& c : cases) {
        const DBOpsUncommitedCacheSearchFilter filter(scope, SearchTextParser(QString::fromUtf8(c.text)), {}, QUuid());
        EXPECT_EQ(filter.isIn(*summer400), c.in[0]) << c.text;
        EXPECT_EQ(filter.isIn(*summer800), c.in[1]) << c.text;
        EXPECT_EQ(filter.isIn(*winter400), c.in[2]) << c.text;
    }
}

TEST(UncommitedCacheCriteria, SmartCollectionFiltersFollowTheirQuery)
{
    const auto threeRed = item(QStringLiteral("/a/"), 3, 100, QStringLiteral("Red"));
    const auto fiveBlue = item(QStringLiteral("/a/"), 5, 100, QStringLiteral("Blue"));
    const auto oneGreen = item(QStringLiteral("/a/"), 1, 100, QStringLiteral("Green"));
    // The lower bound is included: the item with exactly three stars has to match.
    const SearchValue atLeastThree = SearchValue::fromText(QStringLiteral("r@/[int:3 , i)"));
    const SearchValue red = SearchValue::fromText(QStringLiteral("c@c:q/red"));
    struct Case
    {
        MediaItemsQuery query;
        bool in[3];
    };
    // The query's second argument is the mode: 1 wants every criterion met, 0 is content with one.
    // fiveBlue has the stars but not the red label, so it is out in mode 1 and in in mode 0.
    const Case cases[] = {
        { MediaItemsQuery({ { MPR_StarRating, atLeastThree }, { MPR_ColorLabel, red } }, 1, QStringLiteral("q")), { true, false, false } },
        { MediaItemsQuery({ { MPR_StarRating, atLeastThree }, { MPR_ColorLabel, red } }, 0, QStringLiteral("q")), { true, true, false } },
        { MediaItemsQuery({ { MPR_IsVirtualCopy, SearchValue::fromText(QStringLiteral("s@_/bool:false")) } }, 1, QStringLiteral("q")),
          { true, true, true } },
        // No usable criterion: every item in mode 1, none in mode 0.
        { MediaItemsQuery({ { 12, red } }, 1, QStringLiteral("q")), { true, true, true } },
        { MediaItemsQuery({ { 12, red } }, 0, QStringLiteral("q")), { false, false, false } },
    };
    for (const Case& c : cases) {
        // The filter receives the query only as a virtual path, so each case also checks that the
        // criteria and the mode survive that encoding.
        const DBOpsUncommitedCacheDynamicPathFilter filter(UniPath(c.query.toVirtualPath(), 0));
        EXPECT_EQ(filter.isIn(*threeRed), c.in[0]) << c.query.encode().toStdString();
        EXPECT_EQ(filter.isIn(*fiveBlue), c.in[1]) << c.query.encode().toStdString();
        EXPECT_EQ(filter.isIn(*oneGreen), c.in[2]) << c.query.encode().toStdString();
    }
}

} // namespace
