#include "CatalogTestSupport.h"
#include "DBIdProvider.h"
#include "DBManager.h"
#include "DBOp.h"
#include "DBOpGetFolders.h"
#include "DBOpMoveAllParamsType.h"
#include "DBOpUpdateEditFieldsParamsType.h"
#include "DBOpsBuffer.h"
#include "DBQueryGroup.h"
#include "DBSearchTokenizer.h"
#include "DBUtil.h"
#include "Database.h"
#include "ImageMediaItem.h"
#include "MediaItemPropertyID.h"
#include "ProductFolders.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>

namespace {

const QDateTime kModified(QDate(2026, 3, 1), QTime(10, 20, 30), Qt::UTC);
const QDateTime kCaptured(QDate(2025, 7, 14), QTime(18, 5, 0), Qt::UTC);

std::shared_ptr<ImageMediaItem> makeItem(const QString& folder, const QString& name)
{
    auto item = std::make_shared<ImageMediaItem>(QUuid::createUuid(), 1, 6, QSize(6000, 4000));
    item->setMasterId(item->id());
    MediaFile file(FilePathString(folder, name));
    file.setFileType(1);
    file.setLastModified(kModified);
    file.setSidecarLastModified(kModified.addSecs(5));
    file.setScannerVersion(QStringLiteral("7.0"));
    file.setHash(QUuid::createUuid());
    file.setFileSize(24123456);
    file.setValidity(0);
    item->setMediaFile(file);
    item->setCroppedSize(QSize(5000, 3000));
    item->setStarRating(3);
    item->setColorLabel(QStringLiteral("Red"));
    item->setPickFlag(1);
    item->setEditTime(kModified.addDays(1));
    ImageMediaItemMetadata m;
    m.captureTime = kCaptured;
    m.cameraMake = QStringLiteral("Fujifilm");
    m.cameraModel = QStringLiteral("X-T5");
    m.lensName = QStringLiteral("XF33mmF1.4");
    m.focalLength35mm = 50.0f;
    m.focalLength = 33.2f;
    m.exposureTime = QStringLiteral("1/250 s");
    m.iso = 400;
    m.fNumber = 2.8f;
    m.name = QStringLiteral("Övergång");
    m.contactName = QStringLiteral("O'Brien, J.-P.");
    m.hasWhitePoint = true;
    m.whiteX = 0.3127;
    m.whiteY = 0.329;
    m.focusDistance = 1.5f;
    item->setMetadata(m);
    return item;
}

std::shared_ptr<ImageMediaItem> copyOf(const std::shared_ptr<ImageMediaItem>& item)
{
    return std::make_shared<ImageMediaItem>(*item);
}

class CatalogOperationsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        QDir(folder()).removeRecursively();
        ASSERT_TRUE(DBManager::initialize(DBManager::NoMediaItemsPool | DBManager::WaitForThreads));
        m_buffer = std::make_unique<DBOpsBuffer>(m_ids);
        QObject::connect(m_buffer.get(), &DBOpsBuffer::dbOpStarted, [this] { ++m_started; });
        QObject::connect(m_buffer.get(), &DBOpsBuffer::dbOpDone, [this](DBOp* op) {
            m_committed += op->committedMediaItems().size();
            m_failed += op->failedMediaItems();
            m_failedOps += op->hasFailed() ? 1 : 0;
            ++m_done;
        });
    }

    void TearDown() override
    {
        m_buffer.reset();
        DBManager::shutdown();
        QDir(folder()).removeRecursively();
    }

    static QString folder() { return QDir(defaultProductDataFolder()).filePath(QStringLiteral("db")); }
    static QString mainFile() { return QDir(folder()).filePath(QStringLiteral("lumivane.db")); }
    static QString extraFile() { return QDir(folder()).filePath(QStringLiteral("extra.db")); }

    // Queues one change and waits until all its operations are done.
    void change(DBOperationType kind, const MediaList& items)
    {
        const int before = m_done;
        m_buffer->queueChange(kind, items);
        ASSERT_TRUE(waitFor([&] { return m_done > before && !m_buffer->hasPendingChanges() && m_done == m_started; }));
    }

    // The same with an extra value.
    void change(DBOperationType kind, const MediaList& items, const QVariant& extra)
    {
        const int before = m_done;
        if (items.isEmpty())
            m_buffer->queueChange(kind, extra);
        else
            m_buffer->queueChange(kind, items, extra);
        ASSERT_TRUE(waitFor([&] { return m_done > before && !m_buffer->hasPendingChanges() && m_done == m_started; }));
    }

    // The items of a folder as the pool's loader reads them.
    QList<std::shared_ptr<ImageMediaItem>> load(const QString& path)
    {
        CatalogInspector catalog(mainFile());
        CatalogInspector extra(extraFile());
        const QVariant folderId = catalog.value(QStringLiteral("SELECT Id FROM Folders WHERE Path = ?"), { path });
        QSqlQuery query(catalog.database());
        query.prepare(DBUtil::itemsOfFolderStatement());
        query.bindValue(QStringLiteral(":folderId"), folderId);
        EXPECT_TRUE(query.exec());
        DBIdProvider ids(catalog.database(), extra.database(), true);
        QList<std::shared_ptr<ImageMediaItem>> items;
        while (query.next())
            items << DBUtil::imageMediaItemFromRecord(ids, path, query.record(), 0);
        return items;
    }

    QStringList searchIds(const QStringList& terms, int mode)
    {
        CatalogInspector catalog(mainFile());
        QStringList ids;
        for (const QVariant& v : catalog.column(QStringLiteral("SELECT EditsSearch.EditId FROM EditsSearch JOIN Edits E ON E.Id = "
                                                               "EditsSearch.EditId WHERE EditsSearch MATCH ? AND NOT E.Deleted"),
                                                { DBUtil::ftsSearchString(terms, mode) }))
            ids << v.toString();
        ids.sort();
        return ids;
    }

    DBIdProvider m_ids;
    std::unique_ptr<DBOpsBuffer> m_buffer;
    int m_started = 0;
    int m_done = 0;
    int m_committed = 0;
    int m_failedOps = 0;
    MediaList m_failed;
};

TEST_F(CatalogOperationsTest, AddLoadUpdateMoveDeleteRoundTrip)
{
    auto a = makeItem(QStringLiteral("/photos/Trip 2025/"), QStringLiteral("DSCF0001.RAF"));
    auto b = makeItem(QStringLiteral("/photos/Trip 2025/"), QStringLiteral("DSCF0002.RAF"));
    auto copy = copyOf(a);
    copy->setId(QUuid::createUuid());
    copy->setVirtualFileId(VirtualFileId(7, VirtualFileId()));
    copy->setStarRating(1);
    change(DBOpAdd, { copy, a, b });
    EXPECT_EQ(m_committed, 3);
    EXPECT_TRUE(m_failed.isEmpty());

    auto loaded = load(QStringLiteral("/photos/Trip 2025/"));
    ASSERT_EQ(loaded.size(), 3);
    std::shared_ptr<ImageMediaItem> la, lcopy;
    for (const auto& item : loaded) {
        if (item->id() == a->id())
            la = item;
        if (item->id() == copy->id())
            lcopy = item;
    }
    ASSERT_TRUE(la && lcopy);
    EXPECT_EQ(la->mediaFile().path().fileName(), QStringLiteral("DSCF0001.RAF"));
    EXPECT_EQ(la->mediaFile().lastModified(), kModified);
    EXPECT_EQ(la->mediaFile().sidecarLastModified(), kModified.addSecs(5));
    EXPECT_EQ(la->mediaFile().hash(), a->mediaFile().hash());
    EXPECT_EQ(la->mediaFile().fileSize(), 24123456);
    EXPECT_EQ(la->editTime(), kModified.addDays(1));
    EXPECT_EQ(la->metadata().captureTime, kCaptured);
    EXPECT_EQ(la->imageSize(), QSize(6000, 4000));
    EXPECT_EQ(la->croppedSize(), QSize(5000, 3000));
    EXPECT_EQ(la->metadata().cameraMake, QStringLiteral("Fujifilm"));
    EXPECT_EQ(la->metadata().lensName, QStringLiteral("XF33mmF1.4"));
    EXPECT_EQ(la->metadata().focalLength, 33.2f);
    EXPECT_EQ(la->metadata().fNumber, 2.8f);
    EXPECT_EQ(la->metadata().iso, 400);
    EXPECT_EQ(la->metadata().name, QStringLiteral("Övergång"));
    EXPECT_EQ(la->metadata().contactName, QStringLiteral("O'Brien, J.-P."));
    EXPECT_TRUE(la->metadata().hasWhitePoint);
    EXPECT_DOUBLE_EQ(la->metadata().whiteY, 0.329);
    EXPECT_FALSE(la->metadata().hasCamNeutral);
    EXPECT_EQ(la->orientation(), 6);
    EXPECT_EQ(la->starRating(), 3);
    EXPECT_EQ(la->colorLabel(), QStringLiteral("Red"));
    EXPECT_EQ(la->pickFlag(), 1);
    EXPECT_TRUE(la->isMaster());
    EXPECT_EQ(lcopy->masterId(), a->id());
    EXPECT_EQ(lcopy->virtualFileId().toString(), QStringLiteral("0/7"));
    EXPECT_EQ(lcopy->starRating(), 1);
    {
        CatalogInspector catalog(mainFile());
        EXPECT_EQ(catalog.value(QStringLiteral("SELECT COUNT(*) FROM MediaFiles")).toInt(), 2);
        EXPECT_EQ(catalog.value(QStringLiteral("SELECT COUNT(*) FROM Folders")).toInt(), 1);
        EXPECT_EQ(catalog.value(QStringLiteral("SELECT COUNT(*) FROM AttributeValues WHERE AttribId = 12")).toInt(), 1);
    }
    EXPECT_EQ(searchIds({ QStringLiteral("trip") }, 0).size(), 3);
    EXPECT_EQ(searchIds({ QStringLiteral("0002") }, 0), QStringList { b->id().toString() });
    EXPECT_EQ(searchIds({ QStringLiteral("o'brien") }, 0).size(), 3);

    // Update: the later of two copies of one item is the one written.
    auto older = copyOf(b);
    older->setStarRating(1);
    auto newer = copyOf(b);
    newer->setStarRating(4);
    ImageMediaItemMetadata m = newer->metadata();
    m.title = QStringLiteral("Dünen bei Nacht");
    newer->setMetadata(m);
    m_buffer->queueChange(DBOpUpdateEdit, MediaList { older });
    change(DBOpUpdateEdit, { newer });
    std::shared_ptr<ImageMediaItem> lb;
    for (const auto& item : load(QStringLiteral("/photos/Trip 2025/"))) {
        if (item->id() == b->id())
            lb = item;
    }
    ASSERT_TRUE(lb);
    EXPECT_EQ(lb->starRating(), 4);
    EXPECT_EQ(lb->metadata().title, QStringLiteral("Dünen bei Nacht"));
    EXPECT_EQ(searchIds({ QStringLiteral("dunen") }, 0), QStringList { b->id().toString() });

    // Move a to another folder whose name differs only in case.
    auto moved = copyOf(a);
    MediaFile file = moved->mediaFile();
    file.setPath(FilePathString(QStringLiteral("/photos/trip 2025/"), QStringLiteral("renamed.RAF")));
    moved->setMediaFile(file);
    change(DBOpMove, { moved });
    const auto there = load(QStringLiteral("/photos/trip 2025/"));
    ASSERT_EQ(there.size(), 1);
    EXPECT_EQ(there.first()->id(), a->id());
    EXPECT_EQ(there.first()->mediaFile().path().fileName(), QStringLiteral("renamed.RAF"));
    EXPECT_EQ(load(QStringLiteral("/photos/Trip 2025/")).size(), 2);
    EXPECT_EQ(searchIds({ QStringLiteral("renamed") }, 0), QStringList { a->id().toString() });
    // The copy was not moved: its own search row keeps the old name.
    EXPECT_EQ(searchIds({ QStringLiteral("DSCF0001") }, 0), QStringList { copy->id().toString() });

    // Mark deleted, then delete b's edit and purge a's file: search rows go with them.
    auto gone = copyOf(b);
    gone->setDeleted(true);
    change(DBOpMarkDeleted, { gone });
    EXPECT_TRUE(searchIds({ QStringLiteral("0002") }, 0).isEmpty());
    change(DBOpDeleteEdit, { b });
    change(DBOpPurge, { a });
    CatalogInspector catalog(mainFile());
    EXPECT_EQ(catalog.value(QStringLiteral("SELECT COUNT(*) FROM Edits")).toInt(), 0);
    EXPECT_EQ(catalog.value(QStringLiteral("SELECT COUNT(*) FROM EditsSearch")).toInt(), 0);
    EXPECT_EQ(catalog.value(QStringLiteral("SELECT COUNT(*) FROM MediaFiles")).toInt(), 1);
    EXPECT_TRUE(m_failed.isEmpty());
}

// An item whose add fails is reported failed and leaves no rows behind.
TEST_F(CatalogOperationsTest, AFailedAddLeavesNoOrphanRows)
{
    auto a = makeItem(QStringLiteral("/x/"), QStringLiteral("one.jpg"));
    change(DBOpAdd, { a });
    auto again = copyOf(a);
    MediaFile file = again->mediaFile();
    file.setHash(QUuid::createUuid());
    again->setMediaFile(file);
    change(DBOpAdd, { again });
    ASSERT_EQ(m_failed.size(), 1);
    EXPECT_EQ(m_failed.first()->id(), a->id());
    CatalogInspector catalog(mainFile());
    EXPECT_EQ(catalog.value(QStringLiteral("SELECT COUNT(*) FROM MediaFiles")).toInt(), 1);
    EXPECT_EQ(catalog.value(QStringLiteral("SELECT COUNT(*) FROM Media")).toInt(), 1);
    EXPECT_EQ(catalog.value(QStringLiteral("SELECT COUNT(*) FROM EditsSearch")).toInt(), 1);
}

// Changes still waiting in the buffer reach the catalog when it shuts down.
// The buffer merges consecutive changes of one kind into one operation and
// cuts a batch when 50 changes wait, or once no change has come for a while
// (the last ones of a scan do not wait for more).
TEST_F(CatalogOperationsTest, TheBufferMergesRunsOfOneKindAndCutsBatches)
{
    QList<QPair<int, QSet<QUuid>>> started;
    QObject::connect(m_buffer.get(), &DBOpsBuffer::dbOpStarted, [&](DBOperationType kind, DBOp* op) {
        QSet<QUuid> ids;
        for (const MediaItemPtr& item : op->mediaItems())
            ids.insert(item->id());
        started.append({ int(kind), ids });
    });
    const MediaItemPtr p = makeItem("/b/", "p.RAF"), q = makeItem("/b/", "q.RAF"), r = makeItem("/b/", "r.RAF"),
                       t = makeItem("/b/", "t.RAF");
    m_buffer->queueChange(DBOpDeleteEdit, { p });
    m_buffer->queueChange(DBOpDeleteEdit, { q });
    m_buffer->queueChange(DBOpMarkDeleted, { r });
    m_buffer->queueChange(DBOpDeleteEdit, { t });
    ASSERT_TRUE(waitFor([&] { return m_done == 3; }));
    EXPECT_EQ(started, (QList<QPair<int, QSet<QUuid>>> { { DBOpDeleteEdit, { p->id(), q->id() } },
                                                          { DBOpMarkDeleted, { r->id() } },
                                                          { DBOpDeleteEdit, { t->id() } } }));

    for (int waiting : { 49, 50 }) {
        SCOPED_TRACE(waiting);
        started.clear();
        QElapsedTimer clock;
        clock.start();
        for (int i = 0; i < waiting; ++i)
            m_buffer->queueChange(i % 2 ? DBOpMarkDeleted : DBOpDeleteEdit, { makeItem("/b/", "x.RAF") });
        QCoreApplication::processEvents();
        if (waiting == 50) {
            EXPECT_EQ(started.size(), 50);
        } else {
            EXPECT_TRUE(started.isEmpty());
            ASSERT_TRUE(waitFor([&] { return !started.isEmpty(); }));
            EXPECT_GE(clock.elapsed(), 20);
        }
        ASSERT_TRUE(waitFor([&] { return !m_buffer->hasPendingChanges() && m_done == m_started; }));
    }
}

// The changes of one user action start together however long the caller
// takes between them, past the quiet time and the longest wait alike; the
// cut comes once the outermost of nested operations has ended.
TEST_F(CatalogOperationsTest, ChangesOfOneOperationStartInOneBatch)
{
    QList<int> started;
    QObject::connect(m_buffer.get(), &DBOpsBuffer::dbOpStarted,
                     [&](DBOperationType kind, DBOp*) { started.append(int(kind)); });
    const MediaItemPtr p = makeItem("/b/", "p.RAF"), q = makeItem("/b/", "q.RAF");
    m_buffer->beginOperation();
    m_buffer->beginOperation();
    m_buffer->queueChange(DBOpDeleteEdit, { p });
    m_buffer->endOperation();
    QElapsedTimer pause;
    pause.start();
    while (pause.elapsed() < 700)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    EXPECT_TRUE(started.isEmpty());
    m_buffer->queueChange(DBOpMarkDeleted, { q });
    m_buffer->endOperation();
    ASSERT_TRUE(waitFor([&] { return !started.isEmpty(); }));
    EXPECT_EQ(started, (QList<int> { DBOpDeleteEdit, DBOpMarkDeleted }));
    ASSERT_TRUE(waitFor([&] { return m_done == 2; }));
}

// The 50th waiting change cuts its batch at once, though a look at fewer
// had already started the wait for the next one.
TEST_F(CatalogOperationsTest, AFullBatchIsCutWithoutWaitingForTheNextLook)
{
    QElapsedTimer clock;
    clock.start();
    m_buffer->queueChange(DBOpDeleteEdit, { makeItem("/c/", "first.RAF") });
    QCoreApplication::processEvents();
    ASSERT_EQ(m_started, 0);
    for (int i = 1; i < 50; ++i)
        m_buffer->queueChange(i % 2 ? DBOpMarkDeleted : DBOpDeleteEdit, { makeItem("/c/", "x.RAF") });
    QCoreApplication::processEvents();
    // Nothing but the full batch could have cut it this soon.
    if (clock.elapsed() < 100) {
        EXPECT_EQ(m_started, 50);
    }
    ASSERT_TRUE(waitFor([&] { return !m_buffer->hasPendingChanges() && m_done == m_started; }));
}

// A flush asked for while a change waits ends that wait: a change that comes
// after the longest wait would have run out waits for its own quiet time
// and merges with the change beside it, not start alone at once.
TEST_F(CatalogOperationsTest, AChangeAfterAFlushWaitsAndMergesAgain)
{
    QList<int> sizes;
    QObject::connect(m_buffer.get(), &DBOpsBuffer::dbOpStarted,
                     [&](DBOperationType, DBOp* op) { sizes.append(op->mediaItems().size()); });
    m_buffer->queueChange(DBOpDeleteEdit, { makeItem("/f/", "waits.RAF") });
    QCoreApplication::processEvents();
    ASSERT_TRUE(sizes.isEmpty());
    m_buffer->flush(true);
    ASSERT_EQ(sizes, QList<int>({ 1 }));
    QElapsedTimer pause;
    pause.start();
    while (pause.elapsed() < 700)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);

    sizes.clear();
    QElapsedTimer clock;
    clock.start();
    m_buffer->queueChange(DBOpDeleteEdit, { makeItem("/f/", "p.RAF") });
    QCoreApplication::processEvents();
    EXPECT_TRUE(sizes.isEmpty()) << "the change started without its quiet time";
    m_buffer->queueChange(DBOpDeleteEdit, { makeItem("/f/", "q.RAF") });
    ASSERT_TRUE(waitFor([&] { return !m_buffer->hasPendingChanges() && m_done == m_started; }));
    EXPECT_GE(clock.elapsed(), 20);
    // Both in one operation unless the machine held this thread past the
    // quiet time between the two.
    if (clock.elapsed() < 100) {
        EXPECT_EQ(sizes, QList<int>({ 2 }));
    }
}

// Many items go to the writer in parts while they are built; the operation
// still ends once, after every item, with each row in the items' order.
TEST_F(CatalogOperationsTest, AnAddHandedOnInPartsEndsOnceWithEveryRowInOrder)
{
    int total = 0;
    for (int count : { 99, 100, 200, 250 }) {
        SCOPED_TRACE(count);
        const QString path = QStringLiteral("/parts%1/").arg(count);
        MediaList items;
        QStringList names;
        for (int i = 0; i < count; ++i) {
            names << QStringLiteral("IMG_%1.jpg").arg(i, 4, 10, QLatin1Char('0'));
            items << makeItem(path, names.last());
        }
        // Given out of name order, so the row order shows the items' order.
        std::reverse(items.begin(), items.end());
        std::reverse(names.begin(), names.end());
        const int doneBefore = m_done;
        const int committedBefore = m_committed;
        change(DBOpAdd, items);
        EXPECT_EQ(m_done - doneBefore, 1);
        EXPECT_EQ(m_committed - committedBefore, count);
        EXPECT_TRUE(m_failed.isEmpty());
        total += count;
        CatalogInspector catalog(mainFile());
        QStringList stored;
        for (const QVariant& name : catalog.column(QStringLiteral("SELECT M.FileName FROM MediaFiles M JOIN Edits E ON "
                                                                  "E.MediaFileId = M.Id JOIN FolderEdits FE ON FE.EditId "
                                                                  "= E.Id JOIN Folders F ON F.Id = FE.FolderId WHERE "
                                                                  "F.Path = ? ORDER BY M.Id"),
                                                   { path }))
            stored << name.toString();
        EXPECT_EQ(stored, names);
        EXPECT_EQ(catalog.value(QStringLiteral("SELECT COUNT(*) FROM EditsSearch")).toInt(), total);
    }
}

TEST_F(CatalogOperationsTest, ShutdownWritesWaitingChanges)
{
    DBManager::addPendingWritesFlush([this] { m_buffer->flush(false); });
    MediaList items;
    for (int i = 0; i < 120; ++i)
        items << makeItem(QStringLiteral("/burst/"), QStringLiteral("IMG_%1.jpg").arg(i));
    m_buffer->queueChange(DBOpAdd, items);
    DBManager::shutdown();
    CatalogInspector catalog(mainFile());
    EXPECT_EQ(catalog.value(QStringLiteral("SELECT COUNT(*) FROM Edits")).toInt(), 120);
}

TEST_F(CatalogOperationsTest, FolderListInCaseInsensitiveOrder)
{
    change(DBOpAdd, { makeItem(QStringLiteral("/b/"), QStringLiteral("1.jpg")), makeItem(QStringLiteral("/a/"), QStringLiteral("2.jpg")),
                      makeItem(QStringLiteral("/A/"), QStringLiteral("3.jpg")) });
    DBOpGetFolders op;
    QStringList folders;
    QObject::connect(&op, &DBOpGetFolders::foldersRetrieved, [&](const QStringList& batch) { folders += batch; });
    DBOp::runSync(&op);
    EXPECT_EQ(folders, (QStringList { "/A/", "/a/", "/b/" }));
}

// The sidecar and file updates rewrite the shared media-file row.
TEST_F(CatalogOperationsTest, FileAndSidecarUpdates)
{
    auto a = makeItem(QStringLiteral("/f/"), QStringLiteral("1.jpg"));
    change(DBOpAdd, { a });
    auto changed = copyOf(a);
    MediaFile file = changed->mediaFile();
    file.setSidecarValidity(2);
    file.setScannerVersion(QStringLiteral("7.1"));
    file.setFileSize(99);
    changed->setMediaFile(file);
    change(DBOpUpdateSidecar, { changed });
    CatalogInspector catalog(mainFile());
    EXPECT_EQ(catalog.value(QStringLiteral("SELECT SidecarValidity || ' ' || ScannerVersion || ' ' || FileSize FROM MediaFiles")).toString(),
              QStringLiteral("2 7.1 24123456"));
    change(DBOpUpdateFile, { changed });
    EXPECT_EQ(catalog.value(QStringLiteral("SELECT FileSize FROM MediaFiles")).toInt(), 99);
}

// Deleting a folder marks its edits deleted, not those of a folder whose name
// differs only in case, nor of a subfolder.
TEST_F(CatalogOperationsTest, DeletingAFolderMarksOnlyItsOwnEdits)
{
    auto a = makeItem(QStringLiteral("/x/Trip/"), QStringLiteral("1.jpg"));
    auto b = makeItem(QStringLiteral("/x/trip/"), QStringLiteral("2.jpg"));
    auto c = makeItem(QStringLiteral("/x/Trip/sub/"), QStringLiteral("3.jpg"));
    change(DBOpAdd, { a, b, c });
    const int before = m_done;
    m_buffer->queueChange(DBOpPurge, MediaList { a }, QVariant(true));
    ASSERT_TRUE(waitFor([&] { return m_done > before; }));
    CatalogInspector catalog(mainFile());
    EXPECT_EQ(catalog.column(QStringLiteral("SELECT Id FROM Edits WHERE Deleted")), QVariantList { a->id().toString() });
}

// A folder moved with everything in it: links, folder words of the search
// rows and the source row follow.
TEST_F(CatalogOperationsTest, MovingAWholeFolder)
{
    auto a = makeItem(QStringLiteral("/old/place/"), QStringLiteral("1.jpg"));
    change(DBOpAdd, { a });
    DBOpMoveAllParamsType params;
    params.fromFolders = { QStringLiteral("/old/place/") };
    params.toFolders = { QStringLiteral("/new/Lakeside/") };
    const int before = m_done;
    m_buffer->queueChange(DBOpMoveAll, QVariant::fromValue(params));
    ASSERT_TRUE(waitFor([&] { return m_done > before; }));
    EXPECT_EQ(load(QStringLiteral("/new/Lakeside/")).size(), 1);
    EXPECT_EQ(searchIds({ QStringLiteral("lakeside") }, 1), QStringList { a->id().toString() });
    CatalogInspector catalog(mainFile());
    EXPECT_EQ(catalog.column(QStringLiteral("SELECT Path FROM Folders")), QVariantList { QStringLiteral("/new/Lakeside/") });
}

TEST_F(CatalogOperationsTest, CaptureDataUpdate)
{
    auto a = makeItem(QStringLiteral("/m/"), QStringLiteral("1.jpg"));
    change(DBOpAdd, { a });
    auto changed = copyOf(a);
    ImageMediaItemMetadata m = changed->metadata();
    m.cameraMake = QStringLiteral("Hasselblad");
    m.hasWhitePoint = false;
    changed->setMetadata(m);
    change(DBOpUpdateMedia, { changed });
    const auto loaded = load(QStringLiteral("/m/"));
    ASSERT_EQ(loaded.size(), 1);
    EXPECT_EQ(loaded.first()->metadata().cameraMake, QStringLiteral("Hasselblad"));
    EXPECT_FALSE(loaded.first()->metadata().hasWhitePoint);
    EXPECT_EQ(searchIds({ QStringLiteral("hasselblad") }, 0), QStringList { a->id().toString() });
    EXPECT_TRUE(searchIds({ QStringLiteral("fujifilm") }, 0).isEmpty());
}

// Each added item is linked to every attribute value its cached attribute
// lists name, its media's and its edit's, and to no other; a change of one
// item's capture data queued right behind the add leaves only its new
// values linked.
TEST_F(CatalogOperationsTest, AddedItemsAreLinkedToTheValuesTheirAttributesName)
{
    MediaList items;
    for (int i = 0; i < 40; ++i) {
        auto item = makeItem(QStringLiteral("/links/"), QStringLiteral("%1.jpg").arg(i));
        ImageMediaItemMetadata m = item->metadata();
        m.iso = 100 * (1 + i % 4);
        m.cameraModel = i % 3 ? QStringLiteral("X-T5") : QStringLiteral("X-H2");
        if (i % 5 == 0)
            m.lensName.clear();
        item->setMetadata(m);
        items << item;
    }
    auto changed = copyOf(std::static_pointer_cast<ImageMediaItem>(items.first()));
    // Every capture value new, so that none of its new links is one of the
    // add's.
    ImageMediaItemMetadata m = changed->metadata();
    m.cameraMake = QStringLiteral("Hasselblad");
    m.cameraModel = QStringLiteral("X2D");
    m.lensName = QStringLiteral("XCD 55V");
    m.focalLength35mm = 43.0f;
    m.focalLength = 55.0f;
    m.exposureTime = QStringLiteral("1/60 s");
    m.iso = 64;
    m.fNumber = 4.0f;
    m.name = QStringLiteral("Ny");
    m.contactName = QStringLiteral("Someone Else");
    m.whiteX = 0.33;
    m.whiteY = 0.34;
    m.focusDistance = 3.0f;
    changed->setMetadata(m);
    // While the writer is busy, the add and the change wait in its queue
    // and share its next transaction. The busy count walks joined copies of
    // one ten-row list, which SQLite does without an allocation per row: a
    // recursive count allocates for each row, and under the leak checks'
    // full unwinding that took forty times as long.
    DBQueryGroup busy;
    busy.priority = 0;
    busy.targetDatabases = 1;
    busy.addQuery(DBQuery(QStringLiteral("WITH d(i) AS (VALUES (0), (1), (2), (3), (4), (5), (6), (7), (8), (9)) "
                                         "SELECT COUNT(*) FROM d a, d b, d c, d e, d f, d g, d h, d k")),
                  {});
    DBManager::execQueryGroup(busy);
    QObject parent;
    QList<DBOp*> ops = DBOp::createOperations(m_ids, DBOpAdd, items, QVariant(), &parent);
    ops += DBOp::createOperations(m_ids, DBOpUpdateMedia, { changed }, QVariant(), &parent);
    int done = 0;
    int failed = 0;
    for (DBOp* op : qAsConst(ops)) {
        QObject::connect(op, &DBOp::done, [&](DBOp* finished) {
            ++done;
            failed += finished->hasFailed() ? 1 : 0;
        });
        op->start();
    }
    ASSERT_TRUE(waitFor([&] { return done == ops.size(); }));
    ASSERT_EQ(failed, 0);

    CatalogInspector catalog(mainFile());
    const auto sortedIds = [](QStringList ids) {
        std::sort(ids.begin(), ids.end(), [](const QString& a, const QString& b) { return a.toLongLong() < b.toLongLong(); });
        return ids;
    };
    const auto linked = [&](const QString& select, const QString& id) {
        QStringList ids;
        for (const QVariant& v : catalog.column(select, { id }))
            ids << v.toString();
        return sortedIds(ids);
    };
    for (const MediaItemPtr& item : qAsConst(items)) {
        const QString id = item->id().toString();
        const QStringList media = sortedIds(
            catalog.value(QStringLiteral("SELECT M.CachedAttributes FROM Media M JOIN Edits E ON E.MediaFileId = "
                                         "M.MediaFileId WHERE E.Id = ?"),
                          { id })
                .toString()
                .split(QLatin1Char(','), Qt::SkipEmptyParts));
        const QStringList edit = sortedIds(
            catalog.value(QStringLiteral("SELECT CachedAttributes FROM Edits WHERE Id = ?"), { id })
                .toString()
                .split(QLatin1Char(','), Qt::SkipEmptyParts));
        EXPECT_GE(media.size(), 5) << id.toStdString();
        EXPECT_GE(edit.size(), 2) << id.toStdString();
        EXPECT_EQ(linked(QStringLiteral("SELECT MA.ValueId FROM MediaAttribs MA JOIN Media M ON M.Id = MA.MediaId "
                                        "JOIN Edits E ON E.MediaFileId = M.MediaFileId WHERE E.Id = ?"),
                         id),
                  media)
            << id.toStdString();
        EXPECT_EQ(linked(QStringLiteral("SELECT ValueId FROM EditAttribs WHERE EditId = ?"), id), edit)
            << id.toStdString();
    }
    QStringList makes;
    for (const QVariant& v :
         catalog.column(QStringLiteral("SELECT AV.StrValue FROM MediaAttribs MA JOIN AttributeValues AV ON AV.Id = "
                                       "MA.ValueId JOIN Media M ON M.Id = MA.MediaId JOIN Edits E ON E.MediaFileId = "
                                       "M.MediaFileId WHERE E.Id = ? AND AV.StrValue IN ('Fujifilm', 'Hasselblad')"),
                        { changed->id().toString() }))
        makes << v.toString();
    EXPECT_EQ(makes, QStringList { QStringLiteral("Hasselblad") });
}

// One edit loaded twice through one id provider is one item; a record of the
// wrong width gives an item without id.
TEST_F(CatalogOperationsTest, LoadingKeepsOneItemPerEdit)
{
    change(DBOpAdd, { makeItem(QStringLiteral("/r/"), QStringLiteral("1.jpg")) });
    CatalogInspector catalog(mainFile());
    QSqlQuery query(catalog.database());
    query.prepare(DBUtil::itemsOfFolderStatement());
    query.bindValue(QStringLiteral(":folderId"), catalog.value(QStringLiteral("SELECT Id FROM Folders")));
    ASSERT_TRUE(query.exec() && query.next());
    DBIdProvider ids(catalog.database(), true);
    const auto first = DBUtil::imageMediaItemFromRecord(ids, QStringLiteral("/r/"), query.record(), 0);
    const auto second = DBUtil::imageMediaItemFromRecord(DBIdProvider(ids), QStringLiteral("/r/"), query.record(), 0);
    EXPECT_FALSE(first->isNull());
    EXPECT_EQ(first, second);
    EXPECT_TRUE(DBUtil::imageMediaItemFromRecord(ids, QStringLiteral("/r/"), query.record(), 1)->isNull());
}

// An edit whose parameters row is missing gets one with its next update, so
// the item loads again.
TEST_F(CatalogOperationsTest, AnUpdateWritesAMissingParametersRow)
{
    auto a = makeItem(QStringLiteral("/p/"), QStringLiteral("1.jpg"));
    change(DBOpAdd, { a });
    {
        CatalogInspector catalog(mainFile());
        ASSERT_TRUE(catalog.exec(QStringLiteral("DELETE FROM RenderParams")));
    }
    EXPECT_TRUE(load(QStringLiteral("/p/")).isEmpty());
    change(DBOpUpdateEdit, { copyOf(a) });
    EXPECT_EQ(load(QStringLiteral("/p/")).size(), 1);
}

// An edit-fields change rewrites the virtual-path fields and nothing else.
TEST_F(CatalogOperationsTest, EditFieldsChangeRewritesOnlyTheVirtualPathFields)
{
    auto a = makeItem(QStringLiteral("/v/"), QStringLiteral("1.jpg"));
    change(DBOpAdd, { a });
    {
        CatalogInspector catalog(mainFile());
        ASSERT_TRUE(catalog.exec(QStringLiteral("INSERT INTO VirtualPathEdits (EditId, VirtualPathId) VALUES (?, 4), (?, 9)"),
                                 { a->id().toString(), a->id().toString() }));
        ASSERT_TRUE(catalog.exec(QStringLiteral("UPDATE Edits SET CachedVirtualPaths = '4,9'")));
        ASSERT_TRUE(catalog.exec(QStringLiteral("UPDATE EditsSearch SET VirtualPaths = 'stalekeyword'")));
    }
    auto changed = copyOf(a);
    changed->setStarRating(5);
    change(DBOpUpdateFields, { changed }, QVariant::fromValue(DBOpUpdateEditFieldsParamsType { MPR_VirtualPaths }));
    EXPECT_EQ(m_committed, 2);
    EXPECT_EQ(m_failedOps, 0);
    CatalogInspector catalog(mainFile());
    EXPECT_EQ(catalog.value(QStringLiteral("SELECT COUNT(*) FROM VirtualPathEdits")).toInt(), 0);
    EXPECT_EQ(catalog.value(QStringLiteral("SELECT CachedVirtualPaths FROM Edits")).toString(), QString());
    EXPECT_TRUE(searchIds({ QStringLiteral("stalekeyword") }, 0).isEmpty());
    // The star rating is no virtual-path field: the catalog keeps 3.
    const auto loaded = load(QStringLiteral("/v/"));
    ASSERT_EQ(loaded.size(), 1);
    EXPECT_EQ(loaded.first()->starRating(), 3);
}

// An item named twice in one write is written and answered once, from its
// last copy, whichever the write.
TEST_F(CatalogOperationsTest, AnItemTwiceInOneWriteIsAnsweredOnce)
{
    auto a = makeItem(QStringLiteral("/t/"), QStringLiteral("1.jpg"));
    auto b = makeItem(QStringLiteral("/t/"), QStringLiteral("2.jpg"));
    change(DBOpAdd, { a, b });
    struct Case
    {
        DBOperationType kind;
        QVariant extra;
    };
    const Case cases[] = {
        { DBOpUpdateEdit, QVariant() },
        { DBOpUpdateMedia, QVariant() },
        { DBOpUpdateSidecar, QVariant() },
        { DBOpUpdateFields, QVariant::fromValue(DBOpUpdateEditFieldsParamsType { MPR_VirtualPaths }) },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.kind));
        auto first = copyOf(a);
        auto last = copyOf(a);
        last->setVirtualPaths(VirtualPaths(VirtualPathList { VirtualPath(QStringLiteral("kywd:||Once|%1|").arg(int(c.kind))) }));
        m_committed = 0;
        m_failed.clear();
        if (c.extra.isNull())
            change(c.kind, { first, b, last });
        else
            change(c.kind, { first, b, last }, c.extra);
        EXPECT_EQ(m_committed, 2);
        EXPECT_TRUE(m_failed.isEmpty());
    }
    // The edit-fields write linked the last copy's path.
    CatalogInspector catalog(mainFile());
    EXPECT_EQ(catalog.value(QStringLiteral("SELECT COUNT(*) FROM VirtualPathEdits WHERE EditId = ?"), { a->id().toString() })
                  .toInt(),
              1);
    EXPECT_EQ(searchIds({ QStringLiteral("once") }, 0), QStringList { a->id().toString() });
}

// A change the catalog cannot write ends as a failed operation with its
// items listed, never as silence.
TEST_F(CatalogOperationsTest, ChangesThatCannotBeWrittenAreReportedFailed)
{
    auto a = makeItem(QStringLiteral("/u/"), QStringLiteral("1.jpg"));
    change(DBOpAdd, { a });
    struct Case
    {
        DBOperationType kind;
        QVariant extra;
    };
    const Case cases[] = {
        { DBOperationType(12), QVariant() },
        { DBOperationType(-1), QVariant() },
        { DBOpUpdateFields, QVariant::fromValue(DBOpUpdateEditFieldsParamsType()) },
        { DBOpUpdateFields, QVariant(QStringLiteral("no list")) },
    };
    for (const Case& c : cases) {
        m_failed.clear();
        m_failedOps = 0;
        if (c.extra.isNull())
            change(c.kind, { copyOf(a) });
        else
            change(c.kind, { copyOf(a) }, c.extra);
        EXPECT_EQ(m_failedOps, 1) << int(c.kind);
        ASSERT_EQ(m_failed.size(), 1) << int(c.kind);
        EXPECT_EQ(m_failed.first()->id(), a->id());
    }
}

const VirtualPath kFamily(QStringLiteral("kywd:||People|family|"));
const VirtualPath kParis(QStringLiteral("kywd:||Places|Paris|"));
const VirtualPath kBest(QStringLiteral("coll:||Best|"));

// Keyword and collection paths reach the extra file once each, the items
// link to them and find them again when loaded, and their words are searched.
TEST_F(CatalogOperationsTest, VirtualPathsRoundTrip)
{
    auto a = makeItem(QStringLiteral("/k/"), QStringLiteral("1.jpg"));
    auto b = makeItem(QStringLiteral("/k/"), QStringLiteral("2.jpg"));
    a->setVirtualPaths(VirtualPaths(VirtualPathList { kFamily, kParis, kBest }));
    b->setVirtualPaths(VirtualPaths(VirtualPathList { kFamily, VirtualPath::parseFolder(QStringLiteral("/k/")) }));
    change(DBOpAdd, { a, b });
    EXPECT_EQ(m_failedOps, 0);
    {
        CatalogInspector extra(extraFile());
        EXPECT_EQ(extra.value(QStringLiteral("SELECT COUNT(*) FROM VirtualPaths")).toInt(), 3);
        EXPECT_EQ(extra.value(QStringLiteral("SELECT Id FROM VirtualPaths WHERE Path = ?"), { kFamily.toString() }).toLongLong(),
                  m_ids.pathId(kFamily));
        CatalogInspector catalog(mainFile());
        EXPECT_EQ(catalog.value(QStringLiteral("SELECT COUNT(*) FROM VirtualPathEdits")).toInt(), 4);
    }
    for (const auto& item : load(QStringLiteral("/k/"))) {
        const VirtualPathSet expected = item->id() == a->id() ? a->virtualPaths().toSet() : VirtualPathSet { kFamily };
        EXPECT_EQ(item->virtualPaths().toSet(), expected);
    }
    EXPECT_EQ(searchIds({ QStringLiteral("family") }, 1).size(), 2);
    EXPECT_EQ(searchIds({ QStringLiteral("paris") }, 0), QStringList { a->id().toString() });

    // Only the paths change: a keeps Paris and gains a new keyword.
    const VirtualPath dogs(VirtualPath::KeywordScheme, QStringLiteral("Dogs"));
    auto changed = copyOf(a);
    changed->setVirtualPaths(VirtualPaths(VirtualPathList { kParis, dogs }));
    change(DBOpUpdateFields, { changed }, QVariant::fromValue(DBOpUpdateEditFieldsParamsType { MPR_VirtualPaths }));
    EXPECT_EQ(m_failedOps, 0);
    for (const auto& item : load(QStringLiteral("/k/"))) {
        if (item->id() == a->id()) {
            EXPECT_EQ(item->virtualPaths().toSet(), (VirtualPathSet { kParis, dogs }));
        }
    }
    EXPECT_EQ(searchIds({ QStringLiteral("family") }, 1), QStringList { b->id().toString() });
    EXPECT_EQ(searchIds({ QStringLiteral("dogs") }, 1), QStringList { a->id().toString() });
}

// Deleting a path removes its links and retires its id: the id is not given
// again, in this run or after a restart, although old cached texts name it.
TEST_F(CatalogOperationsTest, DeletedPathsKeepTheirIdsRetired)
{
    auto a = makeItem(QStringLiteral("/d/"), QStringLiteral("1.jpg"));
    a->setVirtualPaths(VirtualPaths(VirtualPathList { kFamily, kParis }));
    change(DBOpAdd, { a });
    const qint64 familyId = m_ids.pathId(kFamily);
    const qint64 parisId = m_ids.pathId(kParis);
    ASSERT_GE(familyId, 0);
    change(DBOpDeletePaths, {}, QVariant::fromValue(VirtualPathList { kFamily, kBest }));
    EXPECT_EQ(m_failedOps, 0);
    EXPECT_EQ(m_ids.pathId(kFamily), -1);
    {
        CatalogInspector catalog(mainFile());
        EXPECT_EQ(catalog.column(QStringLiteral("SELECT VirtualPathId FROM VirtualPathEdits")), QVariantList { parisId });
        CatalogInspector extra(extraFile());
        EXPECT_EQ(extra.value(QStringLiteral("SELECT Path FROM VirtualPaths WHERE Id = ?"), { familyId }).toString(), QString());
    }
    // Loading skips the retired row; the cached text of the edit still names
    // it and gives only Paris.
    const auto loaded = load(QStringLiteral("/d/"));
    ASSERT_EQ(loaded.size(), 1);
    EXPECT_EQ(loaded.first()->virtualPaths().toSet(), VirtualPathSet { kParis });
    CatalogInspector catalog(mainFile());
    CatalogInspector extra(extraFile());
    DBIdProvider restarted(catalog.database(), extra.database(), true);
    EXPECT_EQ(restarted.nextPathId(), qMax(familyId, parisId) + 1);
    EXPECT_EQ(restarted.pathId(kFamily), -1);
    // Re-adding the deleted path gives it a new id.
    change(DBOpUpdateFields, { copyOf(a) }, QVariant::fromValue(DBOpUpdateEditFieldsParamsType { MPR_VirtualPaths }));
    EXPECT_GT(m_ids.pathId(kFamily), parisId);
}

// A path row that cannot be written fails its operation, and the id provider
// forgets the path so that its next use writes it again.
TEST_F(CatalogOperationsTest, APathThatCannotBeWrittenIsReportedAndWrittenLater)
{
    {
        CatalogInspector extra(extraFile());
        ASSERT_TRUE(extra.exec(QStringLiteral("INSERT INTO VirtualPaths (Id, Path) VALUES (0, 'kywd:||Stale|')")));
    }
    auto a = makeItem(QStringLiteral("/c/"), QStringLiteral("1.jpg"));
    a->setVirtualPaths(VirtualPaths(VirtualPathList { kBest }));
    change(DBOpAdd, { a });
    EXPECT_EQ(m_failedOps, 1);
    EXPECT_EQ(m_ids.pathId(kBest), -1);
    change(DBOpUpdateFields, { copyOf(a) }, QVariant::fromValue(DBOpUpdateEditFieldsParamsType { MPR_VirtualPaths }));
    EXPECT_EQ(m_ids.pathId(kBest), 1);
    const auto loaded = load(QStringLiteral("/c/"));
    ASSERT_EQ(loaded.size(), 1);
    EXPECT_EQ(loaded.first()->virtualPaths().toSet(), VirtualPathSet { kBest });
}

// An item whose add fails takes the attribute values it was first to use
// with it: the others of the batch still write them, and values nobody
// wrote are forgotten, not left allocated.
TEST_F(CatalogOperationsTest, AFailedAddReleasesItsValueIdsAndSparesTheOthers)
{
    auto a = makeItem(QStringLiteral("/f/"), QStringLiteral("1.jpg"));
    change(DBOpAdd, { a });
    auto duplicate = copyOf(a);
    ImageMediaItemMetadata m = duplicate->metadata();
    m.cameraMake = QStringLiteral("Leica");
    m.lensName = QStringLiteral("Summilux");
    duplicate->setMetadata(m);
    auto b = makeItem(QStringLiteral("/f/"), QStringLiteral("2.jpg"));
    m = b->metadata();
    m.cameraMake = QStringLiteral("Leica");
    b->setMetadata(m);
    m_failed.clear();
    change(DBOpAdd, { duplicate, b });
    ASSERT_EQ(m_failed.size(), 1);
    EXPECT_EQ(m_failed.first()->id(), a->id());
    EXPECT_EQ(m_ids.valueId(14, QStringLiteral("Summilux")), -1);
    EXPECT_GE(m_ids.valueId(12, QStringLiteral("Leica")), 0);
    std::shared_ptr<ImageMediaItem> lb;
    for (const auto& item : load(QStringLiteral("/f/"))) {
        if (item->id() == b->id())
            lb = item;
    }
    ASSERT_TRUE(lb);
    EXPECT_EQ(lb->metadata().cameraMake, QStringLiteral("Leica"));
    CatalogInspector catalog(mainFile());
    EXPECT_EQ(catalog.value(QStringLiteral("SELECT COUNT(*) FROM AttributeValues WHERE StrValue = 'Summilux'")).toInt(), 0);
}

TEST(SearchWords, FolderAndFileNameWords)
{
    EXPECT_EQ(DBSearchTokenizer::tokenize(MPR_Path, QStringLiteral("/Users/someone/Pictures/Winter 2016/Good/")),
              (QStringList { "Users", "someone", "Pictures", "Winter", "2016", "Good" }));
    EXPECT_EQ(DBSearchTokenizer::tokenize(MPR_FileName, QStringLiteral("1.3.IMG_NEW-0001.jpg")),
              (QStringList { "1.3.IMG_NEW-0001.jpg", "1", "3", "IMG", "NEW", "0001", "jpg", ".jpg" }));
    EXPECT_EQ(DBSearchTokenizer::tokenize(MPR_FileName, QStringLiteral("README")), (QStringList { "README", "README" }));
    EXPECT_EQ(DBSearchTokenizer::tokenize(MPR_FileName, QStringLiteral("name.")), (QStringList { "name.", "name" }));
}

TEST(SearchWords, VirtualPathWordsOncePerLevel)
{
    QStringList words = DBSearchTokenizer::tokenize(VirtualPaths(VirtualPathList {
        VirtualPath(QStringLiteral("kywd:||People|family|")), VirtualPath(QStringLiteral("kywd:||People|Friends|")),
        VirtualPath(QStringLiteral("coll:||FAMILY|")) }));
    words.sort();
    EXPECT_EQ(words, (QStringList { "family", "friends", "people" }));
}

TEST(IdProvider, PathIdsFollowEveryStoredRow)
{
    QTemporaryDir dir;
    CatalogInspector file(QDir(dir.path()).filePath(QStringLiteral("paths.db")));
    ASSERT_TRUE(file.exec(QStringLiteral("CREATE TABLE VirtualPaths (Id integer PRIMARY KEY, Path text NOT NULL)")));
    ASSERT_TRUE(file.exec(QStringLiteral("INSERT INTO VirtualPaths VALUES (3, 'kywd:||a|'), (9, 'fldr:||x|'), (5, ''), "
                                         "(4, 'coll:||b|')")));
    DBIdProvider ids(file.database(), file.database(), true);
    EXPECT_EQ(ids.nextPathId(), 10);
    EXPECT_EQ(ids.pathId(VirtualPath(QStringLiteral("kywd:||a|"))), 3);
    EXPECT_EQ(ids.path(4), VirtualPath(QStringLiteral("coll:||b|")));
    EXPECT_TRUE(ids.path(9).isNull());
    EXPECT_EQ(ids.pathId(VirtualPath(QStringLiteral("fldr:||x|"))), -1);

    // Two items with one new path: one id. Released ids stay taken.
    ImageMediaItem first(QUuid::createUuid(), 1, 1, QSize(1, 1)), second(QUuid::createUuid(), 1, 1, QSize(1, 1));
    const VirtualPath shared(QStringLiteral("kywd:||shared|"));
    first.setVirtualPaths(VirtualPaths(VirtualPathList { shared, VirtualPath(QStringLiteral("kywd:||a|")) }));
    second.setVirtualPaths(VirtualPaths(VirtualPathList { shared }));
    QList<qint64> newIds;
    VirtualPathList newPaths;
    DBUtil::assignVirtualPathIds(MediaList { std::make_shared<ImageMediaItem>(first), std::make_shared<ImageMediaItem>(second) },
                                 ids, newIds, newPaths);
    EXPECT_EQ(newIds, QList<qint64> { 10 });
    EXPECT_EQ(newPaths, VirtualPathList { shared });
    QVariantList cached;
    const QString text = DBUtil::cachedVirtualPathsString(first, ids, cached);
    EXPECT_TRUE(text == QStringLiteral("3,10") || text == QStringLiteral("10,3")) << text.toStdString();
    EXPECT_EQ(cached.size(), 2);
    EXPECT_EQ(DBUtil::releaseVirtualPathIds(ids, { VirtualPath(QStringLiteral("kywd:||nope|")), shared }), QList<qint64> { 10 });
    newIds.clear();
    newPaths.clear();
    DBUtil::assignVirtualPathIds(second, ids, newIds, newPaths);
    EXPECT_EQ(newIds, QList<qint64> { 11 });
}

// An attribute values table in file, holding rows ("(id, attribute, text,
// integer, float), ...").
bool addAttributeValues(CatalogInspector& file, const QString& rows)
{
    return file.exec(QStringLiteral("CREATE TABLE AttributeValues (Id integer PRIMARY KEY, AttribId integer, StrValue TEXT, "
                                    "IntValue INTEGER, FloatValue REAL)")) &&
           file.exec(QStringLiteral("INSERT INTO AttributeValues VALUES ") + rows);
}

TEST(IdProvider, NextIdFollowsTheLargestStoredId)
{
    QTemporaryDir dir;
    CatalogInspector file(QDir(dir.path()).filePath(QStringLiteral("ids.db")));
    ASSERT_TRUE(addAttributeValues(
        file, QStringLiteral("(3, 12, 'Fujifilm', NULL, NULL), (7, 16, NULL, 5, NULL), (5, 18, NULL, 400, NULL)")));
    DBIdProvider ids(file.database(), true);
    EXPECT_EQ(ids.nextValueId(), 8);
    EXPECT_EQ(ids.valueId(16, QVariant(5.0f)), 7);
    EXPECT_EQ(ids.value(7).second.userType(), int(QMetaType::Float));
    EXPECT_EQ(ids.valueId(12, QStringLiteral("Fujifilm")), 3);
    EXPECT_EQ(ids.addValue(13, QStringLiteral("X-T5")), 8);
}

// Values read from items take the attribute's type, so that one value of two
// items is one row of AttributeValues whatever type the item answers with.
TEST(IdProvider, ItemsWithOneValueShareItsId)
{
    auto itemWith = [](uint stars, float fStop) {
        auto item = std::make_shared<ImageMediaItem>(QUuid::createUuid(), 1, 1, QSize(10, 10));
        item->setProperty(MPR_StarRating, stars);
        item->setProperty(MPR_FStop, fStop);
        return item;
    };
    const auto a = itemWith(3, 5.6f);
    const auto b = itemWith(3, 5.6f);
    struct Case { int attribute; int type; bool null; };
    for (const Case& c : { Case { 5, QMetaType::Int, false }, Case { 19, QMetaType::Float, false },
                           Case { 1, QMetaType::QString, true }, Case { 18, QMetaType::Int, false } }) {
        const QVariant value = DBUtil::attributeValue(*a, c.attribute);
        EXPECT_EQ(value.userType(), c.type) << c.attribute;
        EXPECT_EQ(value.isNull(), c.null) << c.attribute;
    }
    EXPECT_FALSE(DBUtil::attributeValue(*a, 23).isValid());
    EXPECT_FALSE(DBUtil::attributeValue(MediaItem(QUuid::createUuid(), MediaItem::ImageItem), 19).isValid());
    // An item without the field gives back the value it keeps for the
    // catalog, in the attribute's type.
    MediaItem kept(QUuid::createUuid(), MediaItem::ImageItem);
    kept.setCachedAttribute(MPR_DatabaseAttributesBase + 19, 5.6);
    const QVariant keptValue = DBUtil::attributeValue(kept, 19);
    EXPECT_EQ(keptValue.userType(), int(QMetaType::Float));
    EXPECT_FLOAT_EQ(keptValue.toFloat(), 5.6f);

    DBIdProvider ids;
    DBUtil::AttributeLists first;
    DBUtil::AttributeLists second;
    const QString edit = DBUtil::cachedEditAttributesString(*a, ids, first);
    EXPECT_EQ(DBUtil::cachedEditAttributesString(*b, ids, second), edit);
    EXPECT_EQ(DBUtil::cachedMediaAttributesString(*b, ids, second), DBUtil::cachedMediaAttributesString(*a, ids, first));
    // Orientation, rating and pick flag of the edit; f-stop, ISO, focal
    // lengths and flash of the media (the texts are null, so no value).
    EXPECT_EQ(first.newIds.size(), 3 + 5);
    EXPECT_EQ(ids.valueCount(), 3 + 5);
}

// Rows as the item queries return them, with the columns a damaged or old
// catalog may hold: times with offsets, half-filled white points and camera
// neutrals, cached id texts with tokens that are no ids or unknown ones.
TEST(RecordConversion, ItemColumnsAndCachedTexts)
{
    QTemporaryDir dir;
    CatalogInspector file(QDir(dir.path()).filePath(QStringLiteral("records.db")));
    ASSERT_TRUE(addAttributeValues(
        file, QStringLiteral("(12, 1, 'Harbour', NULL, NULL), (7, 18, NULL, 800, NULL), (9, 18, NULL, 100, NULL)")));
    ASSERT_TRUE(file.exec(QStringLiteral("CREATE TABLE VirtualPaths (Id integer PRIMARY KEY, Path text)")));
    ASSERT_TRUE(file.exec(QStringLiteral("INSERT INTO VirtualPaths VALUES (3, 'kywd:||People|family|')")));
    DBIdProvider ids(file.database(), file.database(), true);

    const QString id = QUuid::createUuid().toString();
    // 33 columns: id, file (9), capture data (8), edit (7), sizes (4), cached
    // texts (3), the capture clock's offset.
    const QString row = QStringLiteral(
        "SELECT ?, 'IMG_0001.CR2', 1, '2026-01-02T10:20:30+02:00', '7.0', ?, NULL, 123, 0, 0, "
        "'2025-06-01T08:00:00', 0.31, NULL, NULL, 0.5, 1.0, NULL, 1.0, 0, ?, NULL, NULL, NULL, "
        "NULL, NULL, 6000, 4000, 5000, 3000, '9', '12,x,,7,41', '3,99', -12600");
    QSqlQuery query(file.database());
    ASSERT_TRUE(query.prepare(row));
    query.addBindValue(id);
    query.addBindValue(QUuid::createUuid().toString());
    query.addBindValue(id);
    ASSERT_TRUE(query.exec() && query.next());
    const auto item = DBUtil::imageMediaItemFromRecord(ids, QStringLiteral("/r"), query.record(), 0);
    ASSERT_FALSE(item->isNull());
    EXPECT_EQ(item->id(), QUuid(id));
    EXPECT_EQ(item->mediaFile().path().folder(), QStringLiteral("/r/"));
    EXPECT_EQ(item->mediaFile().lastModified(), QDateTime(QDate(2026, 1, 2), QTime(10, 20, 30), Qt::UTC));
    EXPECT_EQ(item->metadata().captureTime, QDateTime(QDate(2025, 6, 1), QTime(8, 0), Qt::UTC));
    EXPECT_TRUE(item->metadata().hasCaptureOffset);
    EXPECT_EQ(item->metadata().captureOffset, -12600);
    EXPECT_FALSE(item->metadata().hasWhitePoint);
    EXPECT_FALSE(item->metadata().hasCamNeutral);
    EXPECT_EQ(item->metadata().focusDistance, 0.0f);
    EXPECT_FLOAT_EQ(item->metadata().brightness, 0.5f);
    EXPECT_TRUE(item->isMaster());
    EXPECT_EQ(item->virtualFileId().toString(), VirtualFileId().toString());
    // The edit's value of an attribute wins over the media's.
    EXPECT_EQ(item->metadata().name, QStringLiteral("Harbour"));
    EXPECT_EQ(item->metadata().iso, 800);
    EXPECT_EQ(item->virtualPaths().toSet(), (QSet<VirtualPath> { VirtualPath(QStringLiteral("kywd:||People|family|")) }));

    // A copy of that master shares its master record.
    QSqlQuery copyRow(file.database());
    ASSERT_TRUE(copyRow.prepare(row));
    copyRow.addBindValue(QUuid::createUuid().toString());
    copyRow.addBindValue(QUuid::createUuid().toString());
    copyRow.addBindValue(id);
    ASSERT_TRUE(copyRow.exec() && copyRow.next());
    const auto copy = DBUtil::imageMediaItemFromRecord(ids, QStringLiteral("/r"), copyRow.record(), 0);
    EXPECT_TRUE(copy->isVirtualCopy());
    EXPECT_EQ(copy->master(), item->master());

    for (int width : { 32, 34 }) {
        QString narrow = row;
        if (width == 32)
            narrow.replace(QStringLiteral(", -12600"), QString());
        else
            narrow += QStringLiteral(", 0");
        QSqlQuery other(file.database());
        ASSERT_TRUE(other.prepare(narrow));
        other.addBindValue(QUuid::createUuid().toString());
        other.addBindValue(QUuid::createUuid().toString());
        other.addBindValue(id);
        ASSERT_TRUE(other.exec() && other.next());
        EXPECT_TRUE(DBUtil::imageMediaItemFromRecord(ids, QStringLiteral("/r/"), other.record(), 0)->isNull()) << width;
    }
}

// An item the catalog gives a later start is filled when its file was read
// (the row holds its content hash), so that the browser lets it be
// selected; the row of a file found but not read yet waits for its scan.
TEST(RecordConversion, ARowOfAReadFileGivesAFilledItem)
{
    QTemporaryDir dir;
    CatalogInspector file(QDir(dir.path()).filePath(QStringLiteral("records.db")));
    DBIdProvider ids(file.database(), file.database(), true);
    const QString row = QStringLiteral(
        "SELECT ?, 'IMG_0002.JPG', 1, '2026-01-02T10:20:30', '7.0', ?, NULL, 123, 0, 0, NULL, NULL, NULL, NULL, "
        "NULL, NULL, NULL, NULL, 0, ?, NULL, NULL, NULL, NULL, NULL, 600, 400, 600, 400, '', '', '', NULL");
    const struct
    {
        QString hash;
        bool filled;
    } cases[] = { { QUuid::createUuid().toString(), true }, { QString(), false } };
    for (const auto& c : cases) {
        const QString id = QUuid::createUuid().toString();
        QSqlQuery query(file.database());
        ASSERT_TRUE(query.prepare(row));
        query.addBindValue(id);
        query.addBindValue(c.hash.isNull() ? QVariant(QVariant::String) : QVariant(c.hash));
        query.addBindValue(id);
        ASSERT_TRUE(query.exec() && query.next());
        const auto item = DBUtil::imageMediaItemFromRecord(ids, QStringLiteral("/r"), query.record(), 0);
        ASSERT_FALSE(item->isNull());
        EXPECT_EQ(item->isFilled(), c.filled) << "hash '" << c.hash.toStdString() << "'";
    }
}

} // namespace
