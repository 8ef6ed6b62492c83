// A pool made without the catalog lasts only while something uses it: a
// window opened after the last user went starts from none of its items,
// and a catalog opened then gets a pool over the catalog. Its own program,
// since the pool of a process is made once.
#include "DBManager.h"
#include "ImageMediaItem.h"
#include "MediaFile.h"
#include "MediaItemsPool.h"
#include "MediaItemsPoolPrivate.h"
#include "TemporaryHome.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <gtest/gtest.h>

namespace {

void turnEvents()
{
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < 30)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
}

} // namespace

TEST(ProcessPool, APoolWithoutTheCatalogGoesWithItsLastUser)
{
    int argc = 1;
    char name[] = "FrameworkPool_APoolWithoutTheCatalogGoesWithItsLastUser";
    char* argv[] = { name, nullptr };
    QCoreApplication app(argc, argv);
    TemporaryHome home;

    {
        MediaItemsPool first(QStringLiteral("Default"));
        ASSERT_TRUE(first.pool());
        EXPECT_TRUE(AbstractMediaItemsPoolPrivate::hasNoDatabase());
        auto item = std::make_shared<ImageMediaItem>(QUuid::createUuid(), 1, 1, QSize(40, 30));
        item->setMediaFile(MediaFile(FilePathString(QStringLiteral("/earlier/"), QStringLiteral("a.jpg"))));
        item->setFilled(true);
        first.pool()->addVirtualCopies(nullptr, { item });
        turnEvents();
        EXPECT_EQ(first.watchAllMediaItems().size(), 1);
        // A second user while the first is there shares its pool.
        MediaItemsPool second(QStringLiteral("Default"));
        EXPECT_EQ(second.pool(), first.pool());
    }
    turnEvents();
    {
        MediaItemsPool later(QStringLiteral("Default"));
        ASSERT_TRUE(later.pool());
        EXPECT_TRUE(later.watchAllMediaItems().isEmpty());
    }
    turnEvents();

    ASSERT_TRUE(DBManager::initialize(DBManager::WaitForThreads));
    EXPECT_FALSE(AbstractMediaItemsPoolPrivate::hasNoDatabase());
    MediaItemsPool overTheCatalog(QStringLiteral("Default"));
    EXPECT_TRUE(dynamic_cast<MediaItemsPoolPrivate*>(overTheCatalog.pool().get()));
    DBManager::shutdown();
}
