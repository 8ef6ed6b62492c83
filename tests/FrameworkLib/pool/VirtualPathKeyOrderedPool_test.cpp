#include "TestItems.h"
#include "VirtualPathKeyOrderedPool.h"

#include <QTextStream>

#include <gtest/gtest.h>

namespace {

using Pool = VirtualPathKeyOrderedPool;

QStringList keysOf(const Pool::ItemsByPath& pairs)
{
    QStringList keys;
    for (const auto& pair : pairs)
        keys << pair.first.fragments().join(QLatin1Char('|'));
    return keys;
}

TEST(VirtualPathKeyOrderedPool, InsertLoadsOnceAndSubtractsTheTrash)
{
    Pool pool;
    const MediaItemPtr early = makeItem("/b/", "early.jpg");
    const MediaItemPtr gone = makeItem("/a/", "gone.jpg");
    const MediaItemPtr loaded = makeItem("/a/", "1.jpg");
    // Before the load arrives: one item put in, one taken away.
    pool.addBranchFor(kw("x|y|z"), false);
    EXPECT_TRUE(pool.contains(kw("x|y")));
    EXPECT_FALSE(pool.contains(kw("x|y|z")));
    pool.addBranchFor(kw("p|q|r"), false);
    Pool::Entry* entry = pool.entry(kw("p|q"));
    ASSERT_TRUE(entry);
    entry->items.insert(early);
    entry->trash.insert(gone);

    EXPECT_TRUE(pool.insert(kw("p|q"), { loaded, gone }));
    EXPECT_EQ(entry->items, (Pool::ItemSet { early, loaded }));
    EXPECT_EQ(entry->folders, (QSet<QString> { "/a/", "/b/" }));
    EXPECT_TRUE(pool.contains(kw("p")));
    EXPECT_FALSE(pool.isLoaded(kw("p"), false));

    EXPECT_FALSE(pool.insert(kw("p|q"), { makeItem("/c/", "2.jpg") }));
    EXPECT_EQ(pool.lastError(), QStringLiteral("VirtualPathKeyOrderedPool::insert: Key kywd:||p|q| already loaded."));
    EXPECT_EQ(entry->items.size(), 2u);
}

TEST(VirtualPathKeyOrderedPool, ADeepLoadedRootCoversWhatLiesBelowIt)
{
    Pool pool;
    pool.addDeepLoaded(kw("a"));
    EXPECT_TRUE(pool.isLoaded(kw("a|b|c"), false));
    EXPECT_TRUE(pool.isLoaded(kw("a|b|c"), true));
    EXPECT_FALSE(pool.isLoaded(kw("z"), false));
    // A key inserted below the deep-loaded root is still inserted; the
    // missing middle key takes no state from the root without being asked.
    EXPECT_TRUE(pool.insert(kw("a|b|c"), {}));
    EXPECT_TRUE(pool.hasError());
    EXPECT_EQ(pool.lastError(),
              QStringLiteral("addBranchFor: Folder kywd:||a|b|c| has root kywd:||a| which is DeepLoaded but useRootState is false"));
    EXPECT_FALSE(pool.isLoaded(kw("a|b"), false));
    pool.addBranchFor(kw("a|d|e"), true);
    EXPECT_TRUE(pool.isLoaded(kw("a|d"), true));

    QSet<QString> folders { "stale" };
    EXPECT_FALSE(pool.folders(folders, kw("a|q"), false));
    EXPECT_TRUE(folders.isEmpty());
    EXPECT_TRUE(pool.folders(folders, kw("nowhere"), true));
}

TEST(VirtualPathKeyOrderedPool, MarkingDeepReachesTheBranchOnly)
{
    Pool pool;
    pool.insert(kw("a|b"), {});
    pool.insert(kw("ab"), {});
    // "a" itself is a key (the branch of a|b), "ab" is not below it.
    pool.markDeepLoaded(kw("a"));
    EXPECT_TRUE(pool.isLoaded(kw("a"), true));
    EXPECT_TRUE(pool.isLoaded(kw("a|b"), true));
    EXPECT_FALSE(pool.isLoaded(kw("ab"), true));
    pool.markDeepLoaded(kw("zzz"));
    EXPECT_EQ(pool.lastError(), QStringLiteral("VirtualPathKeyOrderedPool::markDeepLoaded: Failed to find root key kywd:||zzz|."));
}

TEST(VirtualPathKeyOrderedPool, CollectingSortsItemsAndTellsWhetherToLoad)
{
    Pool pool;
    const MediaItemPtr a10 = makeItem("/f/", "10.jpg");
    const MediaItemPtr a2 = makeItem("/f/", "2.jpg");
    const MediaItemPtr e1 = makeItem("/e/", "1.jpg");
    pool.insert(kw("k"), { a10, a2 });
    pool.insert(kw("k|sub"), { e1 });
    Pool::Collected target;
    EXPECT_FALSE(pool.collect(target, kw("k"), false));
    ASSERT_EQ(target.size(), 1);
    EXPECT_EQ(target.at(0).second, (MediaList { a2, a10 }));
    // Recursive: the branch is visited, but only a deep load covers it.
    EXPECT_TRUE(pool.collect(target, kw("k"), true));
    ASSERT_EQ(target.size(), 2);
    EXPECT_EQ(target.at(1).second, MediaList { e1 });
    pool.markDeepLoaded(kw("k"));
    EXPECT_FALSE(pool.collect(target, kw("k"), true));

    pool.addBranchFor(kw("n|m"), false);
    EXPECT_TRUE(pool.collectLoaded(target, kw("n"), false));
    EXPECT_TRUE(target.isEmpty());
    EXPECT_TRUE(pool.collect(target, kw("n"), false));
    EXPECT_EQ(target.size(), 1);

    // The same file twice is listed once, with the error recorded.
    Pool twice;
    twice.insert(kw("t"), { makeItem("/d/", "x.jpg"), makeItem("/d/", "x.jpg") });
    EXPECT_FALSE(twice.collect(target, kw("t"), false));
    EXPECT_EQ(target.at(0).second.size(), 1);
    EXPECT_EQ(twice.lastError(), QStringLiteral("FolderKeyOrderedPool::__insert: Error - item already exists: /d/x.jpg."));
}

TEST(VirtualPathKeyOrderedPool, TakeEmptiesTheBranchInKeyOrder)
{
    Pool pool;
    pool.insert(kw("a"), { makeItem("/f/", "1.jpg") });
    pool.insert(kw("a|c"), { makeItem("/f/", "2.jpg") });
    pool.insert(kw("a|b"), { makeItem("/f/", "3.jpg") });
    EXPECT_EQ(keysOf(pool.itemsOf(kw("a"), true)), (QStringList { "a", "a|b", "a|c" }));
    const Pool::ItemsByPath taken = pool.takeItems(kw("a"), true);
    EXPECT_EQ(keysOf(taken), (QStringList { "a", "a|b", "a|c" }));
    EXPECT_EQ(taken.at(1).second.size(), 1u);
    EXPECT_TRUE(pool.contains(kw("a|b")));
    EXPECT_TRUE(pool.entry(kw("a|b"))->items.empty());
    EXPECT_TRUE(pool.takeItems(kw("absent"), true).empty());

    Pool::ItemSet items { makeItem("/f/", "4.jpg") };
    EXPECT_TRUE(pool.set(kw("a"), items));
    EXPECT_TRUE(items.empty());
    Pool::ItemSet more { makeItem("/f/", "5.jpg") };
    EXPECT_FALSE(pool.set(kw("a"), more));
    EXPECT_EQ(pool.lastError(), QStringLiteral("VirtualPath kywd:||a| is not empty and cannot be set."));
    Pool::ItemSet none;
    EXPECT_TRUE(pool.set(kw("a|b"), none));
    EXPECT_FALSE(pool.set(kw("absent"), more));

    QString text;
    QTextStream out(&text);
    pool.dump(out);
    out.flush();
    EXPECT_TRUE(text.startsWith(QStringLiteral("VirtualPathKeyOrderedPool:\nKeys size = 3\n")));
    EXPECT_TRUE(text.contains(QStringLiteral("Key:kywd:||a| State:<Loaded>"))) << text.toStdString();
}

// A key made fully loaded by an edit starts empty, its branch is fully
// loaded with it, and its ancestors become keys.
TEST(VirtualPathKeyOrderedPool, SetDeepLoadedReplacesTheEntryAndMarksItsBranch)
{
    Pool pool;
    pool.insert(kw("a|b"), { makeItem("/f/", "1.jpg") });
    pool.insert(kw("a|b|c"), { makeItem("/f/", "2.jpg") });
    pool.insert(kw("a|bc"), {});
    pool.setDeepLoaded(kw("a|b"));
    EXPECT_FALSE(pool.hasError()) << pool.lastError().toStdString();
    ASSERT_NE(pool.entry(kw("a|b")), nullptr);
    EXPECT_EQ(pool.entry(kw("a|b"))->state, Pool::DeepLoaded);
    EXPECT_TRUE(pool.entry(kw("a|b"))->items.empty());
    EXPECT_TRUE(pool.isLoaded(kw("a|b|c"), true));
    EXPECT_EQ(pool.entry(kw("a|b|c"))->items.size(), 1u);
    EXPECT_FALSE(pool.isLoaded(kw("a|bc"), true));
    EXPECT_TRUE(pool.contains(kw("a")));
    // An ancestor is a key, but none of its other children is loaded.
    pool.setDeepLoaded(kw("x|y"));
    EXPECT_TRUE(pool.contains(kw("x")));
    EXPECT_FALSE(pool.isLoaded(kw("x"), false));
    EXPECT_TRUE(pool.isLoaded(kw("x|y"), true));
}

// What an edit of a path asks before it changes anything: the path held
// as a key in the state it needs.
TEST(VirtualPathKeyOrderedPool, AnEditHoldsOnlyAKeyLoadedAsItNeeds)
{
    Pool pool;
    pool.insert(kw("held"), { makeItem("/f/", "1.jpg") });
    pool.addDeepLoaded(kw("deep"));
    pool.addItem(kw("seen"), makeItem("/f/", "2.jpg"));
    struct Case
    {
        const char* path;
        bool deep;
        bool held;
    };
    const Case cases[] = {
        { "held", true, false }, { "held", false, true },    { "deep", true, true },    { "seen", false, false },
        { "absent", false, false }, { "held|x", false, false }, { "deep|x", true, true },
    };
    for (const Case& c : cases) {
        EXPECT_EQ(pool.holdKey(kw(c.path), c.deep), c.held) << c.path << " " << c.deep;
    }
    // The path below the fully loaded one is a key of its own now.
    ASSERT_NE(pool.entry(kw("deep|x")), nullptr);
    EXPECT_EQ(pool.entry(kw("deep|x"))->state, Pool::DeepLoaded);
    EXPECT_FALSE(pool.contains(kw("held|x")));
    EXPECT_FALSE(pool.contains(kw("absent")));
}

TEST(VirtualPathKeyOrderedPool, ItemsJoinAndLeaveKeysAndALoadKeepsOutThoseThatLeft)
{
    Pool pool;
    const MediaItemPtr stays = makeItem("/a/", "1.jpg");
    const MediaItemPtr goes = makeItem("/a/", "2.jpg");
    pool.addItem(kw("a|b"), stays);
    pool.addItem(kw("a|b"), goes, Pool::DeepLoaded);
    // A key new to the pool takes the given state, alone: no ancestor is added.
    EXPECT_FALSE(pool.isLoaded(kw("a|b"), false));
    EXPECT_FALSE(pool.contains(kw("a")));
    pool.addItem(kw("c"), stays, Pool::DeepLoaded);
    EXPECT_TRUE(pool.isLoaded(kw("c"), true));

    pool.removeItem(kw("a|b"), goes);
    const Pool::Entry* entry = pool.entry(kw("a|b"));
    ASSERT_TRUE(entry);
    EXPECT_EQ(entry->items, (Pool::ItemSet { stays }));
    EXPECT_EQ(entry->trash, (Pool::ItemSet { goes }));
    // A load that still brings the item that left does not put it back.
    EXPECT_TRUE(pool.insert(kw("a|b"), { stays, goes }));
    EXPECT_EQ(entry->items, (Pool::ItemSet { stays }));
    // Added again, it comes back from among those that left.
    pool.addItem(kw("a|b"), goes);
    EXPECT_EQ(entry->items, (Pool::ItemSet { stays, goes }));
    EXPECT_TRUE(entry->trash.empty());
    // Leaving a key the pool did not hold makes an empty, unloaded entry.
    pool.removeItem(kw("elsewhere"), goes);
    ASSERT_TRUE(pool.entry(kw("elsewhere")));
    EXPECT_FALSE(pool.isLoaded(kw("elsewhere"), false));
    EXPECT_TRUE(pool.entry(kw("elsewhere"))->items.empty());
    EXPECT_EQ(pool.entry(kw("elsewhere"))->trash, (Pool::ItemSet { goes }));
}

} // namespace
