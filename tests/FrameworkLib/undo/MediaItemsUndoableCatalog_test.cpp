// Keyword changes undone and redone through the catalog-wide undo over a real
// catalog in a temporary home: after each step the catalog rows of the items
// hold the keywords the step says.
#include "WaitFor.h"
#include "DBIdProvider.h"
#include "DBManager.h"
#include "DBOp.h"
#include "DBOpsBuffer.h"
#include "ImageMediaItem.h"
#include "MediaItemPropertyID.h"
#include "MediaItemsPoolPrivate.h"
#include "MediaItemsUndoable.h"
#include "MediaItemsUpdaterPrivate.h"
#include "MediaItemsWatcher.h"
#include "ProductFolders.h"
#include "TemporaryHome.h"
#include "Undoer.h"
#include "UndoTestApplication.h"

#include <QDir>
#include <QElapsedTimer>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QThread>

#include <gtest/gtest.h>

#include <functional>

namespace {

// SetUp and TearDown delete this folder recursively, so the temporary home made in SetUpTestSuite
// has to be in place before anything here runs.
QString catalogFolder()
{
    return QDir(defaultProductDataFolder()).filePath(QStringLiteral("db"));
}

// The encoded texts of the paths the catalog links to each edit, by edit id
// (every edit listed, also one without paths).
QHash<QUuid, QString> cachedPaths()
{
    // A fresh connection name per call keeps this reader apart from other connections; addDatabase
    // would replace one that already had the name.
    const QString name = QUuid::createUuid().toString();
    QHash<QUuid, QString> out;
    {
        // The inner block ends the lives of the query and the database handle before
        // removeDatabase, which must not run while either still uses the connection.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(QDir(catalogFolder()).filePath(QStringLiteral("lumivane.db")));
        if (db.open()) {
            QSqlQuery query(db);
            const QString extra = QDir(catalogFolder()).filePath(QStringLiteral("extra.db"));
            // The path texts sit in a second database file, so it is attached to this connection
            // for the join below.
            query.exec(QStringLiteral("ATTACH DATABASE '%1' AS extra").arg(extra));
            // The left joins keep edits without any path: their group_concat is NULL and becomes
            // an empty text. An edit with two paths gives one row with both texts, separated by a
            // space.
            if (query.exec(QStringLiteral("SELECT E.Id, group_concat(P.Path, ' ') FROM Edits E "
                                          "LEFT JOIN VirtualPathEdits L ON L.EditId = E.Id "
                                          "LEFT JOIN extra.VirtualPaths P ON P.Id = L.VirtualPathId GROUP BY E.Id"))) {
                // If opening or querying fails, the hash stays empty, which a polling caller sees
                // as rows that are not there yet.
                while (query.next())
                    out.insert(QUuid(query.value(0).toString()), query.value(1).toString());
            }
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
    return out;
}

// The edit time the catalog holds for an edit; invalid when it holds none.
QDateTime catalogEditTime(const QUuid& id)
{
    const QString name = QUuid::createUuid().toString();
    QDateTime time;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(QDir(catalogFolder()).filePath(QStringLiteral("lumivane.db")));
        if (db.open()) {
            QSqlQuery query(db);
            query.prepare(QStringLiteral("SELECT EditTime FROM Edits WHERE Id = ?"));
            query.addBindValue(id.toString());
            // A missing row and a NULL time both leave the result invalid, so callers can't tell
            // them apart.
            if (query.exec() && query.next() && !query.value(0).isNull())
                time = QDateTime::fromString(query.value(0).toString(), Qt::ISODateWithMs).toUTC();
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
    return time;
}

// The item is its own master, as an original image is, and gets a random id and file hash, so
// items made with the same name are still distinct.
std::shared_ptr<ImageMediaItem> makeItem(const QString& folder, const QString& name)
{
    auto item = std::make_shared<ImageMediaItem>(QUuid::createUuid(), 1, 1, QSize(600, 400));
    item->setMasterId(item->id());
    MediaFile file(FilePathString(folder, name));
    file.setFileType(1);
    file.setLastModified(QDateTime(QDate(2026, 3, 1), QTime(10, 0), Qt::UTC));
    file.setHash(QUuid::createUuid());
    file.setFileSize(1000);
    item->setMediaFile(file);
    item->setFolder(folder);
    item->setFileName(name);
    return item;
}

// The undoable records changes of origin 2, so an empty handler with that origin is enough to make
// a change count as a user's edit.
struct ItemModelStandIn : MediaItemHandler<2>
{
};

// Each test gets a new catalog and its own pool reference; the application and the home are shared
// by the whole suite.
class CatalogUndo : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        ensureUndoTestApplication();
        // Being a function-local static, the home outlives every test of the suite and goes only
        // at process exit.
        static TemporaryHome home;
    }

    void SetUp() override
    {
        // Clears what an aborted earlier run may have left, so that seeding starts from an empty
        // catalog.
        QDir(catalogFolder()).removeRecursively();
        ASSERT_TRUE(DBManager::initialize(DBManager::WaitForThreads));
        m_pool = std::dynamic_pointer_cast<MediaItemsPoolPrivate>(AbstractMediaItemsPoolPrivate::instance());
        ASSERT_TRUE(m_pool);
        m_pool->setPendingUpdatesInterval(50);
    }

    void TearDown() override
    {
        // The order matters: the pool reference is dropped before the manager shuts down, and the
        // files are removed only after the shutdown.
        m_pool.reset();
        DBManager::shutdown();
        QDir(catalogFolder()).removeRecursively();
    }

    void seed(const MediaList& items)
    {
        DBIdProvider ids;
        DBOpsBuffer buffer(ids);
        buffer.queueChange(DBOpAdd, items);
        // Queuing does not mean written, so the rows are polled until every id appears. A failed
        // assertion here leaves only this helper; the test body goes on and meets the failure in
        // its own check of the loaded count.
        ASSERT_TRUE(waitFor([&] {
            const QHash<QUuid, QString> rows = cachedPaths();
            for (const MediaItemPtr& item : items)
                if (!rows.contains(item->id()))
                    return false;
            return true;
        }));
    }

    MediaList load(const QString& folder)
    {
        auto* watcher = new MediaItemsWatcher(MediaItemsWatcher::PathLoad);
        MediaList items;
        bool finished = false;
        // Batches are appended in the order they arrive, and the one with more == false ends the
        // wait. The connection is made before the request so that no batch can be missed.
        QObject::connect(watcher, &MediaItemsWatcher::virtualPathLoaded, [&](VirtualPath, bool, MediaList mis, bool more) {
            items += mis;
            finished = !more;
        });
        const auto answer = m_pool->folderMediaItems(folder, false, false, watcher);
        // A false second value means the list was complete at once and no signal is waited for.
        if (!answer.second)
            return answer.first;
        EXPECT_TRUE(waitFor([&] { return finished; }));
        return items;
    }

    // Waits until every item's cached paths hold the keyword (or none do).
    bool catalogShows(const MediaList& items, const QString& keyword, bool present)
    {
        // The pool's held updates are flushed first; the polling then covers the time until the
        // rows can be read. An item without a row yields an empty text and so counts as not having
        // the keyword.
        m_pool->waitForFlush(5000);
        return waitFor([&] {
            const QHash<QUuid, QString> rows = cachedPaths();
            for (const MediaItemPtr& item : items)
                if (rows.value(item->id()).contains(keyword) != present)
                    return false;
            return true;
        }, 5000);
    }

    std::shared_ptr<MediaItemsPoolPrivate> m_pool;
};

} // namespace

TEST_F(CatalogUndo, AKeywordAssignedToItemsIsUndoneAndRedoneInTheCatalog)
{
    seed({ makeItem("/k/", "1.jpg"), makeItem("/k/", "2.jpg"), makeItem("/k/", "3.jpg") });
    // The test goes on with the items the pool loaded, not with the seeded objects, because the
    // pool follows changes to its own items.
    const MediaList items = load("/k/");
    ASSERT_EQ(items.size(), 3);
    // Two items get the keyword; the third, at index 2, is the control that no step may touch.
    const MediaList assigned = items.mid(0, 2);

    Undoer undoer;
    MediaItemsUndoable undoable;
    undoer.registerUndoable(&undoable);
    ItemModelStandIn model;
    // This text serves twice: it builds the keyword path, and it is searched for in the catalog's
    // path texts, so it has to be in the encoded form stored there.
    const QString rome = QStringLiteral("kywd:||Travel|Rome|");
    const KeywordPaths keywords { VirtualPath(rome) };
    for (const MediaItemPtr& item : assigned)
        MediaItemsUpdaterPrivate::updateMediaItemProperty(&model, item, MPR_Keywords, QVariant::fromValue(keywords));
    // Both item changes fall into this one commit, so a single undo has to take the keyword from
    // both.
    ASSERT_TRUE(undoer.commit(undoable.id()));
    EXPECT_TRUE(catalogShows(assigned, rome, true));

    // The second of slack keeps the comparison true even if a stored time has lost its
    // milliseconds.
    const QDateTime beforeUndo = QDateTime::currentDateTimeUtc().addSecs(-1);
    ASSERT_TRUE(undoer.undo());
    EXPECT_EQ(undoer.lastMessage(), QStringLiteral("image keywords change"));
    EXPECT_TRUE(catalogShows(assigned, rome, false));
    EXPECT_TRUE(assigned.first()->virtualPaths().keywords().isEmpty());
    // The undo is an edit of its items: their sidecars are owed it.
    for (const MediaItemPtr& item : assigned)
        EXPECT_GE(catalogEditTime(item->id()), beforeUndo);
    // The control item was seeded without an edit time; an invalid time shows that the undo did
    // not stamp it.
    EXPECT_FALSE(catalogEditTime(items.at(2)->id()).isValid());

    ASSERT_TRUE(undoer.redo());
    EXPECT_TRUE(catalogShows(assigned, rome, true));
    // The third item was never part of the step.
    EXPECT_FALSE(cachedPaths().value(items.at(2)->id()).contains(rome));
}
