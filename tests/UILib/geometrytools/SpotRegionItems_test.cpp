// The spot region items in a real scene and view: clicks and drags as
// signals, the active look and marching, the visibility inputs, and the
// connector's box and its line left out inside both regions.
#include "SceneViewInput.h"
#include "SpotRegionConnector.h"
#include "SpotRegionGraphicsObject.h"
#include "UiGrab.h"

#include <QGraphicsScene>
#include <QGraphicsView>
#include <QPainter>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <cmath>

namespace {

QPainterPath circle(double radius)
{
    QPainterPath path;
    path.addEllipse(QPointF(0, 0), radius, radius);
    return path;
}

struct RegionScene
{
    QGraphicsScene scene;
    QGraphicsView view;
    SpotRegionGraphicsObject* region = new SpotRegionGraphicsObject(true);

    RegionScene()
    {
        scene.addItem(region);
        region->setPos(200, 150);
        region->setPath(circle(30));
        region->setIndex(4);
        showScene(view, scene, QSize(400, 300));
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&view));
    }
    QPoint at(const QPointF& scene) { return view.mapFromScene(scene); }
};

} // namespace

TEST(SpotRegionGraphicsObject, ClicksAndDragsBecomeSignalsOfItsLayer)
{
    RegionScene s;
    QSignalSpy clicked(s.region, &SpotRegionGraphicsObject::clicked);
    QSignalSpy begin(s.region, &SpotRegionGraphicsObject::moveBegin);
    QSignalSpy moves(s.region, &SpotRegionGraphicsObject::move);
    QSignalSpy end(s.region, &SpotRegionGraphicsObject::moveEnd);

    // An inactive region: a press and release in place is a click.
    QTest::mousePress(s.view.viewport(), Qt::LeftButton, {}, s.at(QPointF(205, 150)));
    QTest::mouseRelease(s.view.viewport(), Qt::LeftButton, {}, s.at(QPointF(205, 150)));
    ASSERT_EQ(clicked.count(), 1);
    EXPECT_EQ(clicked.at(0).at(0).toInt(), 4);
    EXPECT_EQ(begin.count() + moves.count() + end.count(), 0);

    // Active: the smallest move starts the drag, the release ends it.
    s.region->setActive(true);
    QTest::mousePress(s.view.viewport(), Qt::LeftButton, {}, s.at(QPointF(205, 150)));
    dragMove(s.view, QPointF(206, 150));
    EXPECT_EQ(begin.count(), 1);
    EXPECT_EQ(moves.count(), 1);
    // The drag begins where the press grabbed the region.
    EXPECT_EQ(begin.at(0).at(1).toPointF(), QPointF(205, 150));
    dragMove(s.view, QPointF(240, 160));
    QTest::mouseRelease(s.view.viewport(), Qt::LeftButton, {}, s.at(QPointF(240, 160)));
    ASSERT_EQ(end.count(), 1);
    EXPECT_EQ(end.at(0).at(1).toPointF(), QPointF(240, 160));
    EXPECT_EQ(clicked.count(), 1);

    // Not interactive: nothing at all.
    s.region->setInteractive(false);
    EXPECT_EQ(s.region->cursor().shape(), Qt::BlankCursor);
    QTest::mousePress(s.view.viewport(), Qt::LeftButton, {}, s.at(QPointF(205, 150)));
    QTest::mouseRelease(s.view.viewport(), Qt::LeftButton, {}, s.at(QPointF(205, 150)));
    EXPECT_EQ(clicked.count(), 1);
    EXPECT_EQ(begin.count(), 1);
}

TEST(SpotRegionGraphicsObject, TheActiveTargetIsWideAndOnlyAShownActiveRegionMarches)
{
    SpotRegionGraphicsObject target(true), source(false);
    for (SpotRegionGraphicsObject* region : {&target, &source}) {
        EXPECT_TRUE(region->boundingRect().contains(QRectF(-5, -5, 10, 10)));
        region->setActive(true);
        EXPECT_TRUE(region->isMarching());
    }
    EXPECT_EQ(target.outlinePenInUse().width(), 2);
    EXPECT_EQ(target.dashPenInUse().dashPattern(), QVector<qreal>({3, 3}));
    EXPECT_EQ(source.outlinePenInUse().width(), 1);
    EXPECT_EQ(source.dashPenInUse().dashPattern(), QVector<qreal>({6, 6}));

    // Either visibility input hides it and stops the march; shown again, it
    // marches again.
    source.setLayerShown(false);
    EXPECT_FALSE(source.isVisible());
    EXPECT_FALSE(source.isMarching());
    source.setLayerShown(true);
    EXPECT_TRUE(source.isMarching());
    target.setPolicyShown(false);
    EXPECT_FALSE(target.isMarching());
    target.setPolicyShown(true);
    target.setActive(false);
    EXPECT_FALSE(target.isMarching());
    EXPECT_TRUE(target.isVisible());

    // The dashes step back one unit at a time, forward for the picker.
    const double before = source.dashPenInUse().dashOffset();
    source.march();
    EXPECT_DOUBLE_EQ(source.dashPenInUse().dashOffset(), std::fmod(before + 11, 12));
    source.setMarchForward(true);
    source.march();
    EXPECT_DOUBLE_EQ(source.dashPenInUse().dashOffset(), std::fmod(before + 12, 12));
}

TEST(SpotRegionConnector, TheLineJoinsTheRegionsOutsideThem)
{
    QGraphicsScene scene;
    auto* source = new SpotRegionGraphicsObject(false);
    auto* target = new SpotRegionGraphicsObject(true);
    auto* line = new SpotRegionConnector;
    for (QGraphicsItem* item : std::initializer_list<QGraphicsItem*>{source, target, line})
        scene.addItem(item);
    source->setPos(100, 100);
    target->setPos(300, 100.5);
    source->setPath(circle(30));
    target->setPath(circle(30));

    // A null end changes nothing.
    line->setEnds(source, nullptr);
    EXPECT_FALSE(line->hasEnds());
    line->setEnds(source, target);
    EXPECT_EQ(line->pos(), QPointF(100, 100));
    EXPECT_EQ(line->endDelta(), QPointF(200, 0.5));
    // Half a pixel apart vertically: still two pixels of box.
    EXPECT_EQ(line->boundingRect(), QRectF(0, -1, 200, 2));
    EXPECT_FALSE(line->isVisible());
    line->setActiveShown(true);
    line->setPolicyShown(true);
    EXPECT_TRUE(line->isVisible());
    EXPECT_TRUE(line->drawnRegion().contains(QPoint(100, 0)));
    EXPECT_FALSE(line->drawnRegion().contains(QPoint(10, 0)));
    EXPECT_FALSE(line->drawnRegion().contains(QPoint(190, 0)));

    QImage picture(400, 200, QImage::Format_ARGB32);
    picture.fill(QColor(90, 90, 90));
    {
        QPainter painter(&picture);
        scene.render(&painter, QRectF(0, 0, 400, 200), QRectF(0, 0, 400, 200));
    }
    picture.save(UiGrab::keptPath(QStringLiteral("geometry-spot-connector")));
    const auto drawnAt = [&](int x, int y) { return picture.pixel(x, y) != qRgb(90, 90, 90); };
    bool between = false;
    for (int y = 99; y <= 101; ++y)
        between = between || drawnAt(200, y);
    EXPECT_TRUE(between);
    EXPECT_FALSE(drawnAt(110, 100));
    EXPECT_FALSE(drawnAt(290, 100));

    // Cleared ends hide it; a new path of an end reshapes the gap.
    target->setPath(circle(80));
    EXPECT_FALSE(line->drawnRegion().contains(QPoint(150, 0)));
    line->clearEnds();
    EXPECT_FALSE(line->isVisible());
    EXPECT_EQ(line->pos(), QPointF(0, 0));
}
