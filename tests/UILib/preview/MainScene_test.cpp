/*
 * Drives the scene directly and reads back the item's scale and position to check fitting, bounds,
 * zoom steps, remembered placements and redraw merging. The expected numbers come from a 1000 x
 * 800 scene with its centre at (500, 400). An item's position is where the image's top-left corner
 * lands, so negative values mean the image starts outside the view. Placements pass from one scene
 * to the next through QSettings, in a group that carries the scene's name.
 */
#include "PreviewFixture.h"

#include <QSignalSpy>

namespace {

using MainSceneZoom = PreviewFixture;

// Fit: s = min((H - m) / h, (W - m) / w, 1 / d), m = 50, centred.
TEST_F(MainSceneZoom, FitsSmallAndLargeImagesByTheMarginRule)
{
    // The margins would allow min(2.5, 2.375), but the 1 / d cap wins, so a small image is not
    // enlarged past one-to-one.
    show(400, 300);
    ASSERT_TRUE(scene->isInZoomFitMode());
    // min(750 / 300, 950 / 400, 1 / d): 1 / d for d of 1 or 2.
    const double small = 1 / d();
    EXPECT_DOUBLE_EQ(item()->scale(), small);
    EXPECT_DOUBLE_EQ(item()->pos().x(), (1000 - 400 * small) / 2);  // 300 at d = 1
    EXPECT_DOUBLE_EQ(item()->pos().y(), (800 - 300 * small) / 2);   // 250 at d = 1

    show(4000, 3000);
    // min(750 / 3000, 950 / 4000) = 0.2375, below one-to-one at d = 1 and 2.
    EXPECT_DOUBLE_EQ(item()->scale(), 0.2375);
    // The scaled image is 950 x 712.5, which leaves 25 on each side and 43.75 above and below.
    EXPECT_DOUBLE_EQ(item()->pos().x(), (1000 - 950) / 2.0);
    EXPECT_DOUBLE_EQ(item()->pos().y(), (800 - 712.5) / 2);
}

TEST_F(MainSceneZoom, DraggingStopsWithTheEdgeFivePercentInside)
{
    show(4000, 3000);
    scene->setZoom(QPointF(-1000, -1000), 1);
    scene->movePreviewTo(QPointF(600, -1000));
    EXPECT_DOUBLE_EQ(item()->pos().x(), 50);  // 5 % of 1000
    scene->movePreviewTo(QPointF(-9000, -1000));
    // The smallest x allowed is the one that puts the right edge, x + 4000, at 950, so -9000
    // becomes -3050.
    EXPECT_DOUBLE_EQ(item()->pos().x(), 950 - 4000);  // right edge at 95 %
    scene->movePreviewTo(QPointF(-1000, 300));
    EXPECT_DOUBLE_EQ(item()->pos().y(), 40);  // 5 % of 800
}

TEST_F(MainSceneZoom, ANarrowImageIsCentredAcrossOnEveryBound)
{
    show(200, 3000);
    scene->setZoom(QPointF(10, -500), 1);
    // At 200 wide the image is narrower than the view, so the requested x of 10 gives way to 400.
    // The height still overflows, and -500 lies within its bounds of -2240 to 40.
    EXPECT_DOUBLE_EQ(item()->pos().x(), (1000 - 200) / 2.0);
    EXPECT_DOUBLE_EQ(item()->pos().y(), -500);
}

TEST_F(MainSceneZoom, ZoomInThenOutReturnsWithTheVisibleCentreInPlace)
{
    show(4000, 3000);
    // The view centre now lies over image point (500 + 1500, 400 + 1100) = (2000, 1500). A
    // doubling that holds it there must move x to 500 - 2 * 2000 = -3500.
    scene->setZoom(QPointF(-1500, -1100), 1);
    const QPointF pos = item()->pos();
    const QPointF centre = item()->mapFromScene(QPointF(500, 400));
    scene->zoomIn(false);
    EXPECT_DOUBLE_EQ(item()->scale(), 2);
    EXPECT_NEAR(item()->mapFromScene(QPointF(500, 400)).x(), centre.x(), 1e-9);
    scene->zoomOut(false);
    EXPECT_DOUBLE_EQ(item()->scale(), 1);
    EXPECT_NEAR(item()->pos().x(), pos.x(), 1e-9);
    EXPECT_NEAR(item()->pos().y(), pos.y(), 1e-9);
}

TEST_F(MainSceneZoom, OneToOneCentresFirstThenReturnsToThePannedPlaceAlsoAfterARestart)
{
    show(4000, 3000);
    const double one = scene->oneToOne();
    // No one-to-one place has been remembered yet, so this first switch centres the image.
    scene->zoomToScale(false, one);
    // Centred: scene centre (500, 400) minus one x the image centre.
    EXPECT_DOUBLE_EQ(item()->pos().x(), 500 - one * 2000);
    EXPECT_DOUBLE_EQ(item()->pos().y(), 400 - one * 1500);
    // Stays inside the drag bounds at d = 1 and d = 2, so no clamping alters the value to be
    // remembered.
    scene->movePreviewTo(QPointF(-300, -200));
    scene->zoomFit();
    scene->zoomToScale(false, one);
    EXPECT_EQ(item()->pos(), QPointF(-300, -200));

    makeScene(QStringLiteral("test"));  // the old scene writes its memory
    show(4000, 3000);
    scene->zoomToScale(false, one);
    EXPECT_EQ(item()->pos(), QPointF(-300, -200));
}

TEST_F(MainSceneZoom, FitModeHasNoViewCentreAndIgnoresRecentring)
{
    show(4000, 3000);
    // A zero point stands for "no centre" while the image is fitted.
    EXPECT_EQ(scene->viewCenter(), QPointF(0, 0));
    const QPointF pos = item()->pos();
    scene->recenterView(10, 10);
    EXPECT_EQ(item()->pos(), pos);
}

TEST_F(MainSceneZoom, AZoomBeyondTheLimitsLeavesTheLastAcceptedPlacement)
{
    show(4000, 3000);
    scene->setZoom(QPointF(-1000, -1000), 40);
    const double before = item()->scale();
    // Attached after setZoom so that only the step from zoomIn is counted. The signal carries the
    // requested 80 even though the scale stays at 40.
    QSignalSpy steps(scene.get(), &MainScene::StepZoom);
    scene->zoomIn(false);  // 80 > 50: refused
    EXPECT_DOUBLE_EQ(item()->scale(), before);
    ASSERT_EQ(steps.count(), 1);
    EXPECT_DOUBLE_EQ(steps.first().first().toDouble(), 80);
}

TEST_F(MainSceneZoom, HalfWayThroughAnAnimationTheItemIsHalfWay)
{
    show(4000, 3000);
    scene->setZoom(QPointF(-1000, -1000), 1);
    scene->zoomBy(true, 2);
    // Sets the progress by hand, so no timer is involved. The scale runs linearly from 1 to 2: 1 +
    // 0.5 * (2 - 1) = 1.5.
    scene->setZoomAnimation(0.5);
    EXPECT_DOUBLE_EQ(item()->scale(), 1.5);
}

// A stored state must be finite and inside the limits; anything else fits.
TEST_F(MainSceneZoom, BadStoredZoomStatesFit)
{
    struct Stored {
        QVariant pos;
        QVariant scale;
    };
    // In order: an infinite position, a scale that is not a number, one above the limit of 50, one
    // below the lower limit, and text that does not convert.
    const QList<Stored> cases = {{QPointF(qInf(), 0), 1.0},     {QPointF(0, 0), qQNaN()},
                                 {QPointF(0, 0), 51.0},         {QPointF(0, 0), 0.001},
                                 {QPointF(0, 0), QStringLiteral("x")}};
    for (const Stored& c : cases) {
        {
            QSettings settings;
            settings.beginGroup(QStringLiteral("MainScene-stored"));
            settings.setValue(QStringLiteral("isInZoomFitMode"), false);
            settings.setValue(QStringLiteral("pos"), c.pos);
            settings.setValue(QStringLiteral("scale"), c.scale);
        }
        makeScene(QStringLiteral("stored"));
        show(4000, 3000);
        QCoreApplication::processEvents();
        EXPECT_TRUE(scene->isInZoomFitMode()) << c.scale.toString().toStdString();
        // The flag alone would not show that the stored placement was dropped; the scale must be
        // the fitted one too.
        EXPECT_DOUBLE_EQ(item()->scale(), 0.2375);
    }
    // A sound state is taken as it stands.
    {
        QSettings settings;
        settings.beginGroup(QStringLiteral("MainScene-stored"));
        settings.setValue(QStringLiteral("isInZoomFitMode"), false);
        settings.setValue(QStringLiteral("pos"), QPointF(-700, -600));
        settings.setValue(QStringLiteral("scale"), 1.0);
    }
    makeScene(QStringLiteral("stored"));
    show(4000, 3000);
    QCoreApplication::processEvents();
    EXPECT_FALSE(scene->isInZoomFitMode());
    EXPECT_DOUBLE_EQ(item()->scale(), 1.0);
    EXPECT_EQ(item()->pos(), QPointF(-700, -600));
}

TEST_F(MainSceneZoom, ReplacingAnItemKeepsTheRelativeCentreOutsideFit)
{
    show(4000, 3000);
    scene->setZoom(QPointF(-1500, -1100), 1);  // centre at image (2000, 1500): the middle
    scene->setMediaItem(image(2000, 1000), QPixmap());
    EXPECT_DOUBLE_EQ(item()->scale(), 1);
    // The relative centre (0.5, 0.5) becomes (1000, 500) in the new image. Probing one unit off
    // the centre with a tolerance of 1 accepts an x position of -500 as well as -501.
    EXPECT_NEAR(item()->mapFromScene(QPointF(499, 399)).x(), 1000, 1);
    EXPECT_NEAR(item()->mapFromScene(QPointF(499, 399)).y(), 500, 1);
}

TEST_F(MainSceneZoom, ClearingAnnouncesTheWholeImageAsFootprint)
{
    show(4000, 3000);
    QSignalSpy footprint(scene.get(), &MainScene::CurrentRectangleChanged);
    scene->clearMediaItem(false);
    ASSERT_EQ(footprint.count(), 1);
    EXPECT_EQ(footprint.first().first().toRectF(), QRectF(0, 0, 4000, 3000));
    EXPECT_FALSE(scene->isShowing());
}

TEST_F(MainSceneZoom, RedrawsMergeAndABatchWaitsFiftyMilliseconds)
{
    show(4000, 3000);
    paintOnce();
    QTest::qWait(100);  // the placement's geometry pass is over
    // Counted only after the wait, so submissions from the first paint and the placement stay out
    // of the sums below.
    const int before = server.submitted.size();
    server.cancelRequests(item());
    scene->triggerRedraw();
    scene->triggerRedraw();
    // Both triggers are still pending here, and the event loop turns them into one submission.
    QCoreApplication::processEvents();
    EXPECT_EQ(server.submitted.size(), before + 1);

    server.cancelRequests(item());
    QElapsedTimer clock;
    clock.start();
    scene->startBatch();
    scene->triggerRedraw();
    ASSERT_TRUE(waitFor([&] { return server.submitted.size() == before + 2; }));
    // The five milliseconds of slack allow for a timer that fires slightly early.
    EXPECT_GE(clock.elapsed(), 45);
}

}  // namespace
