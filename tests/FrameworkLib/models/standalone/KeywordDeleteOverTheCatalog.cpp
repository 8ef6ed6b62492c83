// Keywords deleted over a real catalog in a temporary home, with images
// that the pool has not read yet, and the deletes undone and redone: the
// images get the keyword and the keywords below it back, in the catalog and
// in memory. A delete the catalog cannot carry out changes nothing and is
// reported. Its own program, since the media items pool of a process is
// made once.
#include "CatalogMemberships.h"
#include "DBManager.h"
#include "KeywordManager.h"
#include "MediaItemsPoolPrivate.h"
#include "TemporaryHome.h"
#include "TestItems.h"
#include "Undoer.h"
#include "VirtualPathsPoolPrivate.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

bool held(const VirtualPath& path)
{
    return VirtualPathsPoolPrivate::contains(path, VirtualPathsPoolPrivate::allPathsPresetId());
}

// "file path" for the paths the pool's own items of the folder carry.
QStringList memoryMemberships(AbstractMediaItemsPoolPrivate& pool)
{
    QStringList rows;
    for (const MediaItemPtr& item : pool.folderMediaItems(QStringLiteral("/k/"), false, false, nullptr).first) {
        for (const VirtualPath& path : item->virtualPaths().toList())
            rows << item->filePath().fileName() + QLatin1Char(' ') + path.toString();
    }
    rows.sort();
    return rows;
}

} // namespace

TEST(KeywordDeleteOverTheCatalog, UndoPutsTheImagesBackAndAFailedDeleteChangesNothing)
{
    TemporaryHome home;
    QTemporaryDir folder;
    ASSERT_TRUE(DBManager::initialize(DBManager::NoMediaItemsPool | DBManager::WaitForThreads));
    const MediaList items { makeItem("/k/", "1.jpg", { kw("trees") }), makeItem("/k/", "2.jpg", { kw("trees|oak"), kw("keep") }),
                            makeItem("/k/", "3.jpg", { kw("keep") }) };
    ASSERT_TRUE(seedCatalog(items));
    const QStringList before { "1.jpg kywd:||trees|", "2.jpg kywd:||keep|", "2.jpg kywd:||trees|oak|", "3.jpg kywd:||keep|" };
    ASSERT_EQ(catalogMemberships(items), before);
    const auto pool = AbstractMediaItemsPoolPrivate::instance(DBManager::mediaItemsPoolThread());
    ASSERT_TRUE(pool);
    // The pool has read what it reads at start before the catalog is broken below.
    ASSERT_TRUE(pool->waitForFlush(5000));
    {
        KeywordManager manager(folder.path(), nullptr);
        Undoer undoer;
        undoer.registerUndoable(&manager);
        QObject::connect(&manager, &KeywordManager::undoableChanged, &undoer, &Undoer::commit);
        QStringList failures;
        QObject::connect(&manager, &KeywordManager::keywordOperationFailed,
                         [&](const QString& message) { failures << message; });
        manager.createKeywords({ kw("trees"), kw("keep") });
        ASSERT_TRUE(waitFor([] { return held(kw("trees")) && held(kw("keep")); }));
        const int steps = undoer.undoCount();

        // The catalog cannot read the keyword's images: nothing is deleted,
        // no step is recorded, and the user is told.
        ASSERT_TRUE(execOnExtraCatalog({ QStringLiteral("ALTER TABLE VirtualPaths RENAME TO VirtualPathsAside") }));
        manager.deleteKeyword(kw("trees"));
        ASSERT_TRUE(waitFor([&] { return !failures.isEmpty(); }));
        EXPECT_TRUE(failures.first().contains(QStringLiteral("could not be deleted"))) << failures.first().toStdString();
        ASSERT_TRUE(execOnExtraCatalog({ QStringLiteral("ALTER TABLE VirtualPathsAside RENAME TO VirtualPaths") }));
        EXPECT_EQ(undoer.undoCount(), steps);
        EXPECT_TRUE(held(kw("trees")));
        ASSERT_TRUE(pool->waitForFlush(5000));
        EXPECT_EQ(catalogMemberships(items), before);
        failures.clear();

        // The images of the keyword and of the keyword below it are read
        // from the catalog for the delete and lose both.
        manager.deleteKeyword(kw("trees"));
        ASSERT_TRUE(waitFor([&] { return undoer.undoCount() == steps + 1; }));
        EXPECT_FALSE(held(kw("trees")));
        const QStringList after { "2.jpg kywd:||keep|", "3.jpg kywd:||keep|" };
        EXPECT_EQ(memoryMemberships(*pool), after);
        ASSERT_TRUE(pool->waitForFlush(5000));
        EXPECT_TRUE(waitFor([&] { return catalogMemberships(items) == after; })) << catalogMemberships(items).join(", ").toStdString();

        // Undo: the keywords are back, on the images that held them.
        ASSERT_TRUE(undoer.undo());
        EXPECT_TRUE(waitFor([&] { return memoryMemberships(*pool) == before; })) << memoryMemberships(*pool).join(", ").toStdString();
        // The library takes them back on its own turns.
        EXPECT_TRUE(waitFor([] { return held(kw("trees")) && held(kw("trees|oak")); }));
        ASSERT_TRUE(pool->waitForFlush(5000));
        EXPECT_TRUE(waitFor([&] { return catalogMemberships(items) == before; })) << catalogMemberships(items).join(", ").toStdString();

        // Redo takes them again; a second undo brings them back again.
        ASSERT_TRUE(undoer.redo());
        EXPECT_TRUE(waitFor([&] { return memoryMemberships(*pool) == after; })) << memoryMemberships(*pool).join(", ").toStdString();
        EXPECT_TRUE(waitFor([] { return !held(kw("trees")); }));
        ASSERT_TRUE(undoer.undo());
        EXPECT_TRUE(waitFor([&] { return memoryMemberships(*pool) == before; })) << memoryMemberships(*pool).join(", ").toStdString();
        ASSERT_TRUE(pool->waitForFlush(5000));
        EXPECT_TRUE(waitFor([&] { return catalogMemberships(items) == before; })) << catalogMemberships(items).join(", ").toStdString();
        EXPECT_TRUE(failures.isEmpty()) << failures.join('\n').toStdString();
    }
    DBManager::shutdown();
}
