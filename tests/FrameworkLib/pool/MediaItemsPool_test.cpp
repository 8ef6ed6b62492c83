/*
 * Puts the pool facade through its paces in a process without a catalog, where the items handed to
 * the pool are all it has to return, and checks the file extension helper apart from that. Items
 * carry a file path and ids, go in through the pool and come back both as signals of the facade
 * and as folder answers. The first test is one ordered run: the application object comes first,
 * the signal is connected before items are added, and later checks rely on both items still being
 * held.
 */
#include "ImageMediaItem.h"
#include "MediaItemsPool.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>

#include <gtest/gtest.h>

namespace {

MediaItemPtr copyIn(const QString& folder, const QString& name)
{
    auto item = std::make_shared<ImageMediaItem>(QUuid::createUuid(), 1, 1, QSize(10, 10));
    item->setMasterId(QUuid::createUuid());
    item->setMediaFile(MediaFile(FilePathString(folder, name)));
    return item;
}

void deliverEvents()
{
    // Keeps going for the full 50 ms instead of stopping at the first event, so work posted by a
    // handler is run too.
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < 50)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
}

TEST(MediaItemsPool, WithoutACatalogOneListAnswersEveryFolder)
{
    // Static because QCoreApplication keeps references to argc and argv for its whole life.
    static int argc = 1;
    static char name[] = "FrameworkMediaItems_tests";
    static char* argv[] = { name, nullptr };
    if (!QCoreApplication::instance())
        new QCoreApplication(argc, argv);
    MediaItemsPool facade(QStringLiteral("Default"));
    ASSERT_TRUE(facade.pool());
    ASSERT_TRUE(AbstractMediaItemsPoolPrivate::hasNoDatabase());
    MediaList added;
    QObject::connect(&facade, &MediaItemsPool::mediaItemAdded, [&](MediaItemPtr mi) { added << mi; });
    EXPECT_TRUE(facade.watchAllMediaItems().isEmpty());
    const MediaItemPtr first = copyIn(QStringLiteral("/a/"), QStringLiteral("1.jpg"));
    const MediaItemPtr second = copyIn(QStringLiteral("/b/"), QStringLiteral("2.jpg"));
    facade.pool()->addVirtualCopies(nullptr, { first, second });
    deliverEvents();
    EXPECT_EQ(added, (MediaList { first, second }));
    bool more = true;
    EXPECT_EQ(facade.folderMediaItems(QStringLiteral("/elsewhere/"), false, &more), (MediaList { first, second }));
    EXPECT_FALSE(more);
    // An empty folder asks nothing and leaves the flag alone.
    more = true;
    EXPECT_TRUE(facade.folderMediaItems(QString(), false, &more).isEmpty());
    EXPECT_TRUE(more);
    // Operations that need a catalog answer nothing.
    EXPECT_TRUE(facade.loadFolder(QStringLiteral("/a/"), false));
    EXPECT_EQ(facade.pool()->moveVirtualPath(VirtualPath(VirtualPath::KeywordScheme, QStringList { "a" }),
                                                VirtualPath(VirtualPath::KeywordScheme, QStringList { "b" })), nullptr);
    EXPECT_FALSE(facade.pool()->containsHash(QUuid::createUuid()));
    // Starts as true so that the false below proves the call wrote it.
    more = true;
    EXPECT_TRUE(facade.searchMediaItems(SearchTextParser(QStringLiteral("beach")),
                                        VirtualPath::parseFolder(QStringLiteral("/a/")), true, &more).isEmpty());
    EXPECT_FALSE(more);
    // The debugging checks reach the pool, which has no records to check.
    EXPECT_TRUE(facade.checkPoolConsistency(QStringLiteral("/a/")));
    EXPECT_TRUE(facade.checkPoolVsFS(QStringLiteral("/a/")));
    EXPECT_TRUE(facade.checkPoolVsFSVsDB(QStringLiteral("/a/")));
    EXPECT_EQ(facade.folderMediaItems(QStringLiteral("/a/"), false, &more), (MediaList { first, second }));
    // Every facade shares the one pool of the process.
    EXPECT_EQ(MediaItemsPool::instance()->pool(), facade.pool());
}

TEST(MediaItemsPool, ExtensionsKeepTheirDot)
{
    EXPECT_EQ(extractExt(QStringLiteral("abcdef.xyz")), QStringLiteral(".xyz"));
    EXPECT_EQ(extractExt(QStringLiteral("a.b.tar")), QStringLiteral(".tar"));
    EXPECT_TRUE(extractExt(QStringLiteral("abcdef")).isEmpty());
}

} // namespace
