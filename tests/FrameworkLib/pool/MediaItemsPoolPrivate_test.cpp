// The pool over a real catalog in a temporary home: loads, two-phase file
// and folder changes, pending edits, virtual copies and keyword edits.
#include "WaitFor.h"
#include "AbstractMediaItemHandler.h"
#include "DBManager.h"
#include "DBOp.h"
#include "DBOpsBuffer.h"
#include "DBOpsUncommitedCache.h"
#include "ImageMediaItem.h"
#include "MediaItemsPoolLoader.h"
#include "MediaItemsPoolPrivate.h"
#include "MediaItemsQuery.h"
#include "MediaItemsUpdaterPrivate.h"
#include "MediaItemPropertyID.h"
#include "MediaItemsWatcher.h"
#include "PoolRequest.h"
#include "ProductFolders.h"
#include "SearchTextParser.h"
#include "TemporaryHome.h"
#include "TestItems.h"
#include "VirtualPathsPoolPrivate.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QMap>
#include <QMetaMethod>
#include <QSemaphore>
#include <QSequentialIterable>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QThread>

#include <gtest/gtest.h>

#include <QMutex>

#include <algorithm>
#include <atomic>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

namespace {

// A plain connection to the catalog file, for reading what it holds.
class Catalog
{
public:
    explicit Catalog(const QString& file = QStringLiteral("lumivane.db"))
        : m_name(QUuid::createUuid().toString())
    {
        m_db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_name);
        m_db.setDatabaseName(QDir(folder()).filePath(file));
        m_db.open();
    }
    ~Catalog()
    {
        m_db.close();
        m_db = QSqlDatabase();
        QSqlDatabase::removeDatabase(m_name);
    }
    static QString folder() { return QDir(defaultProductDataFolder()).filePath(QStringLiteral("db")); }

    QVariantList column(const QString& sql, const QVariantList& values = {})
    {
        QSqlQuery query(m_db);
        query.prepare(sql);
        for (const QVariant& value : values)
            query.addBindValue(value);
        QVariantList result;
        if (query.exec()) {
            while (query.next())
                result << query.value(0);
        }
        return result;
    }
    // The edit ids of the live (not deleted) items of a folder.
    QStringList editsIn(const QString& path)
    {
        QStringList ids;
        for (const QVariant& v : column(QStringLiteral("SELECT E.Id FROM Edits E JOIN FolderEdits FE ON FE.EditId = E.Id "
                                                       "JOIN Folders F ON F.Id = FE.FolderId WHERE F.Path = ? AND NOT E.Deleted"),
                                        { path }))
            ids << QUuid(v.toString()).toString();
        ids.sort();
        return ids;
    }
    bool exec(const QString& sql)
    {
        QSqlQuery query(m_db);
        return query.exec(sql);
    }

private:
    QString m_name;
    QSqlDatabase m_db;
};

// The shared test item at a camera's size, edited once.
std::shared_ptr<ImageMediaItem> cameraItem(const QString& folder, const QString& name)
{
    auto item = makeItem(folder, name);
    item->setImageSize(QSize(6000, 4000));
    item->setEditTime(QDateTime(QDate(2026, 3, 2), QTime(10, 0), Qt::UTC));
    return item;
}

QStringList idsOf(const MediaList& items)
{
    QStringList ids;
    for (const MediaItemPtr& item : items)
        ids << item->id().toString();
    ids.sort();
    return ids;
}

// Collects what a watcher reports.
struct WatcherLog
{
    explicit WatcherLog(MediaItemsWatcher* watcher)
    {
        QObject::connect(watcher, &MediaItemsWatcher::virtualPathLoaded,
                         [this](VirtualPath, bool, MediaList mis, bool more) {
                             items += mis;
                             finished = !more;
                         });
        QObject::connect(watcher, &MediaItemsWatcher::virtualPathLoadFailed, [this] { failed = true; });
    }
    MediaList items;
    bool finished = false;
    bool failed = false;
};

// Waits for a pool request to end; true when it ended done.
bool endsDone(PoolRequest* request)
{
    if (!request)
        return false;
    bool done = false;
    bool failed = false;
    QObject::connect(request, &PoolRequest::done, [&] { done = true; });
    QObject::connect(request, &PoolRequest::failed, [&] { failed = true; });
    waitFor([&] { return done || failed; });
    return done;
}

// Sends copy changes, as a model or the undo does.
struct CopySender : QObject, MediaItemHandler<46>
{
};

class MediaItemsPoolPrivateTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        static int argc = 1;
        static char name[] = "FrameworkMediaItems_tests";
        static char* argv[] = { name, nullptr };
        if (!QCoreApplication::instance())
            new QCoreApplication(argc, argv);
        static TemporaryHome home;
        qputenv("TZ", "UTC");
    }

    void SetUp() override
    {
        QDir(Catalog::folder()).removeRecursively();
        ASSERT_TRUE(DBManager::initialize(DBManager::NoMediaItemsPool | DBManager::WaitForThreads));
    }

    void TearDown() override
    {
        DBManager::shutdown();
        m_pool.reset();
        QDir(Catalog::folder()).removeRecursively();
    }

    // Writes items to the catalog before the pool starts, as an earlier run did.
    void seed(const MediaList& items)
    {
        DBIdProvider ids;
        DBOpsBuffer buffer(ids);
        int started = 0;
        int done = 0;
        QObject::connect(&buffer, &DBOpsBuffer::dbOpStarted, [&] { ++started; });
        QObject::connect(&buffer, &DBOpsBuffer::dbOpDone, [&](DBOp*) { ++done; });
        buffer.queueChange(DBOpAdd, items);
        // Every operation of the add (its paths, then its items) has ended.
        ASSERT_TRUE(waitFor([&] { return done > 0 && done == started && !buffer.hasPendingChanges(); }));
        // The items' operation may start only after the paths' one has ended, so
        // the counts above can agree before it runs: wait for the items themselves.
        QMap<QString, QStringList> idsByFolder;
        for (const MediaItemPtr& item : items)
            idsByFolder[item->mediaFile().path().folder()] << item->id().toString();
        Catalog catalog;
        ASSERT_TRUE(waitFor([&] {
            for (auto it = idsByFolder.cbegin(); it != idsByFolder.cend(); ++it) {
                const QStringList held = catalog.editsIn(it.key());
                for (const QString& id : it.value())
                    if (!held.contains(id))
                        return false;
            }
            return true;
        }));
    }

    void startPool(int pendingMs = 300)
    {
        m_pool = std::make_unique<MediaItemsPoolPrivate>(DBManager::mediaItemsPoolThread());
        m_pool->setPendingUpdatesInterval(pendingMs);
    }

    // Loads a folder through a watcher and returns what reached it.
    // What the caller ends with: the items held already, then those the
    // load reports.
    MediaList load(const QString& folder, bool recursive)
    {
        auto* watcher = new MediaItemsWatcher(MediaItemsWatcher::PathLoad);
        WatcherLog log(watcher);
        const auto answer = m_pool->folderMediaItems(folder, recursive, false, watcher);
        if (!answer.second)
            return answer.first;
        EXPECT_TRUE(waitFor([&] { return log.finished; }));
        EXPECT_FALSE(log.failed);
        return answer.first + log.items;
    }

    std::unique_ptr<MediaItemsPoolPrivate> m_pool;
    CopySender m_sender;
};

TEST_F(MediaItemsPoolPrivateTest, LoadsFillThePoolAndReachTheWatcher)
{
    const MediaList a { cameraItem("/photos/a/", "1.jpg"), cameraItem("/photos/a/", "2.jpg"), cameraItem("/photos/a/", "10.jpg") };
    const MediaList b { cameraItem("/photos/a/b/", "3.jpg") };
    seed(a + b);
    startPool();
    EXPECT_EQ(idsOf(load("/photos/a/", false)), idsOf(a));
    // Now answered from memory, in natural order.
    const auto again = m_pool->folderMediaItems("/photos/a/", false, false, nullptr);
    EXPECT_FALSE(again.second);
    ASSERT_EQ(again.first.size(), 3);
    EXPECT_EQ(again.first.at(2)->filePath().fileName(), QStringLiteral("10.jpg"));
    // The folder's own load did not cover its subfolders; a recursive load
    // brings them, each folder's batch to the watcher, and leaves the folder
    // already held as it is.
    EXPECT_EQ(idsOf(load("/photos/", true)), idsOf(a + b));
    const auto deep = m_pool->folderMediaItems("/photos/", true, false, nullptr);
    EXPECT_FALSE(deep.second);
    EXPECT_EQ(idsOf(deep.first), idsOf(a + b));
    // Folders are told apart by case.
    EXPECT_TRUE(load("/Photos/a/", false).isEmpty());
    bool notLoaded = true;
    EXPECT_EQ(m_pool->mediaFile(a.first()->filePath(), notLoaded).hash(), a.first()->mediaFile().hash());
    EXPECT_FALSE(notLoaded);
    // A path without a file name asks for no load, held folder or not.
    for (const char* folder : { "/photos/a/", "/elsewhere/" }) {
        notLoaded = true;
        EXPECT_TRUE(m_pool->mediaFile(FilePathString(QString::fromUtf8(folder), QString()), notLoaded).hash().isNull());
        EXPECT_FALSE(notLoaded) << folder;
    }
}

// A folder the user opens while a background load of it waits is not put
// behind the other background loads: its urgent load goes first, and the
// slower one is dropped when its turn comes.
TEST_F(MediaItemsPoolPrivateTest, AnUrgentAskOvertakesTheBackgroundLoadOfTheSameFolder)
{
    const MediaList a { cameraItem("/photos/a/", "1.jpg") };
    const MediaList b { cameraItem("/photos/b/", "2.jpg") };
    seed(a + b);
    startPool();
    auto* loader = m_pool->findChild<MediaItemsPoolLoader*>();
    ASSERT_TRUE(loader);
    // Hold the loader's thread so the queue can be looked at.
    QSemaphore entered;
    QSemaphore release;
    QMetaObject::invokeMethod(
        loader, [&] { entered.release(); release.acquire(); }, Qt::QueuedConnection);
    entered.acquire();
    EXPECT_TRUE(m_pool->folderMediaItems("/photos/a/", false, false, nullptr).second);
    EXPECT_TRUE(m_pool->folderMediaItems("/photos/b/", false, false, nullptr).second);
    EXPECT_TRUE(m_pool->folderMediaItems("/photos/a/", false, false, nullptr).second); // nothing more
    EXPECT_TRUE(m_pool->folderMediaItems("/photos/a/", false, true, nullptr).second);
    EXPECT_TRUE(m_pool->folderMediaItems("/photos/a/", false, true, nullptr).second); // nothing more
    QList<MediaItemsRequest> queued;
    for (const MediaItemsRequest& request : loader->takeQueuedRequests()) {
        if (request.kind() == MediaItemsRequest::Get)
            queued << request;
        loader->enqueueRequest(request);
    }
    release.release();
    ASSERT_EQ(queued.size(), 3);
    EXPECT_EQ(queued.at(0).folder(), QStringLiteral("/photos/a/"));
    EXPECT_EQ(queued.at(0)->priority, MediaItemsRequest::PromptRequestPriority);
    EXPECT_EQ(queued.at(1).folder(), QStringLiteral("/photos/a/"));
    EXPECT_EQ(queued.at(2).folder(), QStringLiteral("/photos/b/"));
    EXPECT_TRUE(waitFor([&] { return !m_pool->folderMediaItems("/photos/a/", false, false, nullptr).second; }));
    EXPECT_TRUE(waitFor([&] { return !m_pool->folderMediaItems("/photos/b/", false, false, nullptr).second; }));
    EXPECT_EQ(idsOf(m_pool->folderMediaItems("/photos/a/", false, false, nullptr).first), idsOf(a));
}

TEST_F(MediaItemsPoolPrivateTest, AFailedLoadReachesTheWatcherAndIsTriedAgain)
{
    seed({ cameraItem("/f/", "1.jpg") });
    Catalog catalog;
    ASSERT_TRUE(catalog.exec(QStringLiteral("ALTER TABLE FolderEdits RENAME TO FolderEditsAside")));
    startPool();
    auto* watcher = new MediaItemsWatcher(MediaItemsWatcher::PathLoad);
    WatcherLog log(watcher);
    EXPECT_TRUE(m_pool->folderMediaItems("/f/", false, false, watcher).second);
    ASSERT_TRUE(waitFor([&] { return log.finished; }));
    EXPECT_TRUE(log.failed);
    ASSERT_TRUE(catalog.exec(QStringLiteral("ALTER TABLE FolderEditsAside RENAME TO FolderEdits")));
    EXPECT_EQ(load("/f/", false).size(), 1);
}

namespace {

QMutex debugLinesMutex;
QStringList debugLines;

void keepDebugLine(QtMsgType type, const QMessageLogContext&, const QString& text)
{
    if (type != QtDebugMsg)
        return;
    QMutexLocker locker(&debugLinesMutex);
    debugLines << text;
}

} // namespace

// A folder answered twice (the second load finds it held) says why in the
// log, and the folder keeps its items.
TEST_F(MediaItemsPoolPrivateTest, AFolderLoadedTwiceSaysSoInTheLog)
{
    startPool();
    const MediaList items { cameraItem("/twice/", "1.jpg") };
    {
        QMutexLocker locker(&debugLinesMutex);
        debugLines.clear();
    }
    const QtMessageHandler previous = qInstallMessageHandler(keepDebugLine);
    for (int i = 0; i < 2; ++i) {
        ASSERT_TRUE(QMetaObject::invokeMethod(m_pool.get(), "onVirtualPathLoaded", Qt::DirectConnection,
                                              Q_ARG(VirtualPath, VirtualPath::parseFolder(QStringLiteral("/twice/"))),
                                              Q_ARG(MediaList, items)));
    }
    qInstallMessageHandler(previous);
    QMutexLocker locker(&debugLinesMutex);
    EXPECT_TRUE(std::any_of(debugLines.cbegin(), debugLines.cend(),
                            [](const QString& line) { return line.contains(QStringLiteral("already loaded")); }))
        << debugLines.join(QLatin1Char('|')).toStdString();
    locker.unlock();
    EXPECT_EQ(idsOf(m_pool->folderMediaItems("/twice/", false, false, nullptr).first), idsOf(items));
}

// A read of the catalog's subfolders, or of the files of one content, that
// fails is answered at once, and what it did not read is read when next
// asked for.
TEST_F(MediaItemsPoolPrivateTest, FailedReadsOfSubfoldersAndOfAContentsFilesAreAnswered)
{
    const auto here = cameraItem("/s/a/", "x.jpg");
    auto there = cameraItem("/s/a/b/", "y.jpg");
    MediaFile copy = there->mediaFile();
    copy.setHash(here->mediaFile().hash());
    there->setMediaFile(copy);
    seed({ here, there });
    startPool();
    ASSERT_EQ(load("/s/a/", false).size(), 1);
    const QUuid hash = here->mediaFile().hash();
    ASSERT_TRUE(waitFor([&] { return m_pool->containsHash(hash); }));
    QList<MediaFileList> filesAnswers;
    QObject::connect(m_pool.get(), &AbstractMediaItemsPoolPrivate::mediaFilesLoadFinished,
                     [&](QUuid h, MediaFileList files) {
                         if (h == hash)
                             filesAnswers << files;
                     });
    struct FoldersLog
    {
        QStringList retrieved;
        bool failed = false;
    };
    auto askFolders = [&](FoldersLog& log) {
        auto* watcher = new MediaItemsWatcher(MediaItemsWatcher::Subfolders);
        QObject::connect(watcher, &MediaItemsWatcher::mediaFoldersRetrieved,
                         [&log](QString, QStringList folders) { log.retrieved = folders; });
        QObject::connect(watcher, &MediaItemsWatcher::mediaFoldersLoadFailed, [&log](QString) { log.failed = true; });
        return m_pool->subfolders("/s/", watcher).second;
    };

    Catalog catalog;
    ASSERT_TRUE(waitFor([&] { return catalog.exec(QStringLiteral("ALTER TABLE FolderEdits RENAME TO FolderEditsAside")); }));
    FoldersLog failing;
    EXPECT_TRUE(askFolders(failing));
    bool loading = false;
    m_pool->mediaFilesByHash(hash, &loading);
    EXPECT_TRUE(loading);
    ASSERT_TRUE(waitFor([&] { return failing.failed && !filesAnswers.isEmpty(); }));
    EXPECT_TRUE(failing.retrieved.isEmpty());
    EXPECT_TRUE(filesAnswers.first().isEmpty());

    ASSERT_TRUE(waitFor([&] { return catalog.exec(QStringLiteral("ALTER TABLE FolderEditsAside RENAME TO FolderEdits")); }));
    // Neither the tree nor the content passed for read.
    FoldersLog again;
    EXPECT_TRUE(askFolders(again));
    EXPECT_EQ(m_pool->mediaFilesByHash(hash, &loading).size(), 1);
    EXPECT_TRUE(loading);
    ASSERT_TRUE(waitFor([&] { return !again.retrieved.isEmpty() && filesAnswers.size() == 2; }));
    EXPECT_FALSE(again.failed);
    EXPECT_EQ(again.retrieved.size(), 2) << again.retrieved.join(' ').toStdString();
    EXPECT_EQ(filesAnswers.last().size(), 2);
}

// A catalog operation's notices without an operation change nothing.
TEST_F(MediaItemsPoolPrivateTest, NoticesOfNoOperationAreIgnored)
{
    startPool();
    EXPECT_TRUE(QMetaObject::invokeMethod(m_pool.get(), "onDBOpStarted", Qt::DirectConnection,
                                          Q_ARG(DBOperationType, DBOpAdd), Q_ARG(DBOp*, nullptr)));
    EXPECT_TRUE(QMetaObject::invokeMethod(m_pool.get(), "onDBOpDone", Qt::DirectConnection, Q_ARG(DBOp*, nullptr)));
    EXPECT_FALSE(m_pool->hasPendingChanges());
}

// What the file's reader makes of a new item: its values, its content hash,
// and the filled mark.
VirtualMediaItem readFrom(const MediaItemPtr& held, const QString& make)
{
    auto read = std::static_pointer_cast<ImageMediaItem>(held->deepCopy());
    read->setProperty(MPR_CameraMake, make);
    if (read->mediaFile().hash().isNull())
        read->mediaFile().setHash(QUuid::createUuid());
    read->setFilled(true);
    return VirtualMediaItem({ read });
}

TEST_F(MediaItemsPoolPrivateTest, FilesAreAddedAndDeletedInTwoPhases)
{
    startPool();
    EXPECT_TRUE(load("/new/", false).isEmpty());
    const MediaFile one = cameraItem("/new/", "one.jpg")->mediaFile();
    const MediaFile two = cameraItem("/new/", "two.jpg")->mediaFile();
    m_pool->addMediaItems("/new/", { one, two });
    // The records are there at once; the items come with the updater's turn.
    bool notLoaded = true;
    EXPECT_EQ(m_pool->mediaFile(one.path(), notLoaded).hash(), one.hash());
    EXPECT_TRUE(m_pool->folderMediaItems("/new/", false, false, nullptr).first.isEmpty());
    EXPECT_EQ(m_pool->folderChangeCount("/new/"), 2);
    ASSERT_TRUE(waitFor([&] { return m_pool->folderMediaItems("/new/", false, false, nullptr).first.size() == 2; }));
    // The items caught up with their two records.
    EXPECT_EQ(m_pool->folderChangeCount("/new/"), 0);
    // Items not read from their files yet are not in the catalog: a new
    // file's rows are added when it is filled.
    Catalog catalog;
    ASSERT_TRUE(m_pool->waitForFlush(5000));
    EXPECT_TRUE(catalog.editsIn("/new/").isEmpty());
    for (const MediaItemPtr& held : m_pool->folderMediaItems("/new/", false, false, nullptr).first) {
        ASSERT_TRUE(m_pool->fillMediaItem(readFrom(held, QStringLiteral("Leica"))));
    }
    ASSERT_TRUE(waitFor([&] { return catalog.editsIn("/new/").size() == 2; }));
    EXPECT_EQ(m_pool->folderChangeCount("/new/"), 0);
    // Each as read, in one row of each kind.
    EXPECT_EQ(catalog.column(QStringLiteral("SELECT COUNT(*) FROM MediaFiles WHERE FileName IN ('one.jpg', 'two.jpg') "
                                            "AND Hash IS NOT NULL"))
                  .value(0)
                  .toInt(),
              2);

    // A name already present is skipped and the others still come.
    const MediaFile three = cameraItem("/new/", "three.jpg")->mediaFile();
    m_pool->addMediaItems("/new/", { two, three });
    ASSERT_TRUE(waitFor([&] { return m_pool->folderMediaItems("/new/", false, false, nullptr).first.size() == 3; }));
    for (const MediaItemPtr& held : m_pool->folderMediaItems("/new/", false, false, nullptr).first) {
        if (!held->isFilled()) {
            ASSERT_TRUE(m_pool->fillMediaItem(readFrom(held, QStringLiteral("Leica"))));
        }
    }
    ASSERT_TRUE(waitFor([&] { return catalog.editsIn("/new/").size() == 3; }));

    // A new sidecar time: the record at once, the items and the catalog a
    // moment later.
    const QDateTime sidecar(QDate(2027, 4, 5), QTime(6, 7, 8), Qt::UTC);
    m_pool->updateSidecarFile(two, sidecar);
    EXPECT_EQ(m_pool->mediaFile(two.path(), notLoaded).sidecarLastModified(), sidecar);
    ASSERT_TRUE(waitFor([&] {
        return catalog.column(QStringLiteral("SELECT SidecarLastModified FROM MediaFiles WHERE FileName = ?"), { "two.jpg" })
            .value(0).toString() == QStringLiteral("2027-04-05T06:07:08.000Z");
    })) << catalog.column(QStringLiteral("SELECT SidecarLastModified FROM MediaFiles WHERE FileName = ?"), { "two.jpg" })
               .value(0).toString().toStdString();
    EXPECT_EQ(m_pool->folderChangeCount("/new/"), 0);
    for (const MediaItemPtr& held : m_pool->folderMediaItems("/new/", false, false, nullptr).first) {
        if (held->filePath().fileName() == QStringLiteral("two.jpg")) {
            EXPECT_EQ(held->mediaFile().sidecarLastModified(), sidecar);
        }
    }

    // The record as the fill left it, with the content hash read.
    const MediaFile filledOne = m_pool->mediaFile(one.path(), notLoaded);
    m_pool->delMediaItem(filledOne);
    EXPECT_TRUE(m_pool->isMediaFileDeleted(filledOne));
    ASSERT_TRUE(waitFor([&] { return catalog.editsIn("/new/").size() == 2; }));
    EXPECT_EQ(m_pool->folderMediaItems("/new/", false, false, nullptr).first.size(), 2);
    EXPECT_EQ(m_pool->folderChangeCount("/new/"), 0);
}

TEST_F(MediaItemsPoolPrivateTest, AFileTheCatalogHoldsUnreadTakesTheValuesReadInItsOwnRows)
{
    // An older catalog's row of a file that was never read: no content hash.
    auto unread = cameraItem("/old/", "1.jpg");
    unread->mediaFile().setHash(QUuid());
    seed({ unread });
    startPool();
    const MediaList held = load("/old/", false);
    ASSERT_EQ(held.size(), 1);
    ASSERT_FALSE(held.first()->isFilled());
    ASSERT_TRUE(m_pool->fillMediaItem(readFrom(held.first(), QStringLiteral("Ricoh"))));
    Catalog catalog;
    const QString hash = QStringLiteral("SELECT MF.Hash FROM MediaFiles MF JOIN Edits E ON E.MediaFileId = MF.Id "
                                        "WHERE E.Id = ?");
    ASSERT_TRUE(waitFor([&] { return !catalog.column(hash, { unread->id().toString() }).value(0).toString().isEmpty(); }));
    ASSERT_TRUE(m_pool->waitForFlush(5000));
    // Still its one edit and its one file row, now with the values read.
    EXPECT_EQ(catalog.editsIn("/old/"), QStringList({ unread->id().toString() }));
    EXPECT_EQ(catalog.column(QStringLiteral("SELECT COUNT(*) FROM Edits")).value(0).toInt(), 1);
    EXPECT_EQ(catalog.column(QStringLiteral("SELECT COUNT(*) FROM MediaFiles")).value(0).toInt(), 1);
}

// A folder renamed onto another took its place on disk: what the pool held
// at the destination, colliding names or not, is purged first.
TEST_F(MediaItemsPoolPrivateTest, AFolderMovedOntoAHeldOneReplacesEverythingItHeld)
{
    const auto srcA = cameraItem("/m/src/", "a.jpg");
    const auto srcB = cameraItem("/m/src/", "b.jpg");
    const auto srcSub = cameraItem("/m/src/sub/", "s.jpg");
    const auto dstB = cameraItem("/m/dst/", "b.jpg");
    const auto dstC = cameraItem("/m/dst/", "c.jpg");
    const auto dstOld = cameraItem("/m/dst/old/", "o.jpg");
    seed({ srcA, srcB, srcSub, dstB, dstC, dstOld });
    startPool();
    EXPECT_EQ(load("/m/", true).size(), 6);
    m_pool->moveFolder("/m/src/", "/m/dst/");
    Catalog catalog;
    const QStringList expected = idsOf({ srcA, srcB });
    ASSERT_TRUE(waitFor([&] { return catalog.editsIn("/m/dst/") == expected; })) << catalog.editsIn("/m/dst/").join(' ').toStdString();
    EXPECT_EQ(catalog.editsIn("/m/dst/sub/"), idsOf({ srcSub }));
    EXPECT_TRUE(waitFor([&] { return catalog.editsIn("/m/dst/old/").isEmpty(); }));
    EXPECT_TRUE(catalog.editsIn("/m/src/").isEmpty());
    EXPECT_EQ(idsOf(m_pool->folderMediaItems("/m/dst/", false, false, nullptr).first), expected);
    EXPECT_TRUE(m_pool->folderMediaItems("/m/dst/old/", false, false, nullptr).first.isEmpty());
    EXPECT_TRUE(m_pool->folderMediaItems("/m/src/", false, false, nullptr).first.isEmpty());
    for (const MediaItemPtr& item : m_pool->folderMediaItems("/m/dst/", false, false, nullptr).first)
        EXPECT_EQ(item->mediaFile().path().folder(), QStringLiteral("/m/dst/"));
}

// A destination held only shallow may have subfolders the pool never read:
// the move waits for the reconcile of a loaded tree, and the destination's
// subfolders still load from the catalog.
TEST_F(MediaItemsPoolPrivateTest, AFolderMoveOntoAShallowHeldOneChangesNothing)
{
    const auto srcA = cameraItem("/m/src/", "a.jpg");
    const auto dstB = cameraItem("/m/dst/", "b.jpg");
    const auto unread = cameraItem("/m/dst/deep/", "d.jpg");
    seed({ srcA, dstB, unread });
    startPool();
    ASSERT_EQ(load("/m/src/", true).size(), 1);
    ASSERT_EQ(load("/m/dst/", false).size(), 1);
    m_pool->moveFolder("/m/src/", "/m/dst/");
    EXPECT_EQ(m_pool->folderMediaItems("/m/src/", false, false, nullptr).first.size(), 1);
    EXPECT_EQ(idsOf(load("/m/dst/deep/", false)), idsOf({ unread }));
    EXPECT_EQ(idsOf(load("/m/dst/", false)), idsOf({ dstB }));
    ASSERT_TRUE(m_pool->waitForFlush(5000));
    Catalog catalog;
    EXPECT_EQ(catalog.editsIn("/m/src/"), idsOf({ srcA }));
}

TEST_F(MediaItemsPoolPrivateTest, SteadyEditingIsWrittenAFixedTimeAfterTheFirstChange)
{
    const auto item = cameraItem("/e/", "1.jpg");
    seed({ item });
    startPool(400);
    // Every edit puts the write off; the cap is what brings it out.
    m_pool->setPendingUpdatesCap(1000);
    const MediaList held = load("/e/", false);
    ASSERT_EQ(held.size(), 1);
    const MediaItemPtr poolItem = held.first();
    Catalog catalog;
    const QString sql = QStringLiteral("SELECT EditTime FROM Edits WHERE Id = ?");
    const QVariant seeded = catalog.column(sql, { item->id().toString(QUuid::WithoutBraces) }).value(0);
    const QVariant seededBraced = catalog.column(sql, { item->id().toString() }).value(0);
    const QVariantList id { seeded.isValid() ? item->id().toString(QUuid::WithoutBraces) : item->id().toString() };
    const QVariant first = seeded.isValid() ? seeded : seededBraced;
    ASSERT_TRUE(first.isValid());
    // An edit every 100 ms for 2 s: the write must not wait for a pause.
    bool writtenWhileEditing = false;
    QElapsedTimer clock;
    clock.start();
    QDateTime time = poolItem->editTime();
    while (clock.elapsed() < 2000) {
        time = time.addSecs(60);
        poolItem->setEditTime(time);
        AbstractMediaItemHandler::notifyItemsUpdated(99, { poolItem });
        waitFor([] { return false; }, 100);
        if (catalog.column(sql, id).value(0) != first)
            writtenWhileEditing = true;
    }
    EXPECT_TRUE(writtenWhileEditing);
    // One more edit, left for the flush: the timer has just been started by
    // it, and a batch that went quiet may already have been cut.
    time = time.addSecs(60);
    poolItem->setEditTime(time);
    AbstractMediaItemHandler::notifyItemsUpdated(99, { poolItem });
    EXPECT_TRUE(waitFor([&] { return m_pool->hasPendingChanges(); }));
    EXPECT_TRUE(m_pool->waitForFlush(5000));
    ASSERT_TRUE(waitFor([&] {
        return QDateTime::fromString(catalog.column(sql, id).value(0).toString(), Qt::ISODateWithMs).toUTC() == time;
    })) << catalog.column(sql, id).value(0).toString().toStdString();
}

TEST_F(MediaItemsPoolPrivateTest, EachEditPutsTheWriteOffUntilTheEditsGoQuiet)
{
    const auto item = cameraItem("/q/", "1.jpg");
    seed({ item });
    startPool(1000);
    m_pool->setPendingUpdatesCap(600000);
    const MediaItemPtr poolItem = load("/q/", false).value(0);
    ASSERT_TRUE(poolItem);
    Catalog catalog;
    const QString sql = QStringLiteral("SELECT EditTime FROM Edits");
    const QVariantList first = catalog.column(sql);
    // An edit every 100 ms for 2.5 s, well past the quiet interval: nothing
    // may be written while the edits go on.
    QElapsedTimer clock;
    clock.start();
    QDateTime time = poolItem->editTime();
    bool writtenWhileEditing = false;
    while (clock.elapsed() < 2500) {
        time = time.addSecs(60);
        poolItem->setEditTime(time);
        AbstractMediaItemHandler::notifyItemsUpdated(99, { poolItem });
        waitFor([] { return false; }, 100);
        if (catalog.column(sql) != first)
            writtenWhileEditing = true;
    }
    EXPECT_FALSE(writtenWhileEditing);
    EXPECT_TRUE(m_pool->hasPendingChanges());
    // Once they stop, the last edit is written without a flush.
    ASSERT_TRUE(waitFor([&] {
        const QVariantList now = catalog.column(sql);
        return !now.isEmpty() && QDateTime::fromString(now.first().toString(), Qt::ISODateWithMs).toUTC() == time;
    }, 10000));
}

TEST_F(MediaItemsPoolPrivateTest, AFlushWritesWithoutWaitingForTheTimer)
{
    const auto item = cameraItem("/w/", "1.jpg");
    seed({ item });
    startPool(600000);
    const MediaItemPtr poolItem = load("/w/", false).value(0);
    ASSERT_TRUE(poolItem);
    // A change through the updater's property update reaches the pending edits.
    MediaItemsUpdaterPrivate::updateMediaItemProperty(nullptr, poolItem, MPR_EditTime,
                                                      QDateTime(QDate(2030, 1, 1), QTime(0, 0), Qt::UTC));
    EXPECT_TRUE(m_pool->hasPendingChanges());
    EXPECT_TRUE(m_pool->waitForFlush(5000));
    Catalog catalog;
    ASSERT_TRUE(waitFor([&] {
        for (const QVariant& v : catalog.column(QStringLiteral("SELECT EditTime FROM Edits")))
            if (v.toString().startsWith(QStringLiteral("2030-01-01")))
                return true;
        return false;
    }, 3000));
}

TEST_F(MediaItemsPoolPrivateTest, VirtualCopiesAreAddedAndRemoved)
{
    const auto master = cameraItem("/v/", "1.jpg");
    seed({ master });
    startPool();
    const MediaItemPtr held = load("/v/", false).value(0);
    ASSERT_TRUE(held);
    auto copy = std::make_shared<ImageMediaItem>(*std::dynamic_pointer_cast<ImageMediaItem>(held));
    copy->setId(QUuid::createUuid());
    copy->setMasterId(held->id());
    VirtualFileId parent = held->virtualFileId();
    copy->setVirtualFileId(parent.makeChild());
    m_pool->addVirtualCopies(&m_sender, { copy });
    // A master is no copy, and a copy whose master is not in memory is refused.
    auto orphan = std::make_shared<ImageMediaItem>(*copy);
    orphan->setId(QUuid::createUuid());
    orphan->setMasterId(QUuid::createUuid());
    m_pool->addVirtualCopies(&m_sender, { held, orphan });
    Catalog catalog;
    ASSERT_TRUE(waitFor([&] { return catalog.editsIn("/v/").size() == 2; }));
    EXPECT_EQ(m_pool->folderMediaItems("/v/", false, false, nullptr).first.size(), 2);
    EXPECT_TRUE(m_pool->removeVirtualCopies(&m_sender, { held }).isEmpty());
    // A recording handler hears the removal, with the copy still unmarked.
    struct Recorder : MediaItemHandler<42>
    {
        void mediaItemsBatch(int, const MediaList& items, int kind) override
        {
            for (const MediaItemPtr& item : items)
                heard << qMakePair(kind, item->isDeleted());
        }
        QList<QPair<int, bool>> heard;
    } recorder;
    const MediaList removed = m_pool->removeVirtualCopies(&m_sender, { copy });
    ASSERT_EQ(removed.size(), 1);
    EXPECT_TRUE(removed.first()->isDeleted());
    ASSERT_TRUE(waitFor([&] { return catalog.editsIn("/v/") == idsOf({ held }); }));
    // Put back: one copy whose folder is not in memory does not stop the others.
    auto elsewhere = std::make_shared<ImageMediaItem>(*copy);
    elsewhere->setId(QUuid::createUuid());
    elsewhere->setMediaFile(MediaFile(FilePathString(QStringLiteral("/not-loaded/"), QStringLiteral("x.jpg"))));
    m_pool->restoreVirtualCopies(&m_sender, { elsewhere, copy });
    EXPECT_FALSE(copy->isDeleted());
    ASSERT_TRUE(waitFor([&] { return catalog.editsIn("/v/").size() == 2; }));
    EXPECT_EQ(recorder.heard, (QList<QPair<int, bool>> { { AbstractMediaItemHandler::CopiesRemoved, false },
                                                          { AbstractMediaItemHandler::CopiesAdded, false } }));
}

// The caller's handler tells the others and hears its own batch back.
TEST_F(MediaItemsPoolPrivateTest, TheCallersHandlerHearsItsOwnCopiesBatches)
{
    const auto master = cameraItem("/o/", "1.jpg");
    seed({ master });
    startPool();
    const MediaItemPtr held = load("/o/", false).value(0);
    ASSERT_TRUE(held);
    struct Caller : QObject, MediaItemHandler<43>
    {
        void ownMediaItemsBatch(const MediaList& items, int kind) override { own << qMakePair(kind, items.size()); }
        void mediaItemsBatch(int, const MediaList&, int) override { ++others; }
        QList<QPair<int, int>> own;
        int others = 0;
    } caller;
    struct Other : MediaItemHandler<44>
    {
        void mediaItemsBatch(int origin, const MediaList&, int kind) override { heard << qMakePair(kind, origin); }
        QList<QPair<int, int>> heard;
    } other;
    const MediaItemPtr copy = held->createVirtualCopy();
    m_pool->addVirtualCopies(&caller, { copy });
    ASSERT_EQ(m_pool->removeVirtualCopies(&caller, { copy }).size(), 1);
    m_pool->restoreVirtualCopies(&caller, { copy });
    const QList<QPair<int, int>> kinds { { AbstractMediaItemHandler::CopiesAdded, 1 },
                                         { AbstractMediaItemHandler::CopiesRemoved, 1 },
                                         { AbstractMediaItemHandler::CopiesAdded, 1 } };
    EXPECT_EQ(caller.own, kinds);
    EXPECT_EQ(caller.others, 0);
    EXPECT_EQ(other.heard, (QList<QPair<int, int>> { { AbstractMediaItemHandler::CopiesAdded, 43 },
                                                      { AbstractMediaItemHandler::CopiesRemoved, 43 },
                                                      { AbstractMediaItemHandler::CopiesAdded, 43 } }));
}

// A handler of no handler class of the program.
struct BareHandler : QObject, AbstractMediaItemHandler
{
    BareHandler() : AbstractMediaItemHandler(47) {}
    ~BareHandler() override { stopHandling(); }
};

TEST_F(MediaItemsPoolPrivateTest, CopyChangesWithoutAHandlerOfTheProgramChangeNothing)
{
    const auto master = cameraItem("/n/", "1.jpg");
    seed({ master });
    startPool();
    const MediaItemPtr held = load("/n/", false).value(0);
    ASSERT_TRUE(held);
    const MediaItemPtr kept = held->createVirtualCopy();
    m_pool->addVirtualCopies(&m_sender, { kept });
    Catalog catalog;
    ASSERT_TRUE(waitFor([&] { return catalog.editsIn("/n/").size() == 2; }));
    struct Listener : MediaItemHandler<48>
    {
        ~Listener() override { stopHandling(); }
        void mediaItemsBatch(int, const MediaList&, int) override { ++heard; }
        int heard = 0;
    } listener;

    QObject plain;
    BareHandler bare;
    const struct
    {
        const char* what;
        QObject* handler;
    } senders[] = { { "no handler", nullptr }, { "an object that handles nothing", &plain },
                    { "a handler of no handler class", &bare } };
    for (const auto& sender : senders) {
        const MediaItemPtr added = held->createVirtualCopy();
        m_pool->addVirtualCopy(sender.handler, added);
        m_pool->addVirtualCopies(sender.handler, { held->createVirtualCopy() });
        EXPECT_TRUE(m_pool->removeVirtualCopies(sender.handler, { kept }).isEmpty()) << sender.what;
        EXPECT_FALSE(kept->isDeleted()) << sender.what;
        EXPECT_EQ(m_pool->folderMediaItems("/n/", false, false, nullptr).first.size(), 2) << sender.what;
    }
    ASSERT_EQ(m_pool->removeVirtualCopies(&m_sender, { kept }).size(), 1);
    for (const auto& sender : senders) {
        m_pool->restoreVirtualCopies(sender.handler, { kept });
        EXPECT_TRUE(kept->isDeleted()) << sender.what;
        EXPECT_EQ(m_pool->folderMediaItems("/n/", false, false, nullptr).first.size(), 1) << sender.what;
    }
    EXPECT_EQ(listener.heard, 1) << "only the real sender's removal is announced";
    EXPECT_TRUE(m_pool->waitForFlush(5000));
    EXPECT_TRUE(waitFor([&] { return catalog.editsIn("/n/") == idsOf({ master }); }));
}

// The star ratings of the items the pool holds for a folder, sorted.
QList<int> heldRatings(MediaItemsPoolPrivate& pool, const QString& folder)
{
    QList<int> ratings;
    for (const MediaItemPtr& item : pool.folderMediaItems(folder, false, false, nullptr).first)
        ratings << item->starRating();
    std::sort(ratings.begin(), ratings.end());
    return ratings;
}

TEST_F(MediaItemsPoolPrivateTest, AnUpdatedFileTakesTheSourcesItemsAndCopies)
{
    const auto master = cameraItem("/u/", "1.jpg");
    seed({ master });
    startPool();
    const MediaItemPtr held = load("/u/", false).value(0);
    ASSERT_TRUE(held);
    const MediaItemPtr heldCopy = held->createVirtualCopy();
    m_pool->addVirtualCopies(&m_sender, { heldCopy });
    Catalog catalog;
    ASSERT_TRUE(waitFor([&] { return catalog.editsIn("/u/").size() == 2; }));

    // A source with three copies: the item and its copy take the first two,
    // and a new copy of the item is made for the third.
    auto source = std::static_pointer_cast<ImageMediaItem>(held->deepCopy());
    source->setStarRating(4);
    MediaList sourceItems { source };
    for (int stars : { 1, 2, 3 }) {
        MediaItemPtr copy = source->createVirtualCopy();
        copy->setStarRating(stars);
        sourceItems << copy;
    }
    m_pool->updateMediaItem(held->mediaFile(), VirtualMediaItem(sourceItems), false);
    ASSERT_TRUE(waitFor([&] { return heldRatings(*m_pool, "/u/") == QList<int>({ 1, 2, 3, 4 }); }))
        << heldRatings(*m_pool, "/u/").size();
    EXPECT_EQ(held->starRating(), 4);
    EXPECT_EQ(heldCopy->starRating(), 1);
    ASSERT_TRUE(waitFor([&] { return catalog.editsIn("/u/").size() == 4; }));
    // The copy that took a source copy's values has them in the catalog too.
    ASSERT_TRUE(waitFor([&] {
        return catalog.column(QStringLiteral("SELECT AV.IntValue FROM EditAttribs EA JOIN AttributeValues AV ON AV.Id = "
                                             "EA.ValueId WHERE EA.EditId = ? AND AV.AttribId = 5"),
                              { heldCopy->id().toString() })
            == QVariantList { 1 };
    })) << "the copy's rating is not in the catalog";

    // A source without copies: the item's copies go, from the pool and the catalog.
    auto plain = std::static_pointer_cast<ImageMediaItem>(held->deepCopy());
    plain->setStarRating(2);
    m_pool->updateMediaItem(held->mediaFile(), VirtualMediaItem({ plain }), false);
    ASSERT_TRUE(waitFor([&] { return heldRatings(*m_pool, "/u/") == QList<int>({ 2 }); }));
    EXPECT_TRUE(m_pool->waitForFlush(5000));
    ASSERT_TRUE(waitFor([&] { return catalog.editsIn("/u/") == idsOf({ master }); }));

    // A source of another file, or no source, changes nothing.
    auto other = std::static_pointer_cast<ImageMediaItem>(held->deepCopy());
    other->setStarRating(5);
    other->setFilePath(FilePathString(QStringLiteral("/u/"), QStringLiteral("2.jpg")));
    m_pool->updateMediaItem(held->mediaFile(), VirtualMediaItem({ other }), false);
    m_pool->updateMediaItem(held->mediaFile(), VirtualMediaItem(), false);
    waitFor([] { return false; }, 300);
    EXPECT_EQ(held->starRating(), 2);
}

// A read of a file that could not take its sidecar (damaged, or not to be
// read) has the photograph's own values alone. Over a file the catalog
// holds, its items keep the catalog's values, their virtual copy included,
// and the sidecar's time the catalog has, so that the sidecar is still
// owed; only the sidecar's state, refused, comes from the read, whether the
// image file changed too or not. A read that took its sidecar replaces the
// values as before.
TEST_F(MediaItemsPoolPrivateTest, AReadThatCouldNotTakeTheSidecarKeepsWhatTheCatalogHolds)
{
    const auto master = cameraItem("/r/", "1.jpg");
    master->setStarRating(4);
    const QDateTime owed(QDate(2026, 3, 1), QTime(9, 0), Qt::UTC);
    master->mediaFile().setSidecarLastModified(owed);
    seed({ master });
    startPool();
    const MediaItemPtr held = load("/r/", false).value(0);
    ASSERT_TRUE(held);
    const MediaItemPtr heldCopy = held->createVirtualCopy();
    m_pool->addVirtualCopies(&m_sender, { heldCopy });
    Catalog catalog;
    ASSERT_TRUE(waitFor([&] { return catalog.editsIn("/r/").size() == 2; }));
    const auto catalogRating = [&](const MediaItemPtr& item) {
        return catalog.column(QStringLiteral("SELECT AV.IntValue FROM EditAttribs EA JOIN AttributeValues AV ON AV.Id = "
                                             "EA.ValueId WHERE EA.EditId = ? AND AV.AttribId = 5"),
                              { item->id().toString() });
    };
    const auto sidecarColumns = [&] {
        return catalog.column(QStringLiteral("SELECT SidecarValidity || ' ' || IFNULL(SidecarLastModified, '') FROM "
                                             "MediaFiles WHERE FileName = '1.jpg'"));
    };
    const QVariantList before = sidecarColumns();
    ASSERT_EQ(before.size(), 1);

    for (const bool imageChanged : { false, true }) {
        auto read = std::static_pointer_cast<ImageMediaItem>(held->deepCopy());
        read->setStarRating(0);
        read->mediaFile().setSidecarValidity(MediaFile::kSidecarRefused);
        read->mediaFile().setSidecarLastModified(QDateTime());
        read->mediaFile().setSidecarState(MediaFile::kNoSidecar);
        if (imageChanged)
            read->mediaFile().setFileSize(2000);
        m_pool->updateMediaItem(held->mediaFile(), VirtualMediaItem({ read }), imageChanged);
        ASSERT_TRUE(waitFor([&] {
            return held->mediaFile().sidecarValidity() == MediaFile::kSidecarRefused
                   && (!imageChanged || held->mediaFile().fileSize() == 2000);
        })) << imageChanged;
        EXPECT_EQ(heldRatings(*m_pool, "/r/"), QList<int>({ 4, 4 })) << imageChanged;
        EXPECT_EQ(held->mediaFile().sidecarLastModified(), owed) << imageChanged;
        bool notLoaded = false;
        EXPECT_EQ(m_pool->mediaFile(held->mediaFile().path(), notLoaded).sidecarLastModified(), owed) << imageChanged;
        EXPECT_TRUE(m_pool->waitForFlush(5000));
        EXPECT_TRUE(waitFor([&] { return catalogRating(held) == QVariantList { 4 }; })) << imageChanged;
        EXPECT_TRUE(waitFor([&] { return sidecarColumns().value(0).toString().startsWith(QLatin1String("2 ")); }))
            << sidecarColumns().value(0).toString().toStdString();
        EXPECT_EQ(sidecarColumns().value(0).toString().mid(2), before.value(0).toString().mid(2));
        EXPECT_EQ(catalog.editsIn("/r/").size(), 2) << imageChanged;
    }

    auto good = std::static_pointer_cast<ImageMediaItem>(held->deepCopy());
    good->setStarRating(1);
    good->mediaFile().setSidecarValidity(MediaFile::kValid);
    m_pool->updateMediaItem(held->mediaFile(), VirtualMediaItem({ good }), false);
    EXPECT_TRUE(waitFor([&] { return heldRatings(*m_pool, "/r/") == QList<int>({ 1 }); }));
}

// Hears which fields of an item's file record changed.
struct FileChangeRecorder : MediaItemHandler<79>
{
    void mediaItemFileChanged(int, const MediaItemPtr&, const MediaFile&, const QVector<int>& changed) override
    {
        QMutexLocker lock(&mutex);
        heard += changed;
    }
    QVector<int> fields()
    {
        QMutexLocker lock(&mutex);
        return heard;
    }
    QMutex mutex;
    QVector<int> heard;
};

// A file changed on disk: the pool's item takes the capture and camera data
// read from it along with its new file record, and the change of the record
// is told to the handlers.
TEST_F(MediaItemsPoolPrivateTest, AFileChangedOnDiskGivesThePoolsItemItsNewMetadata)
{
    seed({ cameraItem("/r/", "1.jpg") });
    startPool();
    const MediaItemPtr held = load("/r/", false).value(0);
    ASSERT_TRUE(held);
    const MediaItemPtr scanned = held->deepCopy();
    const QDateTime shot(QDate(2026, 7, 4), QTime(18, 30), Qt::UTC);
    const struct
    {
        int id;
        QVariant value;
    } fields[] = {
        { MPR_CaptureTime, shot },
        { MPR_ISO, 3200 },
        { MPR_CameraModel, QStringLiteral("Model Nine") },
        { MPR_LensName, QStringLiteral("Lens 50/1.4") },
        { MPR_OriginalOrientation, 6 },
    };
    for (const auto& f : fields)
        scanned->setProperty(f.id, f.value);
    scanned->mediaFile().setFileSize(held->mediaFile().fileSize() + 100);
    scanned->mediaFile().setLastModified(shot.addDays(1));
    FileChangeRecorder recorder;
    m_pool->updateMediaItem(held->mediaFile(), VirtualMediaItem({ scanned }), true);
    ASSERT_TRUE(waitFor([&] { return held->mediaFile().fileSize() == scanned->mediaFile().fileSize(); }));
    for (const auto& f : fields)
        EXPECT_EQ(held->property(f.id).toString(), f.value.toString()) << std::hex << f.id;
    ASSERT_TRUE(waitFor([&] { return recorder.fields().contains(MPR_FileSize); }));
    EXPECT_TRUE(recorder.fields().contains(MPR_FileModificationTime));
}

// A view slow to take a change notice in the middle of an update: what the
// update wrote before the notice waits for what it writes after, so that
// the catalog never holds the item's new edit beside its dropped copies.
class SlowToTakeRemovals : public AbstractMediaItemHandler
{
public:
    explicit SlowToTakeRemovals(std::function<void()> during) : AbstractMediaItemHandler(77), m_during(std::move(during)) {}
    ~SlowToTakeRemovals() override { stopHandling(); }
    void mediaItemsBatch(int, const MediaList&, int batchKind) override
    {
        if (batchKind == ItemsRemoved)
            m_during();
    }

private:
    std::function<void()> m_during;
};

TEST_F(MediaItemsPoolPrivateTest, AnUpdateIsWrittenWholeThoughItsNoticesTakeLong)
{
    const auto master = cameraItem("/w/", "1.jpg");
    seed({ master });
    startPool();
    const MediaItemPtr held = load("/w/", false).value(0);
    ASSERT_TRUE(held);
    m_pool->addVirtualCopies(&m_sender, { held->createVirtualCopy() });
    Catalog catalog;
    ASSERT_TRUE(waitFor([&] { return catalog.editsIn("/w/").size() == 2; }));

    const QString sql = QStringLiteral("SELECT EditTime FROM Edits WHERE Id = ?");
    const bool bare = catalog.column(sql, { held->id().toString(QUuid::WithoutBraces) }).value(0).isValid();
    const QVariantList id { bare ? held->id().toString(QUuid::WithoutBraces) : held->id().toString() };
    const QVariant before = catalog.column(sql, id).value(0);
    ASSERT_TRUE(before.isValid());
    QVariant seenDuring;
    QStringList editsDuring;
    SlowToTakeRemovals view([&] {
        // Long past every wait of the buffer: a cut inside the update
        // would have been written by now.
        QThread::msleep(800);
        seenDuring = catalog.column(sql, id).value(0);
        editsDuring = catalog.editsIn("/w/");
    });
    auto plain = std::static_pointer_cast<ImageMediaItem>(held->deepCopy());
    plain->setEditTime(QDateTime(QDate(2026, 5, 1), QTime(9, 0), Qt::UTC));
    m_pool->updateMediaItem(held->mediaFile(), VirtualMediaItem({ plain }), false);
    ASSERT_TRUE(waitFor([&] { return editsDuring.size() > 0; }));
    EXPECT_EQ(seenDuring, before);
    EXPECT_EQ(editsDuring.size(), 2);
    ASSERT_TRUE(waitFor([&] { return catalog.editsIn("/w/") == idsOf({ master }); }));
    EXPECT_TRUE(waitFor([&] { return catalog.column(sql, id).value(0) != before; }));
}

TEST_F(MediaItemsPoolPrivateTest, APrivateCopysWhitePointOrValidityReachesThePoolsItem)
{
    const auto item = cameraItem("/p/", "1.jpg");
    seed({ item });
    startPool();
    const MediaItemPtr held = load("/p/", false).value(0);
    ASSERT_TRUE(held);
    MediaItemPtr copy = held;
    MediaItem::detach(copy);
    copy->setProperty(MPR_FileValidity, 3);
    copy->setProperty(MPR_StarRating, 5);
    EXPECT_FALSE(m_pool->updateMediaItemProperty(copy, MPR_StarRating));
    EXPECT_TRUE(m_pool->updateMediaItemProperty(copy, MPR_FileValidity));
    ASSERT_TRUE(waitFor([&] { return held->mediaFile().validity() == 3; }));
    EXPECT_EQ(held->property(MPR_FileValidity).toInt(), 3);
    EXPECT_EQ(held->starRating(), 0);
    Catalog catalog;
    ASSERT_TRUE(waitFor([&] {
        return catalog.column(QStringLiteral("SELECT Validity FROM MediaFiles WHERE FileName = ?"), { "1.jpg" }).value(0).toInt() == 3;
    }));
}

TEST_F(MediaItemsPoolPrivateTest, CopyingAnItemOntoAnotherFileTakesItsDataAndPurgesIt)
{
    const auto from = cameraItem("/c/", "a.jpg");
    from->setStarRating(5);
    const auto onto = cameraItem("/c/", "b.jpg");
    seed({ from, onto });
    startPool();
    const MediaList held = load("/c/", false);
    ASSERT_EQ(held.size(), 2);
    const MediaItemPtr target = held.at(1);
    ASSERT_EQ(target->id(), onto->id());
    m_pool->copyMediaItem(held.at(0)->mediaFile(), VirtualMediaItem({ target }), true);
    ASSERT_TRUE(waitFor([&] { return m_pool->folderMediaItems("/c/", false, false, nullptr).first.size() == 1; }));
    EXPECT_EQ(target->starRating(), 5);
    bool notLoaded = false;
    EXPECT_TRUE(m_pool->mediaFile(from->mediaFile().path(), notLoaded).path().isEmpty());
    Catalog catalog;
    ASSERT_TRUE(waitFor([&] { return catalog.editsIn("/c/") == idsOf({ onto }); }));
    // Without the data only the purge happens.
    const auto third = cameraItem("/c/", "c.jpg");
    m_pool->addMediaItems("/c/", { third->mediaFile() });
    ASSERT_TRUE(waitFor([&] { return m_pool->folderMediaItems("/c/", false, false, nullptr).first.size() == 2; }));
    target->setStarRating(1);
    m_pool->copyMediaItem(third->mediaFile(), VirtualMediaItem({ target }), false);
    ASSERT_TRUE(waitFor([&] { return m_pool->folderMediaItems("/c/", false, false, nullptr).first.size() == 1; }));
    EXPECT_EQ(target->starRating(), 1);
}

TEST_F(MediaItemsPoolPrivateTest, ValuesReadFromAFileFillItsNewItemOnce)
{
    startPool();
    EXPECT_TRUE(load("/n/", false).isEmpty());
    const MediaFile file = cameraItem("/n/", "1.jpg")->mediaFile();
    m_pool->addMediaItems("/n/", { file });
    ASSERT_TRUE(waitFor([&] { return m_pool->folderMediaItems("/n/", false, false, nullptr).first.size() == 1; }));
    const MediaItemPtr held = m_pool->folderMediaItems("/n/", false, false, nullptr).first.first();
    EXPECT_FALSE(held->isFilled());

    // What the file's reader made of it: its values and one copy.
    auto read = std::static_pointer_cast<ImageMediaItem>(held->deepCopy());
    read->setProperty(MPR_CameraMake, QStringLiteral("Fujifilm"));
    read->setProperty(MPR_UncroppedSize, QSize(6240, 4160));
    EXPECT_FALSE(m_pool->fillMediaItem(VirtualMediaItem({ read })));
    read->setFilled(true);
    const MediaItemPtr readCopy = read->virtualCopy(VirtualFileId());
    readCopy->setStarRating(3);
    // Handlers hear of each fill before the values are in, with what fills it.
    struct FillRecorder : MediaItemHandler<43>
    {
        void mediaItemAboutToBeFilled(int, const MediaItemPtr& item, const MediaItemPtr& source) override
        {
            QMutexLocker locker(&lock);
            heard << qMakePair(item->isFilled() || item->property(MPR_CameraMake).toString() == "Fujifilm", source);
        }
        QMutex lock;
        QList<QPair<bool, MediaItemPtr>> heard;
    } fills;
    EXPECT_TRUE(m_pool->fillMediaItem(VirtualMediaItem({ read, readCopy })));
    ASSERT_TRUE(waitFor([&] { return m_pool->folderMediaItems("/n/", false, false, nullptr).first.size() == 2; }));
    EXPECT_TRUE(held->isFilled());
    {
        QMutexLocker locker(&fills.lock);
        EXPECT_EQ(fills.heard, (QList<QPair<bool, MediaItemPtr>> { { false, read }, { false, readCopy } }));
    }
    EXPECT_EQ(held->property(MPR_CameraMake).toString(), QStringLiteral("Fujifilm"));
    const MediaList both = m_pool->folderMediaItems("/n/", false, false, nullptr).first;
    EXPECT_EQ(both.at(1)->virtualFileId(), readCopy->virtualFileId());
    EXPECT_EQ(both.at(1)->starRating(), 3);
    Catalog catalog;
    ASSERT_TRUE(waitFor([&] { return catalog.editsIn("/n/").size() == 2; }));
    const QString width = QStringLiteral("SELECT UncroppedWidth FROM Edits WHERE Id = ?");
    EXPECT_TRUE(waitFor([&] { return catalog.column(width, { held->id().toString() }).value(0).toInt() == 6240; }))
        << catalog.column(width, { held->id().toString() }).value(0).toInt();

    // A filled item is not filled again.
    auto again = std::static_pointer_cast<ImageMediaItem>(read->deepCopy());
    again->setProperty(MPR_CameraMake, QStringLiteral("Other"));
    m_pool->fillMediaItem(VirtualMediaItem({ again }));
    waitFor([] { return false; }, 300);
    EXPECT_EQ(held->property(MPR_CameraMake).toString(), QStringLiteral("Fujifilm"));
    EXPECT_EQ(m_pool->folderMediaItems("/n/", false, false, nullptr).first.size(), 2);
}

// The edit ids of every item of a folder in the catalog, deleted or not.
QStringList allEditsIn(Catalog& catalog, const QString& folder)
{
    QStringList ids;
    for (const QVariant& v : catalog.column(QStringLiteral("SELECT E.Id FROM Edits E JOIN FolderEdits FE ON FE.EditId = E.Id "
                                                           "JOIN Folders F ON F.Id = FE.FolderId WHERE F.Path = ?"),
                                            { folder }))
        ids << QUuid(v.toString()).toString();
    ids.sort();
    return ids;
}

TEST_F(MediaItemsPoolPrivateTest, AFileBackWithTheContentOfADeletedOneGetsItsEditBack)
{
    // a.jpg was deleted in an earlier run; b.jpg is deleted in this one.
    const auto gone = cameraItem("/r/", "a.jpg");
    gone->setStarRating(4);
    const auto other = cameraItem("/r/", "b.jpg");
    other->setStarRating(2);
    seed({ gone, other });
    Catalog catalog;
    const QString editTime = QStringLiteral("SELECT EditTime FROM Edits WHERE Id = ?");
    const QVariant goneEditTime = catalog.column(editTime, { gone->id().toString() }).value(0);
    ASSERT_FALSE(goneEditTime.toString().isEmpty());
    ASSERT_TRUE(catalog.exec(QStringLiteral("UPDATE Edits SET Deleted = 1 WHERE Id = '%1'").arg(gone->id().toString())));
    startPool();
    int restores = 0;
    QObject::connect(m_pool.get(), &MediaItemsPoolPrivate::prepareRestoreMediaItem, [&] { ++restores; });
    ASSERT_EQ(idsOf(load("/r/", false)), idsOf({ other }));
    ASSERT_TRUE(m_pool->isMediaFileDeleted(gone->mediaFile()));

    // The file appears again: a new item first, which then takes the
    // deleted item's catalog data; the deleted entry leaves the catalog.
    auto itemAt = [&](const QString& name) {
        for (const MediaItemPtr& item : m_pool->folderMediaItems("/r/", false, false, nullptr).first) {
            if (item->filePath().fileName() == name)
                return item;
        }
        return MediaItemPtr();
    };
    m_pool->addMediaItems("/r/", { gone->mediaFile() });
    ASSERT_TRUE(waitFor([&] { return itemAt("a.jpg") != nullptr; }));
    const MediaItemPtr back = itemAt("a.jpg");
    ASSERT_NE(back->id(), gone->id());
    EXPECT_EQ(back->starRating(), 0);
    // Read first, as the reconciler does before it restores.
    ASSERT_TRUE(m_pool->fillMediaItem(readFrom(back, QStringLiteral("Nikon"))));
    m_pool->restoreMediaItem(VirtualMediaItem({ back }), true);
    EXPECT_FALSE(m_pool->isMediaFileDeleted(gone->mediaFile()));
    ASSERT_TRUE(waitFor([&] { return back->starRating() == 4; }));
    EXPECT_EQ(back->editTime(), gone->editTime());
    EXPECT_EQ(m_pool->mediaFilesByHash(gone->mediaFile().hash(), nullptr).size(), 1);
    EXPECT_TRUE(waitFor([&] { return allEditsIn(catalog, "/r/") == idsOf({ back, other }); }))
        << allEditsIn(catalog, "/r/").join(' ').toStdString();
    EXPECT_TRUE(waitFor([&] { return catalog.column(editTime, { back->id().toString() }).value(0) == goneEditTime; }));

    // Deleted and back in the same run, without taking the old data: the
    // old entry is purged and the new item keeps its own values.
    const MediaFile otherFile = itemAt("b.jpg")->mediaFile();
    m_pool->delMediaItem(otherFile);
    ASSERT_TRUE(waitFor([&] { return itemAt("b.jpg") == nullptr; }));
    m_pool->addMediaItems("/r/", { otherFile });
    ASSERT_TRUE(waitFor([&] { return itemAt("b.jpg") != nullptr; }));
    const MediaItemPtr fresh = itemAt("b.jpg");
    ASSERT_TRUE(m_pool->fillMediaItem(readFrom(fresh, QStringLiteral("Nikon"))));
    m_pool->restoreMediaItem(VirtualMediaItem({ fresh }), false);
    EXPECT_TRUE(waitFor([&] { return allEditsIn(catalog, "/r/") == idsOf({ back, fresh }); }))
        << allEditsIn(catalog, "/r/").join(' ').toStdString();
    EXPECT_EQ(fresh->starRating(), 0);

    // Nothing deleted under that name and content: nothing happens.
    m_pool->restoreMediaItem(VirtualMediaItem({ fresh }), true);
    auto stranger = cameraItem("/r/", "b.jpg");
    m_pool->restoreMediaItem(VirtualMediaItem({ stranger }), true);
    EXPECT_EQ(restores, 2);
    EXPECT_TRUE(m_pool->waitForFlush(5000));
    EXPECT_EQ(allEditsIn(catalog, "/r/"), idsOf({ back, fresh }));
}

TEST_F(MediaItemsPoolPrivateTest, FilesOfAContentNotAllInMemoryAreLoaded)
{
    // One photo copied into two folders.
    const auto here = cameraItem("/h/a/", "x.jpg");
    auto there = cameraItem("/h/b/", "y.jpg");
    MediaFile copy = there->mediaFile();
    copy.setHash(here->mediaFile().hash());
    there->setMediaFile(copy);
    seed({ here, there });
    startPool();
    ASSERT_EQ(load("/h/a/", false).size(), 1);
    const QUuid hash = here->mediaFile().hash();
    ASSERT_TRUE(waitFor([&] { return m_pool->containsHash(hash); }));
    QList<MediaFileList> answers;
    QObject::connect(m_pool.get(), &AbstractMediaItemsPoolPrivate::mediaFilesLoadFinished,
                     [&](QUuid h, MediaFileList files) {
                         if (h == hash)
                             answers << files;
                     });
    bool loading = false;
    EXPECT_EQ(m_pool->mediaFilesByHash(hash, &loading).size(), 1);
    EXPECT_TRUE(loading);
    // Asked again while it loads: still one load.
    m_pool->mediaFilesByHash(hash, &loading);
    ASSERT_TRUE(waitFor([&] { return !answers.isEmpty(); }));
    waitFor([] { return false; }, 200);
    EXPECT_EQ(answers.size(), 1);
    EXPECT_EQ(answers.first().size(), 2);
    // The other folder came with it.
    EXPECT_EQ(m_pool->mediaFilesByHash(hash, &loading).size(), 2);
    EXPECT_FALSE(loading);
    EXPECT_FALSE(m_pool->folderMediaItems("/h/b/", false, false, nullptr).second);
}

// The catalog lists a file once per edit; the pool's answer names each file
// once, a file with a virtual copy too.
TEST_F(MediaItemsPoolPrivateTest, TheFilesOfAContentAreAnsweredOnceEachWhateverTheirCopies)
{
    const auto here = cameraItem("/h/a/", "x.jpg");
    auto there = cameraItem("/h/b/", "y.jpg");
    MediaFile file = there->mediaFile();
    file.setHash(here->mediaFile().hash());
    there->setMediaFile(file);
    auto copy = std::make_shared<ImageMediaItem>(*there);
    copy->setId(QUuid::createUuid());
    copy->setMasterId(there->id());
    VirtualFileId parent = there->virtualFileId();
    copy->setVirtualFileId(parent.makeChild());
    seed({ here, there, copy });
    startPool();
    ASSERT_EQ(load("/h/a/", false).size(), 1);
    const QUuid hash = here->mediaFile().hash();
    ASSERT_TRUE(waitFor([&] { return m_pool->containsHash(hash); }));
    QList<MediaFileList> answers;
    QObject::connect(m_pool.get(), &AbstractMediaItemsPoolPrivate::mediaFilesLoadFinished,
                     [&](QUuid h, MediaFileList files) {
                         if (h == hash)
                             answers << files;
                     });
    bool loading = false;
    m_pool->mediaFilesByHash(hash, &loading);
    ASSERT_TRUE(loading);
    ASSERT_TRUE(waitFor([&] { return !answers.isEmpty(); }));
    QStringList names;
    for (const MediaFile& f : answers.first())
        names << f.path().fileName();
    names.sort();
    EXPECT_EQ(names, (QStringList { "x.jpg", "y.jpg" }));
    EXPECT_EQ(m_pool->folderMediaItems("/h/b/", false, false, nullptr).first.size(), 2);
}

// A folder load for one file that finds the folder held is answered with
// the file's item; a file the folder does not hold gets an empty item.
TEST_F(MediaItemsPoolPrivateTest, AHeldFolderAnswersALoadForOneFileWithItsItem)
{
    const auto item = cameraItem("/one/", "1.jpg");
    seed({ item });
    startPool();
    ASSERT_EQ(load("/one/", false).size(), 1);
    auto* loader = m_pool->findChild<MediaItemsPoolLoader*>();
    ASSERT_TRUE(loader);
    QList<QPair<QString, MediaItemPtr>> answers;
    QObject::connect(m_pool.get(), &AbstractMediaItemsPoolPrivate::mediaItemLoaded,
                     [&](QString folder, QString fileName, MediaItemPtr mi) { answers << qMakePair(folder + fileName, mi); });
    for (const char* name : { "1.jpg", "2.jpg" }) {
        const MediaItemsRequest request(QStringLiteral("/one/"), false, 50);
        request->fileName = QString::fromLatin1(name);
        loader->enqueueRequest(request);
    }
    ASSERT_TRUE(waitFor([&] { return answers.size() == 2; }));
    EXPECT_EQ(answers.at(0).first, QStringLiteral("/one/1.jpg"));
    ASSERT_TRUE(answers.at(0).second);
    EXPECT_EQ(answers.at(0).second->id(), item->id());
    EXPECT_EQ(answers.at(1).first, QStringLiteral("/one/2.jpg"));
    ASSERT_TRUE(answers.at(1).second);
    EXPECT_TRUE(answers.at(1).second->id().isNull());
    EXPECT_EQ(answers.at(1).second->itemType(), int(MediaItem::NullItem));
}

// What a request for the items of a file ended with.
struct RequestOutcome
{
    explicit RequestOutcome(PoolRequest* request)
    {
        if (!request)
            return;
        const PoolRequestPrivate data = request->data();
        QObject::connect(request, &PoolRequest::done, [this, data] {
            ended = true;
            result = PRPVmi::of(data)->result();
        });
        QObject::connect(request, &PoolRequest::failed, [this] {
            ended = true;
            failed = true;
        });
    }
    bool ended = false;
    bool failed = false;
    VirtualMediaItem result;
};

TEST_F(MediaItemsPoolPrivateTest, ARequestAnswersTheItemsOfAFileLoadingItsFolderFirst)
{
    const auto master = cameraItem("/q/", "1.jpg");
    const auto other = cameraItem("/r/", "2.jpg");
    seed({ master, other });
    startPool();
    // Neither folder is in memory: the first request loads its folder and
    // holds the second back until it has ended.
    QList<QString> order;
    auto* first = m_pool->submitRequest(master->deepCopy());
    auto* second = m_pool->submitRequest(other->deepCopy());
    RequestOutcome one(first);
    RequestOutcome two(second);
    QObject::connect(first, &PoolRequest::done, [&] { order << "first"; });
    QObject::connect(second, &PoolRequest::done, [&] { order << "second"; });
    ASSERT_TRUE(waitFor([&] { return one.ended && two.ended; }));
    EXPECT_FALSE(one.failed);
    EXPECT_EQ(one.result.item()->id(), master->id());
    EXPECT_TRUE(one.result.copies().isEmpty());
    EXPECT_EQ(two.result.item()->id(), other->id());
    EXPECT_EQ(order, QList<QString>({ "first", "second" }));
    EXPECT_FALSE(m_pool->folderMediaItems("/q/", false, false, nullptr).second);

    // With a copy in memory the answer holds it, as private copies.
    const MediaItemPtr held = m_pool->folderMediaItems("/q/", false, false, nullptr).first.value(0);
    ASSERT_TRUE(held);
    m_pool->addVirtualCopies(&m_sender, { held->createVirtualCopy() });
    ASSERT_TRUE(waitFor([&] { return m_pool->folderMediaItems("/q/", false, false, nullptr).first.size() == 2; }));
    RequestOutcome withCopy(m_pool->submitRequest(held));
    ASSERT_TRUE(waitFor([&] { return withCopy.ended; }));
    ASSERT_EQ(withCopy.result.copies().size(), 1);
    EXPECT_TRUE(withCopy.result.item()->isDetachedCopy());
    EXPECT_NE(withCopy.result.item().get(), held.get());

    // An item the file does not hold, or none, fails.
    auto stranger = std::static_pointer_cast<ImageMediaItem>(master->deepCopy());
    stranger->setId(QUuid::createUuid());
    RequestOutcome missing(m_pool->submitRequest(stranger));
    RequestOutcome unloadedMissing(m_pool->submitRequest(cameraItem("/s/", "9.jpg")));
    RequestOutcome none(m_pool->submitRequest(nullptr));
    ASSERT_TRUE(waitFor([&] { return missing.ended && unloadedMissing.ended && none.ended; }));
    EXPECT_TRUE(missing.failed);
    EXPECT_TRUE(unloadedMissing.failed);
    EXPECT_TRUE(none.failed);
}

// At start-up the sidecar writer asks for every owed item of a folder not
// yet in memory, while the window loads the folder promptly, its parent's
// tree and the parent's subfolders: every request ends with its own item.
TEST_F(MediaItemsPoolPrivateTest, RequestsQueuedWithTheFolderLoadsOfAStartAllFindTheirItems)
{
    constexpr int kItems = 60;
    MediaList items;
    for (int i = 0; i < kItems; ++i)
        items << cameraItem("/start/rated/", QStringLiteral("p%1.jpg").arg(i, 4, 10, QLatin1Char('0')));
    seed(items);
    startPool();
    std::vector<std::unique_ptr<RequestOutcome>> outcomes;
    for (int i = 0; i < kItems; ++i) {
        outcomes.push_back(std::make_unique<RequestOutcome>(m_pool->submitRequest(items.at(i)->deepCopy())));
        if (i == kItems / 3)
            m_pool->folderMediaItems("/start/rated/", false, true, nullptr);
        if (i == kItems / 2) {
            m_pool->subfolders("/start/", nullptr);
            m_pool->loadFolder("/start/", true, false, nullptr);
        }
    }
    ASSERT_TRUE(waitFor([&] {
        return std::all_of(outcomes.cbegin(), outcomes.cend(), [](const auto& o) { return o->ended; });
    }));
    for (int i = 0; i < kItems; ++i) {
        EXPECT_FALSE(outcomes.at(size_t(i))->failed) << i;
        ASSERT_TRUE(outcomes.at(size_t(i))->result.item()) << i;
        EXPECT_EQ(outcomes.at(size_t(i))->result.item()->id(), items.at(i)->id()) << i;
    }
    EXPECT_EQ(m_pool->folderMediaItems("/start/rated/", false, false, nullptr).first.size(), kItems);
}

// A request's folder load overtaken by another load of that folder is
// dropped when its turn comes; the request still ends, with its item.
TEST_F(MediaItemsPoolPrivateTest, ARequestWhoseFolderLoadIsDroppedAsHeldStillEnds)
{
    const auto item = cameraItem("/taken/", "1.jpg");
    seed({ item });
    startPool();
    auto* loader = m_pool->findChild<MediaItemsPoolLoader*>();
    ASSERT_TRUE(loader);
    QList<QUuid> dropped;
    QObject::connect(loader, &MediaItemsPoolLoader::requestAbandoned, loader,
                     [&](MediaItemsRequest req) { dropped << req->requestId; }, Qt::DirectConnection);
    // The pool's thread stops once before the request is looked at and once
    // after it has queued the request's load.
    QSemaphore entered;
    QSemaphore release;
    const auto hold = [&] { entered.release(); release.acquire(); };
    QMetaObject::invokeMethod(loader, hold, Qt::QueuedConnection);
    entered.acquire();
    PoolRequest* request = m_pool->submitRequest(item->deepCopy());
    RequestOutcome outcome(request);
    const QUuid id = request->data().id();
    QMetaObject::invokeMethod(loader, hold, Qt::QueuedConnection);
    release.release();
    entered.acquire();
    // Another load of the folder goes ahead of the request's own.
    MediaItemsRequest first(QStringLiteral("/taken/"), false, MediaItemsRequest::DefaultRequestPriority);
    first->urgent = true;
    loader->enqueueRequest(first);
    QList<MediaItemsRequest> own;
    for (const MediaItemsRequest& queued : loader->takeQueuedRequests()) {
        if (!queued->requestId.isNull())
            own << queued;
        loader->enqueueRequest(queued);
    }
    release.release();
    ASSERT_EQ(own.size(), 1);
    EXPECT_EQ(own.first()->requestId, id);
    EXPECT_EQ(own.first().folder(), QStringLiteral("/taken/"));
    ASSERT_TRUE(waitFor([&] { return outcome.ended; }));
    EXPECT_FALSE(outcome.failed);
    ASSERT_TRUE(outcome.result.item());
    EXPECT_EQ(outcome.result.item()->id(), item->id());
    EXPECT_EQ(dropped, QList<QUuid> { id });
}

QStringList idsOf(const QSet<QUuid>& ids)
{
    QStringList texts;
    for (const QUuid& id : ids)
        texts << id.toString();
    texts.sort();
    return texts;
}

// Collects what a search watcher reports.
struct SearchLog
{
    explicit SearchLog(MediaItemsWatcher* watcher)
    {
        QObject::connect(watcher, &MediaItemsWatcher::mediaItemsFound, [this](UniPath path, QSet<QUuid> mis) {
            answers << mis;
            paths << path;
        });
        QObject::connect(watcher, &MediaItemsWatcher::mediaItemsSearchFailed, [this] { ++failures; });
    }
    QList<QSet<QUuid>> answers;
    QList<UniPath> paths;
    int failures = 0;
};

TEST_F(MediaItemsPoolPrivateTest, ASupersededSearchsAnswerNeverBecomesTheNewOnesResult)
{
    const MediaList beach { cameraItem("/s/beach/", "1.jpg"), cameraItem("/s/beach/", "2.jpg") };
    const MediaList forest { cameraItem("/s/forest/", "3.jpg") };
    seed(beach + forest);
    startPool();
    QList<QPair<QUuid, QSet<QUuid>>> answers;
    QObject::connect(m_pool.get(), &AbstractMediaItemsPoolPrivate::mediaItemsFound, QCoreApplication::instance(),
                     [&](QUuid id, QSet<QUuid> mis) { answers.append({ id, mis }); });
    const VirtualPath scope = VirtualPath::parseFolder(QStringLiteral("/s/"));
    // Path words pick folders whose path holds them.
    QUuid first;
    QUuid second;
    auto* firstWatcher = new MediaItemsWatcher(MediaItemsWatcher::Search);
    SearchLog firstLog(firstWatcher);
    EXPECT_TRUE(m_pool->searchMediaItems(SearchTextParser(QStringLiteral("/beach")), scope, true, false, firstWatcher,
                                         &first).second);
    auto* secondWatcher = new MediaItemsWatcher(MediaItemsWatcher::Search);
    SearchLog secondLog(secondWatcher);
    EXPECT_TRUE(m_pool->searchMediaItems(SearchTextParser(QStringLiteral("/forest")), scope, true, false, secondWatcher,
                                         &second).second);
    ASSERT_FALSE(second.isNull());
    EXPECT_NE(first, second);
    ASSERT_TRUE(waitFor([&] { return !secondLog.answers.isEmpty(); }));
    EXPECT_EQ(secondLog.answers.size(), 1);
    EXPECT_EQ(idsOf(secondLog.answers.value(0)), idsOf(forest));
    EXPECT_TRUE(secondLog.paths.value(0) == UniPath(scope, 1));
    // The first search may have been answered before the second began, but
    // only ever with its own id and items.
    for (const auto& answer : qAsConst(answers)) {
        ASSERT_TRUE(answer.first == first || answer.first == second);
        EXPECT_EQ(idsOf(answer.second), answer.first == first ? idsOf(beach) : idsOf(forest));
    }
    for (const QSet<QUuid>& answer : qAsConst(firstLog.answers))
        EXPECT_EQ(idsOf(answer), idsOf(beach));
    // The answer comes first; the pool then loads the searched folders by
    // itself, so that the found items are held when the client asks.
    EXPECT_TRUE(waitFor([&] { return m_pool->isPathLoaded(VirtualPath::parseFolder(QStringLiteral("/s/forest/"))); }));
    EXPECT_TRUE(waitFor([&] { return !m_pool->folderMediaItems("/s/", true, false, nullptr).second; }));

    // An answer of the first search that arrives now, although never given
    // up by the loader, is not taken for the second's.
    const MediaItemsRequest stale(SearchTextParser(QStringLiteral("/beach")), scope, true,
                                  MediaItemsRequest::DefaultRequestPriority);
    stale->requestId = first;
    auto* loader = m_pool->findChild<MediaItemsPoolLoader*>();
    ASSERT_TRUE(loader);
    const int before = answers.size();
    QSet<QUuid> staleIds;
    for (const MediaItemPtr& item : beach)
        staleIds << item->id();
    emit loader->searchMediaItemsFinished(stale, staleIds, true);
    QCoreApplication::processEvents();
    EXPECT_EQ(answers.size(), before);
    EXPECT_EQ(secondLog.answers.size(), 1);

    // A search of nothing gives up the running one and does not run.
    QUuid none = QUuid::createUuid();
    EXPECT_FALSE(m_pool->searchMediaItems(SearchTextParser(QString()), scope, true, false, nullptr, &none).second);
    EXPECT_TRUE(none.isNull());
    // Nor does one with a scope that names nothing.
    EXPECT_FALSE(m_pool->searchMediaItems(SearchTextParser(QStringLiteral("/beach")), VirtualPath(), true, false, nullptr).second);
    delete firstWatcher;
    delete secondWatcher;
}

TEST(MediaItemsPoolSearches, ASearchRunsWhenItAsksSomethingOfAScopeThatNamesOne)
{
    const VirtualPath smart =
        MediaItemsQuery({ { MPR_StarRating, SearchValue::fromText(QStringLiteral("s@_/int:1")) } }, 1, QStringLiteral("q"))
            .toVirtualPath();
    ASSERT_TRUE(smart.isDynamic());
    const VirtualPath folder = VirtualPath::parseFolder(QStringLiteral("/s/"));
    SearchTextParser chipsOnly;
    chipsOnly.setKeywords(VirtualPathSet { kw("Dog") });
    const struct { const char* what; SearchTextParser search; VirtualPath scope; bool runs; } cases[] = {
        { "words in a folder", SearchTextParser(QStringLiteral("beach")), folder, true },
        { "words in a smart collection", SearchTextParser(QStringLiteral("beach")), smart, true },
        { "keyword chips alone in a smart collection", chipsOnly, smart, true },
        { "keyword chips alone in a folder", chipsOnly, folder, true },
        { "nothing asked", SearchTextParser(QString()), smart, false },
        { "a scope that names nothing", SearchTextParser(QStringLiteral("beach")), VirtualPath(), false },
    };
    for (const auto& c : cases)
        EXPECT_EQ(AbstractMediaItemsPoolPrivate::isSearchable(c.search, c.scope), c.runs) << c.what;
}

// Verdicts of changes not yet written about a smart collection the pool
// holds keep its items in step: an item enters or leaves it once.
TEST_F(MediaItemsPoolPrivateTest, ASmartCollectionHearsEachItemEnterOrLeaveOnce)
{
    const auto rated = cameraItem("/z/", "1.jpg");
    const auto plain = cameraItem("/z/", "2.jpg");
    rated->setStarRating(1);
    seed({ rated, plain });
    startPool();
    ASSERT_EQ(load("/z/", false).size(), 2);
    const VirtualPath smart =
        MediaItemsQuery({ { MPR_StarRating, SearchValue::fromText(QStringLiteral("s@_/int:1")) } }, 1, QStringLiteral("q"))
            .toVirtualPath();
    auto* watcher = new MediaItemsWatcher(MediaItemsWatcher::PathLoad);
    WatcherLog log(watcher);
    bool loading = false;
    m_pool->virtualPathItems(smart, false, &loading, false, watcher);
    if (loading) {
        ASSERT_TRUE(waitFor([&] { return log.finished; }));
    }

    QStringList reported;
    for (auto signal : { &AbstractMediaItemsPoolPrivate::mediaItemsFilteredIn,
                         &AbstractMediaItemsPoolPrivate::mediaItemsFilteredOut }) {
        const QString sign = signal == &AbstractMediaItemsPoolPrivate::mediaItemsFilteredIn ? "+" : "-";
        QObject::connect(m_pool.get(), signal, [&reported, sign](UniPath, QString, MediaList mis, QVariant) {
            for (const MediaItemPtr& item : mis)
                reported << sign + item->filePath().fileName();
        });
    }
    const struct { const char* slot; MediaList items; QStringList heard; } steps[] = {
        { "onFilteredIns", { rated, plain }, { "+2.jpg" } },
        { "onFilteredIns", { plain }, {} },
        { "onFilteredOuts", { rated, plain }, { "-1.jpg", "-2.jpg" } },
        { "onFilteredOuts", { rated }, {} },
        { "onFilteredIns", { rated }, { "+1.jpg" } },
    };
    for (const auto& step : steps) {
        reported.clear();
        ASSERT_TRUE(QMetaObject::invokeMethod(m_pool.get(), step.slot, Qt::DirectConnection,
                                              Q_ARG(UniPath, UniPath(smart, 0)), Q_ARG(MediaList, step.items),
                                              Q_ARG(QVariant, QVariant())));
        reported.sort();
        EXPECT_EQ(reported, step.heard) << step.slot << " " << reported.join(' ').toStdString();
    }
}

TEST_F(MediaItemsPoolPrivateTest, AFailedSearchReachesItsWatcherAsAFailure)
{
    seed({ cameraItem("/s/beach/", "1.jpg") });
    Catalog catalog;
    ASSERT_TRUE(catalog.exec(QStringLiteral("ALTER TABLE FolderEdits RENAME TO FolderEditsAside")));
    startPool();
    int answers = 0;
    QObject::connect(m_pool.get(), &AbstractMediaItemsPoolPrivate::mediaItemsFound, QCoreApplication::instance(),
                     [&] { ++answers; });
    auto* watcher = new MediaItemsWatcher(MediaItemsWatcher::Search);
    SearchLog log(watcher);
    QUuid id;
    ASSERT_TRUE(m_pool->searchMediaItems(SearchTextParser(QStringLiteral("/beach")),
                                         VirtualPath::parseFolder(QStringLiteral("/s/")), true, false, watcher, &id).second);
    EXPECT_EQ(watcher->searchId(), id);
    ASSERT_TRUE(waitFor([&] { return log.failures > 0; }));
    EXPECT_EQ(log.failures, 1);
    // "No matches" is never reported for a search that did not run.
    QCoreApplication::processEvents();
    EXPECT_EQ(answers, 0);
    EXPECT_TRUE(log.answers.isEmpty());
    ASSERT_TRUE(catalog.exec(QStringLiteral("ALTER TABLE FolderEditsAside RENAME TO FolderEdits")));
    delete watcher;
}

TEST_F(MediaItemsPoolPrivateTest, LoadsStillQueuedAtShutDownFailForTheirWatchers)
{
    seed({ cameraItem("/f/", "1.jpg") });
    startPool();
    auto* watcher = new MediaItemsWatcher(MediaItemsWatcher::PathLoad);
    WatcherLog log(watcher);
    std::atomic<bool> queued { false };
    // On the pool's thread: the load is queued behind this call and the
    // thread is told to end before the loader's turn comes.
    QMetaObject::invokeMethod(m_pool.get(), [&] {
        queued = m_pool->folderMediaItems("/f/", false, false, watcher).second;
        QThread::currentThread()->quit();
    });
    ASSERT_TRUE(waitFor([&] { return log.finished; }));
    EXPECT_TRUE(queued);
    EXPECT_TRUE(log.failed);
    EXPECT_TRUE(log.items.isEmpty());
}

TEST_F(MediaItemsPoolPrivateTest, FoundItemsAreThePoolsOwn)
{
    const auto one = cameraItem("/g/", "1.jpg");
    const auto two = cameraItem("/g/", "2.jpg");
    seed({ one, two });
    startPool();
    bool notLoaded = true;
    // Nothing in memory yet: nothing found.
    EXPECT_TRUE(m_pool->findMediaItems({ one }, notLoaded).isEmpty());
    EXPECT_FALSE(notLoaded);
    ASSERT_EQ(load("/g/", false).size(), 2);
    auto stranger = std::static_pointer_cast<ImageMediaItem>(two->deepCopy());
    stranger->setId(QUuid::createUuid());
    const MediaList found = m_pool->findMediaItems({ two->deepCopy(), stranger, one->deepCopy() }, notLoaded);
    ASSERT_EQ(found.size(), 2);
    EXPECT_EQ(found.at(0)->id(), two->id());
    EXPECT_EQ(found.at(1)->id(), one->id());
    // The handles are those the pool holds (this is the pool's thread of items).
    const MediaList held = m_pool->folderMediaItems("/g/", false, false, nullptr).first;
    EXPECT_TRUE(std::any_of(held.cbegin(), held.cend(), [&](const MediaItemPtr& item) { return item.get() == found.at(1).get(); }));
}

// A found item that leaves the search through a change not yet written is
// reported though the pool no longer holds its folder; a deleted photo does
// not come back in.
TEST_F(MediaItemsPoolPrivateTest, AFoundItemWhoseFolderIsGoneStillLeavesTheSearch)
{
    const auto one = cameraItem("/s/beach/", "1.jpg");
    seed({ one });
    startPool();
    const VirtualPath scope = VirtualPath::parseFolder(QStringLiteral("/s/"));
    auto* watcher = new MediaItemsWatcher(MediaItemsWatcher::Search);
    SearchLog log(watcher);
    QUuid search;
    ASSERT_TRUE(m_pool->searchMediaItems(SearchTextParser(QStringLiteral("/beach")), scope, true, false, watcher,
                                         &search).second);
    ASSERT_TRUE(waitFor([&] { return !log.answers.isEmpty(); }));
    ASSERT_EQ(log.answers.value(0), QSet<QUuid> { one->id() });

    QStringList left;
    QObject::connect(m_pool.get(), &AbstractMediaItemsPoolPrivate::mediaItemsFilteredOut, QCoreApplication::instance(),
                     [&left](UniPath, QString folder, MediaList mis, QVariant) {
                         for (const MediaItemPtr& item : mis)
                             left << folder + item->filePath().fileName();
                     });
    // The folder is browsed before it goes: the search's own load of it may
    // still be on its way.
    ASSERT_EQ(load("/s/beach/", false).size(), 1);
    m_pool->delFolder("/s/beach/", {}, true);
    ASSERT_TRUE(m_pool->waitForFlush(5000));
    QCoreApplication::processEvents();
    EXPECT_TRUE(m_pool->folderMediaItems("/s/beach/", false, false, nullptr).first.isEmpty());
    // The cache's verdict about the item, as it comes when the delete is
    // not yet written.
    ASSERT_TRUE(QMetaObject::invokeMethod(m_pool.get(), "onFilteredOuts", Qt::DirectConnection,
                                          Q_ARG(UniPath, UniPath(scope, 1)), Q_ARG(MediaList, MediaList { one->deepCopy() }),
                                          Q_ARG(QVariant, QVariant(search))));
    QCoreApplication::processEvents();
    EXPECT_EQ(left, QStringList { "/s/beach/1.jpg" });

    // A late verdict that the deleted photo matches does not bring it back.
    QStringList came;
    QObject::connect(m_pool.get(), &AbstractMediaItemsPoolPrivate::mediaItemsFilteredIn, QCoreApplication::instance(),
                     [&came](UniPath, QString folder, MediaList mis, QVariant) {
                         for (const MediaItemPtr& item : mis)
                             came << folder + item->filePath().fileName();
                     });
    ASSERT_TRUE(QMetaObject::invokeMethod(m_pool.get(), "onFilteredIns", Qt::DirectConnection,
                                          Q_ARG(UniPath, UniPath(scope, 1)), Q_ARG(MediaList, MediaList { one->deepCopy() }),
                                          Q_ARG(QVariant, QVariant(search))));
    QCoreApplication::processEvents();
    EXPECT_TRUE(came.isEmpty()) << came.join(' ').toStdString();
}

// The keyword and collection paths the catalog's id tables read go to the
// store; smart collections and other schemes do not.
TEST_F(MediaItemsPoolPrivateTest, TheStorePathsReadFromTheCatalogGoToTheStore)
{
    startPool();
    const VirtualPath keyword = kw("Read|Tree");
    const VirtualPath smart =
        MediaItemsQuery({ { MPR_StarRating, SearchValue::fromText(QStringLiteral("s@_/int:3")) } }, 1, QStringLiteral("q3"))
            .toVirtualPath();
    ASSERT_TRUE(smart.isDynamic());
    const VirtualPath folder = VirtualPath::parseFolder(QStringLiteral("/nowhere/"));
    ASSERT_TRUE(QMetaObject::invokeMethod(m_pool.get(), "onVirtualPathsLoadFinished", Qt::DirectConnection,
                                          Q_ARG(MediaItemsRequest, MediaItemsRequest()),
                                          Q_ARG(VirtualPathSet, (VirtualPathSet { keyword, smart, folder })),
                                          Q_ARG(bool, false)));
    const auto all = VirtualPathsPoolPrivate::allPathsPresetId();
    EXPECT_TRUE(VirtualPathsPoolPrivate::contains(keyword, all));
    EXPECT_FALSE(VirtualPathsPoolPrivate::contains(smart, all));
    EXPECT_FALSE(VirtualPathsPoolPrivate::contains(folder, all));
}

// The changed-items slot is found by its own spelling of the list, and a
// queued call by name carries the list.
TEST_F(MediaItemsPoolPrivateTest, TheChangedItemsListIsRegisteredUnderItsSpelling)
{
    startPool();
    using Changes = QList<std::pair<MediaItemPtr, MediaItemPtr>>;
    EXPECT_NE(QMetaType::type("QList<std::pair<MediaItemPtr,MediaItemPtr> >"), int(QMetaType::UnknownType));
    const Changes none;
    EXPECT_TRUE(QMetaObject::invokeMethod(m_pool.get(), "updateVPSForChangedCallback", Qt::QueuedConnection,
                                          QGenericArgument("QList<std::pair<MediaItemPtr,MediaItemPtr> >", &none)));
    EXPECT_TRUE(m_pool->waitForFlush(5000));
}

TEST_F(MediaItemsPoolPrivateTest, AKeywordMovedIntoItsOwnSubtreeIsRefusedAndOntoItselfChangesNothing)
{
    const VirtualPath a(VirtualPath::KeywordScheme, QStringList { "a" });
    const VirtualPath ab(VirtualPath::KeywordScheme, QStringList { "a", "b" });
    const VirtualPath c(VirtualPath::KeywordScheme, QStringList { "c" });
    auto first = cameraItem("/k/", "1.jpg");
    first->setVirtualPaths(VirtualPaths(QSet<VirtualPath> { a }));
    auto second = cameraItem("/k/", "2.jpg");
    second->setVirtualPaths(VirtualPaths(QSet<VirtualPath> { ab }));
    seed({ first, second });
    startPool();
    const MediaList held = load("/k/", false);
    ASSERT_EQ(held.size(), 2);
    EXPECT_FALSE(endsDone(m_pool->moveVirtualPath(a, ab)));
    EXPECT_FALSE(endsDone(m_pool->copyVirtualPath(a, ab, true)));
    EXPECT_TRUE(held.at(1)->virtualPaths().contains(ab));
    // Onto itself: done, and nothing changes.
    EXPECT_TRUE(endsDone(m_pool->moveVirtualPath(a, a)));
    EXPECT_EQ(held.at(0)->virtualPaths().toSet(), (QSet<VirtualPath> { a }));
    EXPECT_EQ(held.at(1)->virtualPaths().toSet(), (QSet<VirtualPath> { ab }));

    EXPECT_TRUE(endsDone(m_pool->moveVirtualPath(a, c)));
    const VirtualPath cb(VirtualPath::KeywordScheme, QStringList { "c", "b" });
    EXPECT_EQ(held.at(0)->virtualPaths().toSet(), (QSet<VirtualPath> { c }));
    EXPECT_EQ(held.at(1)->virtualPaths().toSet(), (QSet<VirtualPath> { cb }));
    EXPECT_TRUE(m_pool->waitForFlush(5000));
    EXPECT_TRUE(endsDone(m_pool->deleteVirtualPath(c)));
    EXPECT_TRUE(held.at(0)->virtualPaths().toSet().isEmpty());
    EXPECT_TRUE(held.at(1)->virtualPaths().toSet().isEmpty());
}

TEST_F(MediaItemsPoolPrivateTest, ReadersOnOtherThreadsGetCopiesWhileTheMainThreadChangesFiles)
{
    MediaList seeded;
    for (int i = 0; i < 50; ++i)
        seeded << cameraItem("/c/", QStringLiteral("%1.jpg").arg(i));
    seed(seeded);
    startPool();
    const MediaList held = load("/c/", false);
    ASSERT_EQ(held.size(), 50);
    std::atomic<bool> stop { false };
    std::atomic<int> shared { 0 };
    std::atomic<int> reads { 0 };
    std::vector<std::thread> readers;
    for (int r = 0; r < 4; ++r) {
        readers.emplace_back([&] {
            while (!stop) {
                const MediaList items = m_pool->folderMediaItems("/c/", false, false, nullptr).first;
                for (const MediaItemPtr& item : items) {
                    if (held.contains(item))
                        ++shared;
                }
                bool notLoaded = false;
                m_pool->mediaFile(held.first()->filePath(), notLoaded);
                ++reads;
            }
        });
    }
    for (int i = 0; i < 20; ++i) {
        m_pool->addMediaItems("/c/", { cameraItem("/c/", QStringLiteral("new%1.jpg").arg(i))->mediaFile() });
        m_pool->delMediaItem(held.at(i)->mediaFile());
        waitFor([] { return false; }, 5);
    }
    ASSERT_TRUE(waitFor([&] { return m_pool->folderMediaItems("/c/", false, false, nullptr).first.size() == 50; }));
    stop = true;
    for (auto& reader : readers)
        reader.join();
    EXPECT_GT(reads.load(), 0);
    EXPECT_EQ(shared.load(), 0);
}

TEST_F(MediaItemsPoolPrivateTest, ASearchAlsoTestsEditsNotYetWrittenByItsPropertyCriteria)
{
    const auto a = cameraItem("/s/", "1.jpg");
    const auto b = cameraItem("/s/", "2.jpg");
    a->setProperty(MPR_ISO, 100);
    b->setProperty(MPR_ISO, 100);
    seed({ a, b });
    startPool(60000); // the edits below stay unwritten
    const MediaList held = load("/s/", false);
    ASSERT_EQ(held.size(), 2);
    const MediaItemPtr poolA = held.at(0)->id() == a->id() ? held.at(0) : held.at(1);
    const MediaItemPtr poolB = held.at(0)->id() == a->id() ? held.at(1) : held.at(0);

    QList<QSet<QUuid>> found;
    MediaList ins;
    MediaList outs;
    QObject::connect(m_pool.get(), &AbstractMediaItemsPoolPrivate::mediaItemsFound,
                     [&](QUuid, QSet<QUuid> ids) { found << ids; });
    QStringList inFolders;
    QObject::connect(m_pool.get(), &AbstractMediaItemsPoolPrivate::mediaItemsFilteredIn,
                     [&](UniPath, QString folder, MediaList mis, QVariant) {
                         ins += mis;
                         inFolders << folder;
                     });
    QObject::connect(m_pool.get(), &AbstractMediaItemsPoolPrivate::mediaItemsFilteredOut,
                     [&](UniPath, QString, MediaList mis, QVariant) { outs += mis; });
    const VirtualPath scope = VirtualPath::parseFolder("/s/");

    EXPECT_TRUE(m_pool->searchMediaItems(SearchTextParser("iso 100"), scope, false, false, nullptr).second);
    ASSERT_TRUE(waitFor([&] { return found.size() == 1; }));
    EXPECT_EQ(found.last(), (QSet<QUuid> { a->id(), b->id() }));
    EXPECT_TRUE(m_pool->searchMediaItems(SearchTextParser("iso 200"), scope, false, false, nullptr).second);
    ASSERT_TRUE(waitFor([&] { return found.size() == 2; }));
    EXPECT_TRUE(found.last().isEmpty());

    // One item takes ISO 200, the other another edit; neither is written yet.
    poolA->setProperty(MPR_ISO, 200);
    poolB->setStarRating(4);
    AbstractMediaItemHandler::notifyItemsUpdated(99, { poolA, poolB });
    ASSERT_TRUE(waitFor([&] { return !ins.isEmpty(); }));
    waitFor([] { return false; }, 200);
    EXPECT_EQ(idsOf(ins), QStringList { a->id().toString() });
    EXPECT_EQ(inFolders, QStringList { "/s/" });
    // The pool's own item, and only once however often it changes.
    EXPECT_EQ(ins.first(), poolA);
    AbstractMediaItemHandler::notifyItemsUpdated(99, { poolA });
    waitFor([] { return false; }, 200);
    EXPECT_EQ(ins.size(), 1);
    // The first search's filter is gone: nothing leaves it.
    EXPECT_FALSE(idsOf(outs).contains(a->id().toString()));

    // An empty text searches nothing.
    EXPECT_FALSE(m_pool->searchMediaItems(SearchTextParser(), scope, false, false, nullptr).second);
}

} // namespace

namespace {

MediaList itemsOf(const OrderedMediaCollection& collection)
{
    MediaList items;
    for (int i = 0; i < collection.size(); ++i)
        items << collection.atFlat(i);
    return items;
}

// What a watcher of a virtual path ends with: the items held already, then
// those the load reports.
MediaList loadPath(MediaItemsPoolPrivate& pool, const VirtualPath& path, bool recursive)
{
    auto* watcher = new MediaItemsWatcher(MediaItemsWatcher::PathLoad);
    WatcherLog log(watcher);
    bool loading = true;
    const MediaList held = itemsOf(pool.virtualPathItems(path, recursive, &loading, false, watcher));
    if (!loading) {
        delete watcher;
        return held;
    }
    EXPECT_TRUE(waitFor([&] { return log.finished; }));
    EXPECT_FALSE(log.failed);
    return held + log.items;
}

} // namespace

TEST_F(MediaItemsPoolPrivateTest, AKeywordsItemsComeWithTheirFoldersAndStayInStepWithThem)
{
    const VirtualPath people(VirtualPath::KeywordScheme, QStringList { "People" });
    const VirtualPath family(VirtualPath::KeywordScheme, QStringList { "People", "family" });
    auto child = cameraItem("/k/a/", "1.jpg");
    child->setVirtualPaths(VirtualPaths(QSet<VirtualPath> { family }));
    auto parent = cameraItem("/k/b/", "2.jpg");
    parent->setVirtualPaths(VirtualPaths(QSet<VirtualPath> { people }));
    auto untagged = cameraItem("/k/a/", "3.jpg");
    seed({ child, parent, untagged });
    startPool();

    EXPECT_EQ(idsOf(loadPath(*m_pool, family, false)), idsOf({ child }));
    // The folder of the item came with it, and the path is now in memory.
    EXPECT_FALSE(m_pool->folderMediaItems("/k/a/", false, false, nullptr).second);
    EXPECT_TRUE(m_pool->folderMediaItems("/k/b/", false, false, nullptr).second);
    EXPECT_TRUE(m_pool->isPathLoaded(family));
    EXPECT_FALSE(m_pool->isPathLoaded(people));
    bool loading = true;
    const OrderedMediaCollection cached = m_pool->cachedVirtualPathItems(family, false, &loading);
    EXPECT_FALSE(loading);
    EXPECT_EQ(idsOf(itemsOf(cached)), idsOf({ child }));
    // One group, keyed by the path.
    ASSERT_EQ(cached.keyCount(), 1);
    EXPECT_EQ(cached.keyAt(0).value.value<VirtualPath>(), family);

    // Asking for the folders of the parent keyword's subtree loads what is
    // missing (the path below it is held already); the watcher ends as a
    // load's does. Not recursive, the keyword has only its own item; with
    // its subtree, both.
    auto* folderWatcher = new MediaItemsWatcher(MediaItemsWatcher::PathFolders);
    WatcherLog folderLog(folderWatcher);
    m_pool->virtualPathFolders(people, true, &loading, false, folderWatcher);
    EXPECT_TRUE(loading);
    ASSERT_TRUE(waitFor([&] { return folderLog.finished; }));
    EXPECT_FALSE(folderLog.failed);
    EXPECT_EQ(idsOf(folderLog.items), idsOf({ parent }));
    EXPECT_EQ(idsOf(loadPath(*m_pool, people, true)), idsOf({ child, parent }));
    EXPECT_EQ(idsOf(itemsOf(m_pool->cachedVirtualPathItems(people, false, nullptr))), idsOf({ parent }));
    // The whole subtree is in memory, also paths below it that hold nothing.
    const VirtualPath kids(VirtualPath::KeywordScheme, QStringList { "People", "family", "kids" });
    m_pool->cachedVirtualPathItems(kids, true, &loading);
    EXPECT_FALSE(loading);
    loading = true;
    EXPECT_EQ(m_pool->virtualPathFolders(people, true, &loading, false, nullptr), (QSet<QString> { "/k/a/", "/k/b/" }));
    EXPECT_FALSE(loading);

    // A keyword moved in memory moves the answer with it: the items are the
    // folder pool's own.
    const VirtualPath places(VirtualPath::KeywordScheme, QStringList { "Places" });
    EXPECT_TRUE(endsDone(m_pool->moveVirtualPath(family, places)));
    EXPECT_EQ(m_pool->cachedVirtualPathItems(family, false, nullptr).size(), 0);
    EXPECT_EQ(idsOf(itemsOf(m_pool->cachedVirtualPathItems(people, true, nullptr))), idsOf({ parent }));
    // The new path was loaded with the request: nothing to load now.
    EXPECT_EQ(idsOf(itemsOf(m_pool->cachedVirtualPathItems(places, true, &loading))), idsOf({ child }));
    EXPECT_FALSE(loading);
    // A copy without the paths below holds the path itself.
    const VirtualPath trips(VirtualPath::KeywordScheme, QStringList { "Trips" });
    EXPECT_TRUE(endsDone(m_pool->copyVirtualPath(places, trips, false)));
    EXPECT_EQ(idsOf(itemsOf(m_pool->cachedVirtualPathItems(trips, false, &loading))), idsOf({ child }));
    EXPECT_FALSE(loading);
}

namespace {

// What the other handlers hear of deletes and moves, in order: a property
// about to change (with the folder the first item is at then and the new
// value), removed items (with their deleted flag) and updated items (with
// the folder they are at).
struct ChangeRecorder : MediaItemHandler<78>
{
    void mediaItemsPropertyChanged(int, const MediaList& items, int property, const QVariant& value) override
    {
        const QString shown = property == MPR_FilePath ? value.value<FilePathString>().toString() : value.toString();
        heard << QStringLiteral("%1 %2 at %3 to %4")
                     .arg(property == MPR_FilePath ? "file" : property == MPR_Path ? "folder" : "other")
                     .arg(items.size())
                     .arg(items.first()->filePath().folder(), shown);
    }
    void mediaItemsBatch(int, const MediaList& items, int kind) override
    {
        if (kind != ItemsRemoved)
            return;
        const bool allDeleted =
            std::all_of(items.cbegin(), items.cend(), [](const MediaItemPtr& item) { return item->isDeleted(); });
        heard << QStringLiteral("removed %1%2").arg(items.size()).arg(allDeleted ? " deleted" : "");
    }
    void mediaItemsUpdated(int origin, const MediaList& items) override
    {
        if (origin == MediaItemsPoolPrivate::kHandlerOrigin)
            heard << QStringLiteral("updated %1 at %2").arg(items.size()).arg(items.first()->filePath().folder());
    }
    QStringList heard;
};

QVariant deletedMark(Catalog& catalog, const MediaItemPtr& item)
{
    return catalog.column(QStringLiteral("SELECT Deleted FROM Edits WHERE Id = ?"), { item->id().toString() }).value(0);
}

} // namespace

TEST_F(MediaItemsPoolPrivateTest, AFileIsDeletedInPhasesAndDeletingItsContentAgainPurgesTheFirstDelete)
{
    const auto first = cameraItem("/d/", "a.jpg");
    const auto stays = cameraItem("/d/", "b.jpg");
    seed({ first, stays });
    startPool();
    ASSERT_EQ(load("/d/", false).size(), 2);
    ChangeRecorder recorder;
    const MediaFile file = first->mediaFile();
    m_pool->delMediaItem(file);
    Catalog catalog;
    ASSERT_TRUE(waitFor([&] { return deletedMark(catalog, first).toInt() == 1; }));
    // The handlers hear of the items once they are marked deleted.
    EXPECT_EQ(recorder.heard, QStringList { "removed 1 deleted" });
    EXPECT_EQ(idsOf(m_pool->folderMediaItems("/d/", false, false, nullptr).first), idsOf({ stays }));

    // The file comes back with the same content and goes again: its new
    // item is kept as deleted, and the first one leaves the catalog.
    m_pool->addMediaItems("/d/", { file });
    ASSERT_TRUE(waitFor([&] { return m_pool->folderMediaItems("/d/", false, false, nullptr).first.size() == 2; }));
    MediaItemPtr second;
    for (const MediaItemPtr& item : m_pool->folderMediaItems("/d/", false, false, nullptr).first) {
        if (item->filePath().fileName() == QStringLiteral("a.jpg"))
            second = item;
    }
    ASSERT_TRUE(second);
    ASSERT_TRUE(m_pool->fillMediaItem(readFrom(second, QStringLiteral("Canon"))));
    ASSERT_TRUE(waitFor([&] { return deletedMark(catalog, second).isValid(); }));
    m_pool->delMediaItem(file);
    ASSERT_TRUE(waitFor([&] { return deletedMark(catalog, second).toInt() == 1; }));
    EXPECT_TRUE(waitFor([&] { return !deletedMark(catalog, first).isValid(); }));
    EXPECT_EQ(allEditsIn(catalog, "/d/"), idsOf({ second, stays }));
    EXPECT_TRUE(m_pool->isMediaFileDeleted(file));
}

TEST_F(MediaItemsPoolPrivateTest, AMovedFileIsAnnouncedBeforeAndAfterItsItemsMove)
{
    const auto photo = cameraItem("/f/from/", "p.jpg");
    seed({ photo, cameraItem("/f/to/", "q.jpg") });
    startPool();
    ASSERT_EQ(load("/f/", true).size(), 2);
    ChangeRecorder recorder;
    MediaFile to = photo->mediaFile();
    to.setPath(FilePathString("/f/to/", "p.jpg"));
    to.setFileSize(2000);
    int fileChanges = 0;
    struct FileRecorder : MediaItemHandler<79>
    {
        explicit FileRecorder(int* count)
            : count(count)
        {
        }
        void mediaItemFileChanged(int, const MediaItemPtr&, const MediaFile&, const QVector<int>& ids) override
        {
            if (ids == QVector<int> { MPR_FileSize })
                ++*count;
        }
        int* count;
    } fileRecorder(&fileChanges);
    m_pool->moveMediaItem(photo->mediaFile(), to);
    Catalog catalog;
    ASSERT_TRUE(waitFor([&] { return catalog.editsIn("/f/to/").contains(photo->id().toString()); }));
    // The item then takes the destination's record, which differs in size.
    EXPECT_EQ(recorder.heard, (QStringList { "file 1 at /f/from/ to /f/to/p.jpg", "updated 1 at /f/to/",
                                             "updated 1 at /f/to/" }));
    EXPECT_EQ(fileChanges, 1);
    const MediaList there = m_pool->folderMediaItems("/f/to/", false, false, nullptr).first;
    ASSERT_EQ(there.size(), 2);
    EXPECT_EQ(there.first()->id(), photo->id());
    EXPECT_EQ(there.first()->mediaFile().fileSize(), 2000);
    EXPECT_TRUE(m_pool->folderMediaItems("/f/from/", false, false, nullptr).first.isEmpty());
}

// While a folder move is on its way to the catalog, the items it carries are
// in the cache of uncommitted changes, so searches see them at their new
// place; once written they leave it.
TEST_F(MediaItemsPoolPrivateTest, AFolderMoveOnItsWayHoldsItsItemsInTheUncommittedCache)
{
    const MediaList top { cameraItem("/u/a/", "1.jpg"), cameraItem("/u/a/", "2.jpg") };
    const auto deep = cameraItem("/u/a/x/", "3.jpg");
    seed(top + MediaList { deep });
    startPool();
    ASSERT_EQ(load("/u/", true).size(), 3);
    auto* buffer = m_pool->findChild<DBOpsBuffer*>();
    auto* cache = m_pool->findChild<DBOpsUncommitedCache*>();
    ASSERT_TRUE(buffer && cache);
    // Read on the pool's thread right after the pool heard of the start.
    QMutex mutex;
    QStringList cachedAtStart;
    QObject::connect(buffer, &DBOpsBuffer::dbOpStarted, m_pool.get(), [&](DBOperationType kind, DBOp*) {
        if (kind != DBOpMoveAll)
            return;
        QMutexLocker lock(&mutex);
        cachedAtStart << cache->referenceCountsText();
    });
    m_pool->moveFolder("/u/a/", "/u/b/");
    Catalog catalog;
    ASSERT_TRUE(waitFor([&] { return catalog.editsIn("/u/b/").size() == 2; }));
    QStringList seen;
    {
        QMutexLocker lock(&mutex);
        seen = cachedAtStart;
    }
    ASSERT_FALSE(seen.isEmpty());
    const QString all = seen.join(' ');
    for (const MediaItemPtr& item : top + MediaList { deep })
        EXPECT_TRUE(all.contains(item->id().toString())) << all.toStdString();
    EXPECT_TRUE(waitFor([&] {
        QString now;
        QMetaObject::invokeMethod(
            m_pool.get(), [&] { now = cache->referenceCountsText(); }, Qt::BlockingQueuedConnection);
        return now == QStringLiteral("[]");
    }));
}

TEST_F(MediaItemsPoolPrivateTest, AMovedTreeGoesDeepestFolderFirstWithItsDeletedItems)
{
    const MediaList top { cameraItem("/t/a/", "1.jpg"), cameraItem("/t/a/", "2.jpg") };
    const auto middle = cameraItem("/t/a/x/", "3.jpg");
    const auto deep = cameraItem("/t/a/x/y/", "4.jpg");
    const auto gone = cameraItem("/t/a/", "gone.jpg");
    const auto neighbour = cameraItem("/t/ab/", "5.jpg");
    seed(top + MediaList { middle, deep, gone, neighbour });
    Catalog catalog;
    ASSERT_TRUE(catalog.exec(QStringLiteral("UPDATE Edits SET Deleted = 1 WHERE Id = '%1'").arg(gone->id().toString())));
    startPool();
    ASSERT_EQ(load("/t/", true).size(), 5);
    ChangeRecorder recorder;
    m_pool->moveFolder("/t/a/", "/t/b/");
    ASSERT_TRUE(waitFor([&] { return catalog.editsIn("/t/b/").size() == 2; }));
    EXPECT_EQ(recorder.heard, (QStringList { "folder 1 at /t/a/x/y/ to /t/b/x/y/", "updated 1 at /t/b/x/y/",
                                             "folder 1 at /t/a/x/ to /t/b/x/", "updated 1 at /t/b/x/",
                                             "folder 2 at /t/a/ to /t/b/", "updated 2 at /t/b/" }))
        << recorder.heard.join('\n').toStdString();
    EXPECT_EQ(catalog.editsIn("/t/b/x/y/"), idsOf({ deep }));
    EXPECT_EQ(catalog.editsIn("/t/ab/"), idsOf({ neighbour }));
    EXPECT_EQ(allEditsIn(catalog, "/t/b/"), idsOf(top + MediaList { gone }));
    EXPECT_EQ(idsOf(m_pool->folderMediaItems("/t/b/", true, false, nullptr).first), idsOf(top + MediaList { middle, deep }));
    EXPECT_EQ(idsOf(m_pool->folderMediaItems("/t/ab/", false, false, nullptr).first), idsOf({ neighbour }));
    // The deleted file's edit followed: its content coming back at the new
    // place finds it there.
    MediaFile back = gone->mediaFile();
    back.setPath(FilePathString("/t/b/", "gone.jpg"));
    EXPECT_TRUE(m_pool->isMediaFileDeleted(back));
    m_pool->addMediaItems("/t/b/", { back });
    MediaItemPtr fresh;
    ASSERT_TRUE(waitFor([&] {
        for (const MediaItemPtr& item : m_pool->folderMediaItems("/t/b/", false, false, nullptr).first)
            if (item->filePath().fileName() == QStringLiteral("gone.jpg"))
                fresh = item;
        return fresh != nullptr;
    }));
    gone->setStarRating(3);
    m_pool->restoreMediaItem(VirtualMediaItem({ fresh }), true);
    EXPECT_TRUE(waitFor([&] { return !deletedMark(catalog, gone).isValid(); }));
}

TEST_F(MediaItemsPoolPrivateTest, AFolderDeleteMarksItsTreeDeletedAndAHardOneKeepsNothingToRestore)
{
    const auto a = cameraItem("/x/k/", "a.jpg");
    const auto b = cameraItem("/x/k/sub/", "b.jpg");
    const auto kept = cameraItem("/x/k/keep/", "c.jpg");
    const auto hardA = cameraItem("/x/h/", "d.jpg");
    seed({ a, b, kept, hardA });
    startPool();
    ASSERT_EQ(load("/x/", true).size(), 4);
    ChangeRecorder recorder;
    m_pool->delFolder("/x/k/", { "/x/k/keep/" }, false);
    Catalog catalog;
    ASSERT_TRUE(waitFor([&] { return deletedMark(catalog, a).toInt() == 1 && deletedMark(catalog, b).toInt() == 1; }));
    EXPECT_EQ(recorder.heard, QStringList { "removed 2 deleted" });
    EXPECT_EQ(deletedMark(catalog, kept).toInt(), 0);
    EXPECT_EQ(idsOf(m_pool->folderMediaItems("/x/k/", true, false, nullptr).first), idsOf({ kept }));
    EXPECT_TRUE(m_pool->isMediaFileDeleted(a->mediaFile()));

    // A hard delete marks the whole folder in the catalog and keeps nothing
    // of it in memory to come back.
    recorder.heard.clear();
    m_pool->delFolder("/x/h/", {}, true);
    ASSERT_TRUE(waitFor([&] { return deletedMark(catalog, hardA).toInt() == 1; }));
    EXPECT_EQ(recorder.heard, QStringList { "removed 1 deleted" });
    EXPECT_FALSE(m_pool->isMediaFileDeleted(hardA->mediaFile()));
    // Deleting what is already gone tells nobody anything.
    recorder.heard.clear();
    m_pool->delFolder("/x/h/", {}, true);
    EXPECT_TRUE(m_pool->waitForFlush(5000));
    QCoreApplication::processEvents();
    EXPECT_TRUE(recorder.heard.isEmpty());

    // A hard delete of a folder deleted before, with no live item left,
    // still drops what could have come back from it.
    m_pool->delFolder("/x/k/sub/", {}, true);
    EXPECT_TRUE(waitFor([&] { return !m_pool->isMediaFileDeleted(b->mediaFile()); }));
    EXPECT_TRUE(m_pool->isMediaFileDeleted(a->mediaFile()));
}

TEST_F(MediaItemsPoolPrivateTest, NoticesOfAPhaseWithoutAChangeUnderWayChangeNothing)
{
    const auto photo = cameraItem("/n/", "a.jpg");
    seed({ photo });
    startPool();
    ASSERT_EQ(load("/n/", false).size(), 1);
    const FilePathString path = photo->mediaFile().path();
    ASSERT_TRUE(QMetaObject::invokeMethod(m_pool.get(), "fileAboutToBeDeletedCallback", Qt::DirectConnection,
                                          Q_ARG(FilePathString, path)));
    ASSERT_TRUE(QMetaObject::invokeMethod(m_pool.get(), "mediaItemsFilePathAboutToChangeCallback", Qt::DirectConnection,
                                          Q_ARG(FilePathString, path), Q_ARG(FilePathString, FilePathString("/n/", "b.jpg"))));
    ASSERT_TRUE(QMetaObject::invokeMethod(m_pool.get(), "folderDeletedCallback", Qt::DirectConnection,
                                          Q_ARG(FolderString, FolderString("/n/")), Q_ARG(bool, true)));
    const MediaList held = m_pool->folderMediaItems("/n/", false, false, nullptr).first;
    ASSERT_EQ(held.size(), 1);
    EXPECT_FALSE(held.first()->isDeleted());
    EXPECT_FALSE(m_pool->isMediaFileDeleted(photo->mediaFile()));
}

TEST(MediaItemsPoolPrivateInterface, SignalsAndSlotsAreDeclaredUnderTheirNamesInOrder)
{
    // Queued connections and calls by name find members by these texts.
    const QStringList expected {
        "prepareAddMediaItems(MediaFileList)", "prepareDelMediaItems(MediaFileList)",
        "preparePurgeMediaItems(MediaFileList)", "prepareMoveMediaItems(MediaFileList,MediaFileList)",
        "prepareUpdateMediaItem(MediaFile,VirtualMediaItem,bool)", "prepareUpdateSidecarFile(MediaFile,QDateTime)",
        "prepareDelFolder(FolderString,FolderStringList,int,bool)", "prepareMoveFolder(FolderString,FolderString,int)",
        "prepareUpdateMediaItemProperty(MediaItemPtr,int)", "prepareFillMediaItem(VirtualMediaItem)",
        "prepareCopyMediaItem(MediaFile,MediaFile)", "prepareRestoreMediaItem(VirtualMediaItem,bool)",
        "watchDynamicVirtualPath(VirtualPath)",
        "onAboutToProcessLoadRequest(MediaItemsRequest&)", "onLoadRequestProcessed(MediaItemsRequest,bool)",
        "onLoadRequestAbandoned(MediaItemsRequest)", "onHashesLoadFinished(MediaItemsRequest,QHash<QUuid,int>,bool)",
        "onVirtualPathsLoadFinished(MediaItemsRequest,VirtualPathSet,bool)",
        "onMediaFoldersLoadFinished(MediaItemsRequest,FolderStringList,bool)",
        "onMediaFilesLoadFinished(MediaItemsRequest,MediaFileList,QSet<FolderString>,bool)",
        "onSearchMediaItemsFinished(MediaItemsRequest,QSet<QUuid>,bool)",
        "onVirtualPathLoaded(VirtualPath,MediaList)", "onAboutToLoadVirtualPath(VirtualPath,bool&)",
        "onVirtualPathLoadFinished(MediaItemsRequest,bool)",
        "addMediaItemsCallback(MediaList)", "delMediaItemsCallback(MediaFileList)",
        "purgeMediaItemsCallback(MediaFileList)", "moveMediaItemsCallback(MediaFileList,MediaFileList)",
        "restoreMediaItemCallback(VirtualMediaItem,bool)", "updateMediaItemCallback(MediaFile&,VirtualMediaItem,bool)",
        "copyMediaItemCallback(MediaFile&,MediaFile)", "updateSidecarFileCallback(MediaFile&,QDateTime)",
        "updateMediaItemPropertyCallback(MediaItemPtr&,MediaItemPropertyID)",
        "delFolderCallback(FolderString,FolderStringList,int,bool)", "moveFolderCallback(FolderString,FolderString,int)",
        "updateChangedMediaItemsCallback(MediaList)", "fillMediaItemCallback(VirtualMediaItem)",
        "prepareFileDeleteCallback(FilePathString,MediaList&)",
        "prepareFolderDeleteCallback(FolderString,FolderStringList,bool,bool&)",
        "prepareMediaItemsFilePathCallback(FilePathString,FilePathString,MediaList&)",
        "prepareMediaItemsPathCallback(FolderString,FolderString,MediaList&)",
        "fileAboutToBeDeletedCallback(FilePathString)",
        "folderAboutToBeDeletedCallback(FolderString,FolderStringList,bool,MediaList&)",
        "mediaItemsFilePathAboutToChangeCallback(FilePathString,FilePathString)",
        "mediaItemsPathAboutToChangeCallback(FolderString,FolderString)", "fileDeletedCallback(FilePathString)",
        "folderDeletedCallback(FolderString,bool)", "mediaItemsFilePathChangedCallback(FilePathString)",
        "mediaItemsPathChangedCallback(FolderString)", "updateVPSForAddedCallback(MediaList)",
        "updateVPSForDeletedCallback(MediaList)", "updateVPSForChangedCallback(QList<std::pair<MediaItemPtr,MediaItemPtr> >)",
        "processPendingUpdates()", "processPendingUpdatesTimeout()", "cleanup()", "flushChanges()",
        "flushPendingUpdates(MediaList)", "onDBOpStarted(DBOperationType,DBOp*)", "onDBOpDone(DBOp*)",
        "onFilteredIns(UniPath,MediaList,QVariant)", "onFilteredOuts(UniPath,MediaList,QVariant)",
        "processRequest(PoolRequestPrivate)", "loadRequest(PoolRequestPrivate)", "executeRequest(PoolRequestPrivate)",
        "processNextRequest()", "processRequestCallback(PoolRequestPrivate&)",
        "delVirtualPathCallback(PRPVirtualPath)", "moveVirtualPathCallback(PRPVirtualPath)",
        "copyVirtualPathCallback(PRPVirtualPath)",
    };
    const QMetaObject& meta = MediaItemsPoolPrivate::staticMetaObject;
    QStringList declared;
    for (int i = meta.methodOffset(); i < meta.methodCount(); ++i)
        declared << QString::fromLatin1(meta.method(i).methodSignature());
    QStringList wanted = expected;
    // The callback of deleted items' paths comes with the path sets' work.
    if (!declared.contains("updateVPSForDeletedCallback(MediaList)"))
        wanted.removeOne("updateVPSForDeletedCallback(MediaList)");
    EXPECT_EQ(declared, wanted) << declared.join('\n').toStdString();
    const int executeRequest = meta.indexOfMethod("executeRequest(PoolRequestPrivate)");
    ASSERT_GE(executeRequest, 0);
    EXPECT_EQ(meta.method(executeRequest).returnType(), int(QMetaType::Bool));
}

TEST_F(MediaItemsPoolPrivateTest, SlotsAskedForByNameAndQueuedArgumentsReachThePool)
{
    startPool();
    for (const char* name : { "processNextRequest", "processPendingUpdates", "flushChanges" })
        EXPECT_TRUE(QMetaObject::invokeMethod(m_pool.get(), name, Qt::QueuedConnection)) << name;
    const bool queued = QMetaObject::invokeMethod(
        m_pool.get(), "onFilteredIns", Qt::QueuedConnection, Q_ARG(UniPath, UniPath(VirtualPath::parseFolder("/q/"), 0)),
        Q_ARG(MediaList, MediaList { cameraItem("/q/", "a.jpg") }), Q_ARG(QVariant, QVariant(QUuid::createUuid())));
    EXPECT_TRUE(queued);
    // A set of folders reads through a variant as a sequence.
    const QVariant folders = QVariant::fromValue(QSet<FolderString> { FolderString("/a/"), FolderString("/b/") });
    ASSERT_TRUE(folders.canConvert<QVariantList>());
    QStringList read;
    for (const QVariant& folder : folders.value<QSequentialIterable>())
        read << folder.value<FolderString>().toString();
    read.sort();
    EXPECT_EQ(read, (QStringList { "/a/", "/b/" }));
    EXPECT_TRUE(m_pool->waitForFlush(5000));
}

TEST_F(MediaItemsPoolPrivateTest, PathsPutBackFollowImagesMovedOrDeletedSinceTheirPathWasDeleted)
{
    const VirtualPath keyword(VirtualPath::KeywordScheme, QStringList { "trip" });
    const auto moved = cameraItem("/v/a/", "1.jpg");
    const auto deleted = cameraItem("/v/a/", "2.jpg");
    const auto stays = cameraItem("/v/a/", "3.jpg");
    for (const auto& item : { moved, deleted, stays })
        item->setVirtualPaths(VirtualPaths(QSet<VirtualPath> { keyword }));
    seed({ moved, deleted, stays, cameraItem("/v/b/", "4.jpg") });
    startPool();
    ASSERT_EQ(load("/v/", true).size(), 4);

    VirtualPathMembers members;
    PoolRequest* deletion = m_pool->deleteVirtualPath(keyword);
    QObject::connect(deletion, &PoolRequest::done,
                     [&] { members = PRPVirtualPath::of(deletion->data()).path()->members(); });
    ASSERT_TRUE(waitFor([&] { return !members.isEmpty(); }));
    ASSERT_EQ(members.value(keyword).size(), 3);

    MediaFile to = moved->mediaFile();
    to.setPath(FilePathString("/v/b/", "1.jpg"));
    m_pool->moveMediaItem(moved->mediaFile(), to);
    m_pool->delMediaItem(deleted->mediaFile());
    auto itemAt = [&](const QString& folder, const QString& name) {
        for (const MediaItemPtr& item : m_pool->folderMediaItems(folder, false, false, nullptr).first) {
            if (item->filePath().fileName() == name)
                return item;
        }
        return MediaItemPtr();
    };
    ASSERT_TRUE(waitFor([&] { return itemAt("/v/b/", "1.jpg") && !itemAt("/v/a/", "2.jpg"); }));

    int missing = -1;
    PoolRequest* restore = m_pool->restoreVirtualPathMembers(members);
    QObject::connect(restore, &PoolRequest::done,
                     [&] { missing = PRPVirtualPath::of(restore->data()).path()->missing(); });
    ASSERT_TRUE(waitFor([&] { return missing >= 0; }));
    EXPECT_EQ(missing, 0);
    EXPECT_TRUE(itemAt("/v/b/", "1.jpg")->virtualPaths().contains(keyword));
    EXPECT_TRUE(itemAt("/v/a/", "3.jpg")->virtualPaths().contains(keyword));
    // The deleted image's file comes back with its content: so does the path.
    m_pool->addMediaItems("/v/a/", { deleted->mediaFile() });
    ASSERT_TRUE(waitFor([&] { return itemAt("/v/a/", "2.jpg") != nullptr; }));
    const MediaItemPtr back = itemAt("/v/a/", "2.jpg");
    EXPECT_FALSE(back->virtualPaths().contains(keyword));
    m_pool->restoreMediaItem(VirtualMediaItem({ back }), true);
    EXPECT_TRUE(waitFor([&] { return back->virtualPaths().contains(keyword); }));
    EXPECT_TRUE(m_pool->waitForFlush(5000));
}

namespace {

// The ids of the items of a set, sorted.
QStringList idsOfSet(const VirtualPathKeyOrderedPool::ItemSet& items)
{
    return idsOf(MediaList(items.cbegin(), items.cend()));
}

} // namespace

TEST_F(MediaItemsPoolPrivateTest, ThePathsItemsCarryFollowTheirChangesAndTheirCopiesComingAndGoing)
{
    using Entry = VirtualPathKeyOrderedPool::Entry;
    const VirtualPath known = kw("Known");
    const VirtualPath fresh = kw("Fresh|New");
    auto tagged = cameraItem("/s/", "1.jpg");
    tagged->setVirtualPaths(VirtualPaths(QSet<VirtualPath> { known }));
    auto plain = cameraItem("/s/", "2.jpg");
    seed({ tagged, plain });
    startPool();
    const MediaList held = load("/s/", false);
    ASSERT_EQ(held.size(), 2);
    const MediaItemPtr heldTagged = held.first()->id() == tagged->id() ? held.first() : held.last();
    const MediaItemPtr heldPlain = held.first()->id() == tagged->id() ? held.last() : held.first();
    // The catalog's paths reach the store as the pool starts.
    ASSERT_TRUE(waitFor([&] { return VirtualPathsPoolPrivate::contains(known, VirtualPathsPoolPrivate::allPathsPresetId()); }));
    EXPECT_FALSE(m_pool->virtualPathEntry(known, nullptr));

    // A path no item had before, and one the catalog holds already.
    MediaItemsUpdaterPrivate::updateMediaItemProperty(
        nullptr, heldPlain, MPR_VirtualPaths, QVariant::fromValue(VirtualPaths(QSet<VirtualPath> { known, fresh })));
    Entry entry;
    ASSERT_TRUE(m_pool->virtualPathEntry(fresh, &entry));
    EXPECT_EQ(entry.state, VirtualPathKeyOrderedPool::DeepLoaded);
    EXPECT_EQ(idsOfSet(entry.items), idsOf({ heldPlain }));
    EXPECT_TRUE(VirtualPathsPoolPrivate::contains(fresh, VirtualPathsPoolPrivate::allPathsPresetId()));
    EXPECT_TRUE(VirtualPathsPoolPrivate::contains(kw("Fresh"), VirtualPathsPoolPrivate::allPathsPresetId()));
    EXPECT_FALSE(m_pool->virtualPathEntry(kw("Fresh"), nullptr));
    // The catalog may hold more items of the known path than memory does:
    // asking for it still loads them.
    ASSERT_TRUE(m_pool->virtualPathEntry(known, &entry));
    EXPECT_EQ(entry.state, VirtualPathKeyOrderedPool::NotLoaded);
    EXPECT_EQ(idsOfSet(entry.items), idsOf({ heldPlain }));
    EXPECT_FALSE(m_pool->isPathLoaded(known));
    bool loading = false;
    m_pool->cachedVirtualPathItems(known, false, &loading);
    EXPECT_TRUE(loading);

    // Another change that leaves the paths as they are moves nothing.
    MediaItemsUpdaterPrivate::updateMediaItemProperty(nullptr, heldPlain, MPR_StarRating, 3);
    ASSERT_TRUE(m_pool->virtualPathEntry(fresh, &entry));
    EXPECT_EQ(idsOfSet(entry.items), idsOf({ heldPlain }));
    EXPECT_TRUE(entry.trash.empty());
    // A path given up: the item leaves it and is kept among those that left.
    MediaItemsUpdaterPrivate::updateMediaItemProperty(nullptr, heldPlain, MPR_VirtualPaths,
                                                      QVariant::fromValue(VirtualPaths(QSet<VirtualPath> { known })));
    ASSERT_TRUE(m_pool->virtualPathEntry(fresh, &entry));
    EXPECT_TRUE(entry.items.empty());
    EXPECT_EQ(idsOfSet(entry.trash), idsOf({ heldPlain }));

    // A virtual copy carries its master's paths: it joins them when added,
    // leaves them when removed and comes back when restored.
    auto copy = std::make_shared<ImageMediaItem>(*std::dynamic_pointer_cast<ImageMediaItem>(heldTagged));
    copy->setId(QUuid::createUuid());
    copy->setMasterId(heldTagged->id());
    VirtualFileId parent = heldTagged->virtualFileId();
    copy->setVirtualFileId(parent.makeChild());
    m_pool->addVirtualCopies(&m_sender, { copy });
    ASSERT_TRUE(m_pool->virtualPathEntry(known, &entry));
    EXPECT_EQ(idsOfSet(entry.items), idsOf({ heldPlain, copy }));
    ASSERT_EQ(m_pool->removeVirtualCopies(&m_sender, { copy }).size(), 1);
    ASSERT_TRUE(m_pool->virtualPathEntry(known, &entry));
    EXPECT_EQ(idsOfSet(entry.items), idsOf({ heldPlain }));
    EXPECT_EQ(idsOfSet(entry.trash), idsOf({ copy }));
    m_pool->restoreVirtualCopies(&m_sender, { copy });
    ASSERT_TRUE(m_pool->virtualPathEntry(known, &entry));
    EXPECT_EQ(idsOfSet(entry.items), idsOf({ heldPlain, copy }));
    EXPECT_TRUE(entry.trash.empty());
}

// A keyword moved or deleted in the library changes only the paths the
// photographs carry, not when they were edited; every path of the branch
// the pool holds leaves the catalog, also one no photograph carries now.
TEST_F(MediaItemsPoolPrivateTest, KeywordEditsOfTheLibraryChangeOnlyThePathsOfTheirItems)
{
    const VirtualPath a = kw("a");
    const VirtualPath ax = kw("a|x");
    const VirtualPath c = kw("c");
    auto tagged = cameraItem("/t/", "1.jpg");
    tagged->setVirtualPaths(VirtualPaths(QSet<VirtualPath> { a }));
    auto below = cameraItem("/t/", "2.jpg");
    below->setVirtualPaths(VirtualPaths(QSet<VirtualPath> { ax }));
    seed({ tagged, below });
    startPool();
    const MediaList held = load("/t/", false);
    ASSERT_EQ(held.size(), 2);
    const MediaItemPtr heldBelow = held.first()->id() == below->id() ? held.first() : held.last();
    const QStringList reached = idsOf(loadPath(*m_pool, a, true));
    ASSERT_EQ(QSet<QString>(reached.begin(), reached.end()).size(), 2);
    // The photograph gives its path up: the path's key stays, with no item.
    MediaItemsUpdaterPrivate::updateMediaItemProperty(nullptr, heldBelow, MPR_VirtualPaths,
                                                      QVariant::fromValue(VirtualPaths()));
    ASSERT_TRUE(m_pool->waitForFlush(5000));
    Catalog catalog;
    Catalog extra(QStringLiteral("extra.db"));
    // A removed path keeps its id with an empty text.
    const QString pathCount = QStringLiteral("SELECT count(*) FROM VirtualPaths WHERE Path <> ''");
    ASSERT_TRUE(waitFor([&] { return extra.column(pathCount).value(0).toInt() >= 2; }));
    const auto editTime = [&](const MediaItemPtr& item) {
        return catalog.column(QStringLiteral("SELECT EditTime FROM Edits WHERE Id = ?"), { item->id().toString() }).value(0);
    };
    const auto pathRows = [&](const MediaItemPtr& item) {
        return catalog.column(QStringLiteral("SELECT count(*) FROM VirtualPathEdits WHERE EditId = ?"),
                              { item->id().toString() })
            .value(0)
            .toInt();
    };
    const QVariant taggedTime = editTime(tagged);
    const QVariant belowTime = editTime(below);
    ASSERT_TRUE(taggedTime.isValid());
    ASSERT_EQ(pathRows(tagged), 1);

    ASSERT_TRUE(endsDone(m_pool->moveVirtualPath(a, c)));
    ASSERT_TRUE(m_pool->waitForFlush(5000));
    ASSERT_TRUE(endsDone(m_pool->deleteVirtualPath(c)));
    ASSERT_TRUE(m_pool->waitForFlush(5000));
    EXPECT_TRUE(waitFor([&] { return pathRows(tagged) == 0; }));
    // No path row is left: a, its item-less a|x, and c.
    EXPECT_TRUE(waitFor([&] { return extra.column(pathCount).value(0).toInt() == 0; }))
        << QVariant(extra.column(QStringLiteral("SELECT Path FROM VirtualPaths WHERE Path <> ''"))).toStringList().join(';').toStdString();
    EXPECT_EQ(editTime(tagged), taggedTime);
    EXPECT_EQ(editTime(below), belowTime);
    for (const MediaItemPtr& item : held)
        EXPECT_EQ(item->editTime(), QDateTime(QDate(2026, 3, 2), QTime(10, 0), Qt::UTC));
}

// The folders with files at and below a folder: from memory when its tree
// is held deep, otherwise from the catalog's list, read alone (the tree
// itself is not loaded for it).
TEST_F(MediaItemsPoolPrivateTest, SubfoldersAreTheFoldersWithFilesOfTheTree)
{
    seed({ cameraItem("/s/a/", "x.jpg"), cameraItem("/s/a/b/", "y.jpg"), cameraItem("/s/c/", "z.jpg"),
           cameraItem("/q/", "1.jpg"), cameraItem("/q/r/", "2.jpg") });
    startPool();
    ASSERT_EQ(load("/s/", true).size(), 3);
    const auto held = m_pool->subfolders("/s/", nullptr);
    EXPECT_FALSE(held.second);
    EXPECT_EQ(held.first, (QStringList { "/s/a/", "/s/a/b/", "/s/c/" }));
    EXPECT_EQ(m_pool->subfolders("/s/a/b/", nullptr).first, QStringList { "/s/a/b/" });
    EXPECT_TRUE(m_pool->subfolders("/s/c/d/", nullptr).first.isEmpty());
    EXPECT_FALSE(m_pool->subfolders("/s/c/d/", nullptr).second);

    ASSERT_EQ(load("/q/", false).size(), 1);
    QStringList retrieved;
    auto* watcher = new MediaItemsWatcher(MediaItemsWatcher::Subfolders);
    QObject::connect(watcher, &MediaItemsWatcher::mediaFoldersRetrieved,
                     [&](QString, QStringList folders) { retrieved = folders; });
    const auto shallow = m_pool->subfolders("/q/", watcher);
    EXPECT_TRUE(shallow.second);
    EXPECT_EQ(shallow.first, QStringList { "/q/" });
    ASSERT_TRUE(waitFor([&] { return !retrieved.isEmpty(); }));
    retrieved.sort();
    EXPECT_EQ(retrieved, (QStringList { "/q/", "/q/r/" }));
    EXPECT_TRUE(m_pool->folderMediaItems("/q/r/", false, false, nullptr).second);
}

// The items of one file, master first, as the interface answers them; an
// empty path or a folder not in memory gives an invalid item.
TEST_F(MediaItemsPoolPrivateTest, TheItemsOfAFileComeThroughThePoolInterface)
{
    const auto master = cameraItem("/v/", "a.jpg");
    seed({ master, cameraItem("/v/", "b.jpg") });
    startPool();
    AbstractMediaItemsPoolPrivate* pool = m_pool.get();
    bool notLoaded = false;
    EXPECT_FALSE(pool->virtualMediaItem(VirtualMediaItem(MediaList { master }), notLoaded).isValid());
    EXPECT_TRUE(notLoaded);
    EXPECT_TRUE(pool->findMediaItems({ master }, notLoaded).isEmpty());
    ASSERT_EQ(load("/v/", false).size(), 2);
    const VirtualMediaItem found = pool->virtualMediaItem(VirtualMediaItem(MediaList { master }), notLoaded);
    EXPECT_FALSE(notLoaded);
    ASSERT_TRUE(found.isValid());
    EXPECT_EQ(found.item()->id(), master->id());
    EXPECT_TRUE(found.copies().isEmpty());
    const MediaList same = pool->findMediaItems({ master }, notLoaded);
    ASSERT_EQ(same.size(), 1);
    EXPECT_EQ(same.first()->id(), master->id());
    auto nowhere = cameraItem("/v/", "a.jpg");
    nowhere->setMediaFile(MediaFile(FilePathString(QStringLiteral("/v/"), QString())));
    notLoaded = true;
    EXPECT_FALSE(pool->virtualMediaItem(VirtualMediaItem(MediaList { nowhere }), notLoaded).isValid());
    EXPECT_FALSE(notLoaded);
    EXPECT_FALSE(pool->virtualMediaItem(VirtualMediaItem(MediaList { cameraItem("/v/", "none.jpg") }), notLoaded)
                     .isValid());
    EXPECT_FALSE(notLoaded);
}

// A failed read of a content's files is told as such before the empty
// answer its waiters get.
TEST_F(MediaItemsPoolPrivateTest, AFailedReadOfAContentsFilesIsSignalled)
{
    const auto item = cameraItem("/h/", "x.jpg");
    seed({ item });
    startPool();
    const QUuid hash = item->mediaFile().hash();
    ASSERT_TRUE(waitFor([&] { return m_pool->containsHash(hash); }));
    QStringList heard;
    QObject::connect(m_pool.get(), &AbstractMediaItemsPoolPrivate::mediaFilesLoadFailed,
                     [&](QUuid h) { heard << QStringLiteral("failed ") + h.toString(); });
    QObject::connect(m_pool.get(), &AbstractMediaItemsPoolPrivate::mediaFilesLoadFinished,
                     [&](QUuid h, MediaFileList) { heard << QStringLiteral("finished ") + h.toString(); });
    Catalog catalog;
    ASSERT_TRUE(waitFor([&] { return catalog.exec(QStringLiteral("ALTER TABLE FolderEdits RENAME TO FolderEditsAside")); }));
    bool loading = false;
    m_pool->mediaFilesByHash(hash, &loading);
    ASSERT_TRUE(loading);
    ASSERT_TRUE(waitFor([&] { return heard.size() >= 2; }));
    EXPECT_EQ(heard, (QStringList { "failed " + hash.toString(), "finished " + hash.toString() }));
    ASSERT_TRUE(waitFor([&] { return catalog.exec(QStringLiteral("ALTER TABLE FolderEditsAside RENAME TO FolderEdits")); }));
}

namespace {

// Who announced the path changes of the items, as another handler hears them.
struct PathNotices : MediaItemHandler<-1>
{
    void mediaItemPropertyChanged(int origin, const MediaItemPtr&, int property, const QVariant&) override
    {
        if (property == MPR_VirtualPaths)
            origins << origin;
    }
    void mediaItemPropertiesChanged(int origin, const MediaItemPtr&, const QVector<int>& properties,
                                    const QVector<QVariant>&) override
    {
        if (properties.contains(MPR_VirtualPaths))
            origins << origin;
    }
    void mediaItemsPropertyValuesChanged(int origin, const MediaList& items, int property,
                                         const QVector<QVariant>&) override
    {
        if (property == MPR_VirtualPaths)
            origins += QVector<int>(items.size(), origin).toList();
    }
    QList<int> origins;
};

} // namespace

// A keyword copied, moved and deleted in the library: the path updater
// changes the items (origin 6), the path index follows without asking the
// store, and the catalog ends with the items' new paths and without the old ones.
TEST_F(MediaItemsPoolPrivateTest, KeywordEditsGoThroughThePathUpdaterAndReachTheCatalog)
{
    const VirtualPath a = kw("a");
    const VirtualPath ab = kw("a|b");
    const VirtualPath c = kw("c");
    const VirtualPath cb = kw("c|b");
    const VirtualPath d = kw("d");
    auto first = cameraItem("/e/", "1.jpg");
    first->setVirtualPaths(VirtualPaths(QSet<VirtualPath> { a }));
    auto second = cameraItem("/e/", "2.jpg");
    second->setVirtualPaths(VirtualPaths(QSet<VirtualPath> { ab }));
    auto third = cameraItem("/e/", "3.jpg");
    third->setVirtualPaths(VirtualPaths(QSet<VirtualPath> { c }));
    seed({ first, second, third });
    startPool();
    const MediaList loaded = load("/e/", false);
    ASSERT_EQ(loaded.size(), 3);
    QHash<QUuid, MediaItemPtr> held;
    for (const MediaItemPtr& item : loaded)
        held.insert(item->id(), item);
    const auto pathsOf = [&](const std::shared_ptr<ImageMediaItem>& item) {
        return held.value(item->id())->virtualPaths().toSet();
    };
    const auto keyItems = [&](const VirtualPath& path) {
        VirtualPathKeyOrderedPool::Entry entry;
        return m_pool->virtualPathEntry(path, &entry) ? idsOfSet(entry.items) : QStringList { "no key" };
    };
    Catalog catalog;
    Catalog extra(QStringLiteral("extra.db"));
    // The catalog's paths of an item, by their texts.
    const auto catalogPaths = [&](const std::shared_ptr<ImageMediaItem>& item) {
        QStringList texts;
        const QString ids = QStringLiteral("SELECT VirtualPathId FROM VirtualPathEdits WHERE EditId = ?");
        for (const QVariant& id : catalog.column(ids, { item->id().toString() }))
            texts << extra.column(QStringLiteral("SELECT Path FROM VirtualPaths WHERE Id = ?"), { id }).value(0).toString();
        texts.sort();
        return texts;
    };
    const auto catalogHolds = [&](const VirtualPath& path) {
        const QString count = QStringLiteral("SELECT count(*) FROM VirtualPaths WHERE Path = ?");
        return extra.column(count, { path.toString() }).value(0).toInt() > 0;
    };
    ASSERT_TRUE(waitFor([&] { return catalogHolds(ab) && catalogHolds(c); }));
    PathNotices notices;

    // Without recursion only the source's own items get the copy, and keep the source.
    ASSERT_TRUE(endsDone(m_pool->copyVirtualPath(a, d, false)));
    EXPECT_EQ(pathsOf(first), (VirtualPathSet { a, d }));
    EXPECT_EQ(pathsOf(second), VirtualPathSet { ab });
    EXPECT_EQ(keyItems(a), idsOf({ first }));
    EXPECT_EQ(keyItems(d), idsOf({ first }));
    ASSERT_TRUE(m_pool->waitForFlush(5000));
    EXPECT_TRUE(waitFor([&] { return catalogPaths(first) == QStringList({ a.toString(), d.toString() }); }))
        << catalogPaths(first).join(';').toStdString();

    // a and a|b move onto c, which has an item of its own: c ends with both.
    ASSERT_TRUE(endsDone(m_pool->moveVirtualPath(a, c)));
    EXPECT_EQ(pathsOf(first), (VirtualPathSet { c, d }));
    EXPECT_EQ(pathsOf(second), VirtualPathSet { cb });
    EXPECT_EQ(pathsOf(third), VirtualPathSet { c });
    EXPECT_EQ(keyItems(c), idsOf({ first, third }));
    EXPECT_EQ(keyItems(cb), idsOf({ second }));
    EXPECT_EQ(keyItems(a), QStringList());
    EXPECT_EQ(keyItems(ab), QStringList());
    ASSERT_TRUE(m_pool->waitForFlush(5000));
    EXPECT_TRUE(waitFor([&] { return !catalogHolds(a) && !catalogHolds(ab); }));
    EXPECT_TRUE(waitFor([&] { return catalogPaths(second) == QStringList { cb.toString() }; }))
        << catalogPaths(second).join(';').toStdString();
    EXPECT_EQ(catalogPaths(first), QStringList({ c.toString(), d.toString() }));

    // The branch of c leaves the items, the index and the catalog; the
    // images that held it are recorded for an undo.
    VirtualPathMembers members;
    PoolRequest* deletion = m_pool->deleteVirtualPath(c);
    QObject::connect(deletion, &PoolRequest::done,
                     [&] { members = PRPVirtualPath::of(deletion->data()).path()->members(); });
    ASSERT_TRUE(waitFor([&] { return !members.isEmpty(); }));
    EXPECT_EQ(idsOf(members.value(c)), idsOf({ first, third }));
    EXPECT_EQ(idsOf(members.value(cb)), idsOf({ second }));
    EXPECT_EQ(pathsOf(first), VirtualPathSet { d });
    EXPECT_TRUE(pathsOf(second).isEmpty());
    EXPECT_TRUE(pathsOf(third).isEmpty());
    EXPECT_EQ(keyItems(c), QStringList());
    EXPECT_EQ(keyItems(cb), QStringList());
    ASSERT_TRUE(m_pool->waitForFlush(5000));
    EXPECT_TRUE(waitFor([&] { return !catalogHolds(c) && !catalogHolds(cb); }));
    EXPECT_TRUE(waitFor([&] { return catalogPaths(third).isEmpty() && catalogPaths(second).isEmpty(); }));
    EXPECT_EQ(catalogPaths(first), QStringList { d.toString() });

    // Every change came from the path updater, once per item it changed:
    // the copy's one, the move's two (c's own item already had c), the delete's three.
    EXPECT_EQ(notices.origins, QVector<int>(6, VirtualPathsUpdaterPrivate::kHandlerId).toList());
}
