/*
 * Checks that a collection keeps media items in sorted groups and that its grouped, flat and
 * future indexes agree in both sort directions. Small helpers build items from path texts, add
 * them one by one and read the shown order back as paths. Results of merging, expanding, narrowing
 * and moving are computed first, then applied or compared with a collection built afresh from the
 * items it ought to hold. Such results are order dependent: merge targets count the entries before
 * them, and removals are listed from the back. The randomized tests use fixed seeds, and a global
 * list gathers the debug lines that the order check writes.
 */
#include "DynamicVirtualPathPropertyFilter.h"
#include "ImageMediaItem.h"
#include "MediaItemsQuery.h"
#include "OrderedMediaCollection.h"
#include "PathPropertyFilter.h"
#include "PropertyFilterComparison.h"
#include "PropertyFilterSet.h"
#include "VirtualPathPropertyFilter.h"
#include "VirtualPaths.h"

#include <gtest/gtest.h>

#include <QDateTime>

#include <algorithm>
#include <random>

namespace {

using Collection = OrderedMediaCollection;

// "/bb/mi_ba" is the item mi_ba in the folder /bb/.
MediaItemPtr item(const QString& path, int stars = 0, const QString& label = QString())
{
    // The folder keeps its closing slash: for "/bb/mi_ba" the last slash is at 3, so left(4) gives
    // "/bb/" and mid(4) gives "mi_ba". The folder tests and the keys passed to insertKey rely on
    // that form.
    const int slash = path.lastIndexOf('/');
    // A fresh id on every call makes two items with the same path different items. Tests that need
    // the same item twice must keep the pointer and not call this again.
    auto result = std::make_shared<ImageMediaItem>(QUuid::createUuid(), 1, 1, QSize(10, 10));
    result->setMediaFile(MediaFile(FilePathString(path.left(slash + 1), path.mid(slash + 1))));
    result->setStarRating(stars);
    result->setColorLabel(label);
    return result;
}

QString pathOf(const MediaItemPtr& mi)
{
    // A null item gets a text of its own, so an index that leads nowhere shows up as a readable
    // difference in a list of paths instead of a null access.
    return mi ? mi->filePath().folder() + mi->filePath().fileName() : QStringLiteral("(none)");
}

MediaCollectionParams paramsFor(MediaItemPropertyID property, bool descending)
{
    MediaCollectionParams params;
    params.sortProperty = property;
    params.sortOrder = descending ? Qt::DescendingOrder : Qt::AscendingOrder;
    return params;
}

// Builds the reference that most tests compare against. Every item goes through addMediaItem,
// which finds its place and leaves out what the filters in the parameters reject, so the order of
// the list given here may be arbitrary.
Collection collectionOf(const MediaCollectionParams& params, const QList<MediaItemPtr>& items)
{
    Collection c(params);
    for (const MediaItemPtr& mi : items)
        c.addMediaItem(mi);
    return c;
}

QStringList shown(const Collection& c)
{
    // Flat indexes run from 0 to size() - 1 across the groups in the order shown. Reading them one
    // after the other therefore gives the visible order, already mirrored for a descending folder
    // collection.
    QStringList result;
    for (int f = 0; f < c.size(); ++f)
        result << pathOf(c.atFlat(f));
    return result;
}

// Items in the order shown, by identity.
std::vector<const MediaItem*> identities(const Collection& c)
{
    std::vector<const MediaItem*> result;
    for (int f = 0; f < c.size(); ++f)
        result.push_back(c.atFlat(f).get());
    return result;
}

// One merge entry written flat: the group and the place in it, whether that group has to be made,
// the flat place in the target and the flat place in the source. Both target places count the
// entries listed before this one as already inserted.
struct Entry { int key, item; bool newKey; int targetFlat, sourceFlat; };

bool operator==(const Entry& e, const Collection::FlatMergeIndex& m)
{
    // A future index is itself a pair of (key, item) and the new-key flag, which is why the nested
    // tuple has to be opened twice to reach the key.
    const Collection::FutureIndex& t = std::get<0>(m);
    return e.key == std::get<0>(std::get<0>(t)) && e.item == std::get<1>(std::get<0>(t)) && e.newKey == std::get<1>(t)
        && e.targetFlat == std::get<1>(m) && e.sourceFlat == std::get<2>(m);
}

QString textOf(const QVector<Collection::FlatMergeIndex>& result)
{
    QString text;
    for (const auto& m : result) {
        const auto& t = std::get<0>(m);
        text += QStringLiteral("((%1,%2),%3),%4,%5; ").arg(std::get<0>(std::get<0>(t))).arg(std::get<1>(std::get<0>(t)))
                    .arg(std::get<1>(t) ? "true" : "false").arg(std::get<1>(m)).arg(std::get<2>(m));
    }
    return text;
}

void expectEntries(const QVector<Collection::FlatMergeIndex>& result, const std::vector<Entry>& expected)
{
    // The size must be checked first, as the loop indexes the result by the expected size. A
    // failed ASSERT leaves only this helper, which has to return void for it; the calling test
    // goes on.
    ASSERT_EQ(size_t(result.size()), expected.size()) << textOf(result).toStdString();
    for (size_t i = 0; i < expected.size(); ++i)
        EXPECT_TRUE(expected[i] == result[int(i)]) << "entry " << i << ": " << textOf(result).toStdString();
}

// Applies a result and checks that every item stands at its entry's target
// and the whole collection in the order of one built from the union.
void applyAndCheck(Collection& target, const Collection& other, const QVector<Collection::FlatMergeIndex>& result,
                   const QList<MediaItemPtr>& expectedContent)
{
    // The last position is included, so the whole result is 0 to size() - 1. An empty result asks
    // for 0 to -1, a run that inserts nothing.
    target.insertFlatIndexes(result, other, 0, result.size() - 1);
    // Checked after the whole run and not entry by entry: targets rise along the result, so a
    // later insertion lands behind the earlier ones and must not have shifted them.
    for (const auto& m : result)
        EXPECT_EQ(target.atFlat(std::get<1>(m)).get(), other.atFlat(std::get<2>(m)).get()) << std::get<1>(m);
    // The reference takes the target's own parameters, so that filters and sort direction apply to
    // both sides alike.
    const Collection reference = collectionOf(target.params(), expectedContent);
    EXPECT_EQ(shown(target), shown(reference));
}

TEST(OrderedMediaCollection, FoldersStandInNaturalOrderAndShowReversedWhenDescending)
{
    const auto aa = item("/aa/mi_aa"), bb = item("/aa/mi_bb"), cc = item("/aa/mi_cc"), dd = item("/bb/mi_dd");
    const Collection up = collectionOf(paramsFor(MPR_Path, false), { dd, cc, bb, aa });
    EXPECT_EQ(shown(up), (QStringList { "/aa/mi_aa", "/aa/mi_bb", "/aa/mi_cc", "/bb/mi_dd" }));
    const Collection down = collectionOf(paramsFor(MPR_Path, true), { aa, bb, cc, dd });
    EXPECT_EQ(shown(down), (QStringList { "/bb/mi_dd", "/aa/mi_cc", "/aa/mi_bb", "/aa/mi_aa" }));
    // The descending collection shows the group /bb/ as key 0 and /aa/ as key 1 with cc, bb, aa,
    // so aa is at (1, 2). The single item of /bb/ comes first in flat order, which puts cc at flat
    // index 1.
    EXPECT_EQ(down.indexOf(aa), Collection::makeIndex(1, 2));
    EXPECT_EQ(down.indexOf(dd), Collection::makeIndex(0, 0));
    EXPECT_EQ(down.indexToFlatIndex(down.indexOf(cc)), 1);
    // Future places, shown and flat.
    const auto ab = item("/aa/mi_ab");
    // mi_ab sorts between mi_aa and mi_bb. Shown in reverse the group would read cc, bb, ab, aa,
    // so its place is item 2 of key 1, and with one item in front of the group its flat place is
    // 3. The group exists, hence no new key.
    EXPECT_EQ(down.insertIndex(ab), Collection::makeFutureIndex(1, 2, false));
    EXPECT_EQ(down.futureIndexToFlatIndex(down.insertIndex(ab)), 3);
    const auto aaDd = item("/aa/mi_dd");
    EXPECT_EQ(down.insertIndex(aaDd), Collection::makeFutureIndex(1, 0, false));
    EXPECT_EQ(down.futureIndexToFlatIndex(down.insertIndex(aaDd)), 1);
    // A name with a leading number first; letter case does not order.
    Collection names(paramsFor(MPR_Path, false));
    // In a comparison that heeds letter case, B and D would go before a. The expected place i for
    // file i holds only if case is ignored. The first file alone needs a new key, as the later
    // ones find the folder there.
    const char* const files[] = { "a.JPG", "B.jPg", "c.RAW", "D.raW" };
    for (int i = 0; i < 4; ++i) {
        const auto mi = item(QStringLiteral("/f/") + files[i]);
        EXPECT_EQ(names.insertIndex(mi), Collection::makeFutureIndex(0, i, i == 0)) << files[i];
        names.addMediaItem(mi);
    }
    names.addMediaItem(item("/f/4mi4"));
    EXPECT_EQ(pathOf(names.atFlat(0)), "/f/4mi4");
    // Folders that differ by case only are two folders.
    EXPECT_EQ(collectionOf(paramsFor(MPR_Path, false), { item("/A/x"), item("/a/x") }).keyCount(), 2);
}

TEST(OrderedMediaCollection, RatingAndLabelKeysOrderByRankAndKeepItemOrderWhenDescending)
{
    // Higher ratings first; a descending rating collection reverses only the groups.
    QList<MediaItemPtr> rated;
    for (int stars : { 4, 3, 2, 1 })
        rated << item(QStringLiteral("/r/%1").arg(stars), stars);
    Collection up = collectionOf(paramsFor(MPR_StarRating, false), rated);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(up.flatIndexOf(rated[i]), i);
    // The item is taken out while it still has the rating it was sorted by. With true the emptied
    // key goes too, leaving the ratings 3, 2, 1, so rating 0 gets a new key at 3, behind them.
    ASSERT_TRUE(up.removeMediaItem(rated[0], true));
    rated[0]->setStarRating(0);
    EXPECT_EQ(up.insertIndex(rated[0]), Collection::makeFutureIndex(3, 0, true));
    ASSERT_TRUE(up.removeMediaItem(rated[1], false));   // leaves the rating-3 key empty
    rated[1]->setStarRating(5);
    // The keys are now an empty 3, then 2 and 1. Rating 5 needs a new key in front of them, while
    // another item rated 3 goes into the empty key without making one. That key holds nothing, so
    // the flat place is 0.
    EXPECT_EQ(up.insertIndex(rated[1]), Collection::makeFutureIndex(0, 0, true));
    const auto again = item("/r/3b", 3);
    EXPECT_EQ(up.insertIndex(again), Collection::makeFutureIndex(0, 0, false));
    EXPECT_EQ(up.futureIndexToFlatIndex(up.insertIndex(again)), 0);

    const auto plain = item("/f/a.JPG"), green = item("/f/B.jPg", 0, "Green");
    const Collection labels = collectionOf(paramsFor(MPR_ColorLabel, true), { plain, green });
    // Unlabelled items have the lowest rank, so in descending order they come behind the green
    // one. The full ranking below is none, Red, Yellow, Green, Blue, Purple, which is not
    // alphabetical.
    EXPECT_EQ(labels.indexOf(plain), Collection::makeIndex(1, 0));
    EXPECT_EQ(labels.indexOf(green), Collection::makeIndex(0, 0));
    QList<MediaItemPtr> colours;
    for (const char* label : { "Purple", "", "Blue", "Red", "Yellow", "Green" })
        colours << item(QStringLiteral("/c/") + label + "x", 0, QString::fromLatin1(label));
    EXPECT_EQ(shown(collectionOf(paramsFor(MPR_ColorLabel, false), colours)),
              (QStringList { "/c/x", "/c/Redx", "/c/Yellowx", "/c/Greenx", "/c/Bluex", "/c/Purplex" }));
}

TEST(OrderedMediaCollection, KeptByGroupShowsTheKeptItemsInTheOrderOfTheNewParameters)
{
    const auto a1 = item("/aa/a1", 1), a2 = item("/aa/a2", 3), a3 = item("/aa/a3", 3), b1 = item("/bb/b1", 1),
               c1 = item("/cc/c1", 3), c2 = item("/cc/c2", 3);
    // The predicate says which items stay. An empty one, passed as {} further down, keeps every
    // item, so keptByGroup then only arranges the groups for the new parameters.
    const auto threeStars = [](const MediaItemPtr& mi) { return mi->starRating() >= 3; };
    const Collection folders = collectionOf(paramsFor(MPR_Path, false), { c2, b1, a3, a1, c1, a2 });
    // Descending folders show keys and items reversed; a group left empty goes.
    const Collection down = folders.keptByGroup(paramsFor(MPR_Path, true), threeStars);
    // a1 and b1 have one star and go. /bb/ has nothing left and disappears, so /aa/ becomes key 1,
    // and its remaining a2 and a3 show as a3, a2.
    EXPECT_EQ(shown(down), (QStringList { "/cc/c2", "/cc/c1", "/aa/a3", "/aa/a2" }));
    EXPECT_EQ(down.keyCount(), 2);
    EXPECT_EQ(down.indexOf(a2), Collection::makeIndex(1, 1));
    EXPECT_EQ(shown(folders.keptByGroup(paramsFor(MPR_Path, true), {})),
              (QStringList { "/cc/c2", "/cc/c1", "/bb/b1", "/aa/a3", "/aa/a2", "/aa/a1" }));
    // The source collection must show the same as before, since keptByGroup gives a new collection
    // and does not rearrange the one it is called on.
    EXPECT_EQ(shown(folders), (QStringList { "/aa/a1", "/aa/a2", "/aa/a3", "/bb/b1", "/cc/c1", "/cc/c2" }));
    // Descending ratings reverse the groups only: one star first.
    const Collection stars = collectionOf(paramsFor(MPR_StarRating, false), { c2, b1, a3, a1, c1, a2 });
    EXPECT_EQ(shown(stars.keptByGroup(paramsFor(MPR_StarRating, true), {})),
              (QStringList { "/aa/a1", "/bb/b1", "/aa/a2", "/aa/a3", "/cc/c1", "/cc/c2" }));
    EXPECT_EQ(shown(stars.keptByGroup(paramsFor(MPR_StarRating, true), threeStars)),
              (QStringList { "/aa/a2", "/aa/a3", "/cc/c1", "/cc/c2" }));
}

TEST(OrderedMediaCollection, RemovalsKeepOrLeaveEmptyKeys)
{
    const auto aa = item("/aa/mi_aa"), bb = item("/aa/mi_bb"), cc = item("/aa/mi_cc"), dd = item("/bb/mi_dd");
    Collection up = collectionOf(paramsFor(MPR_Path, false), { aa, bb, cc, dd });
    // removeIndex returns the item it took out. The later items of the group move up by one, so
    // the same index (0, 1) names cc for the next removal.
    EXPECT_EQ(up.removeIndex(Collection::makeIndex(0, 1), true), bb);
    EXPECT_EQ(up.indexOf(cc), Collection::makeIndex(0, 1));
    up.removeIndex(Collection::makeIndex(0, 1), true);
    EXPECT_EQ(up.indexOf(aa), Collection::makeIndex(0, 0));
    up.removeKey(0);
    EXPECT_EQ(up.indexOf(dd), Collection::makeIndex(0, 0));
    EXPECT_EQ(up.size(), 1);

    Collection down = collectionOf(paramsFor(MPR_Path, true), { aa, bb, cc, dd });
    const Collection copy = down;   // shares, then detaches on change
    // removeKey counts keys as shown. In the descending collection key 0 is /bb/, so dd goes, and
    // /aa/ with cc, bb, aa becomes key 0.
    down.removeKey(0);
    EXPECT_EQ(down.indexOf(bb), Collection::makeIndex(0, 1));
    down.removeMediaItem(bb, false);
    EXPECT_EQ(down.indexOf(cc), Collection::makeIndex(0, 0));
    EXPECT_EQ(copy.size(), 4);

    // A key left empty still counts as a key index but holds no flat index.
    Collection keep = collectionOf(paramsFor(MPR_Path, false), { aa, dd });
    // With false the group /aa/ stays although it is empty. dd therefore keeps key 1 while its
    // flat index drops to 0, and putting aa back needs no new key.
    keep.removeMediaItem(aa, false);
    EXPECT_EQ(keep.keyCount(), 2);
    EXPECT_EQ(keep.indexOf(dd), Collection::makeIndex(1, 0));
    EXPECT_EQ(keep.flatIndexOf(dd), 0);
    EXPECT_EQ(keep.insertIndex(aa), Collection::makeFutureIndex(0, 0, false));

    // On an empty collection lookups give (-1, -1), -1 or a null item, and removals change
    // nothing. Callers can use those values to recognise a place that does not exist.
    Collection empty(paramsFor(MPR_Path, false));
    EXPECT_EQ(empty.indexOf(aa), Collection::makeIndex(-1, -1));
    EXPECT_EQ(empty.flatIndexOf(aa), -1);
    empty.removeKey(0);
    EXPECT_EQ(empty.removeIndex(Collection::makeIndex(0, 0), true), nullptr);
    EXPECT_EQ(empty.at(Collection::makeIndex(0, 0)), nullptr);
    EXPECT_EQ(empty.atFlat(0), nullptr);
    EXPECT_FALSE(empty.removeMediaItem(aa, true));
}

TEST(OrderedMediaCollection, AnItemWhoseSortValueChangedIsStillFoundAndRemoved)
{
    const auto four = item("/r/a", 4), two = item("/r/b", 2);
    Collection c = collectionOf(paramsFor(MPR_StarRating, false), { four, two });
    // By its present rating the item belongs behind the item rated 2, yet it still stands in the
    // first group. A search by sort value alone would miss it, so the lookup has to find the item
    // itself where it is held.
    four->setStarRating(1);   // changed without being taken out first
    EXPECT_EQ(c.indexOf(four), Collection::makeIndex(0, 0));
    EXPECT_TRUE(c.removeMediaItem(four, true));
    EXPECT_EQ(shown(c), (QStringList { "/r/b" }));
}

TEST(OrderedMediaCollection, FiltersAdmitByFolderRatingLabelPickIdVirtualPathAndQuery)
{
    // The labels "Green" and "green" differ in case only, and the three ratings lie above, at and
    // below the limit 3. That lets the cases tell an exact text match from a loose one and an
    // included limit from an excluded one.
    const auto top = item("/p/a", 5, "Green"), mid = item("/p/sub/b", 3, "Red"), low = item("/q/c", 1, "green");
    top->setVirtualPaths(VirtualPaths(QStringList { "kywd:||People|family|" }));
    mid->setVirtualPaths(VirtualPaths(QStringList { "kywd:||People|", "kywd:||Places|" }));
    const VirtualPath family(QStringLiteral("kywd:||People|family|")), people(QStringLiteral("kywd:||People|"));
    const VirtualPath threeStars = MediaItemsQuery({ { MPR_StarRating, SearchValue::fromText(QStringLiteral("r@/[int:3 , i)")) } }, 1,
                                                   QStringLiteral("good")).toVirtualPath();
    // The filter sits on its own property while the collections are all sorted by path. Admitted
    // items can thus be listed in path order whatever is filtered.
    struct Case { const char* what; std::shared_ptr<AbstractPropertyFilter> filter; MediaItemPropertyID property; QStringList admitted; };
    // For the comparison filter mode 0 means equal, 1 at least and 2 at most, and another mode
    // such as 7 admits nothing. An empty set of values admits nothing either. A keyword filter
    // with its sub-levels reaches down to People|family but never up: an item filed under People
    // alone does not pass the family filter.
    const Case cases[] = {
        { "folder alone", std::make_shared<PathPropertyFilter>("/p/", false), MPR_Path, { "/p/a" } },
        { "folder and below", std::make_shared<PathPropertyFilter>("/p", true), MPR_Path, { "/p/a", "/p/sub/b" } },
        { "empty folder and below", std::make_shared<PathPropertyFilter>("", true), MPR_Path, {} },
        { "at least 3", std::make_shared<PropertyFilterComparison<int>>(1, 3), MPR_StarRating, { "/p/a", "/p/sub/b" } },
        { "at most 3", std::make_shared<PropertyFilterComparison<int>>(2, 3), MPR_StarRating, { "/p/sub/b", "/q/c" } },
        { "exactly 1", std::make_shared<PropertyFilterComparison<int>>(0, 1), MPR_StarRating, { "/q/c" } },
        { "unknown mode", std::make_shared<PropertyFilterComparison<int>>(7, 1), MPR_StarRating, {} },
        { "label by case", std::make_shared<PropertyFilterSet<QString>>(QSet<QString> { "Green" }), MPR_ColorLabel, { "/p/a" } },
        { "no labels", std::make_shared<PropertyFilterSet<QString>>(QSet<QString>()), MPR_ColorLabel, {} },
        { "unpicked", std::make_shared<PropertyFilterSet<int>>(QSet<int> { 0 }), MPR_PickFlag, { "/p/a", "/p/sub/b", "/q/c" } },
        { "one id", std::make_shared<PropertyFilterSet<QUuid>>(QSet<QUuid> { mid->id() }), MPR_Uuid, { "/p/sub/b" } },
        { "keyword alone", std::make_shared<VirtualPathPropertyFilter>(people, false), MPR_VirtualPaths, { "/p/sub/b" } },
        { "keyword and below", std::make_shared<VirtualPathPropertyFilter>(people, true), MPR_VirtualPaths, { "/p/a", "/p/sub/b" } },
        { "keyword, never above", std::make_shared<VirtualPathPropertyFilter>(family, true), MPR_VirtualPaths, { "/p/a" } },
        { "smart collection", std::make_shared<DynamicVirtualPathPropertyFilter>(threeStars), MPR_Query, { "/p/a", "/p/sub/b" } },
    };
    for (const Case& c : cases) {
        MediaCollectionParams params = paramsFor(MPR_Path, false);
        params.setFilter(c.property, c.filter);
        EXPECT_TRUE(params.changed);
        // The filters take effect while the items are added, so the shown list is exactly what was
        // admitted.
        EXPECT_EQ(shown(collectionOf(params, { top, mid, low })), c.admitted) << c.what;
    }
}

// One merge to try: what the target holds, what arrives and the entries expected. The order within
// the two lists is free, since both become sorted collections; the entries must be in the order of
// the sorted arrivals.
struct MergeCase
{
    const char* what;
    MediaItemPropertyID property;
    bool descending;
    Collection::MergeMode mode;
    QList<QPair<const char*, int>> mine, others;   // path, rating
    std::vector<Entry> expected;
};

TEST(OrderedMediaCollection, MergeAndExpandGiveTheTargetsOfEveryArrivingItem)
{
    const QList<QPair<const char*, int>> four { { "/aa/mi_aa", 0 }, { "/bb/mi_bb", 0 }, { "/cc/mi_cc", 0 }, { "/dd/mi_dd", 0 } };
    // In the ascending case /ab/mi_ab gets new key 1, so the existing /bb/ counts as key 2 from
    // then on. /bb/mi_ba goes in front of mi_bb at (2, 0), flat 3, and mi_bb moves to flat 4. The
    // next arrival, in the new folder /bc/, therefore has flat target 5 although it is only number
    // 3 in its source.
    const MergeCase cases[] = {
        { "ascending", MPR_Path, false, Collection::Merge, four,
          { { "/aa/mi_ab", 0 }, { "/ab/mi_ab", 0 }, { "/bb/mi_ba", 0 }, { "/bc/mi_bc", 0 }, { "/cc/mi_cd", 0 }, { "/cd/mi_cd", 0 }, { "/dd/mi_da", 0 }, { "/de/mi_de", 0 } },
          { { 0, 1, false, 1, 0 }, { 1, 0, true, 2, 1 }, { 2, 0, false, 3, 2 }, { 3, 0, true, 5, 3 },
            { 4, 1, false, 7, 4 }, { 5, 0, true, 8, 5 }, { 6, 0, false, 9, 6 }, { 7, 0, true, 11, 7 } } },
        { "ascending, a new last group", MPR_Path, false, Collection::Merge, four,
          { { "/ee/mi_ea", 0 }, { "/ee/mi_eb", 0 } },
          { { 4, 0, true, 4, 0 }, { 4, 1, false, 5, 1 } } },
        { "descending", MPR_Path, true, Collection::Merge, four,
          { { "/aa/mi_ab", 0 }, { "/ab/mi_ab", 0 }, { "/bb/mi_ba", 0 }, { "/bb/mi_baa", 0 }, { "/bb/mi_bc", 0 }, { "/bb/mi_bd", 0 }, { "/bc/mi_bc", 0 },
            { "/cc/mi_cd", 0 }, { "/cd/mi_cd", 0 }, { "/dd/mi_da", 0 }, { "/dd/mi_db", 0 }, { "/de/mi_de", 0 } },
          { { 0, 0, true, 0, 0 }, { 1, 1, false, 2, 1 }, { 1, 2, false, 3, 2 }, { 2, 0, true, 4, 3 }, { 3, 0, false, 5, 4 }, { 4, 0, true, 7, 5 },
            { 5, 0, false, 8, 6 }, { 5, 1, false, 9, 7 }, { 5, 3, false, 11, 8 }, { 5, 4, false, 12, 9 }, { 6, 0, true, 13, 10 }, { 7, 0, false, 14, 11 } } },
        { "descending by rating", MPR_StarRating, true, Collection::Merge,
          { { "/aa/mi_aa", 4 }, { "/bb/mi_bb", 4 }, { "/cc/mi_cc", 2 }, { "/dd/mi_dd", 2 } },
          { { "/aa/mi_ab", 5 }, { "/ab/mi_ab", 4 }, { "/bb/mi_ba", 4 }, { "/bb/mi_bc", 3 }, { "/bb/mi_bd", 2 }, { "/bb/mi_baa", 2 }, { "/bc/mi_bc", 2 },
            { "/cc/mi_cd", 2 }, { "/de/mi_de", 2 }, { "/cd/mi_cd", 0 }, { "/dd/mi_da", 0 }, { "/dd/mi_db", 0 } },
          { { 0, 0, true, 0, 0 }, { 0, 1, false, 1, 1 }, { 0, 2, false, 2, 2 }, { 1, 0, false, 3, 3 }, { 1, 1, false, 4, 4 }, { 1, 2, false, 5, 5 },
            { 1, 4, false, 7, 6 }, { 1, 6, false, 9, 7 }, { 2, 0, true, 10, 8 }, { 3, 1, false, 12, 9 }, { 3, 2, false, 13, 10 }, { 4, 0, true, 15, 11 } } },
    };
    for (const MergeCase& c : cases) {
        SCOPED_TRACE(c.what);
        const MediaCollectionParams params = paramsFor(c.property, c.descending);
        QList<MediaItemPtr> mine, others;
        for (const auto& p : c.mine)
            mine << item(p.first, p.second);
        for (const auto& p : c.others)
            others << item(p.first, p.second);
        Collection target = collectionOf(params, mine);
        const Collection other = collectionOf(params, others);
        // Merging only works out the targets. The target collection stays as it is until
        // applyAndCheck, so the grouped merge below starts from the same state and its targets can
        // be compared entry by entry.
        const auto result = target.mergeFlatIndexes(other, c.mode);
        expectEntries(result, c.expected);
        // The grouped form has the same targets; its sources name the same items.
        const auto grouped = target.mergeIndexes(other, c.mode);
        ASSERT_EQ(grouped.size(), result.size());
        for (int i = 0; i < grouped.size(); ++i) {
            EXPECT_EQ(std::get<0>(grouped[i]), std::get<0>(result[i]));
            // The grouped form names its source by key and item, the flat form by one number. The
            // numbers cannot be compared, so each is looked up in the source and the items are.
            EXPECT_EQ(other.at(std::get<1>(grouped[i])), other.atFlat(std::get<2>(result[i])));
        }
        applyAndCheck(target, other, result, mine + others);
    }
}

TEST(OrderedMediaCollection, DescendingMergeAppliedInTwoRunsShowsTheFolderMirrored)
{
    const MediaCollectionParams params = paramsFor(MPR_Path, true);
    const QList<MediaItemPtr> mine { item("/aa/mi_aa"), item("/bb/mi_bb"), item("/cc/mi_cc"), item("/dd/mi_dd") };
    QList<MediaItemPtr> others;
    for (const char* p : { "/aa/mi_ab", "/ab/mi_ab", "/bb/mi_ba", "/bb/mi_baa", "/bb/mi_bc", "/bb/mi_bd", "/bc/mi_bc", "/cc/mi_cd", "/cd/mi_cd", "/dd/mi_da", "/dd/mi_db", "/de/mi_de" })
        others << item(p);
    Collection target = collectionOf(params, mine);
    const Collection other = collectionOf(params, others);
    const auto result = target.mergeFlatIndexes(other, Collection::Merge);
    // A result may be applied in pieces if they follow each other without a gap. The targets of
    // entries 5 to 11 count entries 0 to 4 as inserted, so the second run is right only after the
    // first.
    target.insertFlatIndexes(result, other, 0, 4);
    target.insertFlatIndexes(result, other, 5, 11);
    target.insertFlatIndexes(result, other, 3, 2);   // nothing
    for (const auto& m : result)
        EXPECT_EQ(target.atFlat(std::get<1>(m)), other.atFlat(std::get<2>(m)));
    // Eight items stand in front of /bb/: one in /de/, three in /dd/, one in /cd/, two in /cc/ and
    // one in /bc/. The five items of /bb/ thus begin at flat 8, with the held mi_bb among the
    // arrivals.
    EXPECT_EQ(shown(target).mid(8, 5), (QStringList { "/bb/mi_bd", "/bb/mi_bc", "/bb/mi_bb", "/bb/mi_baa", "/bb/mi_ba" }));

    // Two more items in a new first group: the later one shows first.
    const Collection more = collectionOf(params, { item("/ee/mi_ea"), item("/ee/mi_eb") });
    const auto next = target.mergeFlatIndexes(more, Collection::Merge);
    // Source indexes follow the shown order of the source. Source 0 is mi_eb, which makes the new
    // group, and source 1 is mi_ea, which joins it.
    expectEntries(next, { { 0, 0, true, 0, 0 }, { 0, 1, false, 1, 1 } });
    target.insertFlatIndexes(next, more, 0, 1);
    EXPECT_EQ(shown(target).mid(0, 2), (QStringList { "/ee/mi_eb", "/ee/mi_ea" }));
}

TEST(OrderedMediaCollection, ExpandListsOnlyTheItemsNotYetHeld)
{
    for (bool descending : { false, true }) {
        SCOPED_TRACE(descending ? "descending" : "ascending");
        const MediaCollectionParams params = paramsFor(MPR_Path, descending);
        const auto bb = item("/bb/mi_bb"), dd = item("/dd/mi_dd");
        Collection target = collectionOf(params, { bb, dd });
        // Expanding takes the complete content wanted, not only the additions. bb and dd are the
        // very objects the target holds, and that is how they are known to be present already.
        QList<MediaItemPtr> all { item("/aa/mi_aa"), bb, item("/bb/mi_bc"), item("/cc/mi_cc"), item("/dd/mi_dc"), dd };
        Collection other = collectionOf(params, all);
        // As the source holds everything the target will hold, the flat target of a listed item
        // equals its flat source. Ascending, bb is at flat 1 already, so mi_bc is listed with 2
        // and 2.
        const auto result = target.expandFlatIndexes(other);
        if (!descending)
            expectEntries(result, { { 0, 0, true, 0, 0 }, { 1, 1, false, 2, 2 }, { 2, 0, true, 3, 3 }, { 3, 0, false, 4, 4 } });
        else
            expectEntries(result, { { 0, 1, false, 1, 1 }, { 1, 0, true, 2, 2 }, { 2, 0, false, 3, 3 }, { 3, 0, true, 5, 5 } });
        applyAndCheck(target, other, result, all);
        if (!descending)
            continue;
        // More arrives; the folder /aa, one item in both, gives nothing.
        for (const char* p : { "/bb/mi_bba", "/bb/mi_bbb", "/bc/mi_bc", "/bc/mi_bd", "/cc/mi_cd", "/cd/mi_cd", "/dd/mi_da", "/dd/mi_dca", "/de/mi_de" }) {
            all << item(p);
            // The list and the source collection have to grow together: the list is the content
            // expected after the second expansion, the collection is what that expansion reads.
            other.addMediaItem(all.last());
        }
        const auto again = target.expandFlatIndexes(other);
        expectEntries(again, { { 0, 0, true, 0, 0 }, { 1, 1, false, 2, 2 }, { 1, 3, false, 4, 4 }, { 2, 0, true, 5, 5 }, { 3, 0, false, 6, 6 },
                               { 4, 0, true, 8, 8 }, { 4, 1, false, 9, 9 }, { 5, 1, false, 11, 11 }, { 5, 2, false, 12, 12 } });
        applyAndCheck(target, other, again, all);
        // After both rounds /dd/ shows dd, dca, dc, da, so item 1 is mi_dca. /bb/ has become key
        // 5, behind /de/, /dd/, /cd/, /cc/ and /bc/, and shows bc, bbb, bba, bb.
        EXPECT_EQ(pathOf(target.at(Collection::makeIndex(1, 1))), "/dd/mi_dca");
        EXPECT_EQ(pathOf(target.at(Collection::makeIndex(5, 2))), "/bb/mi_bba");
    }
}

TEST(OrderedMediaCollection, MergeListsNoItemTwiceAndHonoursTheTargetsFilters)
{
    const MediaCollectionParams plain = paramsFor(MPR_Path, false);
    const auto held = item("/aa/x");
    const Collection target = collectionOf(plain, { held, item("/bb/y") });
    // An arrival the collection holds already (a racing notice) is not listed again.
    const Collection arrivals = collectionOf(plain, { held, item("/aa/z") });
    // The held item is source 0 and still counts there, so mi z is listed with source 1.
    // Renumbering the sources after leaving an item out would make the insertion fetch the wrong
    // one.
    expectEntries(target.mergeFlatIndexes(arrivals, Collection::Merge), { { 0, 1, false, 1, 1 } });

    // Items the target's filters reject take their source place but no entry;
    // a rejected first item hands the new-key flag on.
    MediaCollectionParams fussy = plain;
    fussy.setFilter(MPR_StarRating, std::make_shared<PropertyFilterComparison<int>>(1, 3));
    Collection filtered = collectionOf(fussy, { item("/bb/y", 4) });
    const Collection incoming = collectionOf(plain, { item("/aa/a", 1), item("/aa/b", 1), item("/cc/a", 1), item("/cc/b", 5) });
    const auto result = filtered.mergeFlatIndexes(incoming, Collection::Merge);
    // Only /cc/b with five stars passes. It has source 3 behind three rejected items, and it
    // carries the new-key flag because /cc/a, the first of its folder, was rejected. /aa/ yields
    // no item and takes no key, so the new group is key 1 and not 2.
    expectEntries(result, { { 1, 0, true, 1, 3 } });
    filtered.insertFlatIndexes(result, incoming, 0, 0);
    EXPECT_EQ(shown(filtered), (QStringList { "/bb/y", "/cc/b" }));

    EXPECT_TRUE(target.mergeFlatIndexes(Collection(plain), Collection::Merge).isEmpty());
}

TEST(OrderedMediaCollection, InsertingAtAnIndexRefusesPlacesThatDoNotFit)
{
    Collection c = collectionOf(paramsFor(MPR_Path, false), { item("/aa/a"), item("/bb/b") });
    const auto mi = item("/aa/c");
    // Each refused call must leave the collection unchanged, which the size check after them
    // confirms. Item 2 is refused in a group of one, whereas item 1 just behind its end is a valid
    // place and is used below.
    EXPECT_FALSE(c.insertMiAt(Collection::makeFutureIndex(-1, 0, false), mi));
    EXPECT_FALSE(c.insertMiAt(Collection::makeFutureIndex(0, 2, false), mi));    // beyond the group
    EXPECT_FALSE(c.insertMiAt(Collection::makeFutureIndex(1, 0, true), mi));     // new key with an existing key
    EXPECT_FALSE(c.insertMiAt(Collection::makeFutureIndex(0, 1, true), mi));     // new key at item 1
    EXPECT_FALSE(c.insertMiAt(Collection::makeFutureIndex(1, 0, false), mi));    // another folder's group
    EXPECT_EQ(c.size(), 2);
    EXPECT_TRUE(c.insertMiAt(Collection::makeFutureIndex(0, 1, false), mi));
    EXPECT_EQ(shown(c), (QStringList { "/aa/a", "/aa/c", "/bb/b" }));
    // An entry naming no item of its source is passed over.
    const QVector<Collection::FlatMergeIndex> stray { Collection::FlatMergeIndex(Collection::makeFutureIndex(2, 0, true), 3, 9) };
    c.insertFlatIndexes(stray, Collection(c.params()), 0, 0);
    EXPECT_EQ(c.size(), 3);
}

// Merging (or expanding) and applying the result gives the collection built
// from the union, for random items under every kind of key, both directions.
TEST(OrderedMediaCollection, MergingThenApplyingEqualsSortingTheUnion)
{
    // A fixed seed repeats the same series of numbers in every run, and the trace text gives the
    // property, direction, mode and round in which a failure occurred.
    std::mt19937 random(37);
    const char* const labels[] = { "", "Red", "Green", "Purple" };
    const MediaItemPropertyID properties[] = { MPR_Path, MPR_StarRating, MPR_ColorLabel, MPR_EditTime };
    const QDateTime base(QDate(2024, 3, 1), QTime(12, 0), Qt::UTC);
    for (MediaItemPropertyID property : properties) {
        for (bool descending : { false, true }) {
            for (Collection::MergeMode mode : { Collection::Merge, Collection::Expand }) {
                for (int round = 0; round < 20; ++round) {
                    SCOPED_TRACE(QStringLiteral("%1 %2 %3 %4").arg(property, 0, 16).arg(descending).arg(int(mode)).arg(round).toStdString());
                    const MediaCollectionParams params = paramsFor(property, descending);
                    QList<MediaItemPtr> mine, others;
                    const int count = int(random() % 40);
                    for (int i = 0; i < count; ++i) {
                        // Six folders with eight names make 48 paths for up to 39 items, so equal
                        // paths with different items do occur. Six ratings, four labels and four
                        // times likewise make groups with several items.
                        auto mi = item(QStringLiteral("/f%1/n%2").arg(random() % 6).arg(random() % 8), int(random() % 6), labels[random() % 4]);
                        // Steps of 20 hours from noon on 1 March reach 1, 2, 3 and 4 March in UTC,
                        // so the times spread over several days and also differ in their hour.
                        mi->setEditTime(base.addSecs(qint64(random() % 4) * 3600 * 20));
                        (random() % 2 ? mine : others) << mi;
                    }
                    Collection target = collectionOf(params, mine);
                    // Expand is offered everything the target is to hold.
                    const Collection other = collectionOf(params, mode == Collection::Expand ? mine + others : others);
                    const auto result = target.mergeFlatIndexes(other, mode);
                    // Both modes must list just the items the target lacks. For Expand this means
                    // that everything in mine, though present in the source, gets no entry.
                    EXPECT_EQ(result.size(), others.size());
                    target.insertFlatIndexes(result, other, 0, result.size() - 1);
                    const Collection reference = collectionOf(params, mine + others);
                    EXPECT_EQ(shown(target), shown(reference));
                    EXPECT_EQ(target.size(), reference.size());
                    EXPECT_EQ(target.keyCount(), reference.keyCount());
                    // Every item held once, in the reference's order of keys.
                    auto ids = identities(target), expected = identities(reference);
                    std::sort(ids.begin(), ids.end());
                    std::sort(expected.begin(), expected.end());
                    EXPECT_EQ(ids, expected);
                }
            }
        }
    }
}

TEST(OrderedMediaCollection, DateKeysCutToDayMonthOrYear)
{
    MediaCollectionParams params = paramsFor(MPR_EditTime, false);
    const auto third = item("/a/x"), lateMarch = item("/a/y"), none = item("/a/z");
    third->setEditTime(QDateTime(QDate(2023, 3, 3), QTime(12, 0)));
    lateMarch->setEditTime(QDateTime(QDate(2023, 3, 28), QTime(12, 0)));
    // Without a grouping set, 3 and 28 March are two keys. Cut to the month both become March 2023
    // and share one. The collection takes its parameters when it is built, so each grouping needs
    // a new one.
    EXPECT_EQ(collectionOf(params, { third, lateMarch }).keyCount(), 2);
    params.groupBy = MediaCollectionParams::ByMonth;
    EXPECT_EQ(collectionOf(params, { third, lateMarch }).keyCount(), 1);
    // No time at all: the null date, before every date.
    const Collection withNone = collectionOf(params, { third, none });
    EXPECT_EQ(withNone.indexOf(none), Collection::makeIndex(0, 0));
    EXPECT_EQ(withNone.indexOf(third), Collection::makeIndex(1, 0));
}

// Twelve items in eight folders: Red 1, Blue 2, Green 1, Yellow 5, Purple 3.
QList<MediaItemPtr> twelveColouredItems()
{
    QList<MediaItemPtr> result;
    const QPair<const char*, const char*> items[] = {
        { "/aa/mi_aa", "Red" }, { "/ab/mi_ab", "Blue" }, { "/bb/mi_ba", "Blue" }, { "/bb/mi_baa", "Yellow" },
        { "/bb/mi_bc", "Green" }, { "/bb/mi_bd", "Yellow" }, { "/bc/mi_bc", "Yellow" }, { "/cc/mi_cc", "Yellow" },
        { "/cd/mi_cd", "Purple" }, { "/dd/mi_da", "Purple" }, { "/dd/mi_db", "Purple" }, { "/de/mi_de", "Yellow" },
    };
    for (const auto& p : items)
        result << item(p.first, 0, p.second);
    return result;
}

TEST(OrderedMediaCollection, NarrowedFiltersListWhatGoesFromTheLastShownToTheFirst)
{
    using I = Collection::Index;
    const QList<MediaItemPtr> items = twelveColouredItems();
    struct Case { const char* what; MediaItemPropertyID property; QSet<QString> labels; QVector<I> expected; };
    // Item -1 stands for a whole group. By label the descending groups are Purple, Blue, Green,
    // Yellow, Red, so keeping Green lists 4, 3, 1, 0. By folder /bb/ is key 5 and shows bd, bc,
    // baa, ba; only the green bc at item 1 stays, so items 3, 2 and 0 are listed singly.
    const Case cases[] = {
        { "groups by label", MPR_ColorLabel, { "Green" }, { I(4, -1), I(3, -1), I(1, -1), I(0, -1) } },
        { "groups by folder", MPR_Path, { "Purple", "Green" },
          { I(7, -1), I(6, -1), I(5, 3), I(5, 2), I(5, 0), I(4, -1), I(3, -1), I(0, -1) } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Collection collection = collectionOf(paramsFor(c.property, true), items);
        MediaCollectionParams narrowed = collection.params();
        narrowed.setColorLabelFilter(c.labels);
        const QVector<I> result = collection.filterIndexesOut(narrowed);
        EXPECT_EQ(result, c.expected);
        // Removing what is listed, in that order, leaves the collection the
        // narrowed parameters build.
        Collection removed = collection;
        // Going from the back means that a removal shifts only places already dealt with. Taken
        // from the front, removing key 0 would turn every later key in the list into the wrong
        // one.
        for (const I& index : result) {
            if (std::get<1>(index) < 0)
                removed.removeKey(std::get<0>(index));
            else
                removed.removeIndex(index, false);
        }
        EXPECT_EQ(shown(removed), shown(collectionOf(narrowed, items)));
        // Filters in force are not tested again; a wider set takes nothing.
        const Collection narrow = collectionOf(narrowed, items);
        // The result lists removals only. Filters that are unchanged, widened or dropped can make
        // nothing held disappear, so an empty list comes back; items that a wider filter would
        // admit are not reported here.
        EXPECT_TRUE(narrow.filterIndexesOut(narrowed).isEmpty());
        MediaCollectionParams wider = narrowed;
        wider.setColorLabelFilter(c.labels + QSet<QString> { "Red" });
        EXPECT_TRUE(narrow.filterIndexesOut(wider).isEmpty());
        EXPECT_TRUE(narrow.filterIndexesOut(collection.params()).isEmpty());
    }
}

TEST(OrderedMediaCollection, FilterParametersTellWhatChangedAndWhichGroupsGoWhole)
{
    MediaCollectionParams params;
    // An empty label set means no label filter. Setting it where there was none changes nothing,
    // and setting it later on, further down, removes the filter. A PropertyFilterSet that is
    // itself empty is different: it admits no value at all.
    params.setColorLabelFilter({});
    EXPECT_FALSE(params.changed);
    params.setColorLabelFilter({ "Green" });
    EXPECT_TRUE(params.changed);
    // The flag is cleared by hand here so that the next call can show that setting equal filters
    // does not raise it again.
    params.changed = false;
    params.setFilters(params.filters);
    EXPECT_FALSE(params.changed);
    MediaCollectionParams none;
    // Compared with parameters without filters, the one label filter counts as changed; compared
    // with its own filters nothing does. This is what lets a caller test again only what differs.
    EXPECT_EQ(params.changedFilters(none.filters).size(), 1);
    EXPECT_TRUE(params.changedFilters(params.filters).isEmpty());
    params.setColorLabelFilter({});
    EXPECT_TRUE(params.filters.isEmpty());

    const PropertyFilterSet<QString> green(QSet<QString> { "Green" }), two(QSet<QString> { "Green", "Purple" }), empty{ QSet<QString>() };
    EXPECT_TRUE(green.filtersOut(QStringLiteral("green")));
    EXPECT_FALSE(green.filtersOut(QStringLiteral("Green")));
    // A filter is a subset of another if it admits no value the other rejects. {Green} lies within
    // {Green, Purple} but not the other way round, and an empty set lies within any other.
    EXPECT_TRUE(green.isSubsetOf(two));
    EXPECT_FALSE(two.isSubsetOf(green));
    EXPECT_TRUE(empty.isSubsetOf(green));

    // A file-path group goes whole by the folder filter; other keys never do.
    MediaCollectionParams byFolder;
    byFolder.setFilter(MPR_Path, std::make_shared<PathPropertyFilter>("/p/", true));
    const auto filePath = [](const char* folder) { return QVariant::fromValue(FilePathString(folder, "x.jpg")); };
    EXPECT_FALSE(byFolder.isKeyFilteredOut(MPR_FilePath, filePath("/p/q/")));
    EXPECT_TRUE(byFolder.isKeyFilteredOut(MPR_FilePath, filePath("/P/q/")));   // folders differ by case
    // "/pq/" begins with "/p" but is not below "/p/", so a match has to end at a slash. The rating
    // key after it stays, as a folder filter says nothing about a group of ratings.
    EXPECT_TRUE(byFolder.isKeyFilteredOut(MPR_FilePath, filePath("/pq/")));
    EXPECT_FALSE(byFolder.isKeyFilteredOut(MPR_StarRating, 3));
}

// A whole file-path group is filtered out exactly when its items would be,
// one by one.
TEST(MediaCollectionParams, AFilePathGroupGoesWholeExactlyWhenItsItemsWould)
{
    struct Case { const char* filter; bool subfolders; const char* folder; bool out; };
    // "/p" and "/p/" name the same folder in a filter. The last row shows that natural order and
    // folder identity are two things: 1 and 01 are the same number for sorting, yet /img1/ must
    // not admit /img01/.
    const Case cases[] = {
        { "/p/", true, "/p/", false },
        { "/p/", true, "/p/q/r/", false },
        { "/p", true, "/p/q/", false },
        { "/p/", true, "/P/q/", true },     // folders differ by case
        { "/ab", true, "/abc/", true },     // a longer name is no subfolder
        { "/p/", false, "/p/", false },
        { "/p", false, "/p/", false },
        { "/p/", false, "/p/q/", true },
        { "/p/", false, "/P/", true },
        { "/img1/", false, "/img01/", true }, // the same number, another folder
    };
    for (const Case& c : cases) {
        MediaCollectionParams params;
        params.setFilter(MPR_Path, std::make_shared<PathPropertyFilter>(QString::fromLatin1(c.filter), c.subfolders));
        const QString folder = QString::fromLatin1(c.folder);
        const QVariant key = QVariant::fromValue(FilePathString(folder, QStringLiteral("x.jpg")));
        // The same expected value serves for the group key and for an item in that folder. If the
        // two tests differed, removing whole groups would take items that a one by one test keeps,
        // or leave some it rejects.
        EXPECT_EQ(params.isKeyFilteredOut(MPR_FilePath, key), c.out) << c.filter << " " << c.folder;
        EXPECT_EQ(params.isFilteredOut(*item(folder + QStringLiteral("x.jpg"))), c.out) << c.filter << " " << c.folder;
    }
}

// Grouped indexes of every item shown, as "key,item:path".
QStringList grouped(const Collection& c)
{
    QStringList result;
    for (int f = 0; f < c.size(); ++f) {
        const MediaItemPtr mi = c.atFlat(f);
        // The item is fetched by flat index and then searched for by itself, so the text also
        // shows that both ways of addressing lead to the same place.
        const Collection::Index index = c.indexOf(mi);
        result << QStringLiteral("%1,%2:%3").arg(std::get<0>(index)).arg(std::get<1>(index)).arg(pathOf(mi));
    }
    return result;
}

QList<MediaItemPtr> itemsAt(const QStringList& paths)
{
    QList<MediaItemPtr> result;
    for (const QString& path : paths)
        result << item(path);
    return result;
}

// A merge result applied run by run, as the item models do: a new group is
// made first with insertKey, then every run is inserted with insertMisAt.
TEST(OrderedMediaCollection, MergeRunsAreAppliedWithNewKeysAndItemRuns)
{
    // The new-key flag is always false here because insertMisAt puts items only into groups that
    // exist. A new group is made by insertKey beforehand.
    const auto fi = [](int k, int i) { return Collection::makeFutureIndex(k, i, false); };
    for (bool descending : { false, true }) {
        SCOPED_TRACE(descending ? "descending" : "ascending");
        const MediaCollectionParams params = paramsFor(MPR_Path, descending);
        Collection a = collectionOf(params, itemsAt({ "/aa/mi_aa", "/bb/mi_bb", "/bb/mi_cc", "/dd/mi_dd" }));
        const QList<MediaItemPtr> b = itemsAt({ "/aa/mi_ab", "/aa/mi_ac", "/ab/mi_ab", "/bb/mi_bba", "/bb/mi_bbc", "/bb/mi_ca", "/dd/mi_da", "/dd/mi_db" });
        const Collection copy = a;
        if (!descending) {
            // Each place counts the steps before it. Once /ab/ is made at key 1, /bb/ is key 2 and
            // /dd/ key 3; the run b[3] to b[5] goes in at item 1 of /bb/, between mi_bb and mi_cc.
            a.insertMisAt(fi(0, 1), { b[0], b[1] });
            a.insertKey(1, QStringLiteral("/ab/"));
            a.insertMisAt(fi(1, 0), { b[2] });
            a.insertMisAt(fi(2, 1), { b[3], b[4], b[5] });
            a.insertMisAt(fi(3, 0), { b[6], b[7] });
            EXPECT_EQ(grouped(a), (QStringList { "0,0:/aa/mi_aa", "0,1:/aa/mi_ab", "0,2:/aa/mi_ac", "1,0:/ab/mi_ab", "2,0:/bb/mi_bb",
                                                 "2,1:/bb/mi_bba", "2,2:/bb/mi_bbc", "2,3:/bb/mi_ca", "2,4:/bb/mi_cc",
                                                 "3,0:/dd/mi_da", "3,1:/dd/mi_db", "3,2:/dd/mi_dd" }));
        } else {
            // For a descending collection the runs are given as they will be shown. mi_db comes
            // before mi_da and both go behind mi_dd, so b[7] precedes b[6]; /ab/ belongs between
            // /bb/ and /aa/ and is made at key 2.
            a.insertMisAt(fi(0, 1), { b[7], b[6] });
            a.insertMisAt(fi(1, 1), { b[5], b[4], b[3] });
            a.insertKey(2, QStringLiteral("/ab/"));
            a.insertMisAt(fi(2, 0), { b[2] });
            a.insertMisAt(fi(3, 0), { b[1], b[0] });
            EXPECT_EQ(grouped(a), (QStringList { "0,0:/dd/mi_dd", "0,1:/dd/mi_db", "0,2:/dd/mi_da", "1,0:/bb/mi_cc", "1,1:/bb/mi_ca",
                                                 "1,2:/bb/mi_bbc", "1,3:/bb/mi_bba", "1,4:/bb/mi_bb", "2,0:/ab/mi_ab",
                                                 "3,0:/aa/mi_ac", "3,1:/aa/mi_ab", "3,2:/aa/mi_aa" }));
        }
        EXPECT_EQ(a.size(), 12);
        // Built that way, it holds what adding every item one by one holds.
        Collection reference(params);
        for (int f = 0; f < a.size(); ++f)
            reference.addMediaItem(a.atFlat(f));
        EXPECT_TRUE(a.isTheSame(reference));
        EXPECT_EQ(copy.size(), 4);   // the copy kept its own data
    }

    // Rating groups keep their items in the order given, both directions.
    Collection stars(paramsFor(MPR_StarRating, true));
    const QList<MediaItemPtr> rated { item("/a/x", 1), item("/a/y", 1), item("/a/z", 4), item("/a/w", 4) };
    stars.insertKey(0, 1);
    // insertMisAt does not sort: it keeps the run as handed over. In the second group z stays in
    // front of w although w has the lower path, so a caller must bring the run in the right order.
    stars.insertMisAt(fi(0, 0), { rated[0], rated[1] });
    stars.insertKey(1, 4);
    stars.insertMisAt(fi(1, 0), { rated[2], rated[3] });
    EXPECT_EQ(stars.at(Collection::makeIndex(0, 0)), rated[0]);
    EXPECT_EQ(stars.at(Collection::makeIndex(0, 1)), rated[1]);
    EXPECT_EQ(stars.at(Collection::makeIndex(1, 0)), rated[2]);
    EXPECT_EQ(stars.at(Collection::makeIndex(1, 1)), rated[3]);
    EXPECT_EQ(stars.atFlat(3), rated[3]);
    EXPECT_EQ(stars.flatIndexOf(rated[2]), 2);
}

TEST(OrderedMediaCollection, InsertingKeysAndRunsIgnoresPlacesOutOfRange)
{
    for (bool descending : { false, true }) {
        SCOPED_TRACE(descending ? "descending" : "ascending");
        Collection c = collectionOf(paramsFor(MPR_Path, descending), itemsAt({ "/aa/a", "/bb/b" }));
        // With two keys the valid places are 0, 1 and 2, the last of which appends. 3 and -1 are
        // ignored without any notice, so only the key count tells that nothing happened.
        c.insertKey(3, QStringLiteral("/zz/"));
        c.insertKey(-1, QStringLiteral("/zz/"));
        EXPECT_EQ(c.keyCount(), 2);
        // The new key has to fit the sort order at the place it is put. Behind the last group that
        // is a high folder when ascending and a low one, here "/", when descending.
        c.insertKey(2, QString(descending ? "/" : "/zz/"));   // shown last
        EXPECT_EQ(c.keyCount(), 3);
        const auto x = item(descending ? "/x" : "/zz/x");
        c.insertMisAt(Collection::makeFutureIndex(2, 0, false), { x });
        EXPECT_EQ(c.at(Collection::makeIndex(2, 0)), x);

        // The first group shown is /aa/ when ascending and /bb/ when descending, and the extra
        // item is given the same folder so that it belongs there. The group has one item, so place
        // 1 is its end and 2 lies beyond it.
        const auto held = c.at(Collection::makeIndex(0, 0)), more = item(descending ? "/bb/c" : "/aa/c");
        c.insertMisAt(Collection::makeFutureIndex(0, 2, false), { more });    // one past the end
        c.insertMisAt(Collection::makeFutureIndex(0, 0, true), { more });     // a new key's place
        c.insertMisAt(Collection::makeFutureIndex(3, 0, false), { more });    // no such key
        c.insertMisAt(Collection::makeFutureIndex(0, -1, false), { more });
        EXPECT_EQ(c.size(), 3);
        c.insertMisAt(Collection::makeFutureIndex(0, 1, false), { more });    // the end appends
        EXPECT_EQ(c.at(Collection::makeIndex(0, 1)), more);
        c.insertMisAt(Collection::makeFutureIndex(0, 0, false), { held });    // held already: twice
        // Two items at the start, x, the appended one and the repeated one make five. insertMisAt
        // does not look for an item it already holds, so a caller who must not have duplicates has
        // to check first.
        EXPECT_EQ(c.size(), 5);
        EXPECT_EQ(c.at(Collection::makeIndex(0, 0)), held);
        EXPECT_EQ(c.at(Collection::makeIndex(0, 1)), held);
    }
}

TEST(OrderedMediaCollection, MovesAreReportedPairByPairAndLeaveTheCollectionAsItWas)
{
    using I = Collection::Index;
    using FI = Collection::FutureIndex;
    const auto cc = item("/bb/mi_cc"), dd = item("/dd/mi_dd"), bb = item("/bb/mi_bb");
    Collection c = collectionOf(paramsFor(MPR_Path, false), { item("/aa/mi_aa"), item("/aa/mi_ac"), bb, item("/bb/mi_bbc"), cc, dd });
    const Collection before = c;
    const auto moves = c.moveIndexes({ cc, dd, bb }, { item("/ee/mi_ee"), item("/aa/mi_ab"), item("/bb/mi_bba") });
    // Each pair is worked out on the state the pairs before it leave. cc goes from (1, 2) to a new
    // last group at key 3. dd, still at key 2, goes between mi_aa and mi_ac. bb to mi_bba gives
    // (1, 0) and (1, 1), because the new place is counted with the old item still standing there.
    EXPECT_EQ(moves.first, (QVector<I> { I(1, 2), I(2, 0), I(1, 0) }));
    EXPECT_EQ(moves.second, (QVector<FI> { FI(I(3, 0), true), FI(I(0, 1), false), FI(I(1, 1), false) }));
    // The moves are played through to get the right indexes, but the caller's collection must look
    // untouched afterwards in content as well as in every index.
    EXPECT_TRUE(c.isTheSame(before));
    EXPECT_EQ(grouped(c), grouped(before));

    // Lists that do not pair up, or are empty, give nothing.
    EXPECT_TRUE(c.moveIndexes({ cc, dd, bb }, { cc, dd }).first.isEmpty());
    EXPECT_TRUE(c.moveIndexes({}, {}).second.isEmpty());

    // An item the filters reject (three stars at least) gives no indexes;
    // one not held gives its future place only.
    MediaCollectionParams fussy = paramsFor(MPR_Path, false);
    fussy.setFilter(MPR_StarRating, std::make_shared<PropertyFilterComparison<int>>(1, 3));
    const auto rejected = item("/aa/r", 0), stranger = item("/bb/s", 4);
    Collection filtered = collectionOf(fussy, { item("/aa/a", 4), item("/bb/b", 4) });
    const Collection filteredBefore = filtered;
    const auto odd = filtered.moveIndexes({ rejected, stranger }, { item("/cc/r", 4), item("/cc/s", 4) });
    EXPECT_EQ(odd.first, (QVector<I> { I(-1, -1), I(-1, -1) }));
    // The rejected item's pair gives no indexes and its new form is not put in. That is why /cc/
    // is still a new key for the second pair. The stranger has no old place, but its new form gets
    // a future one.
    EXPECT_EQ(odd.second, (QVector<FI> { FI(I(-1, -1), false), FI(I(2, 0), true) }));
    EXPECT_TRUE(filtered.isTheSame(filteredBefore));
}

// Reference for moves: the collection built again from its items after each
// pair, an item replaced by its changed form unless it stays put.
std::pair<QVector<Collection::Index>, QVector<Collection::FutureIndex>>
movesByRebuilding(const MediaCollectionParams& params, QList<MediaItemPtr> held, const QList<MediaItemPtr>& from, const QList<MediaItemPtr>& to)
{
    std::pair<QVector<Collection::Index>, QVector<Collection::FutureIndex>> result;
    for (int i = 0; i < from.size(); ++i) {
        // Building the collection anew for every pair is slow but uses only adding and lookup,
        // which makes it independent of the way moveIndexes follows its own changes.
        const Collection now = collectionOf(params, held);
        const Collection::Index old = now.indexOf(from[i]);
        const Collection::FutureIndex future = now.insertIndex(to[i]);
        result.first << old;
        result.second << future;
        // Where it lands it stood already: its own place or the one after.
        const int delta = now.futureIndexToFlatIndex(future) - now.indexToFlatIndex(old);
        if (!std::get<1>(future) && std::get<0>(std::get<0>(future)) == std::get<0>(old) && (delta == 0 || delta == 1))
            continue;
        // The old item is removed by pointer, so another item with the same path stays. An old
        // item whose group becomes empty takes the group with it, since the next pass builds only
        // from what is held.
        held.removeOne(from[i]);
        held << to[i];
    }
    return result;
}

TEST(OrderedMediaCollection, MovesAgreeWithRebuildingAfterEveryPair)
{
    std::mt19937 random(120);
    const MediaItemPropertyID properties[] = { MPR_Path, MPR_StarRating, MPR_EditTime };
    const QDateTime base(QDate(2024, 3, 1), QTime(12, 0), Qt::UTC);
    // The number of folders is a parameter so that changed items can get folders f4 and f5, which
    // the held items, limited to f0 to f3, never have. Some moves by path therefore have to make
    // new groups.
    auto randomItem = [&](int folders) {
        auto mi = item(QStringLiteral("/f%1/n%2").arg(random() % folders).arg(random() % 8), int(random() % 4));
        mi->setEditTime(base.addSecs(qint64(random() % 4) * 3600 * 20));
        return mi;
    };
    for (MediaItemPropertyID property : properties) {
        for (bool descending : { false, true }) {
            for (int round = 0; round < 30; ++round) {
                SCOPED_TRACE(QStringLiteral("%1 %2 %3").arg(property, 0, 16).arg(descending).arg(round).toStdString());
                const MediaCollectionParams params = paramsFor(property, descending);
                QList<MediaItemPtr> held;
                // At least one item is held, which also keeps the remainder by count below from
                // dividing by zero.
                const int count = 1 + int(random() % 20);
                for (int i = 0; i < count; ++i)
                    held << randomItem(4);
                QList<MediaItemPtr> from = held, to;
                // Shuffling and then cutting gives 1 to count different items, so no item is moved
                // twice, and the order of the pairs has nothing to do with the order in the
                // collection.
                std::shuffle(from.begin(), from.end(), random);
                from = from.mid(0, 1 + int(random() % count));
                for (int i = 0; i < from.size(); ++i)
                    to << randomItem(6);
                Collection c = collectionOf(params, held);
                const Collection before = c;
                const auto moves = c.moveIndexes(from, to);
                const auto expected = movesByRebuilding(params, held, from, to);
                EXPECT_EQ(moves.first, expected.first);
                EXPECT_EQ(moves.second, expected.second);
                EXPECT_TRUE(c.isTheSame(before));
            }
        }
    }
}

TEST(OrderedMediaCollection, SameContentMeansEqualKeysAndTheVeryItems)
{
    // Label keys are texts compared without regard to case; folders are not.
    Collection labels(paramsFor(MPR_ColorLabel, false)), otherLabels(paramsFor(MPR_ColorLabel, false));
    labels.insertKey(0, QStringLiteral("Red"));
    otherLabels.insertKey(0, QStringLiteral("RED"));
    EXPECT_TRUE(labels.isTheSame(otherLabels));
    Collection folders(paramsFor(MPR_Path, false)), otherFolders(paramsFor(MPR_Path, false));
    folders.insertKey(0, QStringLiteral("/a/"));
    otherFolders.insertKey(0, QStringLiteral("/A/"));
    EXPECT_FALSE(folders.isTheSame(otherFolders));

    // Equal items that are not the same item make another collection.
    const QList<MediaItemPtr> items = itemsAt({ "/a/x", "/a/y" });
    const Collection one = collectionOf(paramsFor(MPR_Path, false), items);
    // The same items sorted the other way count as the same content although they are shown
    // mirrored. The sort direction is thus not part of the comparison.
    EXPECT_TRUE(one.isTheSame(collectionOf(paramsFor(MPR_Path, true), items)));
    // Items with the same paths but other objects do not match: items are compared by identity,
    // unlike the keys above, which are compared by value.
    EXPECT_FALSE(one.isTheSame(collectionOf(paramsFor(MPR_Path, false), itemsAt({ "/a/x", "/a/y" }))));
    EXPECT_FALSE(one.isTheSame(collectionOf(paramsFor(MPR_Path, false), items.mid(0, 1))));
}

// A Qt message handler is a plain function without any state of its own, so the lines it catches
// have to go into a global list. Each use clears the list first.
QStringList g_debugLines;

void collectDebug(QtMsgType type, const QMessageLogContext&, const QString& text)
{
    // Messages of other types are dropped and not passed on, so only debug lines count while this
    // handler is installed.
    if (type == QtDebugMsg)
        g_debugLines << text;
}

TEST(OrderedMediaCollection, DebugTextsNameIndexesAndNeighboursOutOfOrder)
{
    EXPECT_EQ(Collection::indexText(Collection::makeIndex(1, 2)), "[ 1 , 2 ]");
    EXPECT_EQ(Collection::futureIndexText(Collection::makeFutureIndex(0, 3, true)), "([ 0 , 3 ], true )");
    EXPECT_EQ(Collection::mergeIndexText(Collection::MergeIndex(Collection::makeFutureIndex(4, 0, false), Collection::makeIndex(2, 1))),
              "{ ([ 4 , 0 ], false ) <- [ 2 , 1 ] }");

    Collection c(paramsFor(MPR_Path, false));
    c.addGroup(QStringLiteral("/a/"), itemsAt({ "/a/m", "/a/n" }));
    // addGroup takes the items in the order given without sorting them. That is how z can stand
    // before y here, a disorder that adding them one by one would not produce.
    c.addGroup(QStringLiteral("/b/"), itemsAt({ "/b/z", "/b/y" }));
    g_debugLines.clear();
    const QtMessageHandler previous = qInstallMessageHandler(collectDebug);
    c.checkOrder();
    // The previous handler is put back before anything is checked, so a failed ASSERT cannot leave
    // the test with the collecting handler still in place.
    qInstallMessageHandler(previous);
    // One misplaced pair gives two lines: the first names the key, the position and both
    // neighbours, the second starts with the collection's name. The size is asserted first because
    // both lines are then read by index.
    ASSERT_EQ(g_debugLines.size(), 2);
    EXPECT_TRUE(g_debugLines[0].contains("key 1 at 0")) << g_debugLines[0].toStdString();
    EXPECT_TRUE(g_debugLines[0].contains("\"z\"") && g_debugLines[0].contains("\"y\"")) << g_debugLines[0].toStdString();
    EXPECT_TRUE(g_debugLines[1].startsWith("OrderedMediaCollection:"));

    g_debugLines.clear();
    qInstallMessageHandler(collectDebug);
    // The same kind of items handed over out of order are sorted while being added, so the check
    // finds nothing to say and stays silent.
    collectionOf(c.params(), itemsAt({ "/b/z", "/b/y", "/a/m" })).checkOrder();
    qInstallMessageHandler(previous);
    EXPECT_TRUE(g_debugLines.isEmpty());
}

// Flat indexes over many keys, both directions, against a walk over the
// items shown.
TEST(OrderedMediaCollection, FlatIndexesFollowChangesOfTheGroups)
{
    std::mt19937 random(7);
    for (bool descending : { false, true }) {
        SCOPED_TRACE(descending ? "descending" : "ascending");
        Collection c(paramsFor(MPR_Path, descending));
        QList<MediaItemPtr> items;
        for (int i = 0; i < 200; ++i) {
            // The running number makes every name unique, so no two items can tie within a folder
            // and each has exactly one right place.
            items << item(QStringLiteral("/f%1/n%2").arg(random() % 30).arg(i));
            c.addMediaItem(items.last());
            // Every third step removes a random item together with a group it empties. With 200
            // added and 66 removed, 134 stay, and groups keep coming and going between the
            // additions.
            if (i % 3 == 2)
                c.removeMediaItem(items.takeAt(int(random() % items.size())), true);
        }
        // The reference walks keys and items by grouped index.
        int flat = 0;
        for (int k = 0; k < c.keyCount(); ++k) {
            for (int i = 0;; ++i) {
                // The inner loop has no limit of its own and ends where a grouped index has no
                // flat one, which is signalled by a negative number. Only then is the item asked
                // for, so the walk does not depend on at() for finding the end of a group.
                const MediaItemPtr mi = c.indexToFlatIndex(Collection::makeIndex(k, i)) < 0 ? MediaItemPtr() : c.at(Collection::makeIndex(k, i));
                if (!mi)
                    break;
                EXPECT_EQ(c.atFlat(flat), mi) << flat;
                EXPECT_EQ(c.flatIndexOf(mi), flat);
                ++flat;
            }
        }
        // The walk must have met as many items as the collection reports. Without this a group
        // that ended too early could pass unnoticed.
        EXPECT_EQ(flat, c.size());
        EXPECT_EQ(c.size(), items.size());
    }

    // Groups appended whole after flat indexes were asked for count too.
    for (bool descending : { false, true }) {
        Collection c(paramsFor(MPR_Path, descending));
        const QList<MediaItemPtr> first = itemsAt({ "/a/x", "/a/y" }), second = itemsAt({ "/b/z" });
        c.addGroup(QStringLiteral("/a/"), first);
        // Asking for a flat index before the next group is appended matters: anything worked out
        // for two items must not be reused once there are three.
        EXPECT_EQ(c.atFlat(1), descending ? first[0] : first[1]);
        // appendKey adds the group at the high end of the ascending order. Descending shows that
        // end first, so z gets flat 0 and pushes y to 1 and x to 2; ascending it simply follows at
        // flat 2.
        c.appendKey(MediaCollectionKey(c.params(), QStringLiteral("/b/")), second);
        EXPECT_EQ(c.atFlat(descending ? 0 : 2), second[0]) << descending;
        EXPECT_EQ(c.flatIndexOf(second[0]), descending ? 0 : 2);
        EXPECT_EQ(c.flatIndexOf(first[0]), descending ? 2 : 0);
    }
}

} // namespace
