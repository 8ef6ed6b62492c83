// The navigator and the preview's tile in a plug-in launch whose current
// image's pixels are not held yet: the scripted host (programs/PluginPeer.cpp,
// mode "heldstrip", flat 16-bit (20000, 10000, 5000), 8-bit (156, 78, 39))
// holds the first block of their read until told "go". The GUI thread turns
// meanwhile, never reading the host itself, and the picture appears from that
// one read on the adapter's worker.
#include <gtest/gtest.h>

#include <QSignalSpy>
#include <QtConcurrent>
#include <QTest>

#include <cstdlib>

#include "../shell/support/HeldStripLink.h"
#include "../shell/support/UiWait.h"
#include "BFImageBuffer.h"
#include "PreviewTile.h"
#include "ThumbnailWidget.h"
#include "TileRenderer.h"

using namespace amplon;
using namespace amplon::test;

namespace {

QColor const kShown(156, 78, 39);

class PluginPreviewFetch : public HeldStripLink
{
protected:
    // Image 1 current without its pixels, their next read held at the host.
    void makeUnheldCurrent()
    {
        ASSERT_TRUE(adapter->setCurrentImage(1, false));
        ASSERT_FALSE(adapter->scalingSource(Vector2<int>(100, 100)));
        tell("hold");
    }
    // The host holds the read; the GUI thread turns all the same.
    void expectHeldWhileTheLoopTurns()
    {
        ASSERT_TRUE(waitUntilSaid(QStringLiteral("holding 1")));
        EXPECT_TRUE(LoopTurns(20));
    }
    void expectOneRead()
    {
        EXPECT_EQ(said().count(QStringLiteral("reading 1")), 1) << said().join(QLatin1Char(' ')).toStdString();
        EXPECT_EQ(said().count(QStringLiteral("handed 1")), 1);
    }
};

// Every read of image 1 is refused.
class PluginPreviewRefused : public HeldStripLink
{
protected:
    PluginPreviewRefused() : HeldStripLink(60000, "refusedimage") {}
};

QColor ShownIn(ThumbnailWidget& navigator)
{
    QPoint const centre = navigator.placedThumbnail().translated(navigator.contentsRect().topLeft()).center();
    return navigator.grab().toImage().pixelColor(centre);
}

} // namespace

TEST_F(PluginPreviewFetch, TheNavigatorIsDrawnWhenTheWorkerHandsThePixelsOver)
{
    ASSERT_NO_FATAL_FAILURE(makeUnheldCurrent());
    ThumbnailWidget navigator(adapter.get());
    navigator.resize(300, 200);
    navigator.NewImage();
    ASSERT_NO_FATAL_FAILURE(expectHeldWhileTheLoopTurns());
    EXPECT_FALSE(navigator.hasImage());

    tell("go");
    ASSERT_TRUE(QTest::qWaitFor([&] { return navigator.hasImage(); }, waitMs)) << said().join(' ').toStdString();
    EXPECT_EQ(ShownIn(navigator), kShown);
    // The whole image, reduced to fit: twelve to seven.
    QSize const placed = navigator.placedThumbnail().size();
    EXPECT_LE(std::abs(placed.width() * 7 - placed.height() * 12), 12) << placed.width() << " x " << placed.height();
    expectOneRead();
}

// The paint asks for the source and a pass starts while the pixels are on
// their way: both wait for them, then the source pixmap shows them and the
// pass ends.
TEST_F(PluginPreviewFetch, TheTilesSourceAndPassWaitForTheWorkersPixels)
{
    ASSERT_NO_FATAL_FAILURE(makeUnheldCurrent());
    TileRenderer renderer;
    PreviewTile& tile = renderer.fullResTile;
    QSignalSpy ready(&tile, &PreviewTile::sourcePixmapReady);
    QSignalSpy full(&renderer, &TileRenderer::FullResCompleted);
    QRectF const scene(0, 0, 1200, 700);
    renderer.setView(1.0, scene, scene, QRectF(0, 0, 1600, 1200));
    renderer.fullSourcePixmap(QPoint());
    renderer.Step1();
    ASSERT_NO_FATAL_FAILURE(expectHeldWhileTheLoopTurns());
    EXPECT_TRUE(tile.sourcePending());
    EXPECT_FALSE(tile.sourcePixmapCurrent());
    EXPECT_EQ(full.count(), 0);

    tell("go");
    ASSERT_TRUE(ready.wait(waitMs) || ready.count() > 0) << said().join(' ').toStdString();
    // The next paint has it made on the pool.
    QPixmap* source = nullptr;
    ASSERT_TRUE(UiWait([&] {
        source = renderer.fullSourcePixmap(QPoint());
        return tile.sourcePixmapCurrent();
    }));
    EXPECT_EQ(source->toImage().pixelColor(source->width() / 2, source->height() / 2), kShown);
    ASSERT_TRUE(full.count() > 0 || full.wait(waitMs));
    expectOneRead();
}

// A worker's read of the current image (an upload's, a render's) held at
// the host after its first block while the preview asks for the pixels:
// the preview gets no picture of a half-filled image, and once the read
// ended, the whole one.
TEST_F(PluginPreviewFetch, APreviewAskingDuringAWorkersReadGetsOnlyTheWholeImage)
{
    ASSERT_NO_FATAL_FAILURE(makeUnheldCurrent());
    BFImageBuffer out(adapter->inputPixelOrganization(), adapter->layerArea(), 2);
    QFuture<int> const worker = QtConcurrent::run([this, &out] { return adapter->readInputPixels(out); });
    ASSERT_TRUE(waitUntilSaid(QStringLiteral("holding 1")));
    ASSERT_TRUE(adapter->fetchScalingSource());
    EXPECT_TRUE(LoopTurns(20));
    EXPECT_FALSE(adapter->thumbnailSource(1, QSize()));
    EXPECT_FALSE(adapter->scalingSource(Vector2<int>(100, 100)));

    tell("go");
    ASSERT_TRUE(UiWait([&] { return worker.isFinished(); }, waitMs)) << said().join(' ').toStdString();
    EXPECT_EQ(worker.result(), 0);
    std::shared_ptr<BFImageBuffer const> held;
    ASSERT_TRUE(UiWait([&] { return bool(held = adapter->thumbnailSource(1, QSize())); }, waitMs))
        << said().join(' ').toStdString();
    ASSERT_EQ(held->area, adapter->layerArea());
    // Every pixel is the host's, the last rows read as the first.
    int wrong = 0;
    auto const* bytes = static_cast<unsigned char const*>(held->data);
    for (int y = 0; y < held->area.Height(); ++y)
        for (int x = 0; x < held->area.Width(); ++x)
        {
            unsigned char const* pixel = bytes + y * held->rowStride + x * held->pixelStride;
            wrong += QColor(pixel[0], pixel[1], pixel[2]) != kShown;
        }
    EXPECT_EQ(wrong, 0);
}

// The whole image held already (a worker read it) but not its 8-bit copy:
// the tile's ask is answered within the asking, and the tile, listening
// already, shows the source without another paint.
TEST_F(PluginPreviewFetch, ATileAskingForPixelsHeldWholeGetsThemWithoutAnotherPaint)
{
    ASSERT_TRUE(adapter->setCurrentImage(1, false));
    BFImageBuffer out(adapter->inputPixelOrganization(), adapter->layerArea(), 2);
    QFuture<int> const worker = QtConcurrent::run([this, &out] { return adapter->readInputPixels(out); });
    ASSERT_TRUE(UiWait([&] { return worker.isFinished(); }, waitMs)) << said().join(' ').toStdString();
    ASSERT_EQ(worker.result(), 0);
    ASSERT_FALSE(adapter->thumbnailSource(1, QSize()));
    TileRenderer renderer;
    PreviewTile& tile = renderer.fullResTile;
    QSignalSpy ready(&tile, &PreviewTile::sourcePixmapReady);
    QRectF const scene(0, 0, 1200, 700);
    renderer.setView(1.0, scene, scene, QRectF(0, 0, 1600, 1200));
    // One paint only: nothing else asks again.
    renderer.fullSourcePixmap(QPoint());
    ASSERT_TRUE(ready.count() > 0 || ready.wait(waitMs)) << said().join(' ').toStdString();
    EXPECT_EQ(said().count(QStringLiteral("reading 1")), 1);
}

// The host refuses the pixels: the pass asked for meanwhile fails with the
// preview's error and ends, the navigator stays empty, and neither asks
// again for that image by itself.
TEST_F(PluginPreviewRefused, TheTilesPassFailsAndTheNavigatorStaysEmpty)
{
    ASSERT_TRUE(adapter->setCurrentImage(1, false));
    TileRenderer renderer;
    QSignalSpy failed(&renderer, &TileRenderer::renderingError);
    ThumbnailWidget navigator(adapter.get());
    navigator.resize(300, 200);
    navigator.NewImage();
    QRectF const scene(0, 0, 1200, 700);
    renderer.setView(1.0, scene, scene, QRectF(0, 0, 1600, 1200));
    renderer.fullSourcePixmap(QPoint());
    renderer.Step1();
    ASSERT_TRUE(failed.count() > 0 || failed.wait(waitMs)) << said().join(' ').toStdString();
    EXPECT_TRUE(UiWait([&] { return !renderer.isBusy(); }, waitMs));
    renderer.fullSourcePixmap(QPoint());
    EXPECT_TRUE(LoopTurns(20));
    EXPECT_FALSE(navigator.hasImage());
    EXPECT_FALSE(renderer.fullResTile.sourcePixmapCurrent());
    EXPECT_EQ(said().count(QStringLiteral("refused 1")), 1) << said().join(' ').toStdString();
}

// A switch's fetch of image 1 is on its way as the tile asks for the
// current image 2: the tile waits for the switch, and when the host refuses
// image 1, image 2 stays current and its own pixels come for the tile.
TEST_F(PluginPreviewRefused, ATileWaitingForAFailedSwitchGetsTheCurrentImagesPixels)
{
    ASSERT_TRUE(adapter->setCurrentImage(2, false));
    adapter->fetchAhead(1);
    TileRenderer renderer;
    QSignalSpy ready(&renderer.fullResTile, &PreviewTile::sourcePixmapReady);
    QRectF const scene(0, 0, 1200, 650);
    renderer.setView(1.0, scene, scene, QRectF(0, 0, 1600, 1200));
    renderer.fullSourcePixmap(QPoint());
    ASSERT_TRUE(waitUntilFetched(1));
    EXPECT_EQ(fetched.first(), -1);
    ASSERT_TRUE(ready.count() > 0 || ready.wait(waitMs)) << said().join(' ').toStdString();
    EXPECT_EQ(adapter->currentImageID(), 2);
    EXPECT_TRUE(adapter->scalingSource(Vector2<int>(100, 100)));
    EXPECT_EQ(said().count(QStringLiteral("reading 2")), 1) << said().join(' ').toStdString();
}

