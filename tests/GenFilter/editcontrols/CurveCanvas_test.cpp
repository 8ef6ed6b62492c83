/*
 * Tests the tone curve canvas together with the ToneCurveData it edits, the CanvasBar strips and
 * the DoubleSpinBox. Mouse events are sent straight to the canvas; the tests then read the points
 * from the data and count the signals. CanvasBar::flipped is static and turns the canvas round, so
 * it is shared state between tests and has to be false before a test relies on unflipped
 * positions.
 */
#include "CurveCanvas.h"

#include "CanvasBar.h"
#include "DoubleSpinBox.h"
#include "ToneCurveData.h"

#include <QApplication>
#include <QImage>
#include <QMouseEvent>
#include <QSignalSpy>
#include <QTest>
#include <QWheelEvent>

#include <gtest/gtest.h>

namespace {

// A 210 x 210 canvas on a fresh identity curve, bars unflipped.
struct Canvas
{
    Canvas()
        : canvas(nullptr, false)
    {
        // The flag outlives a test, so a value left by an earlier one would mirror the positions
        // used here.
        CanvasBar::flipped = false;
        data.reset(-1);
        canvas.setData(&data);
        canvas.setFixedSize(210, 210);
        canvas.show();
    }

    // Mouse events with the held buttons set explicitly.
    void send(QEvent::Type type, QPoint p, Qt::MouseButtons held, Qt::MouseButton button = Qt::NoButton)
    {
        // sendEvent delivers at once and to this widget even when the point lies outside it, which
        // is how the drags off the canvas are made.
        QMouseEvent event(type, p, canvas.mapToGlobal(p), button, held, Qt::NoModifier);
        QApplication::sendEvent(&canvas, &event);
    }
    void press(QPoint p) { send(QEvent::MouseButtonPress, p, Qt::LeftButton, Qt::LeftButton); }
    void drag(QPoint p) { send(QEvent::MouseMove, p, Qt::LeftButton); }
    // On a release the button that went up is no longer among the held ones, hence NoButton for
    // held.
    void release(QPoint p) { send(QEvent::MouseButtonRelease, p, Qt::NoButton, Qt::LeftButton); }

    // Declared before the canvas, so the canvas, which was given a pointer to it, is destroyed
    // first.
    ToneCurveData data;
    CurveCanvas canvas;
};

QColor pixel(QWidget& widget, int x, int y)
{
    return widget.grab().toImage().pixelColor(x, y);
}

}  // namespace

TEST(CurveCanvas, DrawsItsCornersAndGrid)
{
    Canvas c;
    // Drawing keeps a margin of 2 pixels, so 0 and 1 land on 2 and 210 - 2 = 208. Outputs grow
    // upwards while widget y grows downwards.
    EXPECT_EQ(c.canvas.toWidget(0.0f, 0.0f), QPoint(2, 208));
    EXPECT_EQ(c.canvas.toWidget(1.0f, 1.0f), QPoint(208, 2));
    QImage const image = c.canvas.grab().toImage();
    // a = b = (210 - 4) / 4 = 51: the first grid cell's lines at 52 and 53.
    EXPECT_EQ(image.pixelColor(52, 30), QColor(0x48, 0x48, 0x48));
    EXPECT_EQ(image.pixelColor(2, 30), QColor(0x48, 0x48, 0x48));
    EXPECT_EQ(image.pixelColor(30, 40), QColor(57, 57, 57));
    EXPECT_EQ(image.pixelColor(0, 0), QColor(Qt::black));
    // The identity curve crosses the middle in white: (0.5, 0.5) -> (105, 105).
    EXPECT_GT(image.pixelColor(105, 105).lightness(), 200);

    // Setting the flag is enough to turn both axes round; the next toWidget call already follows
    // it.
    CanvasBar::flipped = true;
    EXPECT_EQ(c.canvas.toWidget(0.0f, 0.0f), QPoint(208, 2));
    EXPECT_EQ(c.canvas.toWidget(1.0f, 1.0f), QPoint(2, 208));
    CanvasBar::flipped = false;
}

TEST(CurveCanvas, ClickAddsAndDragOffRemovesAMiddlePoint)
{
    Canvas c;
    QSignalSpy changed(&c.canvas, &CurveCanvas::curveChanged);
    QSignalSpy undo(&c.canvas, &CurveCanvas::AddUndoStep);
    // (105, 42) is 10 or more pixels from both ends in the hit placement, so a
    // point (0.5, 0.8) is added.
    c.press(QPoint(105, 42));
    // Hit placement uses the full 210 pixels without the drawing margin: 105 / 210 = 0.5 and 1 -
    // 42 / 210 = 0.8.
    ASSERT_EQ(c.data.points[0].size(), 3u);
    EXPECT_EQ(c.data.points[0].at(0.5f), 0.8f);
    EXPECT_TRUE(c.data.isSelected(0, 0.5f));
    EXPECT_EQ(changed.count(), 1);

    c.drag(QPoint(250, 42));  // off the canvas: removed at once
    EXPECT_EQ(c.data.points[0].size(), 2u);
    c.drag(QPoint(63, 105));  // back: under the pointer again, (0.3, 0.5)
    ASSERT_EQ(c.data.points[0].size(), 3u);
    EXPECT_EQ(c.data.points[0].at(0.3f), 0.5f);
    c.drag(QPoint(63, 300));
    // Released outside, the point stays removed. The press, the drags and the release together
    // make one undo step.
    c.release(QPoint(63, 300));
    EXPECT_EQ(c.data.points[0].size(), 2u);
    ASSERT_EQ(undo.count(), 1);
    EXPECT_EQ(undo.at(0).at(0).toString(), QStringLiteral("Tone Curve Change"));
}

TEST(CurveCanvas, PressGrabsTheNearerPointAndEndsStayInRange)
{
    Canvas c;
    c.data.setPoint(0, 0.5f, 0.5f);
    c.data.setPoint(0, 0.53f, 0.5f);
    // Hit placement: (105, 105) and (111.3, 105); a press at (109, 105) takes
    // the second.
    EXPECT_EQ(c.canvas.hitTest(QPoint(109, 105)), 0.53f);
    // At 107 the first point is 2 pixels away and the second 4.3, so the first is taken. The
    // result is the point's input, and -1 can stand for no hit because inputs lie between 0 and 1.
    EXPECT_EQ(c.canvas.hitTest(QPoint(107, 105)), 0.5f);
    EXPECT_EQ(c.canvas.hitTest(QPoint(105, 95)), -1.0f);  // exactly 10 away

    // The last point dragged beyond the canvas stays at (1, 1) and is kept.
    c.press(QPoint(209, 1));
    // The same drag would remove a middle point. An end point is held to the range instead, so the
    // two ends and the two middle points are still four.
    c.drag(QPoint(400, -200));
    c.release(QPoint(400, -200));
    EXPECT_EQ(c.data.points[0].rbegin()->first, 1.0f);
    EXPECT_EQ(c.data.points[0].rbegin()->second, 1.0f);
    EXPECT_EQ(c.data.points[0].size(), 4u);
}

TEST(CurveCanvas, NoTwentySixthPoint)
{
    Canvas c;
    // 23 middle points and the two ends make 25, the limit. The press below is far from all of
    // them, so it would otherwise add a point.
    for (int i = 1; i < 24; ++i)
        c.data.setPoint(0, float(i) / 24.0f, 0.5f);
    QSignalSpy changed(&c.canvas, &CurveCanvas::curveChanged);
    c.press(QPoint(100, 10));
    c.release(QPoint(100, 10));
    EXPECT_EQ(c.data.points[0].size(), 25u);
    EXPECT_EQ(changed.count(), 0);
}

TEST(CurveCanvas, TypedInputMovesAsideFromAnOccupiedOne)
{
    Canvas c;
    c.data.setPoint(0, 0.4f, 0.3f);
    c.data.setPoint(0, 0.6f, 0.7f);
    c.data.selectPoint(0, 0.6f);
    QSignalSpy moved(&c.canvas, &CurveCanvas::mouseMoved);
    // Typed values are percentages: 40 means 0.4, which another point holds, so the selected point
    // goes one percent further to 0.41 and keeps its output and its selection.
    c.canvas.changeInput(40.0);
    EXPECT_EQ(c.data.points[0].count(0.41f), 1u);
    EXPECT_EQ(c.data.points[0].at(0.41f), 0.7f);
    EXPECT_TRUE(c.data.isSelected(0, 0.41f));
    ASSERT_EQ(moved.count(), 1);
    EXPECT_EQ(moved.at(0).at(0).toFloat(), 0.41f);  // the box shows the corrected value

    // The selection followed the point to 0.41, so the output goes there; 150 percent is held to
    // 1.0.
    c.canvas.changeOutput(150.0);
    EXPECT_EQ(c.data.points[0].at(0.41f), 1.0f);
}

TEST(CurveCanvas, DeleteRemovesOnlyWhenSomethingIsRemoved)
{
    Canvas c;
    QSignalSpy undo(&c.canvas, &CurveCanvas::AddUndoStep);
    QSignalSpy changed(&c.canvas, &CurveCanvas::curveChanged);
    // An end is selected on a curve of two points, the least it may have.
    c.data.selectPoint(0, 1.0f);
    c.canvas.deleteSelectedPoint();  // two points: nothing removed, nothing said
    EXPECT_EQ(c.data.points[0].size(), 2u);
    EXPECT_TRUE(c.data.isSelected(0, 1.0f));
    EXPECT_EQ(undo.count(), 0);
    EXPECT_EQ(changed.count(), 0);

    c.data.setPoint(0, 0.5f, 0.2f);
    c.data.selectPoint(0, 0.5f);
    c.canvas.deleteSelectedPoint();
    EXPECT_EQ(c.data.points[0].size(), 2u);
    EXPECT_EQ(changed.count(), 1);
    ASSERT_EQ(undo.count(), 1);
    EXPECT_EQ(undo.at(0).at(0).toString(), QStringLiteral("Tone Curve Delete Point"));
}

TEST(CanvasBar, ClickFlipsAndTheInputBarRunsDarkToLight)
{
    CanvasBar bar;
    bar.resize(210, 7);
    QColor const left = pixel(bar, 3, 3);
    QColor const right = pixel(bar, 206, 3);
    EXPECT_LT(left.lightness(), 20);
    EXPECT_GT(right.lightness(), 235);
    EXPECT_EQ(pixel(bar, 0, 3), QColor(Qt::black));  // the frame
    QTest::mouseClick(&bar, Qt::LeftButton);
    EXPECT_TRUE(CanvasBar::flipped);
    EXPECT_GT(pixel(bar, 3, 3).lightness(), 235);
    // The constructor clears the static flag for all bars, which also undoes the click for the
    // tests that follow.
    CanvasBar other;  // a new bar starts unflipped again
    EXPECT_FALSE(CanvasBar::flipped);
}

TEST(DoubleSpinBox, ShiftStepsByTenAndTheWheelDoesNothing)
{
    DoubleSpinBox box;
    box.setRange(-1, 100);
    box.setValue(20);
    box.show();
    QTest::keyClick(&box, Qt::Key_Up, Qt::ShiftModifier);
    EXPECT_EQ(box.value(), 30.0);
    QTest::keyClick(&box, Qt::Key_Down);
    EXPECT_EQ(box.value(), 29.0);
    // An angle delta of 120 is one notch of a common mouse wheel, which a stock spin box would
    // turn into a step.
    QWheelEvent wheel(QPointF(5, 5), box.mapToGlobal(QPoint(5, 5)), QPoint(), QPoint(0, 120), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(&box, &wheel);
    EXPECT_EQ(box.value(), 29.0);
}
