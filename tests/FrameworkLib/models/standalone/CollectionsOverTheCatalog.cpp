// Plain collections created, renamed and deleted over a real catalog in a
// temporary home, each a step of the catalog-wide undo recorded when the
// catalog reports success, then undone and redone. Its own program, since
// the media items pool of a process is made once.
#include "CollectionManager.h"
#include "DBManager.h"
#include "TemporaryHome.h"
#include "Undoer.h"
#include "VirtualPathsPoolPrivate.h"
#include "WaitFor.h"

#include <QCoreApplication>
#include <QTemporaryDir>

#include <gtest/gtest.h>


namespace {

VirtualPath coll(const char* levels)
{
    return VirtualPath(VirtualPath::CollectionScheme, QString::fromUtf8(levels).split(QLatin1Char('|')));
}

QStringList held()
{
    QStringList texts;
    for (const VirtualPath& path : VirtualPathsPoolPrivate::paths(VirtualPath::CollectionScheme, QString()))
        texts << path.fragments().join(QLatin1Char('|'));
    return texts;
}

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
    ASSERT_TRUE(DBManager::initialize(DBManager::WaitForThreads));
    {
        CollectionManager manager(folder.path(), nullptr);
        Undoer undoer;
        undoer.registerUndoable(&manager);
        QObject::connect(&manager, &CollectionManager::undoableChanged, &undoer, &Undoer::commit);
        QStringList notices;
        QObject::connect(&manager, &CollectionManager::notificationRequested,
                         [&](const QString& message) { notices << message; });

        manager.addCollection(coll("A|B"));
        EXPECT_EQ(held(), (QStringList { "A", "A|B" }));
        EXPECT_EQ(lastStep(undoer, manager.id()), QStringLiteral("create collection"));
        manager.setQuickCollection(coll("A"));

        manager.moveCollection(coll("A"), coll("C"));
        // The step comes when the catalog has moved it.
        EXPECT_EQ(undoer.undoCount(), 1);
        ASSERT_TRUE(waitFor([&] { return undoer.undoCount() == 2; }));
        EXPECT_EQ(held(), (QStringList { "C", "C|B" }));
        EXPECT_EQ(manager.quickCollection(), coll("C"));
        EXPECT_EQ(lastStep(undoer, manager.id()), QStringLiteral("rename collection"));

        // A move into the collection's own branch is refused before it starts.
        manager.moveCollection(coll("C"), coll("C|B|D"));
        QCoreApplication::processEvents();
        EXPECT_EQ(undoer.undoCount(), 2);
        EXPECT_EQ(held(), (QStringList { "C", "C|B" }));

        manager.deleteCollection(coll("C"));
        ASSERT_TRUE(waitFor([&] { return undoer.undoCount() == 3; }));
        EXPECT_TRUE(held().isEmpty());
        EXPECT_EQ(manager.quickCollection(), manager.defaultQuickCollection());
        EXPECT_EQ(lastStep(undoer, manager.id()), QStringLiteral("delete collection"));

        // Back through every step, then forward again.
        notices.clear();
        ASSERT_TRUE(undoer.undo());
        EXPECT_EQ(held(), (QStringList { "C", "C|B" }));
        EXPECT_EQ(manager.quickCollection(), coll("C"));
        // The images it held do not come back with it, and the user is told.
        ASSERT_EQ(notices.size(), 1);
        EXPECT_TRUE(notices.first().contains(QStringLiteral("not the images"))) << notices.first().toStdString();
        ASSERT_TRUE(undoer.undo());
        EXPECT_TRUE(waitFor([] { return held() == QStringList { "A", "A|B" }; })) << held().join(' ').toStdString();
        ASSERT_TRUE(undoer.undo());
        EXPECT_TRUE(waitFor([] { return held().isEmpty(); })) << held().join(' ').toStdString();
        EXPECT_EQ(undoer.undoCount(), 0);

        ASSERT_TRUE(undoer.redo());
        EXPECT_EQ(held(), (QStringList { "A", "A|B" }));
        ASSERT_TRUE(undoer.redo());
        EXPECT_TRUE(waitFor([] { return held() == QStringList { "C", "C|B" }; })) << held().join(' ').toStdString();
        ASSERT_TRUE(undoer.redo());
        EXPECT_TRUE(waitFor([] { return held().isEmpty(); })) << held().join(' ').toStdString();
        // Replaying recorded no steps of its own.
        EXPECT_EQ(undoer.undoCount(), 3);
        EXPECT_EQ(undoer.redoCount(), 0);
    }
    DBManager::shutdown();
}
