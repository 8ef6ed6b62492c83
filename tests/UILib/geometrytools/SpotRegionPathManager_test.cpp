// Spot outlines built in the background for a real spot-fix model: the
// radius rule, one outline per row, stale results dropped (a row changed
// twice, removed or reset meanwhile), deferral during drags, nothing left
// held once the pool is idle, and a manager destroyed with work in flight.
#include "SpotRegionPathManager.h"

#include "BackgroundComputation.h"
#include "BrushStroke.h"
#include "SpotFixModel.h"

#include <QSignalSpy>
#include <QTest>
#include <QThreadPool>

#include <gtest/gtest.h>

namespace {

const QSize kImage(600, 800);

SpotFixInfo spotAt(const QPointF& normalised, double size = 0.01, int feather = 0)
{
    BrushStroke stroke(QPolygonF({normalised}));
    stroke.setWidth(size);
    stroke.setFeathering(feather);
    SpotFixInfo spot;
    spot.setBrushStroke(stroke);
    return spot;
}

// Until the pool is idle and its finished steps have run.
void settle()
{
    BackgroundComputation::threadPool()->waitForDone(10000);
    for (int i = 0; i < 5; ++i) {
        QCoreApplication::processEvents();
        QTest::qWait(5);
    }
}

QPointF centreOf(const QPainterPath& path)
{
    return path.boundingRect().center();
}

} // namespace

TEST(SpotRegionPathManager, TheOutlineRadiusGrowsWithTheFeather)
{
    struct Case
    {
        double size;
        int feather;
        int radius;
    } const cases[] = {{0.01, 0, 6}, {0.01, 100, 10}, {0.01, 50, 8}, {0, 50, 0}, {-0.2, 0, 0}};
    for (const Case& c : cases)
        EXPECT_EQ(SpotRegionPathManager::outlineRadius(kImage, c.size, c.feather), c.radius) << c.feather;
}

TEST(SpotRegionPathManager, EveryRowGetsItsOutlineOnce)
{
    SpotFixModel model;
    model.appendOne(spotAt(QPointF(0.5, 0.5)));
    SpotRegionPathManager manager;
    QSignalSpy ready(&manager, &SpotRegionPathManager::pathReady);
    manager.setImageSize(kImage);
    manager.setModel(&model);
    model.appendOne(spotAt(QPointF(0.25, 0.25)));
    // Under load the second outline can arrive after the first settling.
    ASSERT_TRUE(QTest::qWaitFor([&] { return ready.count() >= 2; }, 10000));
    settle();
    ASSERT_EQ(ready.count(), 2);
    EXPECT_EQ(ready.at(0).at(0).toInt() + ready.at(1).at(0).toInt(), 1);
    EXPECT_NEAR(centreOf(manager.pathAt(0)).x(), 300, 1e-6);
    EXPECT_NEAR(centreOf(manager.pathAt(0)).y(), 400, 1e-6);
    EXPECT_NEAR(manager.pathAt(0).boundingRect().width(), 12, 1e-6);
    EXPECT_NEAR(centreOf(manager.pathAt(1)).x(), 150, 1e-6);
    EXPECT_TRUE(manager.pathAt(-1).isEmpty());
    EXPECT_TRUE(manager.pathAt(2).isEmpty());
    EXPECT_EQ(manager.heldResults(), 0);
}

TEST(SpotRegionPathManager, OnlyTheLastChangeOfARowIsDelivered)
{
    SpotFixModel model;
    model.appendOne(spotAt(QPointF(0.5, 0.5)));
    model.appendOne(spotAt(QPointF(0.1, 0.1)));
    SpotRegionPathManager manager;
    manager.setImageSize(kImage);
    manager.setModel(&model);
    settle();
    QSignalSpy ready(&manager, &SpotRegionPathManager::pathReady);
    model.setData(model.index(0, 0), QVariant::fromValue(spotAt(QPointF(0.2, 0.5))));
    model.setData(model.index(0, 0), QVariant::fromValue(spotAt(QPointF(0.8, 0.5))));
    settle();
    ASSERT_EQ(ready.count(), 1);
    EXPECT_EQ(ready.at(0).at(0).toInt(), 0);
    EXPECT_NEAR(centreOf(manager.pathAt(0)).x(), 480, 1e-6);

    // A row removed while its outline is made: nothing for it, nor for the
    // row that moves into its place.
    ready.clear();
    model.setData(model.index(0, 0), QVariant::fromValue(spotAt(QPointF(0.3, 0.3), 0.2, 80)));
    model.removeSpotFix(model.spotFixes().first().id());
    settle();
    EXPECT_EQ(ready.count(), 0);
    ASSERT_EQ(manager.rowCount(), 1);
    EXPECT_NEAR(centreOf(manager.pathAt(0)).x(), 60, 1e-6);
    EXPECT_EQ(manager.heldResults(), 0);
}

TEST(SpotRegionPathManager, DeferredChangesAreMadeOnceWhenResumed)
{
    SpotFixModel model;
    for (double x : {0.2, 0.4, 0.6})
        model.appendOne(spotAt(QPointF(x, 0.5)));
    SpotRegionPathManager manager;
    manager.setImageSize(kImage);
    manager.setModel(&model);
    settle();
    QSignalSpy ready(&manager, &SpotRegionPathManager::pathReady);
    manager.deferComputations();
    for (double x : {0.25, 0.3, 0.35})
        model.setData(model.index(1, 0), QVariant::fromValue(spotAt(QPointF(x, 0.5))));
    model.setData(model.index(2, 0), QVariant::fromValue(spotAt(QPointF(0.9, 0.5))));
    settle();
    EXPECT_EQ(ready.count(), 0);
    manager.resumeComputations();
    settle();
    ASSERT_EQ(ready.count(), 2);
    EXPECT_NEAR(centreOf(manager.pathAt(1)).x(), 210, 1e-6);
    EXPECT_NEAR(centreOf(manager.pathAt(2)).x(), 540, 1e-6);

    // A cancelled deferred row is simply no longer owed.
    ready.clear();
    manager.deferComputations();
    model.setData(model.index(0, 0), QVariant::fromValue(spotAt(QPointF(0.7, 0.7))));
    manager.cancelAt(0);
    manager.resumeComputations();
    settle();
    EXPECT_EQ(ready.count(), 0);
    EXPECT_EQ(manager.heldResults(), 0);
}

TEST(SpotRegionPathManager, AResetOrTheManagersEndDropsWorkInFlight)
{
    SpotFixModel model;
    SpotFixInfoList many;
    for (int i = 0; i < 40; ++i) {
        // Long strokes, so that some outlines are still being made.
        BrushStroke stroke;
        for (int k = 0; k < 200; ++k)
            stroke.addPoint(QPointF(0.1 + 0.004 * k, 0.5 + 0.2 * std::sin(k * 0.3 + i)));
        stroke.setWidth(0.05);
        stroke.setFeathering(50);
        SpotFixInfo spot;
        spot.setBrushStroke(stroke);
        many.append(spot);
    }
    model.setSpotFixes(many, true);
    {
        auto manager = std::make_unique<SpotRegionPathManager>();
        manager->setImageSize(kImage);
        manager->setModel(&model);
        manager.reset();
    }
    auto manager = std::make_unique<SpotRegionPathManager>();
    QSignalSpy ready(manager.get(), &SpotRegionPathManager::pathReady);
    manager->setImageSize(kImage);
    manager->setModel(&model);
    // A reset with outlines under way: none of the old ones arrives.
    model.setSpotFixes(SpotFixInfoList(), true);
    settle();
    EXPECT_EQ(ready.count(), 0);
    EXPECT_EQ(manager->rowCount(), 0);
    EXPECT_EQ(manager->heldResults(), 0);
}
