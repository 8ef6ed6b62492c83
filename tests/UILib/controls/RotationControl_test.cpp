// The rotation and inclination dials.
#include "InclinationCanvas.h"
#include "RotationControl.h"
#include "SliderEditBox.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCursor>
#include <QHBoxLayout>
#include <QSignalSpy>
#include <QTest>

namespace {

constexpr int kKey = 0x424B726F; // "BKro"

TEST(RotationControl, AnglesAreNormalisedForEachForm)
{
    // Full circle: modulo 360 keeping the sign. Quarter circle: 91..225 to
    // 90, 226..360 to 0 ((90 + 360) / 2 = 225).
    const struct
    {
        int value, maximum, expected;
    } cases[] = { { 360, 360, 0 }, { 400, 360, 40 }, { 720, 360, 0 }, { -30, 360, -30 }, { 359, 360, 359 },
                  { 90, 90, 90 },  { 91, 90, 90 },   { 225, 90, 90 }, { 226, 90, 0 },     { 360, 90, 0 },
                  { 45, 90, 45 } };
    // The pair is printed with a failure, since the line number is the same for each row.
    for (const auto& c : cases)
        EXPECT_EQ(RotationControl::normalizeAngle(c.value, c.maximum), c.expected) << c.value << " " << c.maximum;
}

TEST(RotationCanvas, TheAngleGrowsCounterClockwiseFromTheRight)
{
    const QPointF centre(27, 27);
    const struct
    {
        // Widget coordinates grow downwards, so the cursor at y 10 is above the centre and reads
        // 90. Straight right reads 360, not 0. The last row is 13 right and 1 up: about 4.4
        // degrees, given as the whole number 4.
        QPointF cursor;
        int angle;
    } cases[] = { { { 40, 27 }, 360 }, { { 27, 10 }, 90 }, { { 10, 27 }, 180 }, { { 27, 40 }, 270 },
                  { { 40, 26 }, 4 } };
    for (const auto& c : cases) {
        // Starts at a value that no row expects, so an angle left unwritten cannot pass.
        int angle = -1;
        ASSERT_TRUE(RotationCanvas::angleAt(centre, c.cursor, angle));
        EXPECT_EQ(angle, c.angle) << c.cursor.x() << "," << c.cursor.y();
    }
    int angle = -1;
    // At the centre itself there is no direction, so the call reports failure instead of an angle.
    EXPECT_FALSE(RotationCanvas::angleAt(centre, centre, angle));
}

TEST(RotationControl, PushesAreSilentAndADragIsOneUndoStepEvenWhenEndedByEscape)
{
    RotationControl control(kKey, QStringLiteral("Rotation"), QStringLiteral("Rotation of the aperture opening"),
                            false);
    QSignalSpy changed(&control, &ParameterControl::ValueChanged);
    QSignalSpy undo(&control, &RotationControl::AddUndoStep);
    control.SetValueWithKey(kKey, 720);
    EXPECT_EQ(control.canvas()->angle(), 0);
    control.SetValueWithKey(kKey, 400);
    EXPECT_EQ(control.editBox()->text(), QStringLiteral("40"));
    // A push under another key is ignored, and the 40 from the push before stays.
    control.SetValueWithKey(kKey + 1, 10);
    EXPECT_EQ(control.value(), 40);
    EXPECT_EQ(changed.count(), 0);

    // The canvas reports 360 for straight right: shown and reported as 0.
    emit control.canvas()->newRotation(360);
    EXPECT_EQ(control.canvas()->angle(), 0);
    ASSERT_EQ(changed.count(), 1);
    EXPECT_EQ(changed.at(0).at(1).toInt(), 0);

    control.show();
    QTest::mousePress(control.canvas(), Qt::LeftButton, Qt::NoModifier, QPoint(40, 27));
    EXPECT_TRUE(control.canvas()->isDragging());
    // Escape goes to the control, not to the canvas that took the press, and still ends the drag.
    QTest::keyClick(&control, Qt::Key_Escape);
    EXPECT_FALSE(control.canvas()->isDragging());
    // The count covers the whole test so far, so the rotation emitted above made no undo step;
    // only the finished drag did.
    EXPECT_EQ(undo.count(), 1);
    EXPECT_EQ(undo.at(0).at(0).toInt(), kKey);
    // A release anywhere ends the next drag the same way.
    QTest::mousePress(control.canvas(), Qt::LeftButton, Qt::NoModifier, QPoint(40, 27));
    QWidget elsewhere;
    elsewhere.show();
    // The release is delivered to another window and the canvas gets none of its own, so the drag
    // must not rely on the canvas's own release event.
    QTest::mouseRelease(&elsewhere, Qt::LeftButton);
    EXPECT_FALSE(control.canvas()->isDragging());
    EXPECT_EQ(undo.count(), 2);
}

TEST(RotationControl, TheInclinationFormSwingsBetweenLevelAndUpright)
{
    // The last argument picks the form: true gives the inclination canvas and the quarter circle.
    RotationControl control(kKey, QStringLiteral("Incline"), QString(), true);
    EXPECT_NE(qobject_cast<InclinationCanvas*>(control.canvas()), nullptr);
    QSignalSpy changed(&control, &ParameterControl::ValueChanged);
    // 180 lies in the part that goes to 90, and 300 in the part past 225 that goes to 0. Each
    // changes the value, so both are reported.
    emit control.canvas()->newRotation(180);
    emit control.canvas()->newRotation(300);
    ASSERT_EQ(changed.count(), 2);
    EXPECT_EQ(changed.at(0).at(1).toInt(), 90);
    EXPECT_EQ(changed.at(1).at(1).toInt(), 0);
    EXPECT_EQ(control.canvas()->angle(), 0);
    if (!qEnvironmentVariableIsEmpty("LV_SCREENSHOT_DIR")) {
        RotationControl dial(kKey, QStringLiteral("Rotation"), QString(), false);
        dial.SetValueWithKey(kKey, 30);
        control.SetValueWithKey(kKey, 60);
        QWidget both;
        auto* layout = new QHBoxLayout(&both);
        layout->addWidget(&dial);
        layout->addWidget(&control);
        both.setStyleSheet(QStringLiteral("background: #333333; color: #e0e0e0"));
        both.show();
        both.grab().save(qEnvironmentVariable("LV_SCREENSHOT_DIR") + QStringLiteral("/dials.png"));
        layout->removeWidget(&dial);
        layout->removeWidget(&control);
        // The layout made both dials children of the widget declared last, which is destroyed
        // first and would delete them although they live on the stack. Clearing the parent
        // prevents that; taking them out of the layout alone does not.
        dial.setParent(nullptr);
        control.setParent(nullptr);
    }
}

} // namespace
