/*
 * Drives an Exporter against a recording render server. An accepted export leaves its requests in
 * server.submitted, and a test answers them by index with deliver, passing a grey image or a null
 * buffer for a failed render. Finished writes are reported through the event loop, so a test has
 * to let it run, mostly with waitFor, before it counts signals or looks for files. Signal spies
 * are created before the run starts, because a cancelled run ends inside the cancel call itself.
 * The resize rules need none of this and are checked directly on the static Exporter::targetSize.
 */
#include "Exporter.h"

#include "BFImageBufferMetaType.h"
#include "ExportJob.h"
#include "ImageIO2.h"
#include "ImageMediaItem.h"
#include "MediaCacheRequest.h"
#include "RecordingRenderServer.h"
#include "WaitFor.h"

#include <gtest/gtest.h>

#include <memory>

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <cstring>

namespace {

class ExporterTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The exporter gets a plain pointer to the fixture's server, so every request of a test
        // ends up in that test's own list.
        exporter.setRenderServer(&server);
        exporter.setLaunchModeQuery([] { return int(Exporter::ExternalEditor); });
    }

    // Gives the item a fresh non-null id, without which the exporter refuses it, as the first
    // fixture test shows. No file is created under the name: the pixels come from what the test
    // delivers.
    std::shared_ptr<ImageMediaItem> item(const QString& name, QSize size = QSize(40, 30))
    {
        auto image = std::make_shared<ImageMediaItem>(QUuid::createUuid(), 3, 1, size);
        image->setFolder(folder.path());
        image->setFileName(name);
        return image;
    }

    QString out(const QString& name) const { return QDir(folder.path()).filePath(name); }

    // Members are destroyed in reverse order: the exporter goes before the server it points to,
    // and the folder with the written files is removed last. Keep this order when adding members.
    QTemporaryDir folder;
    RecordingRenderServer server;
    Exporter exporter;
};

} // namespace

// The result is a limit for each side and need not keep the source's proportions. A long edge of
// 1500 turns 4000x3000 into 1500x3000: the other side simply keeps the source's length.
TEST(ExporterTargetSize, FollowsTheResizeRules)
{
    struct Case
    {
        int type;
        QSize source;
        QSize expected;
    };
    // For type 3, 2 of 12 megapixels is a factor of sqrt(1/6), about 0.408, so 4000x3000 becomes
    // 1633x1225 after rounding. Type 9 stands for a value with no resize rule and gives back the
    // source size.
    const Case cases[] = {
        {3, {4000, 3000}, {1633, 1225}}, // 2 megapixels
        {0, {3000, 4000}, {1080, 1920}}, // the box turns with a portrait source
        {0, {4000, 3000}, {1920, 1080}},
        {1, {4000, 3000}, {1500, 3000}}, // long edge 1500
        {1, {3000, 4000}, {3000, 1500}},
        {2, {4000, 3000}, {4000, 1500}}, // short edge 1500
        {4, {4000, 3000}, {2000, 1500}}, // 50 %
        {5, {4000, 3000}, {4000, 1080}},
        {6, {4000, 3000}, {1920, 3000}},
        {9, {4000, 3000}, {4000, 3000}},
    };
    for (const Case& c : cases) {
        // All the resize fields are filled in for every row, so a row also shows that its type
        // ignores the fields of the others: type 3 must not react to the 50 %.
        ImageSaveOptions options;
        options.enableResize = true;
        options.noEnlarge = true;
        options.resizeType = c.type;
        // Types 1 and 2 take their edge length from resizeWidth, so the width field has two
        // meanings depending on the type.
        options.resizeWidth = c.type == 1 || c.type == 2 ? 1500 : 1920;
        options.resizeHeight = 1080;
        options.resizeMegapixels = 2.0;
        options.resizePercentage = 50;
        EXPECT_EQ(Exporter::targetSize(options, c.source), c.expected) << "type " << c.type;
    }
    ImageSaveOptions big;
    big.enableResize = true;
    big.resizeType = 3;
    // 24 megapixels from a 12 megapixel source would be a factor of about 1.41, or 5657x4243. The
    // source size is expected instead, with noEnlarge left at its default.
    big.resizeMegapixels = 24.0;
    EXPECT_EQ(Exporter::targetSize(big, {4000, 3000}), QSize(4000, 3000));
    // Without the enlarge guard a box larger than the source stays.
    big.resizeType = 4;
    big.resizePercentage = 200;
    big.noEnlarge = false;
    EXPECT_EQ(Exporter::targetSize(big, {40, 30}), QSize(80, 60));
    big.noEnlarge = true;
    EXPECT_EQ(Exporter::targetSize(big, {40, 30}), QSize(40, 30));
}

TEST_F(ExporterTest, ARunWithNothingToExportStillEndsOnce)
{
    QSignalSpy finished(&exporter, &Exporter::FinishedRendering);
    // A null id makes the item unusable. The next two calls are refused for other reasons: one
    // item with no path for it, and no items at all.
    auto unusable = std::make_shared<ImageMediaItem>(QUuid(), 3, 1, QSize(40, 30));
    EXPECT_FALSE(exporter.exportItemsToPaths({unusable}, {out("a.jpg")}, ImageSaveOptions()));
    EXPECT_FALSE(exporter.exportItemsToPaths({item("a.jpg")}, {}, ImageSaveOptions()));
    EXPECT_FALSE(exporter.exportItemsToPaths({}, {}, ImageSaveOptions()));
    // Lets anything still queued arrive, so a second end signal from one of the three refused
    // calls would push the count above 3.
    QCoreApplication::processEvents();
    EXPECT_EQ(finished.count(), 3);
    EXPECT_TRUE(server.submitted.isEmpty());
    EXPECT_FALSE(exporter.isExporting());
}

// What waits for a run's end runs once, at the end of that run only, and
// not at all once its context is gone.
TEST_F(ExporterTest, WhatWaitsForTheRunsEndRunsOnceAsItEnds)
{
    int calls = 0;
    auto context = std::make_unique<QObject>();
    exporter.callAtNextFinish(context.get(), [&calls] { ++calls; });
    EXPECT_EQ(calls, 0);
    EXPECT_FALSE(exporter.exportItemsToPaths({}, {}, ImageSaveOptions()));
    // No event loop turn comes before this check: a refused run calls back before
    // exportItemsToPaths returns.
    EXPECT_EQ(calls, 1);
    EXPECT_FALSE(exporter.exportItemsToPaths({}, {}, ImageSaveOptions()));
    EXPECT_EQ(calls, 1);

    exporter.callAtNextFinish(context.get(), [&calls] { ++calls; });
    // The context dies while its callback is still waiting, so the next end must drop it and leave
    // the count at 1.
    context.reset();
    EXPECT_FALSE(exporter.exportItemsToPaths({}, {}, ImageSaveOptions()));
    EXPECT_EQ(calls, 1);
}

TEST_F(ExporterTest, RendersAreWrittenAndAFailedRenderIsAFailedFile)
{
    ImageSaveOptions options;
    // Type 4 goes with the .tif targets, and 2 bytes per channel is what makes the exporter ask
    // for 65535 as the highest channel value.
    options.fileType = 4;
    options.bytesPerChannel = 2;
    QSignalSpy finished(&exporter, &Exporter::FinishedRendering);
    QSignalSpy paths(&exporter, &Exporter::finishedRenderingPaths);
    QList<MediaItemPtr> items;
    QStringList targets;
    for (int i = 0; i < 5; ++i) {
        items.append(item(QStringLiteral("s%1.png").arg(i)));
        targets.append(out(QStringLiteral("t%1.tif").arg(i)));
    }
    ASSERT_TRUE(exporter.exportItemsToPaths(items, targets, options));
    // Has to stop the test on a mismatch, since the lines below index into the list.
    ASSERT_EQ(server.submitted.size(), 5);
    const MediaCacheRequest& request = server.submitted[0].request;
    EXPECT_EQ(request.kind, int(MediaCacheRequest::FinalRendering));
    EXPECT_TRUE(request.applyCurrentEdit);
    // A 16-bit file asks for the 16-bit range (from a source deeper than a JPEG).
    EXPECT_EQ(request.maxChannelValue, 65535);
    EXPECT_EQ(request.targetSize, QSize(40, 30));
    // The cache renders a copy, never the caller's item.
    EXPECT_NE(server.submitted[0].item.get(), items[0].get());

    for (int i = 0; i < 5; ++i)
        server.deliver(i, i == 2 ? BFImageBufferPtr() : RecordingRenderServer::greyImage(40, 30));
    ASSERT_TRUE(waitFor([&] { return finished.count() > 0; }));
    QCoreApplication::processEvents();
    EXPECT_EQ(finished.count(), 1);
    ASSERT_EQ(paths.count(), 1);
    // Four paths from five jobs: the one whose render came back null is missing here and is listed
    // in lastFailedPaths instead.
    EXPECT_EQ(paths[0][0].toStringList().size(), 4);
    EXPECT_EQ(exporter.lastFailedPaths(), QStringList{targets[2]});
    EXPECT_FALSE(QFile::exists(targets[2]));
    for (int i : {0, 1, 3, 4}) {
        BFImageBufferPtr written;
        ASSERT_TRUE(ImageIO2::readImageFile(targets[i], written).Succeeded()) << i;
        EXPECT_EQ(QSize(written->Width(), written->Height()), QSize(40, 30)) << i;
    }
    EXPECT_FALSE(exporter.isExporting());
}

// A file added to the run under way is asked for with its own options, its
// render's outcome is told before it is written, and the run ends once,
// after the last write. Without an open run nothing is added.
TEST_F(ExporterTest, AFileAddedToTheRunUnderWayKeepsItsOptionsAndTheRunEndsOnceAfterIt)
{
    QSignalSpy finished(&exporter, &Exporter::FinishedRendering);
    QSignalSpy delivered(&exporter, &Exporter::renderDelivered);
    EXPECT_FALSE(exporter.addToRun(item("early.jpg"), out("early.tif"), ImageSaveOptions()));
    EXPECT_TRUE(server.submitted.isEmpty());

    ImageSaveOptions deep;
    deep.fileType = 4;
    deep.bytesPerChannel = 2;
    ImageSaveOptions plain = deep;
    plain.bytesPerChannel = 1;
    ASSERT_TRUE(exporter.exportItemsToPaths({item("a.png")}, {out("a.tif")}, deep));
    // No event loop turn lies between this delivery and the addToRun below. With one, the end of
    // the first write could be handled first and close the run, and the second file would be
    // refused.
    server.deliver(0, RecordingRenderServer::greyImage(40, 30));
    ASSERT_EQ(delivered.count(), 1);
    EXPECT_EQ(delivered[0][0].toString(), out("a.tif"));
    EXPECT_TRUE(delivered[0][1].toBool());
    // Added while the first file is being written.
    ASSERT_TRUE(exporter.addToRun(item("b.png"), out("b.tif"), plain));
    ASSERT_EQ(server.submitted.size(), 2);
    EXPECT_EQ(server.submitted[0].request.maxChannelValue, 65535);
    EXPECT_EQ(server.submitted[1].request.maxChannelValue, 255);
    EXPECT_EQ(server.submitted[1].request.outputPath, out("b.tif"));
    // The condition never holds, so this just lets time pass for the first write to end. The run
    // must stay open all the same, because the render of b.tif is still outstanding.
    waitFor([] { return false; }, 300);
    EXPECT_EQ(finished.count(), 0);
    EXPECT_TRUE(exporter.isExporting());

    server.deliver(1, RecordingRenderServer::greyImage(40, 30));
    ASSERT_TRUE(waitFor([&] { return finished.count() > 0; }));
    QCoreApplication::processEvents();
    EXPECT_EQ(finished.count(), 1);
    for (const QString& name : {QStringLiteral("a.tif"), QStringLiteral("b.tif")}) {
        BFImageBufferPtr written;
        ASSERT_TRUE(ImageIO2::readImageFile(out(name), written).Succeeded()) << name.toStdString();
        EXPECT_EQ(QSize(written->Width(), written->Height()), QSize(40, 30)) << name.toStdString();
    }
    EXPECT_FALSE(exporter.addToRun(item("late.jpg"), out("late.tif"), plain));

    // A cancelled run takes nothing more.
    ASSERT_TRUE(exporter.exportItemsToPaths({item("c.jpg")}, {out("c.tif")}, deep));
    exporter.OnCancelExport();
    EXPECT_FALSE(exporter.addToRun(item("d.jpg"), out("d.tif"), deep));
    // The three requests are a, b and c. The early, late and after-cancel additions were refused
    // without reaching the server.
    EXPECT_EQ(server.submitted.size(), 3);
}

TEST_F(ExporterTest, CancellingEndsAtOnceAndLaterResultsAreDropped)
{
    QSignalSpy finished(&exporter, &Exporter::FinishedRendering);
    ASSERT_TRUE(exporter.exportItemsToPaths({item("a.jpg"), item("b.jpg")}, {out("a.tif"), out("b.tif")},
                                            ImageSaveOptions()));
    exporter.OnCancelExport();
    // Checked without waiting: the cancel ends the run itself, although neither render has
    // arrived.
    EXPECT_EQ(finished.count(), 1);
    EXPECT_EQ(server.cancels, 1);
    server.deliver(0, RecordingRenderServer::greyImage(40, 30));
    // Gives a wrongly started write time to show up as a file or as a second end signal.
    waitFor([] { return false; }, 200);
    EXPECT_EQ(finished.count(), 1);
    EXPECT_FALSE(QFile::exists(out("a.tif")));
}

// Four renders arrive while the writers are held: the fourth waits for a
// free writer, and the media cache is told to go on only once no render
// waits any more.
TEST_F(ExporterTest, ARenderWaitsForAFreeWriterAndTheCacheGoesOnOnceNoneWaits)
{
    QSignalSpy written(&exporter, &Exporter::writeFinished);
    QSignalSpy finished(&exporter, &Exporter::FinishedRendering);
    QList<MediaItemPtr> items;
    QStringList targets;
    for (int i = 0; i < 4; ++i) {
        items.append(item(QStringLiteral("s%1.png").arg(i)));
        targets.append(out(QStringLiteral("t%1.tif").arg(i)));
    }
    ASSERT_TRUE(exporter.exportItemsToPaths(items, targets, ImageSaveOptions()));
    // The writers report through the event loop, so all four renders are in
    // before any writer has reported.
    for (int i = 0; i < 4; ++i)
        server.deliver(i, RecordingRenderServer::greyImage(40, 30));
    // The first event loop turn since the deliveries. Only from here can a writer's end be handled
    // and its place go to the fourth render.
    ASSERT_TRUE(waitFor([&] { return finished.count() > 0; }));
    QCoreApplication::processEvents();
    ASSERT_EQ(written.count(), 4);
    // The waiting render went to a writer only once another had finished:
    // never the first written (the other two may end after it).
    EXPECT_NE(written[0][1].toString(), targets[3]);
    EXPECT_GE(server.queueKicks, 1);
    for (const QString& target : targets)
        EXPECT_TRUE(QFile::exists(target)) << target.toStdString();
}

TEST_F(ExporterTest, AnAbortRequestedOutsideTheCancelEndsTheRunOnceItsResultsAreDropped)
{
    QSignalSpy finished(&exporter, &Exporter::FinishedRendering);
    ASSERT_TRUE(exporter.exportItemsToPaths({item("a.jpg"), item("b.jpg")}, {out("a.tif"), out("b.tif")},
                                            ImageSaveOptions()));
    // Unlike the cancel test, nothing is expected right after this call. The end is waited for
    // after one result has come in, while the second render is still outstanding.
    exporter.requestAbort();
    server.deliver(0, RecordingRenderServer::greyImage(40, 30));
    ASSERT_TRUE(waitFor([&] { return finished.count() > 0; }));
    EXPECT_EQ(server.cancels, 1);
    EXPECT_FALSE(exporter.isExporting());
    // This render arrives after the run has ended, and must neither be written nor end the run a
    // second time.
    server.deliver(1, RecordingRenderServer::greyImage(40, 30));
    waitFor([] { return false; }, 200);
    EXPECT_EQ(finished.count(), 1);
    EXPECT_FALSE(QFile::exists(out("a.tif")));
    EXPECT_FALSE(QFile::exists(out("b.tif")));
}

TEST_F(ExporterTest, SeveralOptionsEntriesExportTheSameItemsOnce)
{
    QList<ImageSaveOptions> list;
    // One item and two entries make two requests in list order, both in one run. The original name
    // gives "shot", and the file type picks the extension: 3 gives shot.jpg, 4 gives shot.tif.
    for (int type : {3, 4}) {
        ImageSaveOptions options;
        options.fileType = type;
        options.destination.setBaseLocation(DestinationSettings::DestinationOtherLocation);
        options.destination.setDestinationPath(folder.path());
        options.naming.appendComponent(FileNamingSettings::originalNameComponent());
        list.append(options);
    }
    QSignalSpy finished(&exporter, &Exporter::FinishedRendering);
    ASSERT_TRUE(exporter.exportWithOptionsList({item("shot.png")}, list));
    ASSERT_EQ(server.submitted.size(), 2);
    // The job travels in the request's identifier as a QVariant. If it held another type, value
    // would return a default ExportJob, and the path checks below would catch that.
    const ExportJob first = server.submitted[0].identifier.value<ExportJob>();
    const ExportJob second = server.submitted[1].identifier.value<ExportJob>();
    EXPECT_EQ(first.writePath, out("shot.jpg"));
    EXPECT_EQ(first.options.fileType, 3);
    EXPECT_EQ(second.writePath, out("shot.tif"));
    EXPECT_EQ(second.options.fileType, 4);
    server.deliver(0, RecordingRenderServer::greyImage(40, 30));
    server.deliver(1, RecordingRenderServer::greyImage(40, 30));
    ASSERT_TRUE(waitFor([&] { return finished.count() > 0; }));
    EXPECT_TRUE(QFile::exists(out("shot.jpg")));
    EXPECT_TRUE(QFile::exists(out("shot.tif")));
    // One end signal for the whole list, not one for each options entry.
    EXPECT_EQ(finished.count(), 1);
}
