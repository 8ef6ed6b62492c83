/*
 * Drives the model of folders and their photos with real JPEGs in a temporary folder. Adding a
 * folder shows its row at once, while the listing runs on the model's thread pool and arrives
 * through the event loop, so tests call settle before they look at files or counters. Marker files
 * written beforehand decide which photos count as already copied, and check marks move files in
 * and out of the two counters. The proxy sits on top and filters and sorts without changing the
 * model's state. Model testers watch both for inconsistent row signals.
 */
#include "FileItemsModel.h"

#include "FileItemsProxyModel.h"
#include "ImageMediaItem.h"
#include "IngestFileRecord.h"

#include <gtest/gtest.h>

#include <QAbstractItemModelTester>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QThreadPool>

namespace {

// A JPEG made by ImageMagick; the width sets the file's size.
void makeJpeg(const QString& path, int width)
{
    // The folders on the way are created too, so a test can name a deep path straight away.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QProcess convert;
    convert.start(QStringLiteral("convert"), {QStringLiteral("-size"), QStringLiteral("%1x8").arg(width),
                                              QStringLiteral("plasma:"), path});
    // A failed ASSERT leaves only this helper, not the calling test, which then goes on without
    // the picture.
    ASSERT_TRUE(convert.waitForFinished(30000));
    ASSERT_EQ(convert.exitCode(), 0);
}

// Writes under the name the model itself looks for and replaces a marker already there. Lines are
// taken as given, so a test can also plant records that match no file.
void writeMarker(const QString& folder, const QStringList& lines)
{
    QFile marker(QDir(folder).filePath(ingestMarkerFileName()));
    ASSERT_TRUE(marker.open(QIODevice::WriteOnly));
    marker.write(lines.join('\n').toUtf8() + '\n');
}

// Delivers the finished steps of the model's jobs until its pool has nothing
// left; each round blocks on the pool for a bounded time.
bool settle(FileItemsModel& model)
{
    // The pool is not exposed by the model; it is found as the model's child object.
    QThreadPool* pool = model.findChild<QThreadPool*>();
    for (int round = 0; round < 100; ++round) {
        if (!pool->waitForDone(5000))
            return false;
        // Results reach the model as queued events, and handling them may start further jobs. That
        // is why the pool is checked again afterwards.
        QCoreApplication::processEvents();
        if (pool->activeThreadCount() == 0 && pool->waitForDone(0)) {
            QCoreApplication::processEvents();
            // The second round of events may itself have started a job. Returning without this
            // check could leave a listing still running.
            if (pool->activeThreadCount() == 0)
                return true;
        }
    }
    return false;
}

// Gives the paths of the top-level rows in the order the model shows them, so comparisons check
// the order as well as the content.
QStringList folderRows(const QAbstractItemModel& model)
{
    QStringList rows;
    for (int r = 0; r < model.rowCount(); ++r)
        rows << model.index(r, 0).data(FileItemsModel::FilePathRole).toString();
    return rows;
}

// The folder index must belong to the model passed in: an index of the proxy for the proxy, one of
// the source model for the source.
QStringList fileNames(const QAbstractItemModel& model, const QModelIndex& folder)
{
    QStringList names;
    for (int r = 0; r < model.rowCount(folder); ++r)
        names << model.index(r, 0, folder).data(Qt::DisplayRole).toString();
    return names;
}

// The order of the members matters. The tester needs a constructed model, and members are
// destroyed in reverse, so the model is gone before the temporary folder is deleted. In Fatal mode
// a broken model signal ends the run at once.
class FileItemsModelTest : public ::testing::Test
{
protected:
    QString path(const QString& relative) const { return QDir(root.path()).filePath(relative); }

    QTemporaryDir root;
    FileItemsModel model;
    QAbstractItemModelTester tester{&model, QAbstractItemModelTester::FailureReportingMode::Fatal};
};

} // namespace

TEST(FileSizeText, UsesBinaryUnitsWithTwoDecimals)
{
    // The second argument picks the unit: 3670016 is 3.5 times 1048576, shown in MB with 1. With 0
    // the unit is KB, so 512 bytes give 0.50, and 2 stands for GB.
    EXPECT_EQ(formatFileSize(3670016, 1), QString("3.50 MB"));
    EXPECT_EQ(formatFileSize(512, 0), QString("0.50 KB"));
    EXPECT_EQ(formatFileSize(3LL << 30, 2), QString("3.00 GB"));
}

TEST_F(FileItemsModelTest, ANewModelIsRecursiveAndEmpty)
{
    EXPECT_TRUE(model.recursive());
    EXPECT_EQ(model.rowCount(), 0);
    EXPECT_EQ(model.numToCopy(), 0);
    EXPECT_EQ(model.numToRecopy(), 0);
    QSignalSpy changed(&model, &FileItemsModel::recursiveChanged);
    QSignalSpy busy(&model, &FileItemsModel::recursiveBusyChanged);
    model.setRecursive(false);
    // The repeated call changes nothing and must not signal again. With no folder added there is
    // nothing to list either, so the busy signal stays silent.
    model.setRecursive(false);
    EXPECT_FALSE(model.recursive());
    ASSERT_EQ(changed.count(), 1);
    EXPECT_FALSE(changed.at(0).at(0).toBool());
    EXPECT_EQ(busy.count(), 0);
    EXPECT_EQ(model.rowCount(), 0);
    EXPECT_FALSE(model.index(0, 0).isValid());
    EXPECT_FALSE(model.data(QModelIndex(), FileItemsModel::FilePathRole).isValid());
}

TEST_F(FileItemsModelTest, MarksFilesTheIngestRecordsHoldAndCountsThem)
{
    const QString card = path("DCIM");
    for (const char* name : {"a.jpg", "b.jpg", "c.jpg", "d.jpg", "e.jpg"})
        makeJpeg(QDir(card).filePath(name), 16 + int(name[0] - 'a') * 8);
    // The temporary QFile creates an empty file and closes it at the end of the statement; the
    // listing must leave it out.
    QFile(QDir(card).filePath("notes.txt")).open(QIODevice::WriteOnly);
    const qint64 dSize = QFileInfo(QDir(card).filePath("d.jpg")).size();
    // The records of a.jpg and c.jpg match their files. The one for d.jpg is one byte too large,
    // so that photo still counts as new, and the one for gone.jpg has no file and must change no
    // counter.
    writeMarker(card, {IngestFileRecord(QFileInfo(QDir(card).filePath("a.jpg"))).toLine(),
                       IngestFileRecord(QFileInfo(QDir(card).filePath("c.jpg"))).toLine(),
                       QStringLiteral("d.jpg\t%1\t2024-01-02T03:04:05").arg(dSize + 1),
                       QStringLiteral("gone.jpg\t10\t2024-01-02T03:04:05")});
    QSignalSpy counts(&model, &FileItemsModel::numToCopyChanged);

    // A folder that does not exist adds no row.
    model.addFolder(path("missing"));
    EXPECT_EQ(model.rowCount(), 0);
    model.addFolder(card);
    ASSERT_EQ(model.rowCount(), 1); // shown at once, before its listing
    // The same folder by a roundabout path. Rows are known by their canonical path, so no second
    // row appears.
    model.addFolder(path("DCIM/../DCIM"));
    ASSERT_TRUE(settle(model));
    ASSERT_EQ(model.rowCount(), 1);

    const QModelIndex folder = model.index(0, 0);
    EXPECT_EQ(folder.data().toString(), QFileInfo(card).canonicalFilePath());
    EXPECT_EQ(fileNames(model, folder), QStringList({"a.jpg", "b.jpg", "c.jpg", "d.jpg", "e.jpg"}));
    QStringList copied;
    for (int r = 0; r < 5; ++r) {
        EXPECT_TRUE(model.index(r, 0, folder).data(FileItemsModel::CheckedRole).toBool());
        if (model.index(r, 0, folder).data(FileItemsModel::AlreadyCopiedRole).toBool())
            copied << model.index(r, 0, folder).data(FileItemsModel::FileNameRole).toString();
    }
    EXPECT_EQ(copied, QStringList({"a.jpg", "c.jpg"}));
    EXPECT_EQ(model.numToCopy(), 3);
    EXPECT_EQ(model.numToRecopy(), 2);
    // The listing of five files reports the counters once, as 3 new and 2 copied, rather than once
    // per file.
    ASSERT_EQ(counts.count(), 1);
    EXPECT_EQ(counts.at(0), QVariantList({3, 2}));

    QStringList files;
    model.filesToCopy(files, true);
    EXPECT_EQ(files.size(), 3);
    EXPECT_FALSE(files.join(' ').contains("a.jpg"));
    model.filesToCopy(files, false);
    // The list still held three paths from the call before. Five and not eight shows that the call
    // starts the list afresh.
    EXPECT_EQ(files.size(), 5);
    EXPECT_EQ(files.first(), QFileInfo(card + "/a.jpg").canonicalFilePath());
}

TEST_F(FileItemsModelTest, CheckMarksMoveTheCounters)
{
    makeJpeg(path("A/one.jpg"), 16);
    makeJpeg(path("A/two.jpg"), 24);
    makeJpeg(path("B/three.jpg"), 32);
    writeMarker(path("B"), {IngestFileRecord(QFileInfo(path("B/three.jpg"))).toLine()});
    model.addFolder(path("A"));
    model.addFolder(path("B"));
    ASSERT_TRUE(settle(model));
    ASSERT_EQ(model.numToCopy(), 2);
    ASSERT_EQ(model.numToRecopy(), 1);

    QSignalSpy counts(&model, &FileItemsModel::numToCopyChanged);
    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
    const QModelIndex one = model.index(0, 0, model.index(0, 0));
    // Setting the value it already has is accepted and announces the row, but the counters do not
    // move and stay silent.
    EXPECT_TRUE(model.setData(one, true, FileItemsModel::CheckedRole)); // unchanged
    EXPECT_EQ(counts.count(), 0);
    EXPECT_EQ(changed.count(), 1);
    // Whether a file was copied comes from the ingest records and cannot be set from outside.
    EXPECT_FALSE(model.setData(one, true, FileItemsModel::AlreadyCopiedRole));
    // An invalid index stands for the whole model with CheckedRole, as used below, but is refused
    // for ExpandedRole.
    EXPECT_FALSE(model.setData(QModelIndex(), true, FileItemsModel::ExpandedRole));

    EXPECT_TRUE(model.setData(one, false, FileItemsModel::CheckedRole));
    EXPECT_EQ(counts.last(), QVariantList({1, 1}));
    counts.clear();
    EXPECT_TRUE(model.setData(QModelIndex(), false, FileItemsModel::CheckedRole));
    // At this point A still has two.jpg checked and B has three.jpg, so each folder reports one
    // change.
    EXPECT_EQ(counts.count(), 2); // one per folder that had a checked file
    EXPECT_EQ(model.numToCopy(), 0);
    EXPECT_EQ(model.numToRecopy(), 0);
    // Checking everything also brings back one.jpg, which was unchecked on its own, so the
    // counters return to 2 and 1.
    EXPECT_TRUE(model.setData(QModelIndex(), true, FileItemsModel::CheckedRole));
    EXPECT_EQ(model.numToCopy(), 2);
    EXPECT_EQ(model.numToRecopy(), 1);

    EXPECT_TRUE(model.setData(model.index(1, 0), false, FileItemsModel::ExpandedRole));
    EXPECT_FALSE(model.index(1, 0).data(FileItemsModel::ExpandedRole).toBool());
    EXPECT_TRUE(model.setData(one, 2, FileItemsModel::LoadStateRole));
    EXPECT_EQ(one.data(FileItemsModel::LoadStateRole).toInt(), 2);
    EXPECT_TRUE(model.setData(one, QSize(16, 8), FileItemsModel::ImageSizeRole));
    EXPECT_EQ(one.data(FileItemsModel::ImageSizeRole).toSize(), QSize(16, 8));
}

TEST_F(FileItemsModelTest, AFolderRowWithoutFilesIsNeverCountedAsAFile)
{
    QDir().mkpath(path("empty"));
    model.addFolder(path("empty"));
    ASSERT_TRUE(settle(model));
    ASSERT_EQ(model.rowCount(), 1);
    EXPECT_EQ(model.rowCount(model.index(0, 0)), 0);
    // Unchecking a folder or the whole model acts on the files below. With none there, the
    // counters must stay at 0 and not drop below it.
    EXPECT_TRUE(model.setData(model.index(0, 0), false, FileItemsModel::CheckedRole));
    EXPECT_TRUE(model.setData(QModelIndex(), false, FileItemsModel::CheckedRole));
    EXPECT_EQ(model.numToCopy(), 0);
    EXPECT_EQ(model.numToRecopy(), 0);
}

TEST_F(FileItemsModelTest, TheProxyHidesCopiedFilesAndKeepsTheirCheckMarks)
{
    makeJpeg(path("card/B.jpg"), 16);
    makeJpeg(path("card/a.jpg"), 24);
    makeJpeg(path("card/c.jpg"), 32);
    writeMarker(path("card"), {IngestFileRecord(QFileInfo(path("card/B.jpg"))).toLine()});
    // The proxy is attached before the folder is added, so it has to follow the rows as they are
    // inserted.
    FileItemsProxyModel proxy(&model);
    QAbstractItemModelTester proxyTester(&proxy, QAbstractItemModelTester::FailureReportingMode::Fatal);
    model.addFolder(path("card"));
    ASSERT_TRUE(settle(model));
    const QModelIndex folder = proxy.index(0, 0);
    // The order ignores case. By character code, B.jpg would come before a.jpg.
    EXPECT_EQ(fileNames(proxy, folder), QStringList({"a.jpg", "B.jpg", "c.jpg"}));

    QSignalSpy onlyNew(&proxy, &FileItemsProxyModel::onlyNewChanged);
    proxy.setOnlyNew(true);
    proxy.setOnlyNew(true);
    EXPECT_EQ(onlyNew.count(), 1);
    EXPECT_EQ(proxy.rowCount(), 1);
    EXPECT_EQ(fileNames(proxy, proxy.index(0, 0)), QStringList({"a.jpg", "c.jpg"}));
    // Hiding a row in the proxy leaves the model alone: B.jpg is still checked and still counted
    // as a file to copy again.
    EXPECT_EQ(model.numToRecopy(), 1);
    proxy.setOnlyNew(false);
    ASSERT_EQ(proxy.rowCount(proxy.index(0, 0)), 3);
    // Row 1 is B.jpg, back from being hidden with its check mark kept.
    EXPECT_TRUE(proxy.index(1, 0, proxy.index(0, 0)).data(FileItemsModel::CheckedRole).toBool());
}

TEST_F(FileItemsModelTest, RecursionListsEveryPhotoFolderBelowATickedFolder)
{
    makeJpeg(path("card/DCIM/100/a.jpg"), 16);
    makeJpeg(path("card/DCIM/101/b.jpg"), 24);
    // MISC holds no photo and must get no row. DCIM has none directly inside it and gets none
    // either, whereas the added folder keeps its row even without files of its own.
    QDir().mkpath(path("card/MISC"));
    const QString card = QFileInfo(path("card")).canonicalFilePath();
    QSignalSpy busy(&model, &FileItemsModel::recursiveBusyChanged);
    model.addFolder(card);
    ASSERT_TRUE(settle(model));
    EXPECT_EQ(folderRows(model), QStringList({card, card + "/DCIM/100", card + "/DCIM/101"}));
    EXPECT_EQ(model.rowCount(model.index(0, 0)), 0);
    EXPECT_EQ(model.numToCopy(), 2);
    // One busy period covers the whole search: it is announced once at the start and once at the
    // end.
    ASSERT_EQ(busy.count(), 2);
    EXPECT_TRUE(busy.at(0).at(0).toBool());
    EXPECT_FALSE(busy.at(1).at(0).toBool());

    // A ticked subfolder keeps its rows while a ticked folder above holds it.
    model.addFolder(card + "/DCIM/100");
    // This takes back only the folder's own tick. Its row stays because the recursive search from
    // card still reaches it.
    model.removeFolder(card + "/DCIM/100");
    ASSERT_TRUE(settle(model));
    EXPECT_EQ(model.rowCount(), 3);
    model.addFolder(card + "/DCIM/100");
    // Without recursion just the ticked folders remain, so DCIM/101 goes and its photo leaves the
    // counter. This happens within the call, with no settle needed.
    model.setRecursive(false);
    EXPECT_EQ(folderRows(model), QStringList({card, card + "/DCIM/100"}));
    EXPECT_EQ(model.numToCopy(), 1);
    // With recursion off no folder above holds it any more, so this time the row really goes.
    model.removeFolder(card + "/DCIM/100");
    EXPECT_EQ(folderRows(model), QStringList({card}));
    model.setRecursive(true);
    ASSERT_TRUE(settle(model));
    EXPECT_EQ(model.rowCount(), 3);

    model.removeFolder(card);
    EXPECT_EQ(model.rowCount(), 0);
    EXPECT_EQ(model.numToCopy(), 0);
}

TEST_F(FileItemsModelTest, FoldersDifferingOnlyInCaseAreTwoFolders)
{
    // The test needs a file system that tells CARD from card; otherwise the two names would be one
    // folder.
    makeJpeg(path("vol/CARD/a.jpg"), 16);
    makeJpeg(path("vol/card/b.jpg"), 24);
    makeJpeg(path("vol/CARD2/c.jpg"), 32);
    const QString vol = QFileInfo(path("vol")).canonicalFilePath();
    model.setRecursive(false);
    // Five additions give three rows, as the last two repeat folders already present.
    for (const char* name : {"card", "CARD", "CARD2", "card", "CARD"})
        model.addFolder(vol + "/" + name);
    ASSERT_TRUE(settle(model));
    ASSERT_EQ(model.rowCount(), 3);
    EXPECT_EQ(model.numToCopy(), 3);

    // Neither card, which differs in case, nor CARD2, which merely begins with the same text,
    // belongs to this tree.
    EXPECT_TRUE(model.removeFolderTree(vol + "/CARD"));
    EXPECT_EQ(folderRows(model), QStringList({vol + "/card", vol + "/CARD2"}));
    EXPECT_FALSE(model.removeFolderTree(vol + "/CARD"));
    // The parent was never added itself, yet the rows below it are removed.
    EXPECT_TRUE(model.removeFolderTree(vol));
    EXPECT_EQ(model.rowCount(), 0);
    EXPECT_EQ(model.numToCopy(), 0);
}

// A photograph is known by its extension and its content: a bare name such
// as "raw" (the kernel's /proc/*/net/raw) is none, and an empty file holds
// none, whatever its name.
TEST_F(FileItemsModelTest, OnlyFilesWithAPhotosExtensionAndContentAreListed)
{
    makeJpeg(path("card/IMG_1.JPG"), 16);
    // The first three names are known extensions without a dot before them. IMG_2.NEF is listed
    // although its bytes are plain text, as the content has to be present but is not checked for
    // being an image.
    for (const char* name : {"raw", "RAW", "cr2", "IMG_2.NEF", "notes.txt", "empty.jpg"}) {
        QFile file(path(QStringLiteral("card/") + name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        if (QByteArray(name) != "empty.jpg")
            file.write("bytes a camera or someone wrote");
    }
    model.setRecursive(false);
    model.addFolder(path("card"));
    ASSERT_TRUE(settle(model));
    ASSERT_EQ(model.rowCount(), 1);
    EXPECT_EQ(fileNames(model, model.index(0, 0)), QStringList({"IMG_1.JPG", "IMG_2.NEF"}));
    EXPECT_EQ(model.numToCopy(), 2);

    // The kernel's own files: bare names and empty files all.
    model.removeFolder(path("card"));
    // Linux only. The folder row appears, but none of the entries below it may be taken for a
    // photo.
    model.addFolder(QStringLiteral("/proc/self/net"));
    ASSERT_TRUE(settle(model));
    ASSERT_EQ(model.rowCount(), 1);
    EXPECT_EQ(model.rowCount(model.index(0, 0)), 0);
    EXPECT_EQ(model.numToCopy(), 0);
}

TEST_F(FileItemsModelTest, AnEjectedCardIsRemovedByItsOldPath)
{
    makeJpeg(path("vol/DCIM/a.jpg"), 16);
    // The canonical path is read while the folder exists, because QFileInfo gives an empty string
    // for a missing one. After the deletion the model has to match the rows by their stored paths.
    const QString vol = QFileInfo(path("vol")).canonicalFilePath();
    model.addFolder(vol + "/DCIM");
    ASSERT_TRUE(settle(model));
    ASSERT_TRUE(QDir(vol).removeRecursively());
    EXPECT_TRUE(model.removeFolderTree(vol));
    EXPECT_EQ(model.rowCount(), 0);
    EXPECT_EQ(model.numToCopy(), 0);
}

TEST_F(FileItemsModelTest, RemovingAFolderWhileItIsListedDropsItsListing)
{
    for (int i = 0; i < 3; ++i)
        makeJpeg(path(QStringLiteral("A/%1.jpg").arg(i)), 16);
    makeJpeg(path("B/x.jpg"), 16);
    QSignalSpy counts(&model, &FileItemsModel::numToCopyChanged);
    model.addFolder(path("A"));
    model.addFolder(path("B"));
    // No events have been processed since B was added, so its listing has not been delivered. When
    // it arrives it must not bring back the row or add x.jpg to the counter.
    model.removeFolder(path("B"));
    ASSERT_TRUE(settle(model));
    EXPECT_EQ(folderRows(model), QStringList({QFileInfo(path("A")).canonicalFilePath()}));
    EXPECT_EQ(model.numToCopy(), 3);
}

TEST_F(FileItemsModelTest, TheToolTipShowsWhatTheViewRead)
{
    makeJpeg(path("card/a.jpg"), 16);
    model.addFolder(path("card"));
    ASSERT_TRUE(settle(model));
    const QModelIndex file = model.index(0, 0, model.index(0, 0));
    const QString size = formatFileSize(QFileInfo(path("card/a.jpg")).size(), 1);
    // Before any picture is attached the tool tip has three lines, the second being the file size.
    EXPECT_EQ(file.data(FileItemsModel::ToolTipTextRole).toString().split('\n').size(), 3);
    EXPECT_EQ(file.data(FileItemsModel::ToolTipTextRole).toString().split('\n').at(1), size);

    struct Case {
        QString exposure;
        float fNumber;
        float focalLength;
        QString line;
    };
    // A trailing s in the exposure becomes sec, while a bare 30 is left as it is. An empty
    // exposure or an aperture of 0 drops out of the line, and focal lengths lose a needless
    // decimal: 50.0 reads 50, but 4.5 stays.
    const Case cases[] = {{"1/180 s", 2.8f, 50.0f, QString::fromUtf8("1/180 sec at \u0192 / 2.8, ISO 100, 50 mm")},
                          {QString(), 0.0f, 50.0f, "ISO 100, 50 mm"},
                          {"30", 0.0f, 4.5f, "30, ISO 100, 4.5 mm"}};
    for (const Case& c : cases) {
        auto image = std::make_shared<ImageMediaItem>(QUuid::createUuid(), 3, 1, QSize(6000, 4000));
        ImageMediaItemMetadata meta;
        meta.exposureTime = c.exposure;
        meta.fNumber = c.fNumber;
        meta.iso = 100;
        meta.focalLength = c.focalLength;
        meta.cameraModel = "X100";
        meta.lensName = "Fixed 23mm";
        image->setMetadata(meta);
        // The same row is used for each case, so the new picture replaces the one before.
        ASSERT_TRUE(model.setData(file, QVariant::fromValue(MediaItemPtr(image)), FileItemsModel::MediaItemRole));
        ASSERT_TRUE(model.setData(file, 2, FileItemsModel::LoadStateRole));
        const QStringList lines = file.data(FileItemsModel::ToolTipTextRole).toString().split('\n');
        // The three lines from before are followed by four more: dimensions, exposure, camera and
        // lens.
        ASSERT_EQ(lines.size(), 7);
        EXPECT_EQ(lines.at(3), QString("6000 x 4000"));
        EXPECT_EQ(lines.at(4), c.line);
        EXPECT_EQ(lines.at(5), QString("X100"));
        EXPECT_EQ(lines.at(6), QString("Fixed 23mm"));
    }
}
