#include <gtest/gtest.h>

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSettings>
#include <QSignalSpy>
#include <QElapsedTimer>
#include <QTest>
#include <QThread>
#include <QThreadPool>
#include <QTimer>
#include <QTranslator>

#include <cstring>
#include <memory>
#include <mutex>

#include "../shell/support/ShellTestFiles.h"
#include "AssertionRouting.h"
#include "CorrectedPicture.h"
#include "FakePreviewHost.h"
#include "GeneralFilter.h"
#include "HeldThreadPool.h"
#include "WaitFor.h"
#include "HostReadDepth.h"
#include "RgbPicture.h"
#include "ScriptedPipeline.h"
#include "ShellMessages.h"
#include "ThumbnailWidget.h"
#include "TileRenderer.h"

using namespace amplon;
using amplon::test::FakePreviewHost;
using amplon::test::ScriptedFilter;

namespace {

int const kWaitMs = 10000;

// A host image, a filter of scripted stages that doubles its size, the
// general filter over both and a renderer showing the whole image at a
// zoom in a viewport larger than it.
struct Preview
{
    explicit Preview(int width = 300, int height = 200, int stages = 1)
        : host(width, height), filter(std::make_shared<ScriptedFilter>(stages)), general(&host, filter)
    {
        QSettings().setValue(QStringLiteral("FilterDialog/Amplon/Use Progressive Preview"), true);
    }

    QPoint show(double zoom, QSizeF viewport = QSizeF(1600, 1200))
    {
        QRectF const scene(0, 0, host.image->Width() * 2, host.image->Height() * 2);
        return renderer.setView(zoom, scene, scene, QRectF(QPointF(0, 0), viewport));
    }
    // The view at zoom rendered to the end of its full pass: the picture
    // shown then; null when the pass does not end or shows nothing.
    QPixmap* renderedAt(double zoom)
    {
        QSignalSpy full(&renderer, &TileRenderer::FullResCompleted);
        show(zoom);
        renderer.Step1();
        if (!full.wait(kWaitMs))
            return nullptr;
        QPixmap* shown = renderer.displayPixmap(QPoint());
        return shown && !shown->isNull() ? shown : nullptr;
    }
    // The value the full tile composed at the middle of its result.
    int fullValue() const
    {
        auto const result = renderer.fullResTile.result();
        IntRect const a = result->area;
        return *result->PixelAt((a.left + a.right) / 2, (a.top + a.bottom) / 2);
    }

    // The whole-resolution source pixmap of the current view, once the
    // pool has made it; null when it does not come.
    QPixmap* fullSource(QPoint const& at = QPoint())
    {
        QElapsedTimer waited;
        waited.start();
        QPixmap* source = renderer.fullSourcePixmap(at);
        while (!renderer.fullResTile.sourcePixmapCurrent() && waited.elapsed() < 10000)
        {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
            source = renderer.fullSourcePixmap(at);
        }
        return renderer.fullResTile.sourcePixmapCurrent() ? source : nullptr;
    }

    FakePreviewHost host;
    std::shared_ptr<ScriptedFilter> filter;
    GeneralFilter general;
    TileRenderer renderer;
};

} // namespace

// The reduce step: out of memory beats every other ending, a failure beats
// an abort, an abort beats success; other codes change nothing.
TEST(PreviewTile, TaskResultsCombine)
{
    struct Case
    {
        int total, one, combined;
    } const cases[] = {
        {0, 0, 0},    {0, 1, 1},     {1, 0, 1},       {0, -1, -1},    {1, -1, -1},     {-1, 1, -1},
        {-1, -108, -108}, {-108, -1, -108}, {-108, 1, -108}, {0, -108, -108}, {0, 5, 0},     {1, 5, 1},
    };
    for (auto const& c : cases)
    {
        BFResult total(c.total);
        combineTaskResults(total, BFResult(c.one));
        EXPECT_EQ(total.code, c.combined) << c.total << " + " << c.one;
    }
}

// A 1000 x 800 enlargement at zoom 0.5 shows 500 x 400 pixels: the third
// tile renders 166 x 133 of them, the full tile all; a 3 x 3 output at 0.5
// is raised to 4 x 4. A viewport 5 pixels wider than the image centres it
// 2 pixels in.
TEST(PreviewTile, AreasFollowZoomAndReduction)
{
    Preview p(500, 400);
    EXPECT_EQ(scaledOutputSize(0.5), QSize(500, 400));
    p.show(0.5);
    EXPECT_EQ(p.renderer.lowResTile.renderArea(), IntRect(0, 0, 166, 133));
    EXPECT_EQ(p.renderer.fullResTile.renderArea(), IntRect(0, 0, 500, 400));
    // The enlargement reads the whole layer, reduced by the same factor.
    EXPECT_EQ(p.renderer.lowResTile.sourceArea(), IntRect(0, 0, 166, 133));
    EXPECT_EQ(p.renderer.fullResTile.sourceArea(), IntRect(0, 0, 500, 400));
    EXPECT_EQ(p.show(0.5, QSizeF(505, 400)), QPoint(2, 0));
    EXPECT_TRUE(p.renderer.progressive());
    p.show(2.0);
    EXPECT_FALSE(p.renderer.progressive());

    Preview tiny(1, 1);
    tiny.host.image = std::make_shared<Image<unsigned char>>(FakePreviewHost::RGB(), IntRect(0, 0, 2, 2));
    EXPECT_EQ(scaledOutputSize(0.5), QSize(4, 4));
}

// The preference lives under the filter's own name; a translation renames
// only what the user sees, so a Spanish window still honours it.
TEST(PreviewTile, ProgressivePreferenceHoldsUnderATranslation)
{
    class Spanish : public QTranslator
    {
    public:
        QString translate(char const* context, char const* source, char const*, int) const override
        {
            return qstrcmp(context, "GeneralFilter") == 0 && qstrcmp(source, "Amplon") == 0 ? QStringLiteral("Amplón")
                                                                                            : QString();
        }
        bool isEmpty() const override { return false; }
    } spanish;
    ASSERT_TRUE(QCoreApplication::installTranslator(&spanish));
    Preview p(500, 400);
    ASSERT_EQ(p.general.displayName(), QStringLiteral("Amplón"));
    QSettings().setValue(QStringLiteral("FilterDialog/Amplon/Use Progressive Preview"), false);
    p.show(0.5);
    EXPECT_FALSE(p.renderer.progressive());
    QSettings().setValue(QStringLiteral("FilterDialog/Amplon/Use Progressive Preview"), true);
    p.show(0.5);
    EXPECT_TRUE(p.renderer.progressive());
    QCoreApplication::removeTranslator(&spanish);
}

TEST(PreviewTile, ImageAreasAreReusedWhileTheirSizeStays)
{
    std::shared_ptr<Image<unsigned char>> image;
    ensureImageArea(image, FakePreviewHost::RGB(), IntRect(0, 0, 10, 10));
    ASSERT_TRUE(image);
    *image->PixelAt(0, 0) = 77;
    BFImageBuffer const* before = image.get();
    ensureImageArea(image, FakePreviewHost::RGB(), IntRect(5, 5, 15, 15));
    EXPECT_EQ(image.get(), before);
    EXPECT_EQ(*image->PixelAt(5, 5), 77);
    ensureImageArea(image, FakePreviewHost::RGB(), IntRect(0, 0, 11, 10));
    EXPECT_NE(image.get(), before);
    ensureImageArea(image, FakePreviewHost::RGB(), IntRect());
    EXPECT_FALSE(image);
}

// A grey image is shown through an RGB copy: each colour channel takes the
// grey sample, alpha is copied where both have it, and only the area both
// images cover is written.
TEST(PreviewTile, GreyIsExpandedIntoEachColourChannel)
{
    struct Case
    {
        bool greyAlpha, colourAlpha;
        int expectedAlpha;  // -1: the colour image has none
    } const cases[] = {{false, false, -1}, {true, true, 99}, {false, true, 7}, {true, false, -1}};
    for (auto const& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.greyAlpha << c.colourAlpha);
        Image<unsigned char> grey(PixelOrganization(ColorModelGray, 1, c.greyAlpha), IntRect(0, 0, 4, 4));
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 4; ++x)
            {
                grey.PixelAt(x, y)[0] = static_cast<unsigned char>(10 * x + y);
                if (c.greyAlpha)
                    grey.PixelAt(x, y)[1] = 99;
            }
        Image<unsigned char> colour(PixelOrganization(ColorModelRGB, 3, c.colourAlpha), IntRect(2, 2, 6, 6));
        colour.Fill(7, colour.area);
        expandGrayToRgb(colour, grey);
        unsigned char const* inside = colour.PixelAt(3, 2);
        EXPECT_EQ(inside[0], 32);
        EXPECT_EQ(inside[1], 32);
        EXPECT_EQ(inside[2], 32);
        if (c.expectedAlpha >= 0)
        {
            EXPECT_EQ(inside[3], c.expectedAlpha);
        }
        // Outside the grey image: untouched.
        EXPECT_EQ(colour.PixelAt(4, 4)[0], 7);
    }
}

// A request shows the third-resolution result first, then the full one;
// the rendered pixmap stands for the view only once its pass is done.
TEST(TileRenderer, ThirdResolutionThenFullPass)
{
    Preview p;
    QSignalSpy lowDone(&p.renderer.lowResTile, &PreviewTile::processDone);
    QSignalSpy full(&p.renderer, &TileRenderer::FullResCompleted);
    QSignalSpy errors(&p.renderer, &TileRenderer::renderingError);
    p.show(0.5);
    EXPECT_EQ(p.renderer.fullResTile.renderedPixmap(QPoint()), nullptr);
    p.renderer.Step1();
    ASSERT_TRUE(full.wait(kWaitMs));
    EXPECT_EQ(lowDone.size(), 1);
    EXPECT_EQ(errors.size(), 0);
    EXPECT_EQ(p.fullValue(), 100);
    // The coarse pass in the quick mode (1), the full one in preview mode (2).
    EXPECT_EQ(p.filter->script().modesSeen, (1 << 1) | (1 << 2));
    QPixmap* shown = p.renderer.displayPixmap(QPoint());
    ASSERT_TRUE(shown);
    EXPECT_EQ(shown->size(), QSize(300, 200));
    EXPECT_EQ(shown->toImage().pixelColor(150, 100), QColor(100, 100, 100));
    EXPECT_FALSE(p.renderer.isBusy());
}

// Holding "before" over a view whose original is not made yet shows the
// coarse copy of the original or nothing, never the processed picture the
// view showed last.
TEST(TileRenderer, TheOriginalIsNeverStoodInForByTheProcessedPicture)
{
    Preview p;
    QPixmap* processed = p.renderedAt(0.5);
    ASSERT_TRUE(processed);
    ASSERT_EQ(processed->toImage().pixelColor(150, 100), QColor(100, 100, 100));
    p.show(1.0);
    QPixmap* before = p.renderer.fullSourcePixmap(QPoint());
    EXPECT_NE(before, processed);
    if (before)
    {
        EXPECT_NE(before->toImage().pixelColor(0, 0), QColor(100, 100, 100));
    }
    QPixmap* original = p.fullSource();
    ASSERT_TRUE(original);
    // Red counts columns of the 300-pixel host image, here shown 600 wide.
    EXPECT_EQ(original->toImage().pixelColor(240, 30).red(), 120);
}

// A pass ends with its display pixmap made: painting it again and again
// takes the same pixmap, and the host's display correction ran once for
// the pass, on the GUI thread only for a host that offers no correction
// to take to a worker and corrects on the GUI thread only (a host that
// corrects on any thread, as the plug-in's does, is asked on the worker).
// The pixels are the stage's value either way.
TEST(TileRenderer, APassEndsWithItsPixmapMadeAndPaintsOnlyTakeIt)
{
    struct Case
    {
        char const* host;
        bool gives, anyThread;
        int gui, other;
    } const cases[] = {
        {"the host gives a correction", true, false, 0, 0},
        {"the host corrects itself", false, false, 2, 0},
        {"the host corrects itself on any thread", false, true, 0, 2},
    };
    for (Case const& c : cases)
    {
        SCOPED_TRACE(c.host);
        bool const gives = c.gives;
        Preview p;
        p.host.givesDisplayCorrection = gives;
        p.host.correctsOnAnyThread = c.anyThread;
        p.filter->script().value = 60;
        QPixmap const* atEnd = nullptr;
        qint64 keyAtEnd = 0;
        QObject::connect(&p.renderer.fullResTile, &PreviewTile::processDone, [&] {
            // Before any paint asks for it.
            atEnd = p.renderer.fullResTile.renderedPixmap(QPoint());
            keyAtEnd = atEnd && !atEnd->isNull() ? atEnd->cacheKey() : 0;
        });
        QSignalSpy full(&p.renderer, &TileRenderer::FullResCompleted);
        p.show(0.5);
        int const guiBefore = p.host.guiCorrections;
        p.renderer.Step1();
        ASSERT_TRUE(full.wait(kWaitMs));
        ASSERT_NE(keyAtEnd, 0);
        int const guiAfterPass = p.host.guiCorrections;
        for (int paint = 0; paint < 3; ++paint)
        {
            QPixmap* shown = p.renderer.displayPixmap(QPoint());
            ASSERT_TRUE(shown);
            EXPECT_EQ(shown->cacheKey(), keyAtEnd);
        }
        EXPECT_EQ(p.host.guiCorrections, guiAfterPass);
        // The coarse pass and the full one: a correction each.
        EXPECT_EQ(guiAfterPass - guiBefore, c.gui);
        EXPECT_EQ(p.host.otherThreadCorrections, c.other);
        QImage const pixels = p.renderer.displayPixmap(QPoint())->toImage();
        for (QPoint const at : {QPoint(0, 0), QPoint(150, 100), QPoint(299, 199)})
            EXPECT_EQ(pixels.pixelColor(at), QColor(60, 60, 60)) << at.x() << "," << at.y();
    }
}

// A new request while a stopped pass's tasks finish their rows: the coarse
// pass waits for them asleep, starting when they end, instead of turning
// the event loop round at full speed meanwhile (as it did: thousands of
// turns a second, a CPU core busy on the GUI thread).
TEST(TileRenderer, ACoarsePassWaitingForAStoppedOneLetsTheEventLoopSleep)
{
    Preview p;
    auto& script = p.filter->script();
    QSignalSpy lowDone(&p.renderer.lowResTile, &PreviewTile::processDone);
    p.show(0.5);
    p.renderer.Step1();
    ASSERT_TRUE(lowDone.wait(kWaitMs));
    // The full pass's tasks each sleep through a row of 300 ms.
    script.sleepMsPerRow = 300;
    int const ran = script.tasksRun;
    ASSERT_TRUE(waitFor([&] { return p.renderer.fullResTile.isBusy() && script.tasksRun >= ran + 2; }, kWaitMs));
    script.sleepMsPerRow = 0;
    int turns = 0;
    auto const counted =
        QObject::connect(QAbstractEventDispatcher::instance(), &QAbstractEventDispatcher::aboutToBlock, [&] { ++turns; });
    QElapsedTimer waited;
    waited.start();
    p.renderer.Step1();
    // The spy waits in an event loop that sleeps between events.
    ASSERT_TRUE(lowDone.wait(kWaitMs));
    QObject::disconnect(counted);
    // Up to 300 ms for the rows to end: a turn each 5 ms at most, and a
    // few for the passes' own steps.
    EXPECT_LT(turns, waited.elapsed() / 5 + 40) << waited.elapsed() << " ms";
}

// A request while the coarse pass runs waits for it; that pass failing
// (no picture, no stop) still lets the waiting one start, with the new
// values, and the error is told once.
TEST(TileRenderer, ACoarsePassWaitingForOneThatFailsStartsAfterIt)
{
    Preview p;
    auto& script = p.filter->script();
    script.sleepMsPerRow = 3;
    script.throwByTask[0] = -1;
    QSignalSpy lowDone(&p.renderer.lowResTile, &PreviewTile::processDone);
    QSignalSpy errors(&p.renderer, &TileRenderer::renderingError);
    // The failure is told before the tile is free: the pass that waits
    // runs with the new value and fails no more.
    QObject::connect(&p.renderer, &TileRenderer::renderingError, [&] {
        script.throwByTask[0] = 0;
        script.sleepMsPerRow = 0;
        script.value = 200;
    });
    p.show(0.5);
    p.renderer.Step1();
    ASSERT_TRUE(waitFor([&] { return p.renderer.lowResTile.isBusy() && script.tasksRun > 0; }, kWaitMs));
    p.renderer.Step1();
    ASSERT_TRUE(lowDone.wait(kWaitMs));
    EXPECT_EQ(errors.size(), 1);
    auto const result = p.renderer.lowResTile.result();
    ASSERT_TRUE(result);
    IntRect const a = result->area;
    EXPECT_EQ(*result->PixelAt((a.left + a.right) / 2, (a.top + a.bottom) / 2), 200);
}

// A pass stopped as its stage ends, a change arriving just then, leaves its
// display step at the next look: nothing of it is shown or corrected for
// the screen, however the host corrects, and the next request shows its
// own picture.
TEST(TileRenderer, APassStoppedBeforeItsDisplayStepShowsNothingOfIt)
{
    struct Case
    {
        char const* host;
        bool gives, anyThread;
    } const cases[] = {
        {"the host gives a correction", true, false},
        {"the host corrects itself", false, false},
        {"the host corrects itself on any thread", false, true},
    };
    for (Case const& c : cases)
    {
        SCOPED_TRACE(c.host);
        Preview p;
        p.host.givesDisplayCorrection = c.gives;
        p.host.correctsOnAnyThread = c.anyThread;
        // The full pass alone.
        QSettings().setValue(QStringLiteral("FilterDialog/Amplon/Use Progressive Preview"), false);
        auto& script = p.filter->script();
        script.stopTileAfterStage = true;
        PreviewTile& tile = p.renderer.fullResTile;
        QSignalSpy done(&tile, &PreviewTile::processDone);
        QSignalSpy ended(&tile, &PreviewTile::passEnded);
        p.show(0.5);
        int const corrections = p.host.guiCorrections + p.host.otherThreadCorrections;
        p.renderer.Step1();
        ASSERT_TRUE(waitFor([&] { return ended.size() > 0 && !tile.isBusy(); }, kWaitMs));
        EXPECT_EQ(done.size(), 0);
        EXPECT_FALSE(tile.resultValid());
        EXPECT_EQ(p.host.guiCorrections + p.host.otherThreadCorrections, corrections);

        script.stopTileAfterStage = false;
        script.value = 70;
        p.renderer.Step1();
        ASSERT_TRUE(done.wait(kWaitMs));
        EXPECT_EQ(p.fullValue(), 70);
    }
}

// The last picture stands in while a new output size renders: it covers
// the same part of the picture, scaled to the new output at the new zoom,
// each direction on its own. The whole 600 x 400 output was shown at 0.5:
// 300 x 200 in the middle of the 1600 x 1200 viewport.
TEST(TileRenderer, TheLastPictureKeepsItsPlaceAfterAChangeOfTheOutputSize)
{
    struct Case
    {
        char const* what;
        int scaleX, scaleY;
        double zoom;
        QRect target;
    } const cases[] = {
        {"the same output at a quarter", 2, 2, 0.25, QRect(725, 550, 150, 100)},
        {"twice the output at the same zoom", 4, 4, 0.5, QRect(500, 400, 600, 400)},
        {"twice the output at half the zoom", 4, 4, 0.25, QRect(650, 500, 300, 200)},
        {"twice as tall at the same zoom", 2, 4, 0.5, QRect(650, 400, 300, 400)},
    };
    for (Case const& c : cases)
    {
        SCOPED_TRACE(c.what);
        Preview p;
        QPixmap* shown = p.renderedAt(0.5);
        ASSERT_TRUE(shown);
        qint64 const picture = shown->cacheKey();
        ASSERT_EQ(p.renderer.displayTarget(), QRect(650, 500, 300, 200));

        p.filter->scaleX = c.scaleX;
        p.filter->scaleY = c.scaleY;
        QRectF const scene(0, 0, 300 * c.scaleX, 200 * c.scaleY);
        p.renderer.setView(c.zoom, scene, scene, QRectF(0, 0, 1600, 1200));
        QPixmap* standIn = p.renderer.displayPixmap(QPoint());
        ASSERT_TRUE(standIn);
        EXPECT_EQ(standIn->cacheKey(), picture);
        EXPECT_EQ(p.renderer.displayTarget(), c.target);
    }
}

// A view change and a new request while a pass runs: the stopped pass's
// images are never shown, no error is reported, and the new request ends
// with a full pass of the new view and the new values.
TEST(TileRenderer, ViewChangeMidPassDropsThatPassAndRendersTheNewView)
{
    Preview p;
    auto& script = p.filter->script();
    script.sleepMsPerRow = 5;
    QSignalSpy full(&p.renderer, &TileRenderer::FullResCompleted);
    QSignalSpy errors(&p.renderer, &TileRenderer::renderingError);
    p.show(0.5);
    p.renderer.Step1();
    // The full pass is running with the old value.
    ASSERT_TRUE(waitFor([&] { return p.renderer.fullResTile.isBusy(); }, kWaitMs));
    script.value = 200;
    script.sleepMsPerRow = 0;
    p.show(0.25);
    EXPECT_EQ(p.renderer.fullResTile.renderedPixmap(QPoint()), nullptr);
    p.renderer.Step1();
    ASSERT_TRUE(full.wait(kWaitMs));
    EXPECT_EQ(full.size(), 1);
    EXPECT_EQ(errors.size(), 0);
    EXPECT_EQ(p.renderer.fullResTile.renderArea(), IntRect(0, 0, 150, 100));
    EXPECT_EQ(p.fullValue(), 200);
}

// A request during the full pass stops it at its next row: the renderer
// is idle again long before the stopped pass could have finished.
TEST(TileRenderer, NewRequestStopsTheFullPassAndStartsOver)
{
    Preview p(300, 200, 3);
    for (int i = 0; i < 3; ++i)
        p.filter->script(i).sleepMsPerRow = 20;
    QSignalSpy lowDone(&p.renderer.lowResTile, &PreviewTile::processDone);
    QSignalSpy full(&p.renderer, &TileRenderer::FullResCompleted);
    p.show(0.5);
    p.renderer.Step1();
    ASSERT_TRUE(waitFor([&] { return p.renderer.fullResTile.isBusy(); }, kWaitMs));
    for (int i = 0; i < 3; ++i)
        p.filter->script(i).sleepMsPerRow = 0;
    int const lowBefore = lowDone.size();
    p.renderer.Step1();
    ASSERT_TRUE(full.wait(kWaitMs));
    EXPECT_EQ(full.size(), 1);
    EXPECT_EQ(lowDone.size(), lowBefore + 1);
}

// Out of memory in one task and a failure in the other: one error, the
// out-of-memory one, for the pass; the next request may report again.
TEST(TileRenderer, OutOfMemoryBeatsFailureAndOneErrorPerPass)
{
    Preview p(300, 200, 2);
    p.filter->script(0).throwByTask[0] = -1;
    p.filter->script(0).throwByTask[1] = -108;
    QSignalSpy errors(&p.renderer, &TileRenderer::renderingError);
    p.show(0.5);
    p.renderer.Step1();
    ASSERT_TRUE(errors.wait(kWaitMs));
    QTest::qWait(100);
    ASSERT_TRUE(waitFor([&] { return !p.renderer.isBusy(); }, kWaitMs));
    ASSERT_EQ(errors.size(), 1);
    auto const e = errors[0][0].value<PreviewErrorException>();
    EXPECT_EQ(e.code, -108);
    EXPECT_EQ(e.message, QStringLiteral("The filter ran out of available memory while rendering the preview image."));
    // The failed first stage ended the pass: the second never ran.
    EXPECT_EQ(p.filter->script(1).tasksRun, 0);

    p.filter->script(0).throwByTask[1] = 0;
    p.renderer.Step1();
    ASSERT_TRUE(errors.wait(kWaitMs));
    ASSERT_EQ(errors.size(), 2);
    auto const second = errors[1][0].value<PreviewErrorException>();
    EXPECT_EQ(second.code, -1);
    EXPECT_EQ(second.message, QStringLiteral("A general error occurred during previewing.  Restarting the application "
                                             "may fix the problem."));
}

// The full pass starts from a zero-delay shot or the retry timer, where no
// caller could catch: a host read that fails there is reported once as a
// preview error, and a later request renders once the host reads again.
TEST(TileRenderer, FailingReadOnARetryIsReportedOnce)
{
    Preview p;
    p.host.failReadsAtWidth = 300;  // the full tile's source
    QSignalSpy errors(&p.renderer, &TileRenderer::renderingError);
    QSignalSpy lowDone(&p.renderer.lowResTile, &PreviewTile::processDone);
    QSignalSpy full(&p.renderer, &TileRenderer::FullResCompleted);
    p.show(0.5);
    p.renderer.Step1();
    ASSERT_TRUE(errors.wait(kWaitMs));
    QTest::qWait(100);
    EXPECT_EQ(errors.size(), 1);
    EXPECT_EQ(errors[0][0].value<PreviewErrorException>().code, -1);
    EXPECT_EQ(lowDone.size(), 1);
    EXPECT_EQ(full.size(), 0);
    // The failed read left no half-read source behind: it is read again.
    p.host.failReadsAtWidth = 0;
    p.renderer.Step1();
    ASSERT_TRUE(full.wait(kWaitMs));
    EXPECT_EQ(p.fullValue(), 100);
}

// While another host read is in progress further up the stack, no pass
// runs on a source that was not read: it asks for a rerun instead.
TEST(TileRenderer, HostReadInProgressAsksForARerunInsteadOfRenderingUnreadPixels)
{
    Preview p;
    QSignalSpy rerun(&p.renderer, &TileRenderer::forcePipelineRerun);
    QSignalSpy full(&p.renderer, &TileRenderer::FullResCompleted);
    // First with no source at all, then with the last view's source at
    // hand: neither is this view's.
    for (double zoom : {0.5, 0.25})
    {
        SCOPED_TRACE(zoom);
        p.show(zoom);
        int const reads = p.host.reads;
        int const runs = p.filter->script().tasksRun;
        int const reruns = rerun.size();
        ++hostReadDepth();
        p.renderer.Step1();
        QTest::qWait(50);
        EXPECT_EQ(rerun.size(), reruns + 1);
        EXPECT_EQ(p.host.reads, reads);
        EXPECT_EQ(p.filter->script().tasksRun, runs);
        --hostReadDepth();
        int const completed = full.size();
        p.renderer.Step1();
        ASSERT_TRUE(waitFor([&] { return full.size() == completed + 1; }, kWaitMs));
        EXPECT_EQ(p.fullValue(), 100);
    }
}

// The masks belong to one image: after the next image's sources are
// taken, its own mask reaches the stages, never the last one's.
TEST(TileRenderer, EachImageRendersWithItsOwnMask)
{
    Preview p;
    auto& script = p.filter->script();
    QSignalSpy full(&p.renderer, &TileRenderer::FullResCompleted);
    p.host.mask = true;
    p.host.maskValue = 10;
    p.show(0.5);
    p.renderer.Step1();
    ASSERT_TRUE(full.wait(kWaitMs));
    EXPECT_EQ(script.lastMaskSample, 10);
    EXPECT_EQ(script.lastScaledMaskSample, 10);

    p.host.maskValue = 200;
    p.host.paint(90);
    p.renderer.invalidateSources();
    p.show(0.5);
    p.renderer.Step1();
    ASSERT_TRUE(full.wait(kWaitMs));
    EXPECT_EQ(script.lastMaskSample, 200);
    EXPECT_EQ(script.lastScaledMaskSample, 200);
}

// The part of the render a pass asks the filter for: the selection at the
// view's zoom, divided by three while the zoom is below 2 both ways, or the
// selection itself at full resolution.
TEST(PreviewTile, TheRequestedAreaIsTheSelectionAtTheZoom)
{
    struct Case
    {
        Vector2<int> view, output;
        double reduction;
        IntRect requested;
    } const cases[] = {
        {{300, 200}, {600, 400}, 3.0, IntRect(5, 10, 25, 20)},     // zoom 0.5
        {{150, 100}, {600, 400}, 3.0, IntRect(2, 5, 12, 10)},      // zoom 0.25, 7.5 rounds up
        {{300, 200}, {600, 400}, 3.5, IntRect(5, 10, 25, 20)},     // the factor truncated
        {{1200, 800}, {600, 400}, 3.0, IntRect(60, 120, 300, 240)}, // zoom 2: no division
        {{1200, 600}, {600, 400}, 3.0, IntRect(60, 90, 300, 180)},  // 2 one way is enough
        {{300, 200}, {600, 400}, 1.0, IntRect(30, 60, 150, 120)},   // full resolution
    };
    for (Case const& c : cases)
        EXPECT_EQ(requestedOutputArea(IntRect(30, 60, 150, 120), c.view, c.output, c.reduction), c.requested)
            << c.view.x << "x" << c.view.y << " / " << c.reduction;
}

// Each tile hands its stages the selection's mask over the area it asks
// for, and the output's pixels per rendered pixel (at least 1) as the scale:
// the 300 x 200 layer doubled and shown at 0.5 renders 100 x 66 in the
// coarse pass (6) and 300 x 200 in the full one (2), so its sharpening
// looks as the saved picture's does at that zoom.
TEST(TileRenderer, EachPassGetsTheMaskOverItsRequestedAreaAndTheLayersScale)
{
    struct Case
    {
        double zoom;
        IntRect quickMask;
        double quickScale, fullScale;
    } const cases[] = {{0.5, IntRect(5, 10, 25, 20), 6.0, 2.0},
                       {0.25, IntRect(2, 5, 12, 10), 600.0 / 50, 4.0}};
    for (Case const& c : cases)
    {
        SCOPED_TRACE(c.zoom);
        Preview p;
        auto& script = p.filter->script();
        QSignalSpy full(&p.renderer, &TileRenderer::FullResCompleted);
        p.host.mask = true;
        p.host.selection = IntRect(30, 60, 150, 120);
        p.show(c.zoom);
        p.renderer.Step1();
        ASSERT_TRUE(full.wait(kWaitMs));
        std::lock_guard<std::mutex> const held(script.seenLock);
        ASSERT_EQ(script.seenByMode.count(1), 1u);
        ASSERT_EQ(script.seenByMode.count(2), 1u);
        EXPECT_EQ(script.seenByMode[1].scaledMaskArea, c.quickMask);
        EXPECT_EQ(script.seenByMode[2].scaledMaskArea, IntRect(30, 60, 150, 120));
        EXPECT_DOUBLE_EQ(script.seenByMode[1].inverseScale, c.quickScale);
        EXPECT_DOUBLE_EQ(script.seenByMode[2].inverseScale, c.fullScale);
    }
}

// Each pass asks for the selection at the view's zoom (a third of it in the
// coarse pass) and a filter that asks for no more renders that part of it
// that its render area holds: the full pass asks for the selection's bounds
// themselves. Every stage is told that area and, unscaled, the layer and the
// selection.
TEST(TileRenderer, EachPassRendersTheAreaItAsksFor)
{
    struct Case
    {
        int enlargement;
        IntRect quick, full, fullRequested;
    } const cases[] = {{1, IntRect(5, 10, 25, 20), IntRect(30, 60, 150, 100), IntRect(30, 60, 150, 120)},
                       {2, IntRect(5, 10, 25, 20), IntRect(30, 60, 150, 120), IntRect(30, 60, 150, 120)}};
    for (Case const& c : cases)
    {
        SCOPED_TRACE(c.enlargement);
        Preview p;
        p.filter->scaleX = p.filter->scaleY = c.enlargement;
        p.filter->asksForWholeOutput = false;
        auto& script = p.filter->script();
        QSignalSpy full(&p.renderer, &TileRenderer::FullResCompleted);
        p.host.selection = IntRect(30, 60, 150, 120);
        p.show(0.5);
        p.renderer.Step1();
        ASSERT_TRUE(full.wait(kWaitMs));
        std::lock_guard<std::mutex> const held(script.seenLock);
        EXPECT_EQ(script.seenByMode[1].outputArea, c.quick);
        EXPECT_EQ(script.seenByMode[2].outputArea, c.full);
        EXPECT_EQ(script.seenByMode[1].requestedArea, c.quick);
        EXPECT_EQ(script.seenByMode[2].requestedArea, c.fullRequested);
        for (int mode : {1, 2})
        {
            EXPECT_EQ(script.seenByMode[mode].layerArea, IntRect(0, 0, 300, 200)) << mode;
            EXPECT_EQ(script.seenByMode[mode].selectionBounds, IntRect(30, 60, 150, 120)) << mode;
        }
    }
}

// A 1000 x 800 enlargement of a 500 x 400 layer at zoom 0.5: the coarse
// pass renders 166 x 133 at 6.02 output pixels per rendered pixel, the full
// pass 500 x 400 at 2. Both are told the host's document (where it lies
// over the layer) and the batch flag set.
TEST(TileRenderer, EachPassIsToldTheDocumentTheLayersScaleAndTheBatchFlag)
{
    struct Case
    {
        IntRect document, told;
    } const cases[] = {{IntRect(0, 0, 500, 400), IntRect(0, 0, 500, 400)},
                       {IntRect(100, 50, 400, 300), IntRect(100, 50, 400, 300)},
                       {IntRect(-20, -10, 600, 450), IntRect(0, 0, 500, 400)}};
    for (Case const& c : cases)
    {
        SCOPED_TRACE(c.document.left);
        Preview p(500, 400);
        p.host.document = c.document;
        auto& script = p.filter->script();
        QSignalSpy full(&p.renderer, &TileRenderer::FullResCompleted);
        p.show(0.5);
        p.renderer.Step1();
        ASSERT_TRUE(full.wait(kWaitMs));
        EXPECT_EQ(p.renderer.lowResTile.renderArea(), IntRect(0, 0, 166, 133));
        std::lock_guard<std::mutex> const held(script.seenLock);
        EXPECT_DOUBLE_EQ(script.seenByMode[1].inverseScale, 1000.0 / 166);
        EXPECT_DOUBLE_EQ(script.seenByMode[2].inverseScale, 2.0);
        for (int mode : {1, 2})
        {
            EXPECT_EQ(script.seenByMode[mode].documentArea, c.told) << mode;
            EXPECT_TRUE(script.seenByMode[mode].batchFlag) << mode;
        }
    }
}

// The host's word that the mask comes from the layer's transparency
// reaches every stage of a pass, as it reaches the final render's.
TEST(TileRenderer, EveryStageHearsWhetherTheMaskComesFromTransparency)
{
    Preview p(300, 200, 2);
    QSignalSpy full(&p.renderer, &TileRenderer::FullResCompleted);
    for (bool const fromTransparency : {true, false})
    {
        p.host.maskFromTransparency = fromTransparency;
        p.renderer.invalidateSources();
        p.show(fromTransparency ? 0.5 : 0.25);
        p.renderer.Step1();
        ASSERT_TRUE(full.wait(kWaitMs));
        for (int stage = 0; stage < 2; ++stage)
            EXPECT_EQ(p.filter->script(stage).lastMaskFromTransparency, fromTransparency ? 1 : 0) << stage;
    }
}

// The unprocessed source is there before any pass: the pattern, scaled.
TEST(TileRenderer, SourcePixmapShowsTheImageBeforeAnyPass)
{
    Preview p;
    p.show(0.5);
    QPixmap* source = p.fullSource();
    ASSERT_TRUE(source && !source->isNull());
    EXPECT_EQ(source->size(), QSize(300, 200));
    // Red counts columns of the 300-pixel host image shown 300 wide.
    EXPECT_EQ(source->toImage().pixelColor(120, 30).red(), 120);
    EXPECT_EQ(source->toImage().pixelColor(120, 30).blue(), 40);
}

namespace {

// A preview over a host that gives its scaling source.
struct ScalingPreview : Preview
{
    ScalingPreview() { host.givesScalingSource = true; }
    // A view asked for, as the window asks after a change.
    void ask(double zoom)
    {
        show(zoom);
        renderer.Step1();
    }
    // Another image of the same size, the pattern in another tone.
    void nextImage(unsigned char tone)
    {
        host.image = std::make_shared<Image<unsigned char>>(FakePreviewHost::RGB(), IntRect(0, 0, 300, 200));
        host.paint(tone);
        renderer.invalidateSources();
    }

    QSignalSpy full{&renderer, &TileRenderer::FullResCompleted};
};

} // namespace

// A host that gives a scaling source has it reduced on the pool: with
// the pool held, a pass asked for and a paint both return without a read
// of the host on the GUI thread, the paint keeps what was shown, and once
// the pool runs the pass renders the view from the reduced source. So for
// the first view, and for the next image at another zoom.
TEST(TileRenderer, AScalingSourceIsReducedOnThePoolWhileTheGuiThreadTurns)
{
    ScalingPreview p;
    QSignalSpy& full = p.full;
    QSignalSpy errors(&p.renderer, &TileRenderer::renderingError);
    for (int const tone : {40, 70})
    {
        SCOPED_TRACE(tone);
        double const zoom = tone == 40 ? 0.5 : 0.25;
        if (tone != 40)
            p.nextImage(static_cast<unsigned char>(tone));
        int const completed = full.size();
        {
            HeldThreadPool held;
            p.ask(zoom);
            bool turned = false;
            QTimer::singleShot(0, [&turned] { turned = true; });
            ASSERT_TRUE(waitFor([&] { return turned; }, kWaitMs));
            EXPECT_TRUE(p.renderer.lowResTile.sourcePending());
            EXPECT_TRUE(p.renderer.isBusy()) << "the pass waits for its source";
            EXPECT_EQ(p.renderer.displayPixmap(QPoint()), nullptr) << "nothing of the last image is shown";
            EXPECT_EQ(p.host.reads, 0);
            EXPECT_EQ(full.size(), completed);
        }
        ASSERT_TRUE(waitFor([&] { return full.size() == completed + 1; }, kWaitMs));
        EXPECT_EQ(p.fullValue(), 100);
        QPixmap* source = p.fullSource();
        ASSERT_TRUE(source);
        QSize const shown(int(600 * zoom), int(400 * zoom));
        EXPECT_EQ(source->size(), shown);
        EXPECT_EQ(source->toImage().pixelColor(shown.width() / 2, shown.height() / 2).blue(), tone);
    }
    EXPECT_EQ(p.host.reads, 0);
    EXPECT_EQ(errors.size(), 0);
}

// The reduction ends before the GUI thread hears of it and a paint takes
// the source first: the pass asked for while it ran starts all the same.
TEST(TileRenderer, APaintTakingTheReducedSourceFirstStillStartsThePassAskedFor)
{
    ScalingPreview p;
    {
        HeldThreadPool held;
        p.ask(0.5);
        ASSERT_TRUE(p.renderer.lowResTile.sourcePending());
    }
    // The reduction's end is posted, not yet delivered.
    QThreadPool::globalInstance()->waitForDone();
    p.renderer.displayPixmap(QPoint());
    EXPECT_FALSE(p.renderer.lowResTile.sourceDirty()) << "the paint took the source";
    ASSERT_TRUE(p.full.wait(kWaitMs));
    EXPECT_EQ(p.fullValue(), 100);
    EXPECT_FALSE(p.renderer.isBusy());
}

// Of reductions asked for one after another, only the last view's and
// image's is taken: zoomed twice and then another image, all while the
// pool is held, the tile shows the new image at the last zoom.
TEST(TileRenderer, TheLastSourceAskedForWinsOverReductionsStillRunning)
{
    ScalingPreview p;
    {
        HeldThreadPool held;
        p.ask(0.5);
        p.ask(0.25);
        // The same area, other pixels.
        p.nextImage(90);
        p.ask(0.25);
        EXPECT_EQ(p.full.size(), 0);
    }
    ASSERT_TRUE(waitFor([&] { return p.full.size() >= 1 && !p.renderer.isBusy(); }, kWaitMs));
    QPixmap* source = p.fullSource();
    ASSERT_TRUE(source);
    EXPECT_EQ(source->size(), QSize(150, 100));
    EXPECT_EQ(source->toImage().pixelColor(75, 50).blue(), 90);
    EXPECT_EQ(p.fullValue(), 100);
    // The coarse tile, asked for all three while held, as well.
    PreviewTile& coarse = p.renderer.lowResTile;
    ASSERT_TRUE(waitFor([&] { return coarse.sourcePixmap(QPoint()) && coarse.sourcePixmapCurrent(); }, kWaitMs));
    EXPECT_EQ(coarse.sourcePixmap(QPoint())->toImage().pixelColor(75, 50).blue(), 90);
    EXPECT_EQ(p.host.reads, 0);
}

namespace {

// Output of convert with these arguments; empty when it fails.
QByteArray Converted(QStringList const& arguments)
{
    QProcess convert;
    convert.start(QStringLiteral("convert"), arguments);
    if (!convert.waitForFinished(60000) || convert.exitStatus() != QProcess::NormalExit || convert.exitCode() != 0)
        return QByteArray();
    return convert.readAllStandardOutput();
}

// The pixels of a 300 x 200 CMYK TIFF that ImageMagick made from sRGB
// 200, 40, 90 (left half) and 30, 160, 220 (right half), as the host's
// CMYK holds them (full scale less the ink); null on failure.
std::shared_ptr<Image<unsigned char>> CmykTiffPixels()
{
    QString const path = QDir::temp().filePath(QStringLiteral("preview-cmyk-%1.tif").arg(QCoreApplication::applicationPid()));
    Converted({QStringLiteral("-size"), QStringLiteral("150x200"), QStringLiteral("xc:rgb(200,40,90)"),
               QStringLiteral("xc:rgb(30,160,220)"), QStringLiteral("+append"), QStringLiteral("-colorspace"),
               QStringLiteral("CMYK"), QStringLiteral("-depth"), QStringLiteral("8"), path});
    QByteArray const inks = Converted({path, QStringLiteral("-depth"), QStringLiteral("8"), QStringLiteral("cmyk:-")});
    QFile::remove(path);
    if (inks.size() != 300 * 200 * 4)
        return nullptr;
    auto image = std::make_shared<Image<unsigned char>>(PixelOrganization(ColorModelCMYK, 4, false), IntRect(0, 0, 300, 200));
    for (int y = 0; y < 200; ++y)
        for (int i = 0; i < 300 * 4; ++i)
            image->PixelAt(0, y)[i] = static_cast<unsigned char>(255 - static_cast<unsigned char>(inks[y * 300 * 4 + i]));
    return image;
}

} // namespace

// A CMYK TIFF made by ImageMagick (plain inks, no profile) is shown
// through the host's display conversion into four bytes a pixel, in the
// sRGB colours it was made from: the standard CMYK profile, as the
// standalone host takes for a file without one. 2 levels: ImageMagick
// rounds each ink to 8 bits, the profile's table adds at most one more.
TEST(TileRenderer, ACmykTiffShowsThroughTheHostsDisplayConversion)
{
    Preview p;
    p.host.correctsColour = true;
    p.host.image = CmykTiffPixels();
    ASSERT_TRUE(p.host.image);
    p.show(0.5);
    QPixmap* source = p.fullSource();
    ASSERT_TRUE(source && !source->isNull());
    QImage const shown = source->toImage();
    struct Case
    {
        int x, r, g, b;
    } const cases[] = {{40, 200, 40, 90}, {260, 30, 160, 220}};
    for (Case const& c : cases)
    {
        SCOPED_TRACE(c.x);
        QColor const colour = shown.pixelColor(c.x, 100);
        EXPECT_NEAR(colour.red(), c.r, 2);
        EXPECT_NEAR(colour.green(), c.g, 2);
        EXPECT_NEAR(colour.blue(), c.b, 2);
    }
    EXPECT_GE(p.host.guiCorrections, 1);
}

// A host image with transparency shows it, CMYK as RGB: its left half is
// clear, its right half opaque, whatever the screen's correction writes
// into the alpha byte.
TEST(TileRenderer, TheHostImagesTransparencyIsShown)
{
    struct Case
    {
        char const* name;
        ColorModel model;
        int colours;
    } const cases[] = {{"CMYK", ColorModelCMYK, 4}, {"RGB", ColorModelRGB, 3}};
    for (Case const& c : cases)
    {
        SCOPED_TRACE(c.name);
        Preview p;
        p.host.correctsColour = true;
        p.host.image =
            std::make_shared<Image<unsigned char>>(PixelOrganization(c.model, c.colours, true), IntRect(0, 0, 300, 200));
        Image<unsigned char>& image = *p.host.image;
        image.Fill(static_cast<unsigned char>(255), image.area);
        int const alpha = image.organization.AlphaIndex();
        for (int y = 0; y < 200; ++y)
            for (int x = 0; x < 150; ++x)
                image.PixelAt(x, y)[alpha] = 0;
        p.show(0.5);
        QPixmap* source = p.fullSource();
        ASSERT_TRUE(source && !source->isNull());
        QImage const shown = source->toImage();
        EXPECT_EQ(shown.pixelColor(40, 100).alpha(), 0);
        EXPECT_EQ(shown.pixelColor(260, 100).alpha(), 255);
    }
}

// A finished pass over a CMYK image is shown through the same conversion,
// on a worker or by the host on the GUI thread: the stage's 60 in cyan,
// magenta and yellow (full scale less the ink: 195 of ink) without black
// (255) is sRGB 60 grey.
TEST(TileRenderer, APassOverACmykImageIsShownThroughTheConversion)
{
    for (bool const gives : {true, false})
    {
        SCOPED_TRACE(gives ? "the host gives a correction" : "the host corrects itself");
        Preview p;
        p.host.givesDisplayCorrection = gives;
        p.host.correctsColour = true;
        p.host.image =
            std::make_shared<Image<unsigned char>>(PixelOrganization(ColorModelCMYK, 4, false), IntRect(0, 0, 300, 200));
        p.host.image->Fill(static_cast<unsigned char>(255), p.host.image->area);
        p.filter->script().value = 60;
        QSignalSpy full(&p.renderer, &TileRenderer::FullResCompleted);
        p.show(0.5);
        int const guiBefore = p.host.guiCorrections;
        p.renderer.Step1();
        ASSERT_TRUE(full.wait(kWaitMs));
        // The coarse pass and the full one, each once by the host without a
        // correction to take.
        EXPECT_EQ(p.host.guiCorrections - guiBefore, gives ? 0 : 2);
        QPixmap* shown = p.renderer.displayPixmap(QPoint());
        ASSERT_TRUE(shown && !shown->isNull());
        QColor const colour = shown->toImage().pixelColor(150, 100);
        EXPECT_NEAR(colour.red(), 60, 2);
        EXPECT_NEAR(colour.green(), 60, 2);
        EXPECT_NEAR(colour.blue(), 60, 2);
    }
}

// The preview's picture has the pixels the window's other pictures (strip,
// navigator, crop picture) have for the same host pixels, to a screen whose
// profile moves every colour: whether the correction is taken to a worker,
// goes through a host that corrects on any thread, or is the host's own on
// the GUI thread; RGB and CMYK.
TEST(TileRenderer, ThePreviewCorrectsAsTheWindowsOtherPicturesDo)
{
    enum class Way
    {
        Taken,
        HostOnAnyThread,
        HostOnGuiThread
    };
    for (bool const cmyk : {false, true})
        for (Way const way : {Way::Taken, Way::HostOnAnyThread, Way::HostOnGuiThread})
        {
            SCOPED_TRACE(testing::Message() << (cmyk ? "CMYK" : "RGB") << ", way " << int(way));
            Preview p;
            p.host.correctsColour = true;
            p.host.screenProfile = test::LinearLightProfile();
            p.host.givesDisplayCorrection = way == Way::Taken;
            p.host.correctsOnAnyThread = way == Way::HostOnAnyThread;
            if (cmyk)
                p.host.image = CmykTiffPixels();
            ASSERT_TRUE(p.host.image);
            p.show(0.5);
            // Where the picture shows on the screen reaches the correction.
            QPixmap* source = p.fullSource(QPoint(37, 11));
            ASSERT_TRUE(source && !source->isNull());
            EXPECT_EQ(p.host.correctedX, 37);
            EXPECT_EQ(p.host.correctedY, 11);
            QImage const shown = source->toImage().convertToFormat(QImage::Format_RGB32);

            Image<unsigned char> const& pixels = *p.host.image;
            PixelOrganization const& organization = pixels.organization;
            ScreenCorrection const screen = ScreenCorrectionOf(p.host);
            ASSERT_EQ(screen.onAnyThread(), way != Way::HostOnGuiThread);
            QImage const other = (screen.onAnyThread() ? CorrectedPicture(screen, pixels, organization)
                                                       : CorrectedPicture(p.host, pixels, organization))
                                     .convertToFormat(QImage::Format_RGB32);
            QImage const plain = RgbPicture(pixels, organization).convertToFormat(QImage::Format_RGB32);
            ASSERT_EQ(shown.size(), other.size());
            bool moved = false;
            for (int y = 0; y < shown.height(); ++y)
                for (int x = 0; x < shown.width(); ++x)
                {
                    ASSERT_EQ(shown.pixel(x, y), other.pixel(x, y)) << "first at " << x << ", " << y;
                    moved = moved || other.pixel(x, y) != plain.pixel(x, y);
                }
            EXPECT_TRUE(moved);
        }
}

// The navigator shows the same CMYK TIFF through the same conversion.
TEST(ThumbnailWidget, ACmykTiffShowsThroughTheHostsDisplayConversion)
{
    FakePreviewHost host(300, 200);
    host.correctsColour = true;
    host.image = CmykTiffPixels();
    ASSERT_TRUE(host.image);
    ThumbnailWidget nav(&host);
    nav.resize(320, 200);
    nav.NewImage();
    ASSERT_TRUE(nav.hasImage());
    QImage const shown = nav.grab().toImage();
    QPoint const middle = nav.contentsRect().center();
    struct Case
    {
        int dx, r, g, b;
    } const cases[] = {{-60, 200, 40, 90}, {60, 30, 160, 220}};
    for (Case const& c : cases)
    {
        SCOPED_TRACE(c.dx);
        QColor const colour = shown.pixelColor(middle + QPoint(c.dx, 0));
        EXPECT_NEAR(colour.red(), c.r, 2);
        EXPECT_NEAR(colour.green(), c.g, 2);
        EXPECT_NEAR(colour.blue(), c.b, 2);
    }
}

// A renderer destroyed while its tasks run waits them out.
TEST(TileRenderer, DestroyedMidPass)
{
    auto p = std::make_unique<Preview>();
    p->filter->script().sleepMsPerRow = 5;
    p->show(0.5);
    p->renderer.Step1();
    ASSERT_TRUE(waitFor([&] { return p->filter->script().tasksRun > 0; }, kWaitMs));
    p.reset();
    SUCCEED();
}

// Failed assertions routed to the test's answers with a worker waiting at
// most waitMs, and routed back as a run has them when the test ends, even
// one that stops early.
namespace {
struct RoutedAssertions
{
    RoutedAssertions(int waitMs, ShellMessages::Handler answers)
    {
        AssertionRouting::Install();
        AssertionRouting::resetSuppression();
        AssertionRouting::setWaitMs(waitMs);
        ShellMessages::setHandler(std::move(answers));
    }
    ~RoutedAssertions()
    {
        ShellMessages::setHandler(nullptr);
        AssertionRouting::setWaitMs(30000);
        AssertionRouting::resetSuppression();
    }
};
} // namespace

// A task fails an assertion while the GUI thread waits for the tasks in
// the tiles' destructor, turning no events: the worker's wait for the
// answer is bounded, so both go on, and the question it gave up on is
// withdrawn rather than shown once the GUI thread turns events again.
TEST(TileRenderer, AssertionOnAWorkerWhileTheGuiThreadWaitsForIt)
{
    int questions = 0;
    RoutedAssertions const routed(300, [&](ShellMessages::Kind, QString const&) {
        ++questions;
        return true;
    });
    auto p = std::make_unique<Preview>();
    p->filter->script().assertAfterMs = 100;
    p->show(0.5);
    p->renderer.Step1();
    // A task is under way before the tiles go; no events turn meanwhile.
    QElapsedTimer started;
    started.start();
    while (p->filter->script().tasksRun == 0 && started.elapsed() < kWaitMs)
        QThread::msleep(1);
    ASSERT_GT(p->filter->script().tasksRun, 0);
    p.reset();
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
    EXPECT_EQ(questions, 0);
}

// A worker stops waiting while its question is on screen: the "No" given
// afterwards still silences the assertions that follow.
TEST(TileRenderer, AnAnswerGivenAfterTheWorkerWentOnStillSilencesAssertions)
{
    int questions = 0;
    RoutedAssertions const routed(50, [&](ShellMessages::Kind, QString const&) {
        // The user takes longer to answer than the worker waits.
        ++questions;
        QThread::msleep(400);
        return false;
    });
    for (int run = 0; run < 2; ++run)
    {
        auto p = std::make_unique<Preview>();
        p->filter->script().assertAfterMs = 0;
        p->show(0.5);
        p->renderer.Step1();
        ASSERT_TRUE(waitFor([&] { return questions > 0 && p->filter->script().tasksRun > 0 && !p->renderer.isBusy(); }, kWaitMs)) << run;
        p.reset();
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
    }
    EXPECT_EQ(questions, 1);
}

// A preview closed while the host holds the correction of its picture (the
// source pixmap's or a pass's; a host that answers only when told, or gives
// up after five seconds) goes at once, and so does the host after it: the
// correction answered after the preview went, or given up as the host goes,
// touches no tile and calls no host that has gone.
TEST(TileRenderer, GoesAtOnceWhileTheHostHoldsItsPicturesCorrection)
{
    for (bool const pass : {false, true})
        for (bool const answered : {true, false})
        {
            SCOPED_TRACE(std::string(pass ? "a pass's picture" : "the source pixmap") +
                         (answered ? ", answered after the preview went" : ", given up as the host goes"));
            auto host = std::make_unique<FakePreviewHost>(300, 200);
            host->correctsOnAnyThread = true;
            host->holdsCorrections = true;
            auto general = std::make_unique<GeneralFilter>(host.get(), std::make_shared<ScriptedFilter>(1));
            auto renderer = std::make_unique<TileRenderer>();
            QRectF const scene(0, 0, 600, 400);
            renderer->setView(0.5, scene, scene, QRectF(0, 0, 1600, 1200));
            if (pass)
                renderer->Step1();
            else
                renderer->fullSourcePixmap(QPoint());
            ASSERT_TRUE(waitFor([&] { return host->correctionsHeld >= 1; }, kWaitMs));

            QElapsedTimer clock;
            clock.start();
            renderer.reset();
            EXPECT_LT(clock.elapsed(), 500);
            if (answered)
            {
                host->answerCorrection();
                ASSERT_TRUE(waitFor([&] { return host->correctionsEnded >= 1; }, kWaitMs));
            }
            clock.restart();
            general.reset();
            host.reset();
            EXPECT_LT(clock.elapsed(), 500);
            QThreadPool::globalInstance()->waitForDone();
        }
}
