/*
 * Checks which values the path filters keep or drop, and how MediaCollectionParams stores those
 * filters. A true result from filtersOut means the value is dropped, so EXPECT_FALSE marks a
 * match. Folder filters are tested with plain folder text, virtual path filters with levels built
 * by keyword(), and the dynamic filter with star queries built by atLeastStars(). The closing
 * tests go one step up: virtualPathFilter picks the property and filter for a path, and
 * setPathFilter files the filter under that property.
 */
#include "DynamicVirtualPathPropertyFilter.h"
#include "ImageMediaItem.h"
#include "MediaCollectionParams.h"
#include "PathPropertyFilter.h"
#include "VirtualPathPropertyFilter.h"
#include "VirtualPaths.h"

#include <gtest/gtest.h>

namespace {

// Cuts the text at each bar, so "People|family" gives two levels and "People" gives one. Empty
// parts are kept, so an empty text would give one empty level, not none.
VirtualPath keyword(const QString& levels)
{
    return VirtualPath(VirtualPath::KeywordScheme, levels.split('|'));
}

// An empty list becomes a valid QVariant that holds an empty set. That makes "no tags" a different
// case from QVariant(), which holds nothing.
QVariant pathsValue(const QStringList& levels)
{
    VirtualPaths paths;
    for (const QString& l : levels)
        paths.insert(keyword(l));
    return QVariant::fromValue(paths);
}

MediaItemsQuery atLeastStars(int stars)
{
    // The star count goes in as the lower bound: 3 gives "r@/[int:3 , i)", and the dynamic filter
    // test then sees 4 stars taken and 2 dropped.
    return MediaItemsQuery({ { MPR_StarRating, SearchValue::fromText(QStringLiteral("r@/[int:%1 , i)").arg(stars)) } }, 1,
                           QStringLiteral("Good"));
}

TEST(PathPropertyFilter, FoldersAreToldApartByCaseAndByWholeNames)
{
    struct Case { const char* filterFolder; bool recursive; const char* value; bool out; };
    // The closing slash keeps whole names apart: "/Photos/2020/" starts with "/Photos/", while
    // "/Photos2/" does not. The empty folder is the exception to a plain prefix test. Each text
    // starts with "", yet its recursive filter must still drop "/a/".
    const Case cases[] = {
        { "/Photos/", true, "/Photos/2020/", false },
        { "/Photos/", true, "/Photos/", false },
        { "/Photos/", true, "/photos/2020/", true },
        { "/Photos/", true, "/Photo/", true },
        { "/Photos/", true, "/Photos2/", true },
        { "/Photos/", false, "/Photos/", false },
        { "/Photos/", false, "/PHOTOS/", true },
        { "/Photos/", false, "/Photos/2020/", true },
        { "", true, "", false },
        { "", true, "/a/", true },
    };
    for (const Case& c : cases) {
        const PathPropertyFilter filter(c.filterFolder, c.recursive);
        EXPECT_EQ(filter.filtersOut(QString(c.value)), c.out) << c.filterFolder << " " << c.recursive << " " << c.value;
    }
    // A value that holds no text stands for the empty folder.
    EXPECT_FALSE(PathPropertyFilter("", true).filtersOut(QVariant()));
    EXPECT_EQ(PathPropertyFilter("/a/", true).kind, AbstractPropertyFilter::PathFilter);
}

TEST(PathPropertyFilter, SubsetsFollowTheSubtrees)
{
    struct Case { const char* a; bool aRec; const char* b; bool bRec; bool subset; };
    // Each row asks whether a's filter lies within b's, in that direction. The empty folder's
    // subtree holds only itself, so "/a/" is not part of it, which agrees with the filtersOut
    // cases above.
    const Case cases[] = {
        { "/a/", true, "/a/", false, false },   // a subtree never fits one folder
        { "/a/b/", false, "/a/", true, true },
        { "/a/b/", false, "/A/", true, false },
        { "/a/b/", true, "/a/", true, true },
        { "/a/", true, "/a/b/", true, false },
        { "/a/", false, "/a/", false, true },
        { "/a/", false, "/b/", false, false },
        { "", true, "", true, true },
        { "/a/", false, "", true, false },
    };
    for (const Case& c : cases)
        EXPECT_EQ(PathPropertyFilter(c.a, c.aRec).isSubsetOf(PathPropertyFilter(c.b, c.bRec)), c.subset)
            << c.a << c.aRec << " in " << c.b << c.bRec;
}

TEST(VirtualPathPropertyFilter, ASubtreeKeepsItemsOnThePathOrBelowItAndNeverOnlyAbove)
{
    struct Case { const char* what; bool recursive; QStringList tags; bool out; };
    // All rows run against People|family. Levels are compared whole, so "familyfriends" does not
    // count as below "family", and a tag that is only an ancestor is no match even for the
    // subtree. One fitting tag is enough, whatever other tags the item has.
    const Case cases[] = {
        { "the path", false, { "People|family" }, false },
        { "below, alone", false, { "People|family|kids" }, true },
        { "above, alone", false, { "People" }, true },
        { "the path, subtree", true, { "People|family" }, false },
        { "below, subtree", true, { "People|family|kids" }, false },
        { "above only, subtree", true, { "People" }, true },
        { "a sibling whose name begins alike", true, { "People|familyfriends" }, true },
        { "other case", true, { "People|Family" }, true },
        { "no tags", true, {}, true },
        { "among others", true, { "Places", "People|family|kids" }, false },
    };
    for (const Case& c : cases) {
        const VirtualPathPropertyFilter filter(keyword("People|family"), c.recursive);
        EXPECT_EQ(filter.filtersOut(pathsValue(c.tags)), c.out) << c.what;
    }
    // A collection with the same levels is not the keyword.
    EXPECT_TRUE(VirtualPathPropertyFilter(keyword("People"), true)
                    .filtersOut(QVariant::fromValue(VirtualPaths(QSet<VirtualPath> { VirtualPath(VirtualPath::CollectionScheme, QStringList { "People" }) }))));
}

// A value may also be a single VirtualPath instead of a set. It is judged by the same rules: a|b|c
// fits the subtree of a|b but not a|b alone.
TEST(VirtualPathPropertyFilter, OnePathAsTheValue)
{
    const VirtualPathPropertyFilter alone(keyword("a|b"), false), subtree(keyword("a|b"), true);
    EXPECT_FALSE(alone.filtersOut(QVariant::fromValue(keyword("a|b"))));
    EXPECT_TRUE(alone.filtersOut(QVariant::fromValue(keyword("a|b|c"))));
    EXPECT_FALSE(subtree.filtersOut(QVariant::fromValue(keyword("a|b|c"))));
    EXPECT_TRUE(subtree.filtersOut(QVariant::fromValue(keyword("a"))));
    EXPECT_TRUE(subtree.filtersOut(QVariant::fromValue(keyword("A|b"))));
    // Unusable paths belong only to an unusable subtree.
    EXPECT_TRUE(subtree.filtersOut(QVariant()));
    // Here both sides lack a usable path, and that counts as a match. The same empty value is
    // dropped just above, where the subtree has a usable path.
    EXPECT_FALSE(VirtualPathPropertyFilter(VirtualPath(), true).filtersOut(QVariant()));
}

TEST(VirtualPathPropertyFilter, EqualityAndSubsets)
{
    // abTree and AbTree differ only in the case of the first level, which is enough to make them
    // neither equal nor subsets of one another.
    const VirtualPathPropertyFilter ab(keyword("a|b"), false), abTree(keyword("a|b"), true), aTree(keyword("a"), true),
        AbTree(keyword("A|b"), true), none(VirtualPath(), true);
    EXPECT_TRUE(ab.isEqual(VirtualPathPropertyFilter(keyword("a|b"), false)));
    EXPECT_FALSE(ab.isEqual(abTree));
    EXPECT_FALSE(abTree.isEqual(AbTree));
    // A filter of another class is never equal here, even when its folder spells the same levels.
    EXPECT_FALSE(ab.isEqual(PathPropertyFilter("/a/b/", false)));
    EXPECT_TRUE(ab.isSubsetOf(aTree));
    EXPECT_TRUE(abTree.isSubsetOf(aTree));
    EXPECT_FALSE(aTree.isSubsetOf(abTree));
    EXPECT_FALSE(abTree.isSubsetOf(ab));
    EXPECT_FALSE(abTree.isSubsetOf(AbTree));
    EXPECT_TRUE(none.isSubsetOf(VirtualPathPropertyFilter(VirtualPath(), true)));
    EXPECT_FALSE(none.isSubsetOf(aTree));
}

TEST(DynamicVirtualPathPropertyFilter, TakesTheItemsItsQueryTakes)
{
    const VirtualPath smart = atLeastStars(3).toVirtualPath();
    const DynamicVirtualPathPropertyFilter filter(smart);
    // The filter is built from the path alone, so the path has to carry the whole query and give
    // back an equal one.
    EXPECT_EQ(filter.query(), atLeastStars(3));

    auto good = std::make_shared<ImageMediaItem>(QUuid::createUuid(), 1, 1, QSize(4, 4));
    good->setStarRating(4);
    auto poor = std::make_shared<ImageMediaItem>(QUuid::createUuid(), 1, 1, QSize(4, 4));
    poor->setStarRating(2);
    // The filter is fed the item's MPR_Query value, not its star count; a bare 4 is dropped
    // further down.
    EXPECT_FALSE(filter.filtersOut(good->property(MPR_Query)));
    EXPECT_TRUE(filter.filtersOut(poor->property(MPR_Query)));

    // A path stands for its query; other values never pass.
    EXPECT_FALSE(filter.filtersOut(QVariant::fromValue(smart)));
    // At least 4 stars lies inside at least 3, but a path passes only if its query is the filter's
    // own, so the narrower one is dropped.
    EXPECT_TRUE(filter.filtersOut(QVariant::fromValue(atLeastStars(4).toVirtualPath())));
    EXPECT_TRUE(filter.filtersOut(QVariant(4)));
    EXPECT_TRUE(filter.filtersOut(QVariant()));

    EXPECT_TRUE(filter.isEqual(DynamicVirtualPathPropertyFilter(atLeastStars(3).toVirtualPath())));
    EXPECT_FALSE(filter.isEqual(DynamicVirtualPathPropertyFilter(atLeastStars(4).toVirtualPath())));
    EXPECT_FALSE(filter.isEqual(VirtualPathPropertyFilter(smart, false)));
    EXPECT_TRUE(filter.isSubsetOf(DynamicVirtualPathPropertyFilter(smart)));
}

TEST(VirtualPathPropertyFilter, APathGetsTheFilterOfItsKind)
{
    const PathFilterOfProperty smart = virtualPathFilter(atLeastStars(3).toVirtualPath(), true);
    EXPECT_EQ(smart.first, MPR_Query);
    EXPECT_NE(dynamic_cast<const DynamicVirtualPathPropertyFilter*>(smart.second.get()), nullptr);

    // An unusable path takes the same branch as a keyword: it still gets a filter, under
    // MPR_VirtualPaths, and not a null one.
    for (const VirtualPath& path : { keyword("a|b"), VirtualPath() }) {
        const PathFilterOfProperty plain = virtualPathFilter(path, true);
        EXPECT_EQ(plain.first, MPR_VirtualPaths);
        const auto* filter = dynamic_cast<const VirtualPathPropertyFilter*>(plain.second.get());
        // ASSERT ends the test here, so the lines below never read through a null pointer.
        ASSERT_NE(filter, nullptr);
        EXPECT_TRUE(filter->isRecursive());
        EXPECT_EQ(filter->path(), path);
    }
}

TEST(MediaCollectionParams, APathFilterReplacesTheLastAndAnEmptyPathRemovesThemAll)
{
    MediaCollectionParams params;
    EXPECT_FALSE(params.hasPathFilter);
    // The number passed with the path decides the reach: 1 gives a filter that includes what lies
    // below, and 0, used for keyword "a" further down, gives one for the path alone.
    params.setPathFilter(UniPath::fromFolder("/Photos/", 1));
    ASSERT_TRUE(params.filters.contains(MPR_Path));
    const auto* folder = dynamic_cast<const PathPropertyFilter*>(params.filters.value(MPR_Path).filter.get());
    ASSERT_NE(folder, nullptr);
    EXPECT_EQ(folder->folder(), QStringLiteral("/Photos/"));
    EXPECT_TRUE(folder->includeSubfolders());
    EXPECT_TRUE(params.hasPathFilter);

    params.setPathFilter(UniPath(keyword("a"), 0));
    const auto* tag = dynamic_cast<const VirtualPathPropertyFilter*>(params.filters.value(MPR_VirtualPaths).filter.get());
    ASSERT_NE(tag, nullptr);
    EXPECT_FALSE(tag->isRecursive());
    params.setPathFilter(UniPath(keyword("b"), 1));
    // The pointer is fetched again because the earlier one belongs to the filter that this call
    // replaced.
    tag = dynamic_cast<const VirtualPathPropertyFilter*>(params.filters.value(MPR_VirtualPaths).filter.get());
    ASSERT_NE(tag, nullptr);
    EXPECT_EQ(tag->path(), keyword("b"));
    params.setPathFilter(UniPath(atLeastStars(1).toVirtualPath(), 0));
    EXPECT_TRUE(params.filters.contains(MPR_Query));

    // This entry has no filter object and is not a path property. It must outlive the clearing
    // below, which shows that an empty path removes the path filters only.
    params.setFilter(MPR_StarRating, nullptr);
    params.setPathFilter(UniPath());
    EXPECT_FALSE(params.filters.contains(MPR_Path));
    EXPECT_FALSE(params.filters.contains(MPR_VirtualPaths));
    EXPECT_FALSE(params.filters.contains(MPR_Query));
    EXPECT_TRUE(params.filters.contains(MPR_StarRating));
    // The flag stays true although no path filter is left, so it cannot be used to ask whether one
    // is present.
    EXPECT_TRUE(params.hasPathFilter);
}

} // namespace
