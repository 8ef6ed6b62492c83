#include "CatalogTestSupport.h"
#include "DBIdProvider.h"
#include "DBManager.h"
#include "DBOp.h"
#include "DBOpGetFolders.h"
#include "DBOpMoveAllParamsType.h"
#include "DBOpUpdateEditFieldsParamsType.h"
#include "DBOpsBuffer.h"
#include "DBUtil.h"
#include "Database.h"
#include "ImageMediaItem.h"
#include "ProductFolders.h"

#include <QDir>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>

#include <gtest/gtest.h>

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

    // Queues one change and waits until its operations are done.
    void change(DBOperationType kind, const MediaList& items)
    {
        const int before = m_done;
        m_buffer->queueChange(kind, items);
        ASSERT_TRUE(waitFor([&] { return m_done > before && !m_buffer->hasPendingChanges(); }));
    }

    // The same with an extra value.
    void change(DBOperationType kind, const MediaList& items, const QVariant& extra)
    {
        const int before = m_done;
        if (items.isEmpty())
            m_buffer->queueChange(kind, extra);
        else
            m_buffer->queueChange(kind, items, extra);
        ASSERT_TRUE(waitFor([&] { return m_done > before && !m_buffer->hasPendingChanges(); }));
    }

    // The items of a folder as the pool's loader reads them.
    QList<std::shared_ptr<ImageMediaItem>> load(const QString& path)
    {
        CatalogInspector catalog(mainFile());
        const QVariant folderId = catalog.value(QStringLiteral("SELECT Id FROM Folders WHERE Path = ?"), { path });
        QSqlQuery query(catalog.database());
        query.prepare(DBUtil::itemsOfFolderStatement());
        query.bindValue(QStringLiteral(":folderId"), folderId);
        EXPECT_TRUE(query.exec());
        DBIdProvider ids(catalog.database(), true);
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

TEST(SearchWords, FolderAndFileNameWords)
{
    EXPECT_EQ(DBUtil::folderWords(QStringLiteral("/Users/someone/Pictures/Winter 2016/Good/")),
              (QStringList { "Users", "someone", "Pictures", "Winter", "2016", "Good" }));
    EXPECT_EQ(DBUtil::fileNameWords(QStringLiteral("1.3.IMG_NEW-0001.jpg")),
              (QStringList { "1.3.IMG_NEW-0001.jpg", "1", "3", "IMG", "NEW", "0001", "jpg", ".jpg" }));
    EXPECT_EQ(DBUtil::fileNameWords(QStringLiteral("README")), (QStringList { "README", "README" }));
    EXPECT_EQ(DBUtil::fileNameWords(QStringLiteral("name.")), (QStringList { "name.", "name" }));
}

TEST(IdProvider, NextIdFollowsTheLargestStoredId)
{
    QTemporaryDir dir;
    CatalogInspector file(QDir(dir.path()).filePath(QStringLiteral("ids.db")));
    ASSERT_TRUE(file.exec(QStringLiteral("CREATE TABLE AttributeValues (Id integer PRIMARY KEY, AttribId integer, "
                                         "StrValue TEXT, IntValue INTEGER, FloatValue REAL)")));
    ASSERT_TRUE(file.exec(QStringLiteral("INSERT INTO AttributeValues VALUES (3, 12, 'Fujifilm', NULL, NULL), "
                                         "(7, 16, NULL, 5, NULL), (5, 18, NULL, 400, NULL)")));
    DBIdProvider ids(file.database(), true);
    EXPECT_EQ(ids.nextValueId(), 8);
    EXPECT_EQ(ids.valueId(16, QVariant(5.0f)), 7);
    EXPECT_EQ(ids.value(7).second.userType(), int(QMetaType::Float));
    EXPECT_EQ(ids.valueId(12, QStringLiteral("Fujifilm")), 3);
    EXPECT_EQ(ids.addValue(13, QStringLiteral("X-T5")), 8);
}

} // namespace
