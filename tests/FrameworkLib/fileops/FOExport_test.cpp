// Exporting raw originals as they are, each with a sidecar carrying its edit
// and, where the kind of file allows it, the user's values in the copy's own
// metadata.
#include "BFXmpPathInfo.h"
#include "FOExport.h"
#include "FakeLockTarget.h"
#include "FileManager.h"
#include "FilePathString.h"
#include "ImageMediaItem.h"
#include "MediaLock.h"
#include "PathLock.h"
#include "TestFiles.h"
#include "WaitFor.h"
#include "XMPLibInitContainer.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <functional>

namespace {

struct Outcome
{
    QStringList statuses;
    int failed = 0;
    int canceled = 0;
    int problems = 0;
    QList<BatchCopyErrorInfo> reported;
    double lastProgress = -1;
};

// Runs the export to its end; `whileRunning` is called once it has started.
Outcome runToEnd(FOExport* op, const std::function<void(FOExport*)>& whileRunning = {})
{
    Outcome outcome;
    std::atomic<bool> finished{false};
    QObject::connect(op, &FileOp::statusChanged, [&outcome](const QString& s) { outcome.statuses << s; });
    QObject::connect(op, &FileOp::failed, [&outcome] { ++outcome.failed; });
    QObject::connect(op, &FileOp::canceled, [&outcome] { ++outcome.canceled; });
    QObject::connect(op, &FileOp::problem, [&outcome](const BatchCopyErrorInfo& info) {
        ++outcome.problems;
        outcome.reported << info;
    });
    QObject::connect(op, &FileOp::progress, [&outcome](double p) { outcome.lastProgress = p; });
    QObject::connect(op, &FileOp::finished, [&finished] { finished = true; });
    FileManager::startDetached(op);
    if (whileRunning)
        whileRunning(op);
    EXPECT_TRUE(waitFor([&finished] { return finished.load(); }));
    return outcome;
}

// The hidden temporary a copy to `destination` is made under, once its
// bytes are all there; empty before.
QString completeTemporaryOf(const QString& destination, qint64 size)
{
    const QFileInfo target(destination);
    const QDir folder(target.absolutePath());
    const QString prefix = QLatin1Char('.') + target.fileName() + QLatin1Char('.');
    for (const QFileInfo& entry : folder.entryInfoList(QDir::Files | QDir::Hidden)) {
        if (entry.fileName().startsWith(prefix) && entry.size() == size)
            return entry.absoluteFilePath();
    }
    return QString();
}

bool hasTemporaries(const QString& folder)
{
    for (const QString& name : QDir(folder).entryList(QDir::Files | QDir::Hidden)) {
        if (name.startsWith(QLatin1Char('.')))
            return true;
    }
    return false;
}

// Makes a file immutable (ext4 as root); false where that cannot be done.
bool setImmutable(const QString& path, bool on)
{
    return QProcess::execute("chattr", {on ? "+i" : "-i", path}) == 0;
}

bool run(const QString& program, const QStringList& arguments, QByteArray* output = nullptr)
{
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForFinished(60000) || process.exitCode() != 0)
        return false;
    if (output)
        *output = process.readAllStandardOutput();
    return true;
}

// The copy shows the original's pixels (the test's raws are TIFF inside).
bool samePixels(const QString& copy, const QString& original)
{
    QProcess process;
    process.start("compare", {"-metric", "AE", "tiff:" + copy, "tiff:" + original, "null:"});
    return process.waitForFinished(60000) && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

// The tag as exiftool reads it from the file, as a number.
QString tagOf(const QString& path, const QString& tag)
{
    QByteArray json;
    if (!run("exiftool", {"-j", "-n", "-" + tag, path}, &json))
        return QString();
    const QJsonValue value = QJsonDocument::fromJson(json).array().first().toObject().value(tag.section(':', -1));
    return value.isUndefined() ? QString() : value.toVariant().toString();
}

class FOExportTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        static XMPLibInitContainer xmp;
        ASSERT_TRUE(dir.isValid());
        source = dir.path() + QStringLiteral("/shots/");
        out = dir.path() + QStringLiteral("/out/");
        QDir().mkpath(source);
    }

    // A DNG-shaped file (TIFF structure) that the metadata layer can open.
    MediaItemPtr rawItem(const QString& name, int stars = 0)
    {
        const QString path = source + name;
        EXPECT_TRUE(run("convert", {"-size", "16x12", "xc:#406080", "tiff:" + path}));
        auto item = std::make_shared<ImageMediaItem>(QUuid::createUuid(), 3, 1, QSize(16, 12));
        item->setMasterId(item->id());
        item->setFilePath(FilePathString(path));
        item->mediaFile().setHash(QUuid::createUuid());
        item->mediaFile().setFileSize(QFileInfo(path).size());
        item->setStarRating(stars);
        return item;
    }

    FOExport* exportOf(const ExportBatch& batch, const ImageSaveOptions& options = ImageSaveOptions())
    {
        return new FOExport(options, batch, nullptr);
    }

    // Options whose after-export action opens the files with a program that
    // writes their paths into `record`.
    ImageSaveOptions recordingOpenedFiles(const QString& record)
    {
        const QString program = dir.path() + QStringLiteral("/record-opened");
        writeFile(program, QStringLiteral("#!/bin/sh\necho \"$@\" >> '%1'\n").arg(record).toUtf8());
        QFile::setPermissions(program, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        ImageSaveOptions options;
        options.destination.setCompletionAction(DestinationSettings::DestinationOpenWithAction);
        options.destination.setCompletionApp(program);
        return options;
    }

    QTemporaryDir dir;
    QString source;
    QString out;
};

TEST_F(FOExportTest, CopiesRawOriginalsWithTheirPixelsTheUsersValuesAndASidecar)
{
    ExportBatch batch;
    batch.copyJobs << OriginalCopyJob{rawItem("IMG_1.dng", 4), out + "deep/IMG_1.dng"};
    writeFile(source + "IMG_2.jpg");
    batch.copyJobs << OriginalCopyJob{rawItem("IMG_2.jpg"), out + "IMG_2.jpg"};   // not a raw: left out
    batch.copyJobs << OriginalCopyJob{rawItem("IMG_3.dng"), out + "IMG_3.dng"};
    batch.skippedCopyJobs << 2;

    const Outcome outcome = runToEnd(exportOf(batch));
    EXPECT_TRUE(samePixels(out + "deep/IMG_1.dng", source + "IMG_1.dng"));
    EXPECT_FALSE(QFileInfo::exists(out + "IMG_2.jpg"));
    EXPECT_FALSE(QFileInfo::exists(out + "IMG_3.dng"));
    EXPECT_FALSE(QFileInfo::exists(out + "deep/IMG_1.dng.copy.TMP"));
    EXPECT_EQ(outcome.statuses,
              (QStringList{"Preparing...", "Exporting 1 raw files as originals.", "Finished exporting 1 raw files"}));
    EXPECT_EQ(outcome.failed, 0);
    EXPECT_DOUBLE_EQ(outcome.lastProgress, 1.0);

    // The user's rating, in the sidecar and in the copy's own XMP and IFD0.
    EXPECT_EQ(tagOf(out + "deep/IMG_1.xmp", "XMP-xmp:Rating"), "4");
    EXPECT_EQ(tagOf(out + "deep/IMG_1.dng", "XMP-xmp:Rating"), "4");
    EXPECT_EQ(tagOf(out + "deep/IMG_1.dng", "IFD0:Rating"), "4");
    EXPECT_EQ(tagOf(source + "IMG_1.dng", "XMP-xmp:Rating"), "");
}

// A copy whose own metadata cannot be brought to the user's values (its XMP
// packet does not parse, so writing it would drop whatever it holds) is not
// put in place: the job fails with that cause, and an earlier copy stays.
TEST_F(FOExportTest, ACopyWhoseMetadataCannotBeWrittenIsNotPutInPlace)
{
    const MediaItemPtr item = rawItem("IMG_8.dng", 3);
    writeFile(dir.path() + "/broken.xmp",
              "<x:xmpmeta xmlns:x=\"adobe:ns:meta/\"><rdf:RDF xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\">"
              "<rdf:Description xmlns:xmp=\"http://ns.adobe.com/xap/1.0/\" xmp:Rating=\"2\"><broken></rdf:RDF></x:xmpmeta>");
    ASSERT_TRUE(run("exiftool", {"-q", "-overwrite_original", "-XMP<=" + dir.path() + "/broken.xmp", source + "IMG_8.dng"}));
    const QByteArray original = readFile(source + "IMG_8.dng");
    writeFile(out + "IMG_8.dng", "the earlier export");
    ExportBatch batch;
    batch.copyJobs << OriginalCopyJob{item, out + "IMG_8.dng"};
    const Outcome outcome = runToEnd(exportOf(batch));
    ASSERT_EQ(outcome.reported.size(), 1);
    EXPECT_EQ(outcome.reported.first().error, QFileDevice::WriteError);
    EXPECT_TRUE(outcome.reported.first().errorText.contains("XMP")) << outcome.reported.first().errorText.toStdString();
    EXPECT_EQ(outcome.failed, 1);
    EXPECT_EQ(readFile(out + "IMG_8.dng"), QByteArray("the earlier export"));
    EXPECT_EQ(readFile(source + "IMG_8.dng"), original);
    EXPECT_FALSE(hasTemporaries(out));
}

// The sidecar takes the copy's name up to its first dot, unless another
// image of the run or of the folder has that base name (in any case): then
// it takes the copy's whole name, and the other image's sidecar is left
// alone. A base-name sidecar of no other image is the earlier export's and
// is replaced.
TEST_F(FOExportTest, EachCopysSidecarTakesItsBaseNameUnlessAnotherImageHasIt)
{
    writeFile(out + "IMG_7.ORF", "another raw file");
    writeFile(out + "IMG_7.xmp", "the edit of IMG_7.ORF");
    writeFile(out + "IMG_5.xmp", "an earlier export's sidecar");
    struct Case
    {
        const char* name;
        int stars;
        const char* sidecar;
        bool readerFindsIt;
    };
    const Case cases[] = {
        {"photo.final.cr2", 2, "photo.xmp", false},
        {"IMG.CR2", 1, "IMG.CR2.xmp", true},
        {"img.NEF", 5, "img.NEF.xmp", true},
        {"IMG_5.CR2", 3, "IMG_5.xmp", true},
        {"IMG_7.CR2", 4, "IMG_7.CR2.xmp", true},
    };
    ExportBatch batch;
    for (const Case& c : cases)
        batch.copyJobs << OriginalCopyJob{rawItem(c.name, c.stars), out + QLatin1String(c.name)};
    EXPECT_EQ(runToEnd(exportOf(batch)).failed, 0);

    EXPECT_EQ(readFile(out + "IMG_7.xmp"), QByteArray("the edit of IMG_7.ORF"));
    EXPECT_FALSE(QFileInfo::exists(out + "IMG.xmp"));
    EXPECT_FALSE(QFileInfo::exists(out + "img.xmp"));
    for (const Case& c : cases) {
        const QString sidecar = out + QLatin1String(c.sidecar);
        QByteArray json;
        ASSERT_TRUE(run("exiftool", {"-j", "-n", "-XMP-xmp:Rating", sidecar}, &json)) << c.name;
        EXPECT_EQ(QJsonDocument::fromJson(json).array().first().toObject().value("Rating").toInt(), c.stars)
            << c.name;
        // The program's own look-up, as when it later browses the folder.
        if (c.readerFindsIt) {
            EXPECT_EQ(BFXmpPathInfo(FilePathString(out + QLatin1String(c.name))).xmpPath().toString(), sidecar)
                << c.name;
        }
    }
}

// A replaced copy and a replaced sidecar are removed for good: the user
// chose to replace them, and neither goes to the trash.
TEST_F(FOExportTest, AReplacedFileAndItsSidecarAreRemovedNotTrashed)
{
    const QDir trash(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + "/Trash/files");
    const auto trashed = [&trash] {
        QStringList contents;
        for (const QString& name : trash.entryList(QDir::Files))
            contents << readFile(trash.filePath(name));
        return contents;
    };
    writeFile(out + "IMG_5.dng", "the earlier export");
    writeFile(out + "IMG_5.xmp", "its sidecar");
    ExportBatch batch;
    batch.copyJobs << OriginalCopyJob{rawItem("IMG_5.dng"), out + "IMG_5.dng"};
    const Outcome outcome = runToEnd(exportOf(batch));
    EXPECT_EQ(outcome.failed, 0);
    EXPECT_TRUE(samePixels(out + "IMG_5.dng", source + "IMG_5.dng"));
    EXPECT_NE(readFile(out + "IMG_5.xmp"), QByteArray("its sidecar"));
    EXPECT_FALSE(trashed().contains("the earlier export"));
    EXPECT_FALSE(trashed().contains("its sidecar"));
    EXPECT_FALSE(hasTemporaries(out));
}

TEST_F(FOExportTest, ANameHeldByAFolderIsNotReplacedAndTheFolderIsKept)
{
    ASSERT_TRUE(QDir().mkpath(out + "IMG_6.dng"));
    writeFile(out + "IMG_6.dng/inside", "kept");
    ExportBatch batch;
    batch.copyJobs << OriginalCopyJob{rawItem("IMG_6.dng"), out + "IMG_6.dng"};
    const Outcome outcome = runToEnd(exportOf(batch));
    EXPECT_EQ(outcome.failed, 1);
    EXPECT_EQ(readFile(out + "IMG_6.dng/inside"), QByteArray("kept"));
    EXPECT_FALSE(hasTemporaries(out));
}

TEST_F(FOExportTest, TheSummarySaysHowManyFailed)
{
    struct Case
    {
        int good;
        int missing;
        QString last;
    };
    const QString folder = QDir(out).absolutePath();
    const Case cases[] = {
        {0, 1, QStringLiteral("Couldn't export that file to %1.").arg(folder)},
        {0, 2, QStringLiteral("None of your files could be exported.")},
        {1, 1, QStringLiteral("Some of your files couldn't be exported.")},
        {0, 0, QStringLiteral("No files were exported.")},
    };
    int n = 0;
    for (const Case& c : cases) {
        ExportBatch batch;
        for (int i = 0; i < c.good; ++i)
            batch.copyJobs << OriginalCopyJob{rawItem(QStringLiteral("ok%1_%2.dng").arg(n).arg(i)),
                                             out + QStringLiteral("ok%1_%2.dng").arg(n).arg(i)};
        for (int i = 0; i < c.missing; ++i) {
            MediaItemPtr gone = rawItem(QStringLiteral("gone%1_%2.dng").arg(n).arg(i));
            QFile::remove(gone->filePath().toString());
            batch.copyJobs << OriginalCopyJob{gone, out + QStringLiteral("gone%1_%2.dng").arg(n).arg(i)};
        }
        const Outcome outcome = runToEnd(exportOf(batch));
        EXPECT_EQ(outcome.statuses.last(), c.last) << n;
        EXPECT_EQ(outcome.failed, c.missing > 0 ? 1 : 0) << n;
        EXPECT_EQ(outcome.problems, c.missing) << n;
        ++n;
    }
}

// Only raw, DNG, layered and HEIF sources are copied as originals, and an
// entry the plan skipped is never looked at: a batch of JPEG, TIFF, PNG and
// video sources and a skipped raw exports nothing, and that is no failure.
TEST_F(FOExportTest, RenderedTypesAndSkippedEntriesMakeNoJobs)
{
    ExportBatch batch;
    for (const char* name : {"a.jpg", "b.tif", "c.png", "d.mov"}) {
        const QString path = source + QLatin1String(name);
        writeFile(path, "not raw");
        auto item = std::make_shared<ImageMediaItem>(QUuid::createUuid(), 3, 1, QSize(16, 12));
        item->setFilePath(FilePathString(path));
        batch.copyJobs << OriginalCopyJob{item, out + QLatin1String(name)};
    }
    batch.copyJobs << OriginalCopyJob{rawItem("IMG_9.dng"), out + "IMG_9.dng"};
    batch.skippedCopyJobs.insert(batch.copyJobs.size() - 1);
    const Outcome outcome = runToEnd(exportOf(batch));
    EXPECT_EQ(outcome.statuses, (QStringList{"Preparing...", "No files were exported."}));
    EXPECT_EQ(outcome.lastProgress, 1.0);
    EXPECT_EQ(outcome.failed, 0);
    EXPECT_FALSE(QDir(out).exists() && !QDir(out).isEmpty());

    // One raw left in: its copy is the run's one job.
    batch.skippedCopyJobs.clear();
    const Outcome one = runToEnd(exportOf(batch));
    EXPECT_EQ(one.statuses,
              (QStringList{"Preparing...", "Exporting 1 raw files as originals.", "Finished exporting 1 raw files"}));
    EXPECT_TRUE(QFileInfo::exists(out + "IMG_9.dng"));
    EXPECT_FALSE(QFileInfo::exists(out + "a.jpg"));
}

TEST_F(FOExportTest, ADestinationBelowAFileExportsNothing)
{
    writeFile(out + "not-a-folder");
    ExportBatch batch;
    batch.copyJobs << OriginalCopyJob{rawItem("IMG_1.dng"), out + "IMG_1.dng"};
    batch.copyJobs << OriginalCopyJob{rawItem("IMG_2.dng"), out + "not-a-folder/IMG_2.dng"};
    const Outcome outcome = runToEnd(exportOf(batch));
    EXPECT_FALSE(QFileInfo::exists(out + "IMG_1.dng"));
    EXPECT_EQ(outcome.failed, 1);
    ASSERT_GE(outcome.statuses.size(), 2);
    EXPECT_TRUE(outcome.statuses.at(outcome.statuses.size() - 2).startsWith("Export process aborted."));
    EXPECT_EQ(outcome.statuses.last(), "No files were exported.");
}

// A cancel while a job waits for its file or for its source folder ends
// the wait, and the job counts as cancelled, not failed: the run ends with
// "Cancelled exporting", no problem, no temporary, and the jobs before it
// stay exported and go to the after-export action.
TEST_F(FOExportTest, ACancelWhileAJobWaitsForALockEndsTheRunAsCancelled)
{
    // The file: the second of three destinations is in use elsewhere.
    {
        ExportBatch batch;
        for (const char* name : {"IMG_1.dng", "IMG_2.dng", "IMG_3.dng"})
            batch.copyJobs << OriginalCopyJob{rawItem(name), out + QLatin1String(name)};
        const qint64 size = QFileInfo(source + "IMG_2.dng").size();
        PathLock inUse(out + "IMG_2.dng");
        ASSERT_TRUE(inUse.tryLock(0));
        const QString opened = dir.path() + "/opened.txt";
        const Outcome outcome = runToEnd(exportOf(batch, recordingOpenedFiles(opened)), [&](FOExport* op) {
            EXPECT_TRUE(waitFor([&] { return !completeTemporaryOf(out + "IMG_2.dng", size).isEmpty(); }));
            op->cancel();
        });
        EXPECT_EQ(outcome.statuses.last(), "Cancelled exporting");
        EXPECT_EQ(outcome.canceled, 1);
        EXPECT_EQ(outcome.failed, 0);
        EXPECT_EQ(outcome.problems, 0);
        EXPECT_DOUBLE_EQ(outcome.lastProgress, 1.0);
        EXPECT_TRUE(samePixels(out + "IMG_1.dng", source + "IMG_1.dng"));
        EXPECT_FALSE(QFileInfo::exists(out + "IMG_2.dng"));
        EXPECT_FALSE(QFileInfo::exists(out + "IMG_3.dng"));
        EXPECT_FALSE(hasTemporaries(out));
        EXPECT_TRUE(waitFor([&] { return !readFile(opened).isEmpty(); }));
        EXPECT_EQ(readFile(opened).trimmed(), QFileInfo(out + "IMG_1.dng").absoluteFilePath().toUtf8());
    }
    // The folder: the file reconciler does not answer the folder lock.
    {
        FakeTargetThread reconciler(true, FakeLockTarget::HoldLocks);
        MediaLock::setTargetProvider(MediaLock::FileReconcilerTarget,
                                     [&reconciler] { return reconciler.target()->target(); });
        ExportBatch batch;
        batch.copyJobs << OriginalCopyJob{rawItem("IMG_4.dng"), out + "IMG_4.dng"};
        const Outcome outcome = runToEnd(exportOf(batch), [&](FOExport* op) {
            EXPECT_TRUE(waitFor([&] { return reconciler.target()->lockCalls.load() > 0; }));
            op->cancel();
        });
        MediaLock::setTargetProvider(MediaLock::FileReconcilerTarget, {});
        EXPECT_EQ(outcome.statuses.last(), "Cancelled exporting");
        EXPECT_EQ(outcome.canceled, 1);
        EXPECT_EQ(outcome.failed, 0);
        EXPECT_EQ(outcome.problems, 0);
        EXPECT_FALSE(QFileInfo::exists(out + "IMG_4.dng"));
    }
}

// A file that cannot be removed to make room for the copy reports the
// file's own error: the old destination for a replaced copy, the old
// sidecar for a replaced sidecar. The old destination stays as it was.
TEST_F(FOExportTest, AFileThatCannotBeReplacedReportsItsOwnError)
{
    struct Case
    {
        bool sidecarStuck;
    };
    const Case cases[] = {{false}, {true}};
    int n = 0;
    for (const Case& c : cases) {
        const QString name = QStringLiteral("IMG_%1.dng").arg(n);
        writeFile(out + name, "the earlier export");
        const QString sidecar = out + QStringLiteral("IMG_%1.xmp").arg(n);
        writeFile(sidecar, "its sidecar");
        const QString stuck = c.sidecarStuck ? sidecar : out + name;
        if (!setImmutable(stuck, true))
            GTEST_SKIP() << "files cannot be made immutable here";
        ExportBatch batch;
        batch.copyJobs << OriginalCopyJob{rawItem(name), out + name};
        const Outcome outcome = runToEnd(exportOf(batch));
        setImmutable(stuck, false);

        ASSERT_EQ(outcome.reported.size(), 1) << n;
        EXPECT_EQ(outcome.reported.first().error, QFileDevice::RemoveError) << n;
        EXPECT_EQ(outcome.reported.first().errorText, qt_error_string(EPERM)) << n;
        EXPECT_EQ(outcome.failed, 1) << n;
        EXPECT_EQ(outcome.statuses.last(),
                  QStringLiteral("Couldn't export that file to %1.").arg(QDir(out).absolutePath()))
            << n;
        EXPECT_EQ(readFile(sidecar), QByteArray("its sidecar")) << n;
        // A stuck sidecar fails the job, but the copy is in place.
        if (c.sidecarStuck)
            EXPECT_TRUE(samePixels(out + name, source + name)) << n;
        else
            EXPECT_EQ(readFile(out + name), QByteArray("the earlier export")) << n;
        EXPECT_FALSE(hasTemporaries(out)) << n;
        ++n;
    }
}

// A temporary that is no longer the copy's own by the time it would be
// renamed into place is never renamed: the job fails with the temporary's
// own error and leaves the other file alone.
TEST_F(FOExportTest, ARenameThatFailsReportsTheTemporarysOwnError)
{
    ExportBatch batch;
    batch.copyJobs << OriginalCopyJob{rawItem("IMG_7.dng"), out + "IMG_7.dng"};
    const qint64 size = QFileInfo(source + "IMG_7.dng").size();
    PathLock inUse(out + "IMG_7.dng");
    ASSERT_TRUE(inUse.tryLock(0));
    QString temporary;
    const Outcome outcome = runToEnd(exportOf(batch), [&](FOExport*) {
        EXPECT_TRUE(waitFor([&] { return !(temporary = completeTemporaryOf(out + "IMG_7.dng", size)).isEmpty(); }));
        QFile::remove(temporary);
        writeFile(temporary, "someone else's file");
        inUse.unlock();
    });
    ASSERT_EQ(outcome.reported.size(), 1);
    EXPECT_EQ(outcome.reported.first().error, QFileDevice::RenameError);
    EXPECT_EQ(outcome.reported.first().errorText, qt_error_string(ESTALE));
    EXPECT_EQ(outcome.failed, 1);
    EXPECT_FALSE(QFileInfo::exists(out + "IMG_7.dng"));
    EXPECT_EQ(readFile(temporary), QByteArray("someone else's file"));
}

} // namespace
