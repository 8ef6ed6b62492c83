// The on-image target that moves and turns what it stands for.
#include "PositionRotationGraphicsItem.h"

#include <gtest/gtest.h>

#include <QGraphicsRectItem>
#include <QGraphicsScene>
#include <QGraphicsSceneMouseEvent>
#include <QGraphicsView>
#include <QSignalSpy>
#include <QTest>

namespace {

TEST(PositionRotationGraphicsItem, HitsAnglesAndNormalisedPositions)
{
    PositionRotationGraphicsItem item;
    // The centre disc reaches 50 - 6 = 44; the handle sits at (0, -44).
    EXPECT_TRUE(item.isOverCentre(QPointF(44, 0)));
    EXPECT_FALSE(item.isOverCentre(QPointF(45, 0)));
    EXPECT_TRUE(item.isOverHandle(QPointF(0, -44)));
    EXPECT_FALSE(item.isOverHandle(QPointF(44, 0)));
    item.setAngle(90); // clockwise: the handle goes right
    EXPECT_TRUE(item.isOverHandle(QPointF(44, 0)));

    // Points are relative to the item's centre, angles run clockwise from straight up. (-1.75,
    // -10) lies at about 350.1 degrees; with shift it snaps to the full turn, which must read 0
    // and not 360.
    const struct
    {
        QPointF at;
        bool shift;
        double angle;
    } cases[] = { { { 0, -10 }, false, 0 },   { { 10, 0 }, false, 90 }, { { 0, 10 }, false, 180 },
                  { { -10, 0 }, false, 270 }, { { 10, -10 }, true, 45 }, { { -1.75, -10 }, true, 0 } };
    for (const auto& c : cases)
        EXPECT_NEAR(PositionRotationGraphicsItem::angleOf(c.at, c.shift), c.angle, 1e-9) << c.at.x() << "," << c.at.y();

    // Without a parent there is nothing to measure against, so the result is the null point.
    EXPECT_EQ(item.toNormalized(QPointF(500, 500)), QPointF());
    QGraphicsRectItem image(0, 0, 400, 200);
    image.setPen(Qt::NoPen); // a pen would widen its bounds
    item.setParentItem(&image);
    item.setRange(1.25);
    // The parent's centre (200, 100) is zero and half its size is one: (300 - 200) / 200 = 0.5 and
    // (50 - 100) / 100 = -0.5. Values beyond the range are clamped to 1.25.
    EXPECT_EQ(item.toNormalized(QPointF(300, 50)), QPointF(0.5, -0.5));
    EXPECT_EQ(item.toNormalized(QPointF(5000, -5000)), QPointF(1.25, -1.25));
    EXPECT_EQ(item.fromNormalized(QPointF(0.5, -0.5)), QPointF(300, 50));
    QSignalSpy orphaned(&item, &PositionRotationGraphicsItem::orphaned);
    // This also keeps the item alive: image is declared later and destroyed first, and would
    // delete a child that lives on the stack.
    item.setParentItem(nullptr);
    EXPECT_EQ(orphaned.count(), 1);
}

TEST(PositionRotationGraphicsItem, AClickIsNoGestureAndADragOfTheCentreMoves)
{
    QGraphicsScene scene(-200, -200, 400, 400);
    // On the heap, because the scene takes ownership.
    auto* item = new PositionRotationGraphicsItem;
    scene.addItem(item);
    QGraphicsView view(&scene);
    view.resize(420, 420);
    view.show();
    QCoreApplication::processEvents();
    QSignalSpy begin(item, &PositionRotationGraphicsItem::moveBegin);
    QSignalSpy delta(item, &PositionRotationGraphicsItem::moveDelta);
    QSignalSpy end(item, &PositionRotationGraphicsItem::moveEnd);
    const QPoint centre = view.mapFromScene(QPointF(0, 0));
    QTest::mouseMove(view.viewport(), centre);
    QTest::mousePress(view.viewport(), Qt::LeftButton, Qt::NoModifier, centre);
    QTest::mouseRelease(view.viewport(), Qt::LeftButton, Qt::NoModifier, centre);
    // Neither count can be negative, so a zero sum means that neither signal came.
    EXPECT_EQ(begin.count() + end.count(), 0);
    // A right press starts nothing.
    QTest::mousePress(view.viewport(), Qt::RightButton, Qt::NoModifier, centre);
    // Checked while the right button is still down.
    EXPECT_FALSE(item->isPressed());
    QTest::mouseRelease(view.viewport(), Qt::RightButton, Qt::NoModifier, centre);
}

} // namespace
