// Plain collections created, renamed and deleted over a real catalog in a
// temporary home, each a step of the catalog-wide undo recorded when the
// catalog reports success, then undone and redone; images that the pool has
// not read yet follow the rename and come back with an undone delete. Its
// own program, since the media items pool of a process is made once.
#include "CatalogMemberships.h"
#include "CollectionManager.h"
#include "DBManager.h"
#include "MediaItemsPoolPrivate.h"
#include "TestItems.h"
#include "TemporaryHome.h"
#include "Undoer.h"
#include "VirtualPathsPoolPrivate.h"
#include "WaitFor.h"

#include <QCoreApplication>
#include <QTemporaryDir>

#include <gtest/gtest.h>


namespace {

QString lastStep(const Undoer& undoer, const QUuid& id)
{
    const UndoStateFragment fragment = undoer.redoStack().last().fragments.value(id);
    return fragment ? fragment->info : QString();
}

} // namespace

TEST(CollectionsOverTheCatalog, CreateRenameAndDeleteAreUndoneAndRedone)
{
    TemporaryHome home;
    QTemporaryDir folder;
    ASSERT_TRUE(DBManager::initialize(DBManager::NoMediaItemsPool | DBManager::WaitForThreads));
    const MediaList items { makeItem("/c/", "1.jpg", { coll("A|B") }), makeItem("/c/", "2.jpg", { coll("A"), kw("keep") }) };
    ASSERT_TRUE(seedCatalog(items));
    const auto pool = AbstractMediaItemsPoolPrivate::instance(DBManager::mediaItemsPoolThread());
    ASSERT_TRUE(pool);
    const auto memberships = [&] {
        pool->waitForFlush(5000);
        return catalogMemberships(items);
    };
    // The catalog's collections reach the store as the pool starts.
    ASSERT_TRUE(waitFor([] { return heldCollections() == QStringList { "A", "A|B" }; })) << heldCollections().join(' ').toStdString();
    {
        CollectionManager manager(folder.path(), nullptr);
        Undoer undoer;
        undoer.registerUndoable(&manager);
        QObject::connect(&manager, &CollectionManager::undoableChanged, &undoer, &Undoer::commit);
        QStringList notices;
        QObject::connect(&manager, &CollectionManager::notificationRequested,
                         [&](const QString& message) { notices << message; });

        // Creating a collection the catalog has already makes nothing to undo.
        manager.addCollection(coll("A|B"));
        EXPECT_EQ(undoer.undoCount(), 0);
        manager.addCollection(coll("N"));
        EXPECT_EQ(heldCollections(), (QStringList { "A", "A|B", "N" }));
        EXPECT_EQ(undoer.undoCount(), 1);
        EXPECT_EQ(lastStep(undoer, manager.id()), QStringLiteral("create collection"));
        manager.setQuickCollection(coll("A"));

        // The images, not in memory yet, follow the rename.
        manager.moveCollection(coll("A"), coll("C"));
        // The step comes when the catalog has moved it.
        EXPECT_EQ(undoer.undoCount(), 1);
        ASSERT_TRUE(waitFor([&] { return undoer.undoCount() == 2; }));
        EXPECT_EQ(heldCollections(), (QStringList { "C", "C|B", "N" }));
        EXPECT_EQ(manager.quickCollection(), coll("C"));
        EXPECT_EQ(lastStep(undoer, manager.id()), QStringLiteral("rename collection"));
        const QStringList renamed { "1.jpg coll:||C|B|", "2.jpg coll:||C|", "2.jpg kywd:||keep|" };
        EXPECT_TRUE(waitFor([&] { return memberships() == renamed; })) << memberships().join(", ").toStdString();

        // A move into the collection's own branch is refused before it starts.
        manager.moveCollection(coll("C"), coll("C|B|D"));
        QCoreApplication::processEvents();
        EXPECT_EQ(undoer.undoCount(), 2);
        EXPECT_EQ(heldCollections(), (QStringList { "C", "C|B", "N" }));

        manager.deleteCollection(coll("C"));
        ASSERT_TRUE(waitFor([&] { return undoer.undoCount() == 3; }));
        EXPECT_EQ(heldCollections(), (QStringList { "N" }));
        EXPECT_EQ(manager.quickCollection(), manager.defaultQuickCollection());
        EXPECT_EQ(lastStep(undoer, manager.id()), QStringLiteral("delete collection"));
        const QStringList deleted { "2.jpg kywd:||keep|" };
        EXPECT_TRUE(waitFor([&] { return memberships() == deleted; })) << memberships().join(", ").toStdString();

        // Back through every step, then forward again.
        notices.clear();
        ASSERT_TRUE(undoer.undo());
        EXPECT_EQ(heldCollections(), (QStringList { "C", "C|B", "N" }));
        EXPECT_EQ(manager.quickCollection(), coll("C"));
        // The images it held are back in it and in the collection below it.
        EXPECT_TRUE(waitFor([&] { return memberships() == renamed; })) << memberships().join(", ").toStdString();
        EXPECT_TRUE(notices.isEmpty()) << notices.join('\n').toStdString();
        // A redone delete takes them again, and its undo puts them back again.
        ASSERT_TRUE(undoer.redo());
        EXPECT_TRUE(waitFor([&] { return memberships() == deleted; })) << memberships().join(", ").toStdString();
        EXPECT_EQ(heldCollections(), (QStringList { "N" }));
        ASSERT_TRUE(undoer.undo());
        EXPECT_TRUE(waitFor([&] { return memberships() == renamed; })) << memberships().join(", ").toStdString();
        EXPECT_EQ(heldCollections(), (QStringList { "C", "C|B", "N" }));
        ASSERT_TRUE(undoer.undo());
        EXPECT_TRUE(waitFor([] { return heldCollections() == QStringList { "A", "A|B", "N" }; })) << heldCollections().join(' ').toStdString();
        EXPECT_TRUE(waitFor([&] { return memberships() == QStringList { "1.jpg coll:||A|B|", "2.jpg coll:||A|", "2.jpg kywd:||keep|" }; }))
            << memberships().join(", ").toStdString();
        ASSERT_TRUE(undoer.undo());
        EXPECT_TRUE(waitFor([] { return heldCollections() == QStringList { "A", "A|B" }; })) << heldCollections().join(' ').toStdString();
        EXPECT_EQ(undoer.undoCount(), 0);

        ASSERT_TRUE(undoer.redo());
        EXPECT_EQ(heldCollections(), (QStringList { "A", "A|B", "N" }));
        ASSERT_TRUE(undoer.redo());
        EXPECT_TRUE(waitFor([] { return heldCollections() == QStringList { "C", "C|B", "N" }; })) << heldCollections().join(' ').toStdString();
        ASSERT_TRUE(undoer.redo());
        EXPECT_TRUE(waitFor([] { return heldCollections() == QStringList { "N" }; })) << heldCollections().join(' ').toStdString();
        // Replaying recorded no steps of its own.
        EXPECT_EQ(undoer.undoCount(), 3);
        EXPECT_EQ(undoer.redoCount(), 0);
    }
    DBManager::shutdown();
}
