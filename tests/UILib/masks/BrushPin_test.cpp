// A layer pin's visibility and what pressing, dragging and clicking it say.
#include "BrushPin.h"

#include <QApplication>
#include <QGraphicsScene>
#include <QGraphicsView>
#include <QImage>
#include <QPainter>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// Puts one BrushPin of layer 2 into a shown scene and sends mouse events to the view's viewport,
// so they reach the pin the way a user's would. Signal spies then tell a click from a drag and
// show which positions are reported. The last test skips the view and calls the pin's paint
// directly on an image.
class BrushPinTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        scene.setSceneRect(0, 0, 300, 200);
        pin = new BrushPin;
        pin->setLayer(2);
        pin->setPos(100, 100);
        // The scene owns the pin from here on and deletes it, so the fixture keeps a plain
        // pointer.
        scene.addItem(pin);
        view.setScene(&scene);
        view.setFixedSize(300, 200);
        view.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    }

    // Sends a move with the left button held. Scene points must go through mapFromScene, as the
    // event carries viewport coordinates.
    void moveTo(QPointF scenePoint)
    {
        QMouseEvent move(QEvent::MouseMove, view.mapFromScene(scenePoint), Qt::NoButton, Qt::LeftButton,
                         Qt::NoModifier);
        QCoreApplication::sendEvent(view.viewport(), &move);
    }

    QGraphicsScene scene;
    QGraphicsView view;
    BrushPin* pin = nullptr;
};

} // namespace

TEST_F(BrushPinTest, NoPlaceMeansHidden)
{
    // The position (-1, -1) means no place and outweighs both flags set below. A real position is
    // then enough to show the pin, without setting the flags again.
    pin->setPos(-1, -1);
    pin->setShown(true);
    pin->setToolVisible(true);
    EXPECT_FALSE(pin->isVisible());
    pin->setPos(10, 10);
    EXPECT_TRUE(pin->isVisible());
    pin->setToolVisible(false);
    EXPECT_FALSE(pin->isVisible());
}

TEST_F(BrushPinTest, ClicksActivateDragsMoveAndTheGrabPointStaysUnderThePointer)
{
    QSignalSpy pressed(pin, &BrushPin::pressed);
    QSignalSpy activate(pin, &BrushPin::activateLayer);
    QSignalSpy moved(pin, &BrushPin::moveLayer);
    QSignalSpy committed(pin, &BrushPin::moveCommitLayer);
    // An inactive pin: a wobble under the drag distance is a click.
    QTest::mousePress(view.viewport(), Qt::LeftButton, Qt::NoModifier, view.mapFromScene(QPointF(100, 100)));
    // One pixel, well under Qt's usual drag distance, so the release still counts as a click and
    // no move is reported.
    moveTo(QPointF(101, 100));
    QTest::mouseRelease(view.viewport(), Qt::LeftButton, Qt::NoModifier, view.mapFromScene(QPointF(101, 100)));
    EXPECT_EQ(pressed.count(), 1);
    ASSERT_EQ(activate.count(), 1);
    EXPECT_EQ(activate.at(0).at(0).toInt(), 2);
    EXPECT_EQ(moved.count(), 0);

    // An active pin grabbed 5 px right of its centre moves at once.
    pin->setActive(true);
    QTest::mousePress(view.viewport(), Qt::LeftButton, Qt::NoModifier, view.mapFromScene(QPointF(105, 100)));
    // Pressed at (105, 100) with the pin at (100, 100), the grab offset is (5, 0). The pointer at
    // (125, 110) therefore gives a pin position of (120, 110).
    moveTo(QPointF(125, 110));
    QTest::mouseRelease(view.viewport(), Qt::LeftButton, Qt::NoModifier, view.mapFromScene(QPointF(125, 110)));
    ASSERT_EQ(moved.count(), 1);
    EXPECT_EQ(moved.at(0).at(1).toPointF(), QPointF(120, 110));
    ASSERT_EQ(committed.count(), 1);
    // The commit reports the pointer's own position, without taking off the grab offset.
    EXPECT_EQ(committed.at(0).at(1).toPointF(), QPointF(125, 110));
    // Still the one from the first click: dragging an active pin doesn't ask to activate it.
    EXPECT_EQ(activate.count(), 1);

    // The right button does nothing.
    QTest::mouseClick(view.viewport(), Qt::RightButton, Qt::NoModifier, view.mapFromScene(QPointF(100, 100)));
    // The two are the left presses above; the right click adds none.
    EXPECT_EQ(pressed.count(), 2);
}

// The pin is drawn from the two shared pictures: filled for the constraint
// being painted, an outline for the others.
TEST_F(BrushPinTest, ThePinIsThePictureOfItsState)
{
    for (const bool highlighted : {false, true}) {
        const QImage picture(highlighted ? QStringLiteral("res:brush-cursor.png") : QStringLiteral("res:brush-outline.png"));
        // Also stops the test if the picture didn't load, since an empty image has size 0 x 0.
        ASSERT_EQ(picture.size(), QSize(18, 18));
        pin->setHighlighted(highlighted);
        QImage drawn(18, 18, QImage::Format_ARGB32_Premultiplied);
        drawn.fill(Qt::transparent);
        QPainter painter(&drawn);
        // The pin paints around its own origin, so moving that to (9, 9) centres it in the 18 x 18
        // image.
        painter.translate(9, 9);
        // Called with neither option nor widget, so paint must not depend on them.
        pin->paint(&painter, nullptr, nullptr);
        painter.end();
        EXPECT_EQ(drawn, picture.convertToFormat(QImage::Format_ARGB32_Premultiplied)) << highlighted;
    }
}
