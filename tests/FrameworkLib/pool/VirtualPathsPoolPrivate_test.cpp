// The store of keyword and collection paths and the events its client pools
// relay. Store calls run on the test's thread; events are delivered by
// processing the queued events.
#include "CollectionsPool.h"
#include "KeywordsPool.h"
#include "StoreEventLog.h"
#include "TestItems.h"
#include "VirtualPathsPoolPrivate.h"

#include <QDebug>

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

namespace {

using Store = VirtualPathsPoolPrivate;

// The store is reached through static functions, so its contents would pass from one test to the
// next without the resets here. The pool member is a client of the store, and the log records what
// that client relays.
class VirtualPathsStoreTest : public ::testing::Test
{
protected:
    // The application has to exist before SetUp() sends posted events.
    static void SetUpTestSuite() { ensureApplication(); }
    void SetUp() override
    {
        // GoogleTest builds the fixture with its members before it calls SetUp(), so pool and log
        // already exist at this reset.
        Store::reset();
        // Delivers whatever is still queued now, so that it cannot arrive in the middle of the
        // test's own events.
        QCoreApplication::sendPostedEvents();
    }
    void TearDown() override { Store::reset(); }

    // Must stay above log, which takes its address. Members are built in this order and destroyed
    // in reverse, so the log goes first.
    VirtualPathsPool pool;
    StoreEventLog log { &pool };
};

TEST_F(VirtualPathsStoreTest, AFreshStoreHoldsOnlyEmptyAllPathsPresets)
{
    // The all-paths preset is addressed by QString() and is not among the ids listed here, which
    // are those of named presets.
    EXPECT_TRUE(Store::presetIds(VirtualPath::KeywordScheme).isEmpty());
    EXPECT_TRUE(Store::paths(VirtualPath::KeywordScheme, QString()).isEmpty());
    EXPECT_TRUE(Store::paths(VirtualPath::FolderScheme, QString()).isEmpty());
    // The store takes no folder paths: the call returns an empty path and adds nothing.
    EXPECT_TRUE(Store::addVirtualPath(VirtualPath::parseFolder(QStringLiteral("/x/")), QString()).isEmpty());
    // An id that is not held yields a preset of the unknown scheme, which is how a caller can tell
    // that it was not found.
    EXPECT_EQ(Store::preset(VirtualPath::KeywordScheme, QStringLiteral("none")).scheme(), VirtualPath::UnknownScheme);
}

TEST_F(VirtualPathsStoreTest, AddingAPathAnnouncesWhatWasNew)
{
    const VirtualPath stored = Store::addVirtualPath(kw("a|b"), QString());
    EXPECT_EQ(stored, kw("a|b"));
    // The missing ancestor is added along with the path and shares its event, parent first.
    EXPECT_EQ(log.take(), QStringList { "added a a|b" });
    EXPECT_EQ(Store::addVirtualPath(kw("a|b"), QString()), stored);
    EXPECT_TRUE(log.take().isEmpty());

    Store::addVirtualPath(kw("dog"), QString());
    log.take();
    // Letter case does not make a new path: "Dog" finds the "dog" already held, so nothing is
    // added or announced.
    EXPECT_EQ(Store::addVirtualPath(kw("Dog"), QString()), kw("dog"));
    EXPECT_TRUE(Store::contains(kw("DOG"), QString()));
    EXPECT_TRUE(log.take().isEmpty());

    // A preset the scheme does not hold is left alone.
    Store::addVirtualPath(kw("c"), QStringLiteral("no such set"));
    EXPECT_EQ(log.take(), QStringList { "added c" });
    EXPECT_TRUE(Store::presetIds(VirtualPath::KeywordScheme).isEmpty());

    // A list that mixes schemes is refused as a whole, so not even its first path is added.
    EXPECT_TRUE(Store::addVirtualPaths({ kw("k"), coll("c") }, QString()).isEmpty());
    EXPECT_TRUE(log.take().isEmpty());
}

TEST_F(VirtualPathsStoreTest, APathAddedToANamedPresetEntersTheAllPathsPresetFirst)
{
    ASSERT_TRUE(Store::insertPreset(VirtualPathsPreset(VirtualPath::KeywordScheme, QStringLiteral("Travel"))));
    Store::addVirtualPath(kw("Places|Paris"), QStringLiteral("Travel"));
    // Ancestors are filled in for both presets. The all-paths event comes first, so a client that
    // hears of a set gaining a path has already heard of the path itself.
    EXPECT_EQ(log.take(), (QStringList { "presetInserted[Travel]", "added Places Places|Paris",
                                         "inserted[Travel] Places Places|Paris" }));
    const VirtualPathList both = Store::addVirtualPaths({ kw("places|Rome"), kw("x") }, QStringLiteral("Travel"));
    // A path is kept as it was first spelt, below an ancestor spelt otherwise.
    EXPECT_EQ(StoreEventLog::names(both), QStringLiteral("places|Rome x"));
    // No "places" is announced, because the "Places" already held serves as the parent of
    // places|Rome.
    EXPECT_EQ(log.take(), (QStringList { "added places|Rome x", "inserted[Travel] places|Rome x" }));

    EXPECT_EQ(Store::addVirtualPathByName(VirtualPath::KeywordScheme, QStringLiteral("X"), QStringLiteral("Travel")), kw("x"));
    EXPECT_TRUE(log.take().isEmpty());

    // Removing from the set keeps the path known; removing from all keeps the set.
    EXPECT_TRUE(Store::removeVirtualPath(kw("Places"), QStringLiteral("Travel")));
    // Removing a path takes its branch along, children before their parent, so a listener never
    // sees a child whose parent is already gone.
    EXPECT_EQ(log.take(), QStringList { "removed[Travel] places|Rome Places|Paris Places" });
    EXPECT_TRUE(Store::contains(kw("places|paris"), QString()));
    // The set no longer holds the path, so there is nothing to remove and the result is false.
    EXPECT_FALSE(Store::removeVirtualPath(kw("Places"), QStringLiteral("Travel")));
    // With QString() the path leaves the all-paths preset alone, and the named set is not touched.
    EXPECT_TRUE(Store::removeVirtualPath(kw("x"), QString()));
    EXPECT_TRUE(Store::contains(kw("x"), QStringLiteral("Travel")));
}

TEST_F(VirtualPathsStoreTest, PresetsAreInsertedRenamedAndRemovedOnce)
{
    const VirtualPathsPreset travel(VirtualPath::KeywordScheme, QStringLiteral("Travel"), { kw("Paris") });
    EXPECT_TRUE(Store::insertPreset(travel));
    EXPECT_FALSE(Store::insertPreset(travel));
    // The id of the all-paths preset cannot be used to insert another one.
    EXPECT_FALSE(Store::insertPreset(VirtualPathsPreset(VirtualPath::KeywordScheme, QString())));
    // A whole preset does not add its paths to the all-paths preset.
    EXPECT_FALSE(Store::contains(kw("Paris"), QString()));
    EXPECT_TRUE(Store::insertPreset(VirtualPathsPreset(VirtualPath::KeywordScheme, QStringLiteral("Home"))));
    // Renaming to an id already in use is refused, so two sets are never merged by accident.
    EXPECT_FALSE(Store::changePresetId(VirtualPath::KeywordScheme, QStringLiteral("Travel"), QStringLiteral("Home")));
    EXPECT_FALSE(Store::changePresetId(VirtualPath::KeywordScheme, QStringLiteral("Nowhere"), QStringLiteral("X")));
    EXPECT_TRUE(Store::changePresetId(VirtualPath::KeywordScheme, QStringLiteral("Travel"), QStringLiteral("Trips")));
    // The all-paths preset can be neither removed nor renamed.
    EXPECT_FALSE(Store::removePreset(VirtualPath::KeywordScheme, QString()));
    EXPECT_FALSE(Store::changePresetId(VirtualPath::KeywordScheme, QString(), QStringLiteral("All")));
    EXPECT_TRUE(Store::removePreset(VirtualPath::KeywordScheme, QStringLiteral("Home")));
    EXPECT_FALSE(Store::removePreset(VirtualPath::KeywordScheme, QStringLiteral("Home")));
    // Four calls succeeded and seven were refused, and just the four appear. A rename is logged
    // with the new id before the old one.
    EXPECT_EQ(log.take(), (QStringList { "presetInserted[Travel]", "presetInserted[Home]", "presetIdChanged[Trips<Travel]",
                                         "presetRemoved[Home]" }));
    EXPECT_EQ(Store::presetIds(VirtualPath::KeywordScheme), QList<VirtualPathsPresetId> { "Trips" });
    EXPECT_EQ(Store::preset(VirtualPath::KeywordScheme, QStringLiteral("Trips")).id(), QStringLiteral("Trips"));
}

TEST_F(VirtualPathsStoreTest, SettingPresetsFindsARenameAndAddsNewPathsEverywhere)
{
    Store::insertPreset(VirtualPathsPreset(VirtualPath::KeywordScheme, QStringLiteral("A"), { kw("p|q") }));
    Store::insertPreset(VirtualPathsPreset(VirtualPath::KeywordScheme, QStringLiteral("Kept"), { kw("k") }));
    log.take();
    // "A" is absent from the new list and "B" brings the same paths, so the store takes this as a
    // rename instead of a removal and an insertion. "Kept" is unchanged and causes no event.
    Store::setPresets(VirtualPath::KeywordScheme,
                      { VirtualPathsPreset(VirtualPath::KeywordScheme, QStringLiteral("B"), { kw("p|q") }),
                        VirtualPathsPreset(VirtualPath::KeywordScheme, QStringLiteral("Kept"), { kw("k") }) });
    EXPECT_EQ(log.take(), QStringList { "presetIdChanged[B<A]" });

    // "Kept" now trades k for x|y, so its old path must go and both x and x|y must come in.
    Store::setPresets(VirtualPath::KeywordScheme,
                      { VirtualPathsPreset(VirtualPath::KeywordScheme, QStringLiteral("B"), { kw("p|q") }),
                        VirtualPathsPreset(VirtualPath::KeywordScheme, QStringLiteral("Kept"), { kw("x|y") }) });
    const QStringList lines = log.take();
    // Each new path is announced once to all and once to the set, all first.
    EXPECT_EQ(lines.count(QStringLiteral("removed[Kept] k")), 1);
    // indexOf() compares whole entries, so "added x" does not match the line "added x|y".
    const int addedX = lines.indexOf(QStringLiteral("added x"));
    const int insertedX = lines.indexOf(QStringLiteral("inserted[Kept] x"));
    const int addedXY = lines.indexOf(QStringLiteral("added x|y"));
    const int insertedXY = lines.indexOf(QStringLiteral("inserted[Kept] x|y"));
    // A missing line gives -1, which would pass the order checks below as the smaller index, so
    // presence is settled first.
    ASSERT_TRUE(addedX >= 0 && insertedX >= 0 && addedXY >= 0 && insertedXY >= 0) << lines.join('\n').toStdString();
    EXPECT_LT(addedX, insertedX);
    EXPECT_LT(addedXY, insertedXY);
    // One removal, two additions to all paths and two insertions into the set make five. Where the
    // removal stands among them is left open.
    EXPECT_EQ(lines.size(), 5);
    EXPECT_EQ(StoreEventLog::names(Store::paths(VirtualPath::KeywordScheme, QStringLiteral("Kept"))), QStringLiteral("x x|y"));
    EXPECT_TRUE(Store::contains(kw("x|y"), QString()));

    // An empty list removes the named sets still held, "B" and "Kept", which accounts for the two
    // events expected below.
    Store::setPresets(VirtualPath::KeywordScheme, {});
    EXPECT_TRUE(Store::presetIds(VirtualPath::KeywordScheme).isEmpty());
    EXPECT_EQ(log.take().size(), 2);
}

TEST_F(VirtualPathsStoreTest, DeletesAndMovesReachEveryPreset)
{
    Store::insertPreset(VirtualPathsPreset(VirtualPath::KeywordScheme, QStringLiteral("S")));
    Store::addVirtualPath(kw("a|b"), QStringLiteral("S"));
    Store::addVirtualPath(kw("other"), QString());
    log.take();
    const QUuid request = QUuid::createUuid();
    EXPECT_TRUE(Store::moveVirtualPath(kw("a"), kw("x|y"), request));
    // The set's event lists each moved pair, deepest first, while the closing event names just the
    // top of the branch.
    EXPECT_EQ(log.take(), (QStringList { "renamed[S] a|b>x|y|b a>x|y", "moved a>x|y" }));
    // The target's parent x did not exist before. The move created it, although no event mentions
    // it.
    EXPECT_EQ(StoreEventLog::names(Store::paths(VirtualPath::KeywordScheme, QString())), QStringLiteral("other x x|y x|y|b"));

    EXPECT_TRUE(Store::deleteVirtualPath(kw("x|y"), request));
    EXPECT_EQ(log.take(), (QStringList { "removed[S] x|y|b x|y", "deleted x|y" }));
    // The delete takes x|y and what lies below it, but the parent x that the move created stays.
    EXPECT_EQ(StoreEventLog::names(Store::paths(VirtualPath::KeywordScheme, QString())), QStringLiteral("other x"));
    // A delete the store holds nothing of is still announced.
    EXPECT_TRUE(Store::deleteVirtualPath(kw("never"), request));
    EXPECT_EQ(log.take(), QStringList { "deleted never" });
}

// A rename that changes only the letter case moves the whole branch, in
// every preset, for both schemes.
TEST_F(VirtualPathsStoreTest, ARenameOfTheLetterCaseOnlyMovesTheBranch)
{
    const struct {
        VirtualPath from, child, to;
        QStringList events;
        QString after;
    } cases[] = {
        { kw("dog"), kw("dog|puppy"), kw("Dog"), { "renamed[S] dog|puppy>Dog|puppy dog>Dog", "moved dog>Dog" }, "Dog Dog|puppy" },
        { coll("trip"), coll("trip|day"), coll("TRIP"), { "renamed[S] trip|day>TRIP|day trip>TRIP", "moved trip>TRIP" }, "TRIP TRIP|day" },
    };
    for (const auto& c : cases) {
        // SetUp() ran once for the whole test, so the second case needs its own reset to start
        // from an empty store.
        Store::reset();
        QCoreApplication::sendPostedEvents();
        Store::insertPreset(VirtualPathsPreset(c.from.schemeType(), QStringLiteral("S")));
        // Adding the child also brings in its parent, the path that is renamed below.
        Store::addVirtualPath(c.child, QStringLiteral("S"));
        log.take();
        // Lookups ignore letter case, so the target seems to exist already. The move must still go
        // through and not be refused or skipped.
        EXPECT_TRUE(Store::moveVirtualPath(c.from, c.to, QUuid::createUuid()));
        EXPECT_EQ(log.take(), c.events);
        EXPECT_EQ(StoreEventLog::names(Store::paths(c.from.schemeType(), QString())), c.after);
    }
}

// Another catalog opens: only the paths of the named sets stay, with their
// ancestors, and a set's path deeper than the catalog had keeps its branch.
TEST_F(VirtualPathsStoreTest, ForgettingTheCatalogsPathsKeepsTheSetsAndTheOtherScheme)
{
    Store::insertPreset(VirtualPathsPreset(VirtualPath::KeywordScheme, QStringLiteral("S")));
    Store::addVirtualPath(kw("a|b"), QStringLiteral("S"));
    // All paths now hold a, a|b, a|c, d, d|e and f, of which the set holds a and a|b.
    Store::addVirtualPaths({ kw("a|c"), kw("d|e"), kw("f") }, QString());
    Store::addVirtualPath(coll("trip"), QString());
    log.take();

    Store::forgetCatalogPaths(VirtualPath::KeywordScheme);
    // The paths go from last to first, so d|e leaves before d. The path a stays because the set
    // needs it above a|b. The empty brackets stand for the all-paths preset.
    EXPECT_EQ(log.take(), QStringList { "removed[] f d|e d a|c" });
    EXPECT_EQ(StoreEventLog::names(Store::paths(VirtualPath::KeywordScheme, QString())), QStringLiteral("a a|b"));
    EXPECT_EQ(StoreEventLog::names(Store::paths(VirtualPath::KeywordScheme, QStringLiteral("S"))), QStringLiteral("a a|b"));
    EXPECT_EQ(StoreEventLog::names(Store::paths(VirtualPath::CollectionScheme, QString())), QStringLiteral("trip"));
    // Nothing left to forget: nothing is announced.
    Store::forgetCatalogPaths(VirtualPath::KeywordScheme);
    EXPECT_TRUE(log.take().isEmpty());
}

TEST_F(VirtualPathsStoreTest, MovesThatWouldLoseTheTreeAreRefused)
{
    Store::addVirtualPath(kw("a|b"), QString());
    Store::addVirtualPath(kw("c"), QString());
    log.take();
    // A scheme without any path part is the root of the whole tree.
    const VirtualPath root(QStringLiteral("kywd:||"));
    EXPECT_FALSE(Store::moveVirtualPath(root, kw("z"), QUuid()));
    // A branch moved below itself would have no place left to hang from.
    EXPECT_FALSE(Store::moveVirtualPath(kw("a"), kw("a|b|c"), QUuid()));
    // "A|b" is the same place as "a|b" once letter case is ignored, so this too would move the
    // branch below itself.
    EXPECT_FALSE(Store::moveVirtualPath(kw("a"), kw("A|b"), QUuid()));
    // A path cannot change its scheme by a move.
    EXPECT_FALSE(Store::moveVirtualPath(kw("a"), coll("a"), QUuid()));
    EXPECT_FALSE(Store::deleteVirtualPath(root, QUuid()));
    EXPECT_FALSE(Store::removeVirtualPath(root, QString()));
    EXPECT_TRUE(log.take().isEmpty());
    // The three paths a, a|b and c are all still there after the refusals.
    EXPECT_EQ(Store::paths(VirtualPath::KeywordScheme, QString()).size(), 3);
}

TEST_F(VirtualPathsStoreTest, ClientsHearOnlyTheirScheme)
{
    // These two clients stand beside the fixture's pool, which is not bound to one scheme and
    // relays the events of both.
    KeywordsPool keywords;
    CollectionsPool collections;
    QStringList heard;
    QObject::connect(&keywords, &KeywordsPool::keywordsAdded, [&](QUuid, VirtualPathList vps) {
        heard << "keywords " + StoreEventLog::names(vps);
    });
    QObject::connect(&collections, &CollectionsPool::collectionsAdded, [&](QUuid, VirtualPathList vps) {
        heard << "collections " + StoreEventLog::names(vps);
    });
    QObject::connect(&keywords, &KeywordsPool::keywordPresetRenamed, [&](QUuid, VirtualPathsPresetId now, VirtualPathsPresetId old) {
        heard << "renamed " + now + " from " + old;
    });
    Store::addVirtualPath(kw("k"), QString());
    Store::addVirtualPath(coll("c"), QString());
    Store::insertPreset(VirtualPathsPreset(VirtualPath::KeywordScheme, QStringLiteral("Old")));
    Store::changePresetId(VirtualPath::KeywordScheme, QStringLiteral("Old"), QStringLiteral("New"));
    // Must come before heard is compared: the store calls have only queued their events, and
    // taking the log delivers them to these clients too.
    EXPECT_EQ(log.take(), (QStringList { "added k", "added c", "presetInserted[Old]", "presetIdChanged[New<Old]" }));
    // The inserted preset leaves no line here because the test connects nothing to that signal.
    EXPECT_EQ(heard, (QStringList { "keywords k", "collections c", "renamed New from Old" }));

    // A delete or move event without paths says nothing.
    for (int kind : { 4, 5 }) {
        VirtualPathsPoolPrivate::VirtualPathPoolEvent empty(kind);
        empty.scheme = VirtualPath::KeywordScheme;
        // sendEvent() delivers at once and does not take ownership, so the event may live on the
        // stack. A posted event would have to be on the heap.
        QCoreApplication::sendEvent(&pool, &empty);
    }
    EXPECT_TRUE(log.take().isEmpty());
}

TEST_F(VirtualPathsStoreTest, AClientThatGoesAwayGetsNoQueuedEvents)
{
    int heard = 0;
    {
        // The scope ends while the event for this client is still queued. Qt drops the posted
        // events of a destroyed object, so the lambda must never run.
        KeywordsPool leaving;
        QObject::connect(&leaving, &KeywordsPool::keywordsAdded, [&] { ++heard; });
        Store::addVirtualPath(kw("queued"), QString());
    }
    log.take();
    EXPECT_EQ(heard, 0);
}

// Four threads write while a fifth creates and destroys clients, so changes to the paths and to
// the list of clients overlap.
TEST_F(VirtualPathsStoreTest, ThreadsChangeBothSchemesWhileClientsComeAndGo)
{
    std::atomic<bool> stop { false };
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([t] {
            // Threads 1 and 3 work on keywords, 0 and 2 on collections.
            const VirtualPath::SchemeType scheme = t % 2 ? VirtualPath::KeywordScheme : VirtualPath::CollectionScheme;
            for (int i = 0; i < 200; ++i) {
                // Each thread writes below a root of its own, such as t1|0, so the final count
                // does not depend on how the threads interleave.
                const VirtualPath path(scheme, QStringList { QStringLiteral("t%1").arg(t), QString::number(i) });
                Store::addVirtualPath(path, QString());
                // The result is not used: the call is there to read the tree while other threads
                // change it.
                Store::paths(scheme, QString());
                // Holds for 0, 3 and so on up to 198, which is 67 of the 200 paths.
                if (i % 3 == 0)
                    Store::removeVirtualPath(path, QString());
            }
        });
    }
    std::thread clients([&stop] {
        while (!stop) {
            // Lives for one turn of the loop, so the store gains and loses a client again and
            // again.
            VirtualPathsPool passing;
        }
    });
    // The writers are joined before stop is set, so clients keep coming and going for as long as
    // paths change.
    for (std::thread& thread : threads)
        thread.join();
    stop = true;
    clients.join();
    // Two threads per scheme, 200 paths each, a third of them removed, plus the two roots.
    EXPECT_EQ(Store::paths(VirtualPath::KeywordScheme, QString()).size(), 2 * (200 - 67) + 2);
    // 200 - 67 leaves 133 paths per thread, so two threads and their two roots give 268.
    EXPECT_EQ(Store::paths(VirtualPath::CollectionScheme, QString()).size(), 2 * (200 - 67) + 2);
    // Delivers the queued events without comparing them, as their order depends on the threads.
    log.take();
}

TEST_F(VirtualPathsStoreTest, TheDumpListsEverySchemeAndPreset)
{
    Store::insertPreset(VirtualPathsPreset(VirtualPath::KeywordScheme, QStringLiteral("Set"), { kw("s") }));
    Store::addVirtualPath(kw("a"), QString());
    QString text;
    // The temporary QDebug is destroyed at the end of this statement, so its output is complete in
    // text before the checks. The streamed object is newly made, yet it prints the shared contents
    // of the store.
    QDebug(&text) << VirtualPathsPoolPrivate();
    EXPECT_TRUE(text.startsWith(QStringLiteral("VirtualPathsPoolPrivate:")));
    EXPECT_TRUE(text.contains(QStringLiteral("\"Set\""))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("kywd:||a|"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QString::number(VirtualPath::CollectionScheme)));
}

} // namespace
