// A facade over the catalog's pool answers keyword paths and smart
// collections as collections tied to the path, loads what is missing, lets
// its inspector see every load of any facade and follows a smart
// collection's uncommitted changes. Its own program, since the pool of a
// process is made once.
#include "WaitFor.h"
#include "AbstractMediaItemHandler.h"
#include "DBIdProvider.h"
#include "DBManager.h"
#include "DBOp.h"
#include "DBOpsBuffer.h"
#include "MediaItemPropertyID.h"
#include "MediaItemsPool.h"
#include "MediaItemsPoolPrivate.h"
#include "MediaItemsQuery.h"
#include "TemporaryHome.h"
#include "TestItems.h"

#include <QCoreApplication>
#include <QPointer>

#include <gtest/gtest.h>

namespace {

// Counts the lists of items it is shown.
class CountingInspector : public QObject
{
    Q_OBJECT
public:
    int lists = 0;
    MediaList seen;

public slots:
    void inspect(const MediaList& mis)
    {
        ++lists;
        seen += mis;
    }
};

QStringList namesOf(const MediaList& items)
{
    QStringList names;
    for (const MediaItemPtr& item : items)
        names << item->filePath().folder() + item->filePath().fileName();
    names.sort();
    return names;
}

QStringList namesOf(const OrderedMediaCollection& collection)
{
    MediaList items;
    for (int i = 0; i < collection.size(); ++i)
        items << collection.atFlat(i);
    return namesOf(items);
}

// Writes the items to the catalog before the pool starts.
void seed(const MediaList& items)
{
    DBIdProvider ids;
    DBOpsBuffer buffer(ids);
    int started = 0;
    int done = 0;
    QObject::connect(&buffer, &DBOpsBuffer::dbOpStarted, [&] { ++started; });
    QObject::connect(&buffer, &DBOpsBuffer::dbOpDone, [&](DBOp*) { ++done; });
    buffer.queueChange(DBOpAdd, items);
    // The paths' operation runs first and the items' one after it.
    ASSERT_TRUE(waitFor([&] { return done >= 2 && done == started && !buffer.hasPendingChanges(); }));
}

// Waits for the batches of a facade's load; the items they brought.
MediaList batches(MediaItemsPool& facade, const std::function<bool*()>& start)
{
    MediaList loaded;
    bool finished = false;
    const auto connection = QObject::connect(&facade, &MediaItemsPool::moreMediaItems, [&](VirtualPath, MediaList mis, bool more) {
        loaded += mis;
        finished = !more;
    });
    const bool* more = start();
    if (*more) {
        EXPECT_TRUE(waitFor([&] { return finished; }));
    }
    QObject::disconnect(connection);
    return loaded;
}

} // namespace

TEST(FacadeVirtualPaths, KeywordsAndSmartCollectionsAnswerAsCollectionsOfThePath)
{
    int argc = 1;
    char name[] = "FrameworkMediaItems_FacadeAnswersVirtualPaths";
    char* argv[] = { name, nullptr };
    QCoreApplication app(argc, argv);
    TemporaryHome home;
    qputenv("TZ", "UTC");
    ASSERT_TRUE(DBManager::initialize(DBManager::NoMediaItemsPool | DBManager::WaitForThreads));

    const VirtualPath people(VirtualPath::KeywordScheme, QStringList { "People" });
    const VirtualPath family(VirtualPath::KeywordScheme, QStringList { "People", "family" });
    const VirtualPath places(VirtualPath::KeywordScheme, QStringList { "Places" });
    auto a = makeItem("/f/a/", "1.jpg", { people });
    auto b = makeItem("/f/b/", "2.jpg", { family });
    auto c = makeItem("/f/c/", "3.jpg", { places });
    a->setStarRating(5);
    seed({ a, b, c });
    ASSERT_TRUE(AbstractMediaItemsPoolPrivate::instance(DBManager::mediaItemsPoolThread()));

    MediaItemsPool facade(QStringLiteral("Default"));
    MediaItemsPool other(QStringLiteral("Other"));
    auto* inspector = new CountingInspector;
    other.setInspector(inspector);
    EXPECT_EQ(inspector->parent(), &other);

    // Paths the pool cannot answer for: an empty collection, no load.
    struct Unusable { const char* what; VirtualPath path; };
    for (const Unusable& u : { Unusable { "no levels", VirtualPath(VirtualPath::KeywordScheme, QStringList {}) },
                               Unusable { "no scheme", VirtualPath() } }) {
        bool more = true;
        EXPECT_EQ(facade.virtualPathItems(u.path, true, &more).size(), 0) << u.what;
        EXPECT_FALSE(more) << u.what;
        bool complete = true;
        EXPECT_EQ(facade.cachedVirtualPathItems(u.path, true, &complete).size(), 0) << u.what;
        EXPECT_FALSE(complete) << u.what;
    }

    // Nothing is held before a load, and asking from memory loads nothing.
    bool complete = true;
    EXPECT_EQ(facade.cachedVirtualPathItems(people, true, &complete).size(), 0);
    EXPECT_FALSE(complete);
    bool more = false;
    const MediaList loaded = batches(facade, [&] {
        EXPECT_EQ(facade.virtualPathItems(people, true, &more).size(), 0);
        return &more;
    });
    EXPECT_TRUE(more);
    EXPECT_EQ(namesOf(loaded), (QStringList { "/f/a/1.jpg", "/f/b/2.jpg" }));
    const OrderedMediaCollection held = facade.cachedVirtualPathItems(people, true, &complete);
    EXPECT_TRUE(complete);
    EXPECT_EQ(namesOf(held), (QStringList { "/f/a/1.jpg", "/f/b/2.jpg" }));
    ASSERT_EQ(held.keyCount(), 1);
    EXPECT_EQ(held.keyAt(0).value.value<VirtualPath>(), people);
    EXPECT_EQ(held.params().sortProperty, MPR_VirtualPaths);
    // Not recursive, the parent keyword holds only its own image.
    EXPECT_EQ(namesOf(facade.cachedVirtualPathItems(people, false, &complete)), QStringList { "/f/a/1.jpg" });
    // The other facade's inspector saw the load (the folders the path's
    // images lie in load first, so each image comes twice).
    ASSERT_TRUE(waitFor([&] { return inspector->seen.size() >= 4; }));
    QStringList inspected = namesOf(inspector->seen);
    inspected.removeDuplicates();
    EXPECT_EQ(inspected, (QStringList { "/f/a/1.jpg", "/f/b/2.jpg" }));

    // Folders of a path in memory come at once; of another, after a load,
    // unless the pool's own loads have brought them in meanwhile.
    EXPECT_EQ(facade.virtualPathFolders(family, false, &more), QSet<QString> { "/f/b/" });
    EXPECT_FALSE(more);
    QList<VirtualPath> foldersLoaded;
    QObject::connect(&facade, &MediaItemsPool::virtualPathFoldersLoaded, [&](VirtualPath vp) { foldersLoaded << vp; });
    const QSet<QString> first = facade.virtualPathFolders(places, false, &more);
    if (first.isEmpty()) {
        EXPECT_TRUE(more);
        ASSERT_TRUE(waitFor([&] { return !foldersLoaded.isEmpty(); }));
        waitFor([] { return false; }, 200);
        EXPECT_EQ(foldersLoaded, QList<VirtualPath> { places });
    } else {
        EXPECT_EQ(first, QSet<QString> { "/f/c/" });
        // The pool's own loads may have brought the folder in while the
        // path's own load is still on its way; its answer then follows.
        if (more) {
            ASSERT_TRUE(waitFor([&] { return !foldersLoaded.isEmpty(); }));
        }
    }
    EXPECT_EQ(facade.virtualPathFolders(places, false, &more), QSet<QString> { "/f/c/" });
    EXPECT_FALSE(more);

    // A smart collection of five-star images: its listing follows edits
    // the catalog has not written yet.
    const VirtualPath best =
        MediaItemsQuery({ { MPR_StarRating, SearchValue::fromText(QStringLiteral("s@_/int:5")) } }, 1, QStringLiteral("Best"))
            .toVirtualPath();
    ASSERT_TRUE(best.isDynamic());
    QList<QPair<QString, QStringList>> ins;
    QObject::connect(&facade, &MediaItemsPool::mediaItemsFilteredIn, [&](UniPath path, QString folder, MediaList mis, QVariant) {
        EXPECT_EQ(path.virtualPath(), best);
        ins << qMakePair(folder, namesOf(mis));
    });
    OrderedMediaCollection now;
    const MediaList fiveStars = batches(facade, [&] {
        now = facade.virtualPathItems(best, false, &more);
        return &more;
    });
    EXPECT_EQ(now.params().sortProperty, MPR_Query);
    QStringList answered = namesOf(now) + namesOf(fiveStars);
    answered.removeDuplicates();
    EXPECT_EQ(answered, QStringList { "/f/a/1.jpg" });
    const MediaList heldB = facade.folderMediaItems(QStringLiteral("/f/b/"), false);
    ASSERT_EQ(heldB.size(), 1);
    waitFor([] { return false; }, 200); // the cache takes up the watch
    heldB.first()->setStarRating(5);
    AbstractMediaItemHandler::notifyItemsUpdated(99, heldB);
    ASSERT_TRUE(waitFor([&] { return !ins.isEmpty(); }));
    EXPECT_EQ(ins.first(), qMakePair(QStringLiteral("/f/b/"), QStringList { "/f/b/2.jpg" }));

    // Taking the inspector away deletes it.
    QPointer<CountingInspector> gone(inspector);
    other.setInspector(nullptr);
    EXPECT_TRUE(gone.isNull());
    DBManager::shutdown();
}

#include "FacadeAnswersVirtualPaths.moc"
