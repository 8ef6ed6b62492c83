// A catalog closed and opened again without its pool being made at the
// opening (a program that leaves it to its first user): a collection edit
// that makes the pool over the opening is of that opening, and is answered
// as done, not as an edit of the closed one. Its own program, since the pool
// of a process is made with its first catalog.
#include "AbstractMediaItemsPoolPrivate.h"
#include "CatalogMemberships.h"
#include "CollectionsPool.h"
#include "DBManager.h"
#include "TemporaryHome.h"
#include "TestItems.h"
#include "WaitFor.h"

#include <QCoreApplication>
#include <QHash>

#include <gtest/gtest.h>

TEST(CollectionEditOfTheOpenCatalog, IsAnsweredAsDoneWhenItMakesTheOpeningsPool)
{
    int argc = 1;
    char name[] = "FrameworkPool_ACollectionEditMakesThePoolOfTheOpenCatalog";
    char* argv[] = { name, nullptr };
    QCoreApplication app(argc, argv);
    TemporaryHome home;
    AbstractMediaItemsPoolPrivate::setCatalogRequired(true);
    // Made before any catalog: it holds no pool yet.
    CollectionsPool collections;
    QHash<QUuid, QString> answers;
    QObject::connect(&collections, &CollectionsPool::collectionDeleted,
                     [&](QUuid id, VirtualPath) { answers[id] = "done"; });
    QObject::connect(&collections, &CollectionsPool::collectionDeleteFailed,
                     [&](QUuid id, VirtualPath) { answers[id] = "failed"; });
    QObject::connect(&collections, &CollectionsPool::collectionEditOfClosedCatalog,
                     [&](QUuid id) { answers[id] = "catalog closed"; });

    ASSERT_TRUE(DBManager::initialize(DBManager::NoMediaItemsPool | DBManager::WaitForThreads));
    const MediaItemPtr item = makeItem("/c/", "a.jpg", { coll("shared"), coll("kept") });
    ASSERT_TRUE(seedCatalog({ item }));
    AbstractMediaItemsPoolPrivate::Ptr pool = AbstractMediaItemsPoolPrivate::instance(DBManager::mediaItemsPoolThread());
    ASSERT_TRUE(pool);
    DBManager::shutdown();
    pool.reset();

    // The same catalog opened again; the edit asks for its pool first.
    ASSERT_TRUE(DBManager::initialize(DBManager::NoMediaItemsPool | DBManager::WaitForThreads));
    const QUuid sent = collections.deleteVirtualPath(coll("shared"));
    ASSERT_FALSE(sent.isNull());
    ASSERT_TRUE(waitFor([&] { return answers.contains(sent); }));
    EXPECT_EQ(answers.value(sent).toStdString(), "done");
    EXPECT_TRUE(waitFor([&] { return !VirtualPathsPoolPrivate::contains(coll("shared"), QString()); }));
    // Closing writes what still waits.
    DBManager::shutdown();
    EXPECT_EQ(catalogMemberships({ item }).join(';').toStdString(), "a.jpg coll:||kept|");
}
