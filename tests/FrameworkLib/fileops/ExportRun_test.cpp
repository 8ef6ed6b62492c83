// The roads into an export run: the export dialog with its prompts, the
// plug-in host, the folder lock, the overlay record, the scanner notice and
// the sidecars of raw originals.
#include "Exporter.h"

#include "BFImageBufferMetaType.h"
#include "BFXmpPathInfo.h"
#include "ConsoleLines.h"
#include "DisplayParams.h"
#include "ExportJob.h"
#include "ExportRunProgress.h"
#include "FileConflictDispositionCallback.h"
#include "FileManager.h"
#include "FilePathString.h"
#include "IdleScannerService.h"
#include "ImageMediaItem.h"
#include "MediaCache.h"
#include "MediaCacheRequest.h"
#include "FakeLockTarget.h"
#include "MediaLock.h"
#include "OtherUsersLinks.h"
#include "PlantedLinks.h"
#include "ProgressAbortDelegate.h"
#include "RecordingRenderServer.h"
#include "Scanner.h"
#include "SmallDisk.h"
#include "TestFiles.h"
#include "WaitFor.h"
#include "XMPLibInitContainer.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QMutex>
#include <QProcess>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

namespace {

// The files the scanner is told of.
class AddedFiles : public IdleScannerService
{
public:
    void onFileAdded(const FilePathString& file) override
    {
        QMutexLocker lock(&mutex);
        added << file.toString();
    }

    QStringList files()
    {
        QMutexLocker lock(&mutex);
        return added;
    }

    QMutex mutex;
    QStringList added;
};

// A plug-in host: its own progress and abort flag, a cancel signal and the
// results of the runs it was told of.
class FakeHost : public QObject, public ProgressAbortDelegate
{
    Q_OBJECT

public:
    QList<int> results;

signals:
    void cancelled();
};

// The window's export progress: what it was told to show.
class ShownProgress : public ExportRunProgress
{
public:
    void showFailure(const QString& text) override { failures << text; }
    // A notice stays on screen when showsNotice is set, until closeNotice.
    bool callWhenNoticeClosed(std::function<void()> handler) override
    {
        if (!showsNotice)
            return false;
        onClosed = std::move(handler);
        return true;
    }
    void closeNotice()
    {
        const std::function<void()> run = onClosed;
        onClosed = nullptr;
        if (run)
            run();
    }
    QStringList failures;
    bool showsNotice = false;
    std::function<void()> onClosed;
};

// A folders panel as the file manager sees it: the folders it hears of.
class FolderListener : public QObject
{
    Q_OBJECT

public:
    QStringList added;

public slots:
    void updateAddedFolder(QString path) { added << path; }
    void updateDeletedFolder(QString) {}
    void updateMovedFolder(QString, QString) {}
};

class StopAnswer : public FileConflictDispositionCallback
{
public:
    FileConflictDisposition dispositionForConflict(const QFileInfo&, const QFileInfo&) override
    {
        return FileConflictDisposition{QString(), FileConflictDisposition::Stop, false};
    }
};

class ExportRun : public ::testing::Test
{
protected:
    void SetUp() override
    {
        static XMPLibInitContainer xmp;
        ASSERT_TRUE(dir.isValid());
        source = dir.path() + QStringLiteral("/shots/");
        out = dir.path() + QStringLiteral("/out");
        QDir().mkpath(source);
        QDir().mkpath(out);
        exporter.setRenderServer(&server);
        exporter.setFinishDelayMs(0);
        setLaunch(Exporter::Standalone, true);
        scanner = std::make_shared<AddedFiles>();
        Scanner::installService(scanner);
    }

    void TearDown() override { Scanner::installService(nullptr); }

    void setLaunch(int mode, bool window)
    {
        exporter.setLaunchModeQuery([mode] { return mode; });
        exporter.setMainWindowQuery([window] { return window; });
    }

    // The copy of a raw original shows its pixels; its own metadata takes
    // the item's values.
    static bool isCopyOf(const QString& copy, const QString& original)
    {
        QProcess compare;
        compare.start("compare", {"-metric", "AE", "tiff:" + copy, "tiff:" + original, "null:"});
        return compare.waitForFinished(60000) && compare.exitStatus() == QProcess::NormalExit && compare.exitCode() == 0;
    }

    // A real file (TIFF structure, so its metadata can be read and written)
    // under the given name.
    std::shared_ptr<ImageMediaItem> item(const QString& name)
    {
        const QString path = source + name;
        QProcess convert;
        convert.start("convert", {"-size", "16x12", "xc:#405060", "tiff:" + path});
        EXPECT_TRUE(convert.waitForFinished(60000) && convert.exitCode() == 0);
        return itemOf(name, QSize(16, 12));
    }

    // A 64 x 48 JPEG photograph under the given name.
    std::shared_ptr<ImageMediaItem> jpeg(const QString& name)
    {
        QProcess convert;
        convert.start("convert", {"-size", "64x48", "xc:#806040", "-quality", "95", source + name});
        EXPECT_TRUE(convert.waitForFinished(60000) && convert.exitCode() == 0);
        return itemOf(name, QSize(64, 48));
    }

    std::shared_ptr<ImageMediaItem> itemOf(const QString& name, QSize size)
    {
        const QString path = source + name;
        auto image = std::make_shared<ImageMediaItem>(QUuid::createUuid(), 3, 1, size);
        image->setMasterId(image->id());
        image->setFolder(source);
        image->setFileName(name);
        image->setFilePath(FilePathString(path));
        image->mediaFile().setHash(QUuid::createUuid());
        image->mediaFile().setFileSize(QFileInfo(path).size());
        return image;
    }

    // Runs start on the real media cache, which the program's folder locks
    // reach, then whileRunning; true when the run ended by itself.
    bool endsOnTheRealCache(const std::function<bool()>& start, const std::function<void()>& whileRunning)
    {
        MediaCache::Options cacheOptions;
        cacheOptions.workerCount = 2;
        cacheOptions.renderThreads = 2;
        cacheOptions.ramCacheBytes = 64LL * 1048576;
        MediaCache cache(cacheOptions);
        MediaLock::setTargetProvider(MediaLock::MediaCacheTarget, [&cache] {
            MediaLock::Target target;
            target.lockable = &cache;
            target.object = &cache;
            return target;
        });
        exporter.setRenderServer(&cache);
        QSignalSpy finished(&exporter, &Exporter::FinishedRendering);
        bool ended = false;
        if (start()) {
            whileRunning();
            ended = waitFor([&] { return finished.count() > 0; }, 60000);
            if (!ended)
                exporter.OnCancelExport();
        }
        exporter.setRenderServer(&server);
        cache.shutdown();
        MediaLock::setTargetProvider(MediaLock::MediaCacheTarget, {});
        return ended;
    }

    ImageSaveOptions toOut(int fileType) const
    {
        ImageSaveOptions o;
        o.fileType = fileType;
        o.destination.setBaseLocation(DestinationSettings::DestinationOtherLocation);
        o.destination.setDestinationPath(out);
        o.naming.appendComponent(FileNamingSettings::originalNameComponent());
        return o;
    }

    static bool hasSidecar(const MediaItemPtr& item)
    {
        return BFXmpPathInfo(item->filePath()).version() != BFXmpPathInfo::XmpNone;
    }

    QTemporaryDir dir;
    QString source;
    QString out;
    RecordingRenderServer server;
    Exporter exporter;
    std::shared_ptr<AddedFiles> scanner;
};

} // namespace

TEST_F(ExportRun, TheDialogsChoiceIsRenderedUnderTheFolderLockAndTheRawOriginalCopiedAfterwards)
{
    QStringList warnings;
    exporter.setWarner([&warnings](const QString& title, const QString& text) { warnings << title << text; });
    int shownItems = -1;
    exporter.setSaveDialogRunner([&](const QList<MediaItemPtr>& items, ImageSaveOptions& options) {
        shownItems = items.size();
        options = toOut(0);
        options.sharpenAmount = 2;
        options.sharpenRadius = 0.8f;
        return true;
    });
    // The originals are copied by an operation of the file manager, which the
    // test waits for before it ends.
    FileManager manager(FileOpAllKinds, nullptr);
    QSignalSpy finished(&exporter, &Exporter::FinishedRendering);
    const auto raw = item("IMG_1.dng");
    const auto invalid = std::make_shared<ImageMediaItem>(QUuid(), 3, 1, QSize(16, 12));
    ASSERT_TRUE(exporter.exportItems({item("shot.jpg"), invalid, raw}, false));

    EXPECT_EQ(warnings, (QStringList{"Invalid Files", "1 of the selected images are invalid and cannot be exported; "
                                                      "they have been removed from the list."}));
    EXPECT_EQ(shownItems, 2);
    // With the original format the JPEG is rendered under its own suffix and
    // the raw file is copied as it is.
    ASSERT_EQ(server.submitted.size(), 1);
    EXPECT_EQ(server.writePath(0), out + "/shot.jpg");
    const DisplayParams::OutputSharpening sharpening = server.submitted[0].overlays.outputSharpening();
    EXPECT_EQ(sharpening.level, 2);
    EXPECT_FLOAT_EQ(sharpening.radius, 0.8f);
    EXPECT_TRUE(exporter.folderLocked());
    EXPECT_EQ(exporter.lockedFolder(), out + "/");
    EXPECT_FALSE(QFileInfo::exists(out + "/IMG_1.dng"));

    server.deliver(0, RecordingRenderServer::greyImage(16, 12));
    ASSERT_TRUE(waitFor([&] { return finished.count() > 0; }));
    ASSERT_TRUE(waitFor([] { return !FileManager::hasActiveOperations(); }, 30000));
    EXPECT_TRUE(isCopyOf(out + "/IMG_1.dng", raw->filePath()));
    EXPECT_TRUE(QFileInfo::exists(out + "/shot.jpg"));
    EXPECT_FALSE(exporter.folderLocked());
    EXPECT_EQ(finished.count(), 1);
    EXPECT_TRUE(scanner->files().contains(out + "/shot.jpg"));
}

TEST_F(ExportRun, WithoutTheDialogOrItsYesNothingIsExportedAndTheRunStillEnds)
{
    QSignalSpy finished(&exporter, &Exporter::FinishedRendering);
    EXPECT_FALSE(exporter.exportItems({item("a.jpg")}, false));
    exporter.setSaveDialogRunner([](const QList<MediaItemPtr>&, ImageSaveOptions&) { return false; });
    EXPECT_FALSE(exporter.exportItems({item("b.jpg")}, false));
    EXPECT_TRUE(server.submitted.isEmpty());
    EXPECT_EQ(finished.count(), 2);
    EXPECT_FALSE(exporter.isExporting());
}

TEST_F(ExportRun, APromptedFolderReceivesTheFilesAndACancelledPromptExportsNothing)
{
    ImageSaveOptions asked = toOut(3);
    asked.destination.setBaseLocation(DestinationSettings::DestinationPromptedLocation);
    exporter.setSaveDialogRunner([&asked](const QList<MediaItemPtr>&, ImageSaveOptions& options) {
        options = asked;
        return true;
    });
    QSignalSpy finished(&exporter, &Exporter::FinishedRendering);
    // Nobody to ask: the plan cannot be made.
    EXPECT_FALSE(exporter.exportItems({item("a.png")}, false));
    exporter.setPrompter([](const MediaItemPtr&, ImageSaveOptions&) { return false; });
    EXPECT_FALSE(exporter.exportItems({item("b.png")}, false));
    EXPECT_TRUE(server.submitted.isEmpty());
    EXPECT_EQ(finished.count(), 2);

    const QString chosen = dir.path() + "/chosen/";
    QDir().mkpath(chosen);
    QString sample;
    exporter.setPrompter([&](const MediaItemPtr& item, ImageSaveOptions& options) {
        sample = item->filePath().fileName();
        options.destination.setPromptedDestinationPath(chosen);
        return true;
    });
    ASSERT_TRUE(exporter.exportItems({item("c.png"), item("d.png")}, false));
    EXPECT_EQ(sample, "c.png");
    ASSERT_EQ(server.submitted.size(), 2);
    EXPECT_EQ(server.writePath(0), chosen + "c.jpg");
    EXPECT_EQ(server.writePath(1), chosen + "d.jpg");
    exporter.OnCancelExport();
}

TEST_F(ExportRun, RawOriginalsWithoutASidecarGetOneWhenTheirExportIsPlanned)
{
    // Also a run without a window, by paths.
    setLaunch(Exporter::ExternalEditor, false);
    const auto batchRaw = item("batch.dng");
    ASSERT_TRUE(exporter.exportItemsToPaths({batchRaw}, {out + "/batch.tif"}, toOut(4)));
    exporter.OnCancelExport();
    EXPECT_TRUE(hasSidecar(batchRaw));

    // Planning writes it, before conflicts are settled.
    setLaunch(Exporter::Standalone, true);
    StopAnswer stop;
    exporter.setConflictCallback(&stop);
    writeFile(out + "/stopped.tif");
    const auto stoppedRaw = item("stopped.dng");
    QList<ImageSaveOptions> options{toOut(4)};
    QList<ExportBatch> batches{ExportBatch()};
    batches[0].items = {stoppedRaw};
    EXPECT_FALSE(exporter.planExportJobs({stoppedRaw}, options, batches));
    EXPECT_TRUE(hasSidecar(stoppedRaw));

    const auto planned = item("planned.dng");
    batches = {ExportBatch()};
    batches[0].items = {planned};
    EXPECT_TRUE(exporter.planExportJobs({planned}, options, batches));
    EXPECT_TRUE(hasSidecar(planned));
    exporter.setConflictCallback(nullptr);
}

TEST_F(ExportRun, APlugInRunReportsToTheHostAndItsCancelEndsTheRun)
{
    setLaunch(Exporter::PluginServer, false);
    QSignalSpy finished(&exporter, &Exporter::FinishedRendering);
    // Without a host to report to nothing is rendered.
    EXPECT_FALSE(exporter.exportItems({item("a.png")}, true));
    EXPECT_TRUE(server.submitted.isEmpty());

    FakeHost host;
    int bytes = 2;
    exporter.setPluginHostQuery([&] {
        Exporter::PluginHost link;
        link.notifier = &host;
        link.progress = &host;
        link.bytesPerChannel = [&bytes] { return bytes; };
        link.finished = [&host](int result) { host.results << result; };
        return link;
    });
    ASSERT_TRUE(exporter.exportItems({item("b.png")}, true));
    ASSERT_EQ(server.submitted.size(), 1);
    // A write-back in place at the host's depth.
    EXPECT_EQ(server.submitted[0].request.maxChannelValue, 32768);
    EXPECT_EQ(server.writePath(0), source + "b.png");
    server.deliver(0, RecordingRenderServer::greyImage(16, 12));
    ASSERT_TRUE(waitFor([&] { return !host.results.isEmpty(); }));
    EXPECT_EQ(host.results, QList<int>{0});

    bytes = 1;
    ASSERT_TRUE(exporter.exportItems({item("c.png")}, true));
    EXPECT_EQ(server.submitted.last().request.maxChannelValue, 255);
    // The host's user cancels.
    host.SetAbortRequested(true);
    emit host.cancelled();
    EXPECT_EQ(server.cancels, 1);
    EXPECT_EQ(host.results, (QList<int>{0, 1}));
    EXPECT_FALSE(exporter.isExporting());
    // Once over, the host's cancel no longer reaches the exporter.
    emit host.cancelled();
    EXPECT_EQ(server.cancels, 1);
    QCoreApplication::processEvents();
    EXPECT_EQ(finished.count(), 3);
}

TEST_F(ExportRun, TheWatermarkPresetsItemsTravelWithEveryRenderAndAnUnknownIdDrawsNone)
{
    ImageSaveOptions options = toOut(3);
    options.watermarkPreset = QUuid::createUuid();
    WatermarkItemSettings text;
    text.text = QStringLiteral("(c) Lumivane");
    QList<WatermarkItemSettings> known{text};
    exporter.setWatermarkLookup([&known](const QUuid&) { return known; });
    EXPECT_TRUE(exporter.exportItemsToPaths({item("a.png")}, {out + "/a.jpg"}, options));
    ASSERT_EQ(server.submitted.size(), 1);
    ASSERT_EQ(server.submitted.last().overlays.watermarkItems().size(), 1);
    EXPECT_EQ(server.submitted.last().overlays.watermarkItems().first().text, text.text);
    exporter.OnCancelExport();
    // A preset that is gone names no watermark.
    known.clear();
    EXPECT_TRUE(exporter.exportItemsToPaths({item("b.png")}, {out + "/b.jpg"}, options));
    ASSERT_EQ(server.submitted.size(), 2);
    EXPECT_TRUE(server.submitted.last().overlays.watermarkItems().isEmpty());
    exporter.OnCancelExport();
}

TEST_F(ExportRun, ANameTakenAfterPlanningIsLeftToWhoeverTookItAndAPlannedReplaceReplaces)
{
    ImageSaveOptions options = toOut(3);
    options.naming.setFileNamingConflictOption(FileNamingSettings::ConflictReplace);
    exporter.setSaveDialogRunner([&options](const QList<MediaItemPtr>&, ImageSaveOptions& chosen) {
        chosen = options;
        return true;
    });
    QSignalSpy finished(&exporter, &Exporter::FinishedRendering);
    QSignalSpy written(&exporter, &Exporter::writeFinished);
    QFile there(out + "/old.jpg");
    ASSERT_TRUE(there.open(QIODevice::WriteOnly));
    there.write("replace me");
    there.close();

    ASSERT_TRUE(exporter.exportItems({item("new.jpg"), item("old.jpg")}, false));
    ASSERT_EQ(server.submitted.size(), 2);
    // Another program makes the first name after the run was planned.
    QFile other(out + "/new.jpg");
    ASSERT_TRUE(other.open(QIODevice::WriteOnly));
    other.write("someone else's");
    other.close();
    server.deliver(0, RecordingRenderServer::greyImage(16, 12));
    server.deliver(1, RecordingRenderServer::greyImage(16, 12));
    ASSERT_TRUE(waitFor([&] { return finished.count() > 0; }));

    EXPECT_EQ(readFile(out + "/new.jpg"), QByteArray("someone else's"));
    EXPECT_TRUE(readFile(out + "/new (1).jpg").startsWith("\xFF\xD8"));
    EXPECT_TRUE(readFile(out + "/old.jpg").startsWith("\xFF\xD8"));
    QStringList paths;
    for (const QList<QVariant>& signal : qAsConst(written)) {
        EXPECT_TRUE(signal.at(2).toBool());
        paths << signal.at(1).toString();
    }
    paths.sort();
    EXPECT_EQ(paths, (QStringList{out + "/new (1).jpg", out + "/old.jpg"}));
    EXPECT_TRUE(scanner->files().contains(out + "/new (1).jpg"));
}

// The render of a JPEG source is asked as one, in the launches with a
// window road, and as 8 bits even for a 16-bit file: a JPEG holds no more.
// Other sources get the depth the file asks.
TEST_F(ExportRun, AJpegSourcesRenderIsAskedAsOne)
{
    struct Case
    {
        int mode;
        const char* name;
        int bytesPerChannel;
        bool jpeg;
        int maximum;
    };
    const Case cases[] = {
        {Exporter::Standalone, "a.jpg", 1, true, 255},
        {Exporter::Standalone, "b.png", 1, false, 255},
        {Exporter::ExternalEditor, "c.JPG", 1, true, 255},
        {Exporter::Standalone, "d.jpg", 2, true, 255},
        {Exporter::ExternalEditor, "e.jpeg", 2, true, 255},
        {Exporter::Standalone, "f.png", 2, false, 65535},
    };
    for (const Case& c : cases) {
        setLaunch(c.mode, true);
        server.submitted.clear();
        ImageSaveOptions options = toOut(4);
        options.bytesPerChannel = c.bytesPerChannel;
        ASSERT_TRUE(exporter.exportItemsToPaths({item(c.name)}, {out + "/x.tif"}, options)) << c.name;
        ASSERT_EQ(server.submitted.size(), 1) << c.name;
        EXPECT_EQ(server.submitted[0].request.jpegSource, c.jpeg) << c.name;
        EXPECT_EQ(server.submitted[0].request.maxChannelValue, c.maximum) << c.name;
        exporter.OnCancelExport();
    }
}

// With several options entries each entry's folder is locked while its
// renders are submitted and released before the next entry's; the run
// holds no lock while its files are written.
TEST_F(ExportRun, EachOptionsEntryHoldsItsFolderLockOnlyWhileItsRendersAreSubmitted)
{
    struct LockWatchingServer : RecordingRenderServer
    {
        bool submitRequest(const std::shared_ptr<ImageMediaItem>& item, const DisplayParams& overlays,
                           MediaCacheRequest& request, RequestClient* client, const QVariant& identifier,
                           std::shared_ptr<ProgressAbortDelegate> abort) override
        {
            lockedWhileSubmitted << (exporter->folderLocked() ? exporter->lockedFolder() : QString());
            return RecordingRenderServer::submitRequest(item, overlays, request, client, identifier, abort);
        }
        Exporter* exporter = nullptr;
        QStringList lockedWhileSubmitted;
    } watching;
    watching.exporter = &exporter;
    exporter.setRenderServer(&watching);
    QList<ImageSaveOptions> entries;
    for (const char* folder : {"/first", "/second"}) {
        ImageSaveOptions options = toOut(3);
        options.destination.setDestinationPath(out + QLatin1String(folder));
        QDir().mkpath(out + QLatin1String(folder));
        entries << options;
    }
    QSignalSpy finished(&exporter, &Exporter::FinishedRendering);
    ASSERT_TRUE(exporter.exportWithOptionsList({item("shot.png")}, entries));
    EXPECT_EQ(watching.lockedWhileSubmitted, (QStringList{out + "/first/", out + "/second/"}));
    EXPECT_FALSE(exporter.folderLocked());

    watching.deliver(0, RecordingRenderServer::greyImage(16, 12));
    watching.deliver(1, RecordingRenderServer::greyImage(16, 12));
    ASSERT_TRUE(waitFor([&] { return finished.count() > 0; }));
    EXPECT_TRUE(QFileInfo::exists(out + "/first/shot.jpg"));
    EXPECT_TRUE(QFileInfo::exists(out + "/second/shot.jpg"));
    EXPECT_FALSE(exporter.folderLocked());
    EXPECT_EQ(finished.count(), 1);
}

// While the folder's lock waits for the cache to leave the folder, the
// window goes on: the export returns at once and its renders go out once the
// lock is granted.
TEST_F(ExportRun, TheWindowGoesOnWhileTheFolderLockIsAwaited)
{
    FakeTargetThread busyCache(false, FakeLockTarget::HoldLocks);
    MediaLock::setTargetProvider(MediaLock::MediaCacheTarget, [&] { return busyCache.target()->target(); });
    QSignalSpy finished(&exporter, &Exporter::FinishedRendering);
    ASSERT_TRUE(exporter.exportWithOptionsList({item("shot.png")}, {toOut(3)}));
    EXPECT_TRUE(exporter.isExporting());
    ASSERT_TRUE(waitFor([&] { return busyCache.target()->lockCalls == 1; }));
    bool windowRan = false;
    QTimer::singleShot(0, [&] { windowRan = true; });
    EXPECT_TRUE(waitFor([&] { return windowRan; }));
    EXPECT_TRUE(server.submitted.isEmpty());
    EXPECT_FALSE(exporter.folderLocked());

    busyCache.target()->confirmHeld();
    ASSERT_TRUE(waitFor([&] { return server.submitted.size() == 1; }));
    EXPECT_EQ(server.writePath(0), out + "/shot.jpg");
    server.deliver(0, RecordingRenderServer::greyImage(16, 12));
    ASSERT_TRUE(waitFor([&] { return finished.count() > 0; }));
    EXPECT_TRUE(QFileInfo::exists(out + "/shot.jpg"));
    EXPECT_FALSE(exporter.folderLocked());
    EXPECT_TRUE(waitFor([&] { return busyCache.target()->unlockCalls == 1 && busyCache.target()->lockerIdle(); }));
    MediaLock::setTargetProvider(MediaLock::MediaCacheTarget, {});
}

// A run cancelled while its folder lock is awaited leaves nothing to the
// next: that one takes its own folder's lock and renders its own file, and
// the first lock's late answer sends nothing.
TEST_F(ExportRun, ARunCancelledWhileItsLockIsAwaitedLeavesTheNextItsOwn)
{
    FakeTargetThread busyCache(false, FakeLockTarget::HoldLocks);
    MediaLock::setTargetProvider(MediaLock::MediaCacheTarget, [&] { return busyCache.target()->target(); });
    ASSERT_TRUE(exporter.exportWithOptionsList({item("first.png")}, {toOut(3)}));
    ASSERT_TRUE(waitFor([&] { return busyCache.target()->lockCalls == 1; }));
    exporter.OnCancelExport();
    EXPECT_FALSE(exporter.isExporting());

    busyCache.target()->setMode(FakeLockTarget::ConfirmAtOnce);
    ImageSaveOptions second = toOut(3);
    second.destination.setDestinationPath(out + "/second");
    QDir().mkpath(out + "/second");
    ASSERT_TRUE(exporter.exportWithOptionsList({item("second.png")}, {second}));
    ASSERT_TRUE(waitFor([&] { return server.submitted.size() == 1; }));
    EXPECT_EQ(server.writePath(0), out + "/second/second.jpg");
    busyCache.target()->confirmHeld();
    QTest::qWait(100);
    EXPECT_EQ(server.submitted.size(), 1);
    exporter.OnCancelExport();
    MediaLock::setTargetProvider(MediaLock::MediaCacheTarget, {});
}

// A quick export with a rendered entry and an original-format entry: when no
// render goes out (every target is skipped, or the cache refuses them all),
// the raw original is still copied at once and the run ends once.
TEST_F(ExportRun, OriginalsAreCopiedAtOnceWhenNoRenderOfTheListGoesOut)
{
    struct RefusingServer : RecordingRenderServer
    {
        bool submitRequest(const std::shared_ptr<ImageMediaItem>&, const DisplayParams&, MediaCacheRequest&,
                           RequestClient*, const QVariant&, std::shared_ptr<ProgressAbortDelegate>) override
        {
            ++refused;
            return false;
        }
        int refused = 0;
    };
    FileManager manager(FileOpAllKinds, nullptr);
    const auto raw = item("IMG_1.dng");
    for (bool refuse : {false, true}) {
        SCOPED_TRACE(refuse ? "every render refused" : "every render skipped");
        RefusingServer refusing;
        RecordingRenderServer recording;
        RecordingRenderServer& used = refuse ? refusing : recording;
        exporter.setRenderServer(&used);
        const QString jpegs = out + (refuse ? "/refused" : "/skipped");
        const QString originals = jpegs + "-originals";
        QDir().mkpath(jpegs);
        QDir().mkpath(originals);
        ImageSaveOptions rendered = toOut(3);
        rendered.destination.setDestinationPath(jpegs);
        rendered.naming.setFileNamingConflictOption(FileNamingSettings::ConflictSkip);
        if (!refuse)
            writeFile(jpegs + "/IMG_1.jpg", "there before");
        ImageSaveOptions original = toOut(0);
        original.destination.setDestinationPath(originals);
        QSignalSpy finished(&exporter, &Exporter::FinishedRendering);
        ASSERT_TRUE(exporter.exportWithOptionsList({raw}, {rendered, original}));
        ASSERT_TRUE(waitFor([&] { return QFileInfo::exists(originals + "/IMG_1.dng"); }, 30000));
        ASSERT_TRUE(waitFor([] { return !FileManager::hasActiveOperations(); }, 30000));
        EXPECT_TRUE(recording.submitted.isEmpty());
        EXPECT_EQ(refusing.refused, refuse ? 1 : 0);
        EXPECT_TRUE(isCopyOf(originals + "/IMG_1.dng", raw->filePath()));
        if (!refuse) {
            EXPECT_EQ(readFile(jpegs + "/IMG_1.jpg"), "there before");
        }
        ASSERT_TRUE(waitFor([&] { return finished.count() > 0; }));
        EXPECT_EQ(finished.count(), 1);
        EXPECT_FALSE(exporter.isExporting());
        exporter.setRenderServer(&server);
    }
}

// An export into the photo's own folder, rendered by the real media cache,
// which the program's folder locks reach: the exporter's lock keeps other
// work off the folder, not the exporter's own renders, so the run ends.
TEST_F(ExportRun, AnExportIntoItsOwnFolderIsRenderedUnderItsLockAndEnds)
{
    const auto image = jpeg("harbour.jpeg");
    exporter.setSaveDialogRunner([this](const QList<MediaItemPtr>&, ImageSaveOptions& options) {
        options = toOut(3);
        options.destination.setDestinationPath(source);
        return true;
    });
    ASSERT_TRUE(endsOnTheRealCache([&] { return exporter.exportItems({image}, false); },
                                   [&] {
                                       ASSERT_TRUE(waitFor([&] { return exporter.folderLocked(); }));
                                       EXPECT_EQ(exporter.lockedFolder(), source);
                                   }));
    QProcess identify;
    identify.start("identify", {"-format", "%m %w %h", source + "harbour.jpg"});
    ASSERT_TRUE(identify.waitForFinished(60000));
    EXPECT_EQ(identify.readAllStandardOutput().trimmed(), "JPEG 64 48");
    EXPECT_FALSE(exporter.folderLocked());
    EXPECT_FALSE(exporter.isExporting());
}

// A folder an export makes reaches the file manager's folder listeners (the
// folders panel), not only the file-system watcher.
TEST_F(ExportRun, AFolderTheWriterMakesIsAnnouncedToTheFileManagersFolderListeners)
{
    FileManager manager(FileOpImageIOWrite, nullptr);
    FolderListener listener;
    FileManager::addFolderListener(&listener);
    const QString fresh = out + "/2027/January";
    exporter.setSaveDialogRunner([&](const QList<MediaItemPtr>&, ImageSaveOptions& options) {
        options = toOut(3);
        options.destination.setDestinationPath(fresh);
        return true;
    });
    QSignalSpy finished(&exporter, &Exporter::FinishedRendering);
    ASSERT_TRUE(exporter.exportItems({item("quay.tif")}, false));
    ASSERT_EQ(server.submitted.size(), 1);
    server.deliver(0, RecordingRenderServer::greyImage(16, 12));
    ASSERT_TRUE(waitFor([&] { return finished.count() > 0; }));
    FileManager::removeFolderListener(&listener);
    EXPECT_TRUE(QFileInfo::exists(fresh + "/quay.jpg"));
    EXPECT_EQ(listener.added, QStringList{QFileInfo(fresh).absoluteFilePath()});
    EXPECT_FALSE(FileManager::hasActiveOperations());
}

// A write-back from the external editor replaces its source in the folder
// it renders from: with a main window the folder is locked for the run,
// the real media cache still renders it, and the run ends.
TEST_F(ExportRun, AnExternalEditorWriteBackLocksItsFolderAndEnds)
{
    setLaunch(Exporter::ExternalEditor, true);
    FileManager manager(FileOpImageIOWrite, nullptr);
    const auto image = jpeg("harbour.jpg");
    const QString photo = source + "harbour.jpg";
    const QByteArray before = readFile(photo);
    ASSERT_TRUE(endsOnTheRealCache([&] { return exporter.exportItems({image}, true); }, [&] {
        ASSERT_TRUE(waitFor([&] { return exporter.folderLocked(); }));
        EXPECT_EQ(exporter.lockedFolder(), source);
    }));
    QProcess identify;
    identify.start("identify", {"-format", "%m %w %h", photo});
    ASSERT_TRUE(identify.waitForFinished(60000));
    EXPECT_EQ(identify.readAllStandardOutput().trimmed(), "JPEG 64 48");
    EXPECT_NE(readFile(photo), before);
    EXPECT_FALSE(exporter.folderLocked());
    EXPECT_FALSE(exporter.isExporting());
}

// A selection with nothing that can be exported shows the failed notice in
// the window, whichever road it came by.
TEST_F(ExportRun, NothingExportableShowsTheFailedNoticeOnEveryRoad)
{
    auto progress = std::make_shared<ShownProgress>();
    exporter.setProgressProvider([progress] { return progress; });
    const auto invalid = std::make_shared<ImageMediaItem>(QUuid(), 3, 1, QSize(16, 12));
    const std::function<bool()> roads[] = {
        [&] { return exporter.exportItems({invalid}, false); },
        [&] { return exporter.exportItemsToPaths({invalid}, {out + "/a.tif"}, toOut(4)); },
        [&] { return exporter.exportItemToPath(invalid, out + "/a.tif"); },
        [&] { return exporter.exportWithOptionsList({invalid}, {toOut(4), toOut(3)}); },
    };
    for (const auto& road : roads) {
        progress->failures.clear();
        QSignalSpy finished(&exporter, &Exporter::FinishedRendering);
        EXPECT_FALSE(road());
        EXPECT_EQ(progress->failures, QStringList{"Can't export any of those files"});
        EXPECT_EQ(finished.count(), 1);
    }
    EXPECT_TRUE(server.submitted.isEmpty());
}

// Files an export could not write are named in the window's notice with
// the cause: the first one's, with how many others share it, and how many
// failed otherwise. Three TIFFs meet a full disk (a small disk of the
// test's own, filled; root only), a fourth has no render.
TEST_F(ExportRun, TheFailedNoticeNamesTheCauseAndHowManyShareIt)
{
    if (SmallDisk::folder().isEmpty()) {
        const SmallDisk::Rerun rerun = SmallDisk::rerun("ExportRun.TheFailedNoticeNamesTheCauseAndHowManyShareIt");
        if (!rerun.skipped.isEmpty())
            GTEST_SKIP() << rerun.skipped.toStdString();
        EXPECT_EQ(rerun.status, 0) << rerun.output.toStdString();
        return;
    }
    auto progress = std::make_shared<ShownProgress>();
    exporter.setProgressProvider([progress] { return progress; });
    const QString full = SmallDisk::folder();
    SmallDisk::fill(full);
    QList<MediaItemPtr> items;
    QStringList targets;
    for (int i = 0; i < 4; ++i) {
        items << item(QStringLiteral("s%1.png").arg(i));
        targets << full + QStringLiteral("/t%1.tif").arg(i);
    }
    QSignalSpy finished(&exporter, &Exporter::FinishedRendering);
    QSignalSpy written(&exporter, &Exporter::writeFinished);
    ASSERT_TRUE(exporter.exportItemsToPaths(items, targets, toOut(4)));
    ASSERT_EQ(server.submitted.size(), 4);
    for (int i = 0; i < 3; ++i)
        server.deliver(i, RecordingRenderServer::greyImage(16, 12));
    ASSERT_TRUE(waitFor([&] { return written.count() == 3; }, 60000));
    server.deliver(3, BFImageBufferPtr());
    ASSERT_TRUE(waitFor([&] { return finished.count() > 0; }, 60000));
    ASSERT_EQ(progress->failures.size(), 1);
    const QStringList lines = progress->failures.first().split('\n');
    ASSERT_EQ(lines.size(), 3) << progress->failures.first().toStdString();
    EXPECT_TRUE(lines[0].startsWith("Could not export 4 file(s): t")) << lines[0].toStdString();
    EXPECT_TRUE(QRegularExpression("^t[012]\\.tif: the disk is full, as for 2 other file\\(s\\)\\.$").match(lines[1]).hasMatch())
        << lines[1].toStdString();
    EXPECT_EQ(lines[2], "1 other file(s) failed for other reasons, which the log names.");
}

// A host's write-back with nothing to write (all PSD here, which is passed
// over) ends, and so quits the program, only once the user has closed the
// failed notice; every other road ends at once.
TEST_F(ExportRun, AWriteBackWithNothingToWriteEndsWhenItsNoticeIsClosed)
{
    auto progress = std::make_shared<ShownProgress>();
    exporter.setProgressProvider([progress] { return progress; });
    auto psd = std::make_shared<ImageMediaItem>(QUuid::createUuid(), 3, 1, QSize(16, 12));
    psd->setFolder(source);
    psd->setFileName("layers.psd");
    psd->setFilePath(FilePathString(source + "layers.psd"));
    const auto invalid = std::make_shared<ImageMediaItem>(QUuid(), 3, 1, QSize(16, 12));
    struct Case
    {
        int mode;
        bool quiet;
        bool notice;
        bool held;
    };
    const Case cases[] = {
        {Exporter::ExternalEditor, true, true, true},
        {Exporter::ExternalEditor, false, true, false},
        {Exporter::Standalone, true, true, false},
        // Without a notice on screen nothing waits.
        {Exporter::ExternalEditor, true, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode * 10 + c.quiet * 2 + c.notice);
        setLaunch(c.mode, true);
        progress->failures.clear();
        progress->showsNotice = c.notice;
        progress->onClosed = nullptr;
        QSignalSpy finished(&exporter, &Exporter::FinishedRendering);
        // Only a host's write-back passes a layered document over.
        const QList<MediaItemPtr> items = c.mode == Exporter::ExternalEditor ? QList<MediaItemPtr>{psd, invalid}
                                                                            : QList<MediaItemPtr>{invalid};
        EXPECT_FALSE(exporter.exportItems(items, c.quiet));
        EXPECT_EQ(progress->failures, QStringList{"Can't export any of those files"});
        EXPECT_EQ(finished.count(), c.held ? 0 : 1);
        EXPECT_EQ(bool(progress->onClosed), c.held);
        progress->closeNotice();
        EXPECT_EQ(finished.count(), 1);
    }
    EXPECT_TRUE(server.submitted.isEmpty());
}

// A notice closed while a later run is under way leaves that run alone.
TEST_F(ExportRun, AHeldNoticeClosedDuringALaterRunDoesNotCancelIt)
{
    auto progress = std::make_shared<ShownProgress>();
    progress->showsNotice = true;
    exporter.setProgressProvider([progress] { return progress; });
    setLaunch(Exporter::ExternalEditor, true);
    const auto invalid = std::make_shared<ImageMediaItem>(QUuid(), 3, 1, QSize(16, 12));
    EXPECT_FALSE(exporter.exportItems({invalid}, true));
    ASSERT_TRUE(progress->onClosed);
    const auto shot = item("shot.tif");
    ASSERT_TRUE(exporter.exportItems({shot}, true));
    ASSERT_EQ(server.submitted.size(), 1);
    QSignalSpy finished(&exporter, &Exporter::FinishedRendering);
    progress->closeNotice();
    EXPECT_EQ(finished.count(), 0);
    EXPECT_TRUE(exporter.isExporting());
    exporter.OnCancelExport();
    EXPECT_EQ(finished.count(), 1);
}

// One item to one path: a raw original is copied as it is, at once; a JPEG
// is rendered.
TEST_F(ExportRun, OneItemToAPathCopiesARawOriginalAtOnceAndRendersAJpeg)
{
    FileManager manager(FileOpAllKinds, nullptr);
    QSignalSpy finished(&exporter, &Exporter::FinishedRendering);
    const auto raw = item("IMG_2.dng");
    ASSERT_TRUE(exporter.exportItemToPath(raw, out + "/copy.dng"));
    EXPECT_EQ(finished.count(), 1);
    EXPECT_TRUE(server.submitted.isEmpty());
    ASSERT_TRUE(waitFor([&] { return QFileInfo::exists(out + "/copy.dng"); }, 30000));
    ASSERT_TRUE(waitFor([] { return !FileManager::hasActiveOperations(); }, 30000));
    EXPECT_TRUE(isCopyOf(out + "/copy.dng", raw->filePath()));

    ASSERT_TRUE(exporter.exportItemToPath(item("shot.jpg"), out + "/shot.tif"));
    ASSERT_TRUE(waitFor([&] { return server.submitted.size() == 1; }));
    EXPECT_EQ(server.writePath(0), out + "/shot.tif");
    exporter.OnCancelExport();
}

// An export into a folder everyone may write in (sticky, as /tmp is), with
// a subfolder for each photo's original name. Another user (the stand-in
// 65534, root only) put a link there under one photo's subfolder name, to
// the photographer's private folder: that photo's export is not written
// through it (nothing lands in the private folder, and the cause is named),
// while the other photo gets its folder and its file.
TEST_F(ExportRun, AnotherUsersLinkUnderASubfoldersNameInASharedFolderTakesNoExport)
{
    if (!OtherUsersLinks::canPlayAnotherUser())
        GTEST_SKIP() << OtherUsersLinks::skipReason();
    const QString privateFolder = dir.path() + "/victim/private";
    ASSERT_TRUE(QDir().mkpath(privateFolder));
    ASSERT_TRUE(OtherUsersLinks::share(out));
    ASSERT_TRUE(OtherUsersLinks::plant(out + "/IMG_0001", privateFolder));
    ImageSaveOptions options = toOut(4);
    options.destination.appendSubdirectory();
    options.destination.subdirectories()[0]->appendComponent(FileNamingSettings::originalNameComponent());
    exporter.setSaveDialogRunner([&options](const QList<MediaItemPtr>&, ImageSaveOptions& chosen) {
        chosen = options;
        return true;
    });
    QSignalSpy finished(&exporter, &Exporter::FinishedRendering);
    QSignalSpy written(&exporter, &Exporter::writeFinished);
    const ConsoleLines log;

    ASSERT_TRUE(exporter.exportItems({jpeg("IMG_0001.jpg"), jpeg("IMG_0002.jpg")}, false));
    ASSERT_EQ(server.submitted.size(), 2);
    EXPECT_EQ(server.writePath(0), out + "/IMG_0001/IMG_0001.tif");
    EXPECT_EQ(server.writePath(1), out + "/IMG_0002/IMG_0002.tif");
    server.deliver(0, RecordingRenderServer::greyImage(64, 48));
    server.deliver(1, RecordingRenderServer::greyImage(64, 48));
    ASSERT_TRUE(waitFor([&] { return finished.count() > 0; }, 30000));

    EXPECT_TRUE(QDir(privateFolder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot)
                    .isEmpty());
    EXPECT_TRUE(PlantedLinks::isLink(out + "/IMG_0001"));
    EXPECT_TRUE(readFile(out + "/IMG_0002/IMG_0002.tif").startsWith("II*"));
    QMap<QString, bool> outcomes;
    for (const QList<QVariant>& signal : qAsConst(written))
        outcomes.insert(signal.at(1).toString(), signal.at(2).toBool());
    EXPECT_EQ(outcomes, (QMap<QString, bool>{{out + "/IMG_0001/IMG_0001.tif", false},
                                             {out + "/IMG_0002/IMG_0002.tif", true}}));
    // The writer names the link once; the run's notice repeats its cause.
    EXPECT_EQ(log.count("Writing " + out + "/IMG_0001/IMG_0001.tif: the folder cannot be made: " + out +
                        "/IMG_0001 is a link another user made in a folder others may write in; it is not followed"),
              1)
        << log.text().toStdString();
}

#include "ExportRun_test.moc"
