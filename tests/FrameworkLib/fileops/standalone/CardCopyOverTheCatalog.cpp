// A copy from a card over a real catalog in a temporary home: the copy
// first empties "Last Copy From Card", so that the images an earlier copy
// put there leave it while their other collections stay. Its own program,
// since the media items pool of a process is made once.
#include "CatalogMemberships.h"
#include "CollectionManager.h"
#include "DBManager.h"
#include "FileBatch.h"
#include "FileBatchController.h"
#include "FileManager.h"
#include "MediaItemsPoolPrivate.h"
#include "TemporaryHome.h"
#include "TestFiles.h"
#include "TestItems.h"
#include "WaitFor.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

TEST(CardCopyOverTheCatalog, TheCopyEmptiesLastCopyFromCardFirst)
{
    TemporaryHome home;
    QTemporaryDir dir;
    ASSERT_TRUE(DBManager::initialize(DBManager::NoMediaItemsPool | DBManager::WaitForThreads));
    const MediaList earlier { makeItem("/earlier/", "1.jpg", { coll("Last Copy From Card"), coll("Trip") }),
                              makeItem("/earlier/", "2.jpg", { coll("Last Copy From Card") }) };
    ASSERT_TRUE(seedCatalog(earlier));
    const auto pool = AbstractMediaItemsPoolPrivate::instance(DBManager::mediaItemsPoolThread());
    ASSERT_TRUE(pool);
    const auto memberships = [&] {
        pool->waitForFlush(5000);
        return catalogMemberships(earlier);
    };
    ASSERT_TRUE(waitFor([] { return heldCollections() == QStringList { "Last Copy From Card", "Trip" }; }))
        << heldCollections().join(' ').toStdString();
    {
        FileManager files(FileOpAllKinds, nullptr);
        CollectionManager collections(dir.path() + "/storage", nullptr);
        const VirtualPath lastCopy = collections.lastCopyFromCardCollection();
        ASSERT_EQ(lastCopy, coll("Last Copy From Card"));
        ASSERT_TRUE(collections.containsCollection(lastCopy));

        writeFile(dir.path() + "/card/DCIM/100CANON/IMG_7.JPG", "seven");
        QDir().mkpath(dir.path() + "/photos");
        auto batch = std::make_shared<FileBatch>(QList<QFileInfo> { QFileInfo(dir.path() + "/card/DCIM/100CANON") });
        batch->destinationSettings.setBaseLocation(DestinationSettings::DestinationOtherLocation);
        batch->destinationSettings.setDestinationPath(dir.path() + "/photos");
        batch->setIncremental(false);
        FileBatchController controller(batch, &collections);
        EXPECT_TRUE(controller.copyFromCard(nullptr, nullptr));
        ASSERT_TRUE(waitFor([] { return !FileManager::hasActiveOperations(); }));
        EXPECT_EQ(readFile(dir.path() + "/photos/IMG_7.JPG"), "seven");

        EXPECT_TRUE(waitFor([&] { return !collections.containsCollection(lastCopy); }));
        EXPECT_EQ(heldCollections(), QStringList { "Trip" });
        EXPECT_TRUE(waitFor([&] { return memberships() == QStringList { "1.jpg coll:||Trip|" }; }))
            << memberships().join(", ").toStdString();

        // With nothing left to empty the next copy goes ahead all the same.
        ASSERT_TRUE(QFile::remove(dir.path() + "/card/DCIM/100CANON/IMG_7.JPG"));
        writeFile(dir.path() + "/card/DCIM/100CANON/IMG_8.JPG", "eight");
        FileBatchController next(batch, &collections);
        EXPECT_TRUE(next.copyFromCard(nullptr, nullptr));
        ASSERT_TRUE(waitFor([] { return !FileManager::hasActiveOperations(); }));
        EXPECT_EQ(readFile(dir.path() + "/photos/IMG_8.JPG"), "eight");
        EXPECT_EQ(heldCollections(), QStringList { "Trip" });
    }
    DBManager::shutdown();
}
