// Several threads read the pool over a real catalog while the main thread
// edits its items, adds and deletes files and flushes the edits to the
// catalog. Built also with ThreadSanitizer (scripts/test --tsan), where any
// data race among the readers, the editing thread and the catalog's threads
// fails the run. Its own program, so that the sanitized build links no more
// than it needs.
#include "WaitFor.h"
#include "DBManager.h"
#include "MediaItemPropertyID.h"
#include "MediaItemsPoolPrivate.h"
#include "MediaItemsUpdaterPrivate.h"
#include "MediaItemsWatcher.h"
#include "OrderedMediaCollection.h"
#include "ProductFolders.h"
#include "TemporaryHome.h"
#include "TestItems.h"
#include "VirtualMediaItem.h"

#include <QCoreApplication>
#include <QDir>
#include <QSqlDatabase>
#include <QSqlQuery>

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

namespace {

constexpr int kItems = 40;
constexpr int kRounds = 30; // fewer than kItems
constexpr int kReaders = 4;

// The edit time of every live item in the folder, by file name, as the
// catalog file holds it.
QMap<QString, QString> catalogEditTimes(const QString& folder)
{
    QMap<QString, QString> times;
    const QString name = QStringLiteral("reader");
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(QDir(defaultProductDataFolder()).filePath(QStringLiteral("db/lumivane.db")));
        if (db.open()) {
            QSqlQuery query(db);
            query.prepare(QStringLiteral("SELECT MF.FileName, E.EditTime FROM Edits E "
                                         "JOIN MediaFiles MF ON MF.Id = E.MediaFileId "
                                         "JOIN FolderEdits FE ON FE.EditId = E.Id JOIN Folders F ON F.Id = FE.FolderId "
                                         "WHERE F.Path = ? AND NOT E.Deleted"));
            query.addBindValue(folder);
            if (query.exec()) {
                while (query.next())
                    times.insert(query.value(0).toString(), query.value(1).toString());
            }
        }
    }
    QSqlDatabase::removeDatabase(name);
    return times;
}

// Readers that stop and are joined however the test ends.
struct ReaderThreads
{
    ~ReaderThreads() { join(); }
    void join()
    {
        stop = true;
        for (std::thread& thread : threads)
            thread.join();
        threads.clear();
    }
    std::atomic<bool> stop { false };
    std::vector<std::thread> threads;
};

// The catalog's threads end before the application does, however the test ends.
struct CatalogSession
{
    ~CatalogSession() { DBManager::shutdown(); }
};

QDateTime editTimeOfRound(int round)
{
    return QDateTime(QDate(2030, 1, 1), QTime(0, 0), Qt::UTC).addSecs(60 * round);
}

} // namespace

TEST(ConcurrentPool, ReadersOnOtherThreadsRunBesideEditsFileChangesAndFlushes)
{
    int argc = 1;
    char name[] = "FrameworkMediaItems_ConcurrentReadersAndAWriter";
    char* argv[] = { name, nullptr };
    QCoreApplication app(argc, argv);
    TemporaryHome home;
    qputenv("TZ", "UTC");
    ASSERT_TRUE(DBManager::initialize(DBManager::NoMediaItemsPool | DBManager::WaitForThreads));
    // The pool outlives the catalog's threads, which end first.
    std::unique_ptr<MediaItemsPoolPrivate> pool;
    CatalogSession session;
    pool = std::make_unique<MediaItemsPoolPrivate>(DBManager::mediaItemsPoolThread());
    pool->setPendingUpdatesInterval(50);

    const QString folder = QStringLiteral("/c/");
    pool->folderMediaItems(folder, false, false, nullptr);
    ASSERT_TRUE(waitFor([&] { return !pool->folderMediaItems(folder, false, false, nullptr).second; }));
    MediaFileList files;
    for (int i = 0; i < kItems; ++i)
        files << makeItem(folder, QStringLiteral("%1.jpg").arg(i))->mediaFile();
    pool->addMediaItems(folder, files);
    MediaList held;
    ASSERT_TRUE(waitFor([&] {
        held = pool->folderMediaItems(folder, false, false, nullptr).first;
        return held.size() == kItems;
    }));
    // Read from their files, as the reconciler has them filled: in the
    // catalog from then on.
    for (const MediaItemPtr& item : held) {
        const MediaItemPtr read = item->deepCopy();
        read->setFilled(true);
        ASSERT_TRUE(pool->fillMediaItem(VirtualMediaItem({ read })));
    }
    ASSERT_TRUE(waitFor([&] {
        for (const MediaItemPtr& item : pool->folderMediaItems(folder, false, false, nullptr).first) {
            if (!item->isFilled())
                return false;
        }
        return true;
    }));
    held = pool->folderMediaItems(folder, false, false, nullptr).first;
    ASSERT_TRUE(pool->waitForFlush());

    const VirtualPath tagged = kw("Tagged");
    std::atomic<int> reads { 0 };
    std::atomic<int> ownItemsSeen { 0 };
    ReaderThreads readers;
    for (int r = 0; r < kReaders; ++r) {
        readers.threads.emplace_back([&, r] {
            while (!readers.stop) {
                // Each reader gets copies it may read at leisure.
                const MediaList items = pool->folderMediaItems(folder, false, false, nullptr).first;
                for (const MediaItemPtr& item : items) {
                    if (held.contains(item))
                        ++ownItemsSeen;
                    (void)item->editTime();
                    (void)item->starRating();
                    (void)item->virtualPaths().toSet().size();
                }
                bool notLoaded = false;
                const MediaFile file = pool->mediaFile(held.at(r)->filePath(), notLoaded);
                bool hashLoading = false;
                (void)pool->mediaFilesByHash(file.hash(), &hashLoading);
                bool pathLoading = false;
                (void)pool->cachedVirtualPathItems(tagged, false, &pathLoading).size();
                (void)pool->hasPendingChanges();
                ++reads;
            }
        });
    }

    // The main thread is the pool's updater's: it changes the items and
    // runs the event loop the second halves of file changes need.
    for (int round = 0; round < kRounds; ++round) {
        for (int i = 0; i < kItems; ++i) {
            MediaItemsUpdaterPrivate::updateMediaItemProperty(nullptr, held.at(i), MPR_EditTime, editTimeOfRound(round));
            MediaItemsUpdaterPrivate::updateMediaItemProperty(nullptr, held.at(i), MPR_StarRating, round % 6);
        }
        MediaItemsUpdaterPrivate::updateMediaItemProperty(nullptr, held.at(round % kItems), MPR_VirtualPaths,
                                                          QVariant::fromValue(VirtualPaths(VirtualPathList { tagged })));
        pool->addMediaItems(folder, { makeItem(folder, QStringLiteral("new%1.jpg").arg(round))->mediaFile() });
        if (round % 5 == 4) {
            EXPECT_TRUE(pool->waitForFlush());
        }
        waitFor([] { return false; }, 3);
    }
    for (int round = 0; round < kRounds; ++round) {
        const MediaList added = pool->folderMediaItems(folder, false, false, nullptr).first;
        for (const MediaItemPtr& item : added) {
            if (item->filePath().fileName() == QStringLiteral("new%1.jpg").arg(round))
                pool->delMediaItem(item->mediaFile());
        }
        waitFor([] { return false; }, 3);
    }
    ASSERT_TRUE(waitFor([&] { return pool->folderMediaItems(folder, false, false, nullptr).first.size() == kItems; }));
    readers.join();
    EXPECT_GT(reads.load(), 0);
    EXPECT_EQ(ownItemsSeen.load(), 0);

    // Every last edit reaches the catalog. The flush hands the changes to the
    // catalog's writer, which commits them in its own time (seconds behind on
    // a loaded machine), so the file is read until it holds them: an edit
    // lost or overtaken by an earlier write never gets there. The added files
    // were never read from disk, so none of them is in the catalog.
    ASSERT_TRUE(pool->waitForFlush());
    const QString lastRound = QStringLiteral("2030-01-01T00:29");
    QMap<QString, QString> times;
    const bool written = waitFor(
        [&] {
            times = catalogEditTimes(folder);
            if (times.size() != kItems)
                return false;
            for (const QString& time : qAsConst(times)) {
                if (!time.startsWith(lastRound))
                    return false;
            }
            return true;
        },
        60000);
    EXPECT_TRUE(written) << times.size();
    for (auto it = times.cbegin(); it != times.cend(); ++it)
        EXPECT_TRUE(it.value().startsWith(lastRound)) << it.key().toStdString() << " " << it.value().toStdString();
    // One item tagged per round, the first kRounds of them.
    EXPECT_EQ(pool->cachedVirtualPathItems(tagged, false, nullptr).size(), kRounds);
}
