/*
 * Checks which of the pool's filter notices a MediaItemsWatcher passes on in its Search and
 * Listing modes. Several watchers attach to the one shared pool, the test emits the pool's own
 * signals by hand, and a recorder beside each watcher keeps what comes out. The comparisons wait
 * until the event loop has run, so they cover notices that arrive at once as well as queued ones.
 */
#include "AbstractMediaItemsPoolPrivate.h"
#include "ImageMediaItem.h"
#include "MediaItemsQuery.h"
#include "MediaItemsWatcher.h"
#include "TestItems.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <gtest/gtest.h>

namespace {

// Runs for the full 50 ms instead of stopping at the first event, because the test must also show
// that unwanted notices do not turn up.
void deliverEvents()
{
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < 50)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
}

struct Heard
{
    // The lambdas capture this and have no context object, so a recorder must stay where it was
    // built and outlive the watcher's last signal.
    explicit Heard(MediaItemsWatcher& watcher)
    {
        QObject::connect(&watcher, &MediaItemsWatcher::mediaItemsFilteredIn,
                         [this](UniPath, QString folder, MediaList, QVariant) { ins << folder; });
        QObject::connect(&watcher, &MediaItemsWatcher::virtualPathLoaded,
                         [this](VirtualPath, bool, MediaList, bool more) { finished = finished || !more; });
    }
    QStringList ins;
    // Once a load reports that no more follows, this stays true whatever is reported later.
    bool finished = false;
};

TEST(MediaItemsWatcher, FilterNoticesReachOnlyTheirOwnSearchOrSmartCollection)
{
    // QCoreApplication keeps referring to argc and argv, so they are static and last as long as
    // the application, which is left alive for later tests.
    static int argc = 1;
    static char name[] = "FrameworkMediaItems_tests";
    static char* argv[] = { name, nullptr };
    if (!QCoreApplication::instance())
        new QCoreApplication(argc, argv);
    const auto pool = AbstractMediaItemsPoolPrivate::instance();
    ASSERT_TRUE(pool);
    const MediaList items { makeItem("/a/", "1.jpg") };
    const VirtualPath folder = VirtualPath::parseFolder(QStringLiteral("/a/"));
    const VirtualPath best =
        MediaItemsQuery({ { MPR_StarRating, SearchValue::fromText(QStringLiteral("s@_/int:5")) } }, 1, QStringLiteral("Best"))
            .toVirtualPath();
    const VirtualPath other =
        MediaItemsQuery({ { MPR_StarRating, SearchValue::fromText(QStringLiteral("s@_/int:1")) } }, 1, QStringLiteral("Worst"))
            .toVirtualPath();

    // A search hears its own search's notices, not another facade's.
    const QUuid mine = QUuid::createUuid();
    MediaItemsWatcher search(MediaItemsWatcher::Search);
    Heard searchHeard(search);
    search.watchSearch(pool.get(), folder, false, mine);
    // Both notices carry the same path, so the id in the last argument is what tells them apart.
    emit pool->mediaItemsFilteredIn(UniPath(folder, 0), QStringLiteral("/theirs/"), items,
                                    QVariant::fromValue(QUuid::createUuid()));
    emit pool->mediaItemsFilteredIn(UniPath(folder, 0), QStringLiteral("/mine/"), items, QVariant::fromValue(mine));

    // A listing of a smart collection hears that collection only, and its
    // load still ends after a notice.
    MediaItemsWatcher listing(MediaItemsWatcher::Listing);
    Heard listingHeard(listing);
    listing.watch(pool.get(), best, false, true);
    emit pool->mediaItemsFilteredIn(UniPath(other, 0), QStringLiteral("/other/"), items, QVariant());
    emit pool->mediaItemsFilteredIn(UniPath(best, 0), QStringLiteral("/best/"), items, QVariant());
    emit pool->virtualPathLoadFinished(best, false);
    // A listing of a keyword path takes no filter notices.
    MediaItemsWatcher keyword(MediaItemsWatcher::Listing);
    Heard keywordHeard(keyword);
    const VirtualPath people(VirtualPath::KeywordScheme, QStringList { "People" });
    keyword.watch(pool.get(), people, false, false);
    emit pool->mediaItemsFilteredIn(UniPath(people, 0), QStringLiteral("/k/"), items, QVariant());
    deliverEvents();

    EXPECT_EQ(searchHeard.ins, QStringList { "/mine/" });
    EXPECT_EQ(listingHeard.ins, QStringList { "/best/" });
    EXPECT_TRUE(listingHeard.finished);
    EXPECT_TRUE(keywordHeard.ins.isEmpty());
}

} // namespace
