/*
 * Tests a colour control whose bar opens a colour dialog and whose slider turns the hue, both
 * working on one colour. A colour pushed with SetValueWithKey is shown silently, while the slider,
 * the arrow keys and the dialog send it as "RGB: r g b " text in ValueChanged. Undo steps come
 * separately, when a dialog is accepted or SendUndoStep is called. Answers to the modal dialog
 * have to be set up before the click that opens it.
 */
#include "DynamicColorControl.h"

#include "ColorBar.h"
#include "FourCharCode.h"
#include "HueSlider.h"
#include "UiTestApplication.h"

#include <QColorDialog>
#include <QKeyEvent>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

namespace {

int const kInk = fourCharCode("BW1c");

QString textOf(const QSignalSpy& spy, int i)
{
    // ValueChanged carries the key first and the value second, so the text is argument 1.
    return spy.at(i).at(1).toString();
}

}  // namespace

TEST(DynamicColorControl, ShowsAPushedColourSilently)
{
    DynamicColorControl control(kInk, QStringLiteral("Ink"), QString(), 60);
    QSignalSpy values(&control, &ParameterControl::ValueChanged);
    control.SetValueWithKey(kInk, QStringLiteral("RGB: 255 132 0 "));
    EXPECT_EQ(control.color(), QColor(255, 132, 0));
    // Hue 60 x 132 / 255 = 31; the strip stays at full saturation and value.
    EXPECT_EQ(control.hueSlider()->value(), 31);
    // A column of the strip is a hue in degrees: 0 is red and 120 is green, whatever colour is
    // shown.
    EXPECT_EQ(control.hueSlider()->hueImage().pixelColor(0, 0), QColor(255, 0, 0));
    EXPECT_EQ(control.hueSlider()->hueImage().pixelColor(120, 0), QColor(0, 255, 0));

    // Unreadable: the grey 192 of a fresh colour, with no hue to show.
    control.SetValueWithKey(kInk, QString());
    EXPECT_EQ(control.color(), QColor(192, 192, 192));
    EXPECT_EQ(control.hueSlider()->value(), 0);
    EXPECT_EQ(control.hueSlider()->hueImage().pixelColor(200, 0), QColor(192, 192, 192));
    EXPECT_EQ(values.count(), 0);
}

TEST(DynamicColorControl, ArrowKeysStepTheHueRoundTheCircle)
{
    struct Case
    {
        int from;
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        int to;  // -1: not handled
    };
    // A plain arrow steps by 10, with Shift by 30 and with Alt by 2; Control is left to others.
    // The circle closes at 360, so 355 + 10 gives 5 and 5 - 10 gives 355. The keypad flag counts
    // as no modifier.
    const Case cases[] = {
        {100, Qt::Key_Right, Qt::ShiftModifier, 130}, {100, Qt::Key_Left, Qt::AltModifier, 98},
        {100, Qt::Key_Up, Qt::NoModifier, 110},        {100, Qt::Key_Right, Qt::ControlModifier, -1},
        {355, Qt::Key_Right, Qt::NoModifier, 5},       {5, Qt::Key_Down, Qt::KeypadModifier, 355},
        {100, Qt::Key_A, Qt::NoModifier, -1},
    };
    for (const Case& c : cases)
    {
        DynamicColorControl control(kInk, QString(), QString(), 0);
        // The colour needs some saturation, since a grey has no hue to step from. Saturation 200
        // and value 220 must come through the step unchanged.
        control.setColor(QColor::fromHsv(c.from, 200, 220));
        QSignalSpy values(&control, &ParameterControl::ValueChanged);
        QKeyEvent press(QEvent::KeyPress, c.key, c.modifiers);
        // The return value tells whether the key was used, so unhandled keys can go elsewhere.
        EXPECT_EQ(control.hueSlider()->handleArrowKey(&press), c.to != -1) << c.from << " " << c.key;
        if (c.to == -1)
        {
            EXPECT_EQ(values.count(), 0);
            continue;
        }
        ASSERT_EQ(values.count(), 1);
        EXPECT_EQ(textOf(values, 0), DynamicColorControl::colorText(QColor::fromHsv(c.to, 200, 220)));
        // The release is claimed too, but must not send the value a second time.
        QKeyEvent release(QEvent::KeyRelease, c.key, c.modifiers);
        EXPECT_TRUE(control.hueSlider()->handleArrowKey(&release));
        EXPECT_EQ(values.count(), 1);
    }
}

TEST(DynamicColorControl, TheDialogPreviewsLiveAndCancelGoesBack)
{
    DynamicColorControl control(kInk, QString(), QString(), 0);
    control.setColor(QColor(10, 20, 30));
    control.show();
    QSignalSpy values(&control, &ParameterControl::ValueChanged);
    QSignalSpy undo(&control, &DynamicColorControl::AddUndoStep);
    // Set up before the click, because the click does not return until the dialog has closed.
    UiTestApplication::answerNextModal<QColorDialog>([&control](QColorDialog* dialog) {
        dialog->setCurrentColor(QColor(200, 0, 0));
        dialog->setCurrentColor(QColor(0, 200, 0));
        // A second click while the dialog is open opens nothing more.
        QTest::mouseClick(control.colorBar(), Qt::LeftButton);
        dialog->reject();
    });
    QTest::mouseClick(control.colorBar(), Qt::LeftButton);
    // Two previews and then the old colour again on cancel. The listeners have already seen the
    // previews, so they need that third value to get back, and no undo step is due.
    ASSERT_EQ(values.count(), 3);
    EXPECT_EQ(textOf(values, 0), QStringLiteral("RGB: 200 0 0 "));
    EXPECT_EQ(textOf(values, 1), QStringLiteral("RGB: 0 200 0 "));
    EXPECT_EQ(textOf(values, 2), QStringLiteral("RGB: 10 20 30 "));
    EXPECT_EQ(undo.count(), 0);
    EXPECT_EQ(control.color(), QColor(10, 20, 30));

    UiTestApplication::answerNextModal<QColorDialog>([](QColorDialog* dialog) {
        dialog->setCurrentColor(QColor(0, 0, 250));
        dialog->accept();
    });
    QTest::mouseClick(control.colorBar(), Qt::LeftButton);
    // Just the last value is compared, so the number of previews before accepting is left open.
    EXPECT_EQ(textOf(values, values.count() - 1), QStringLiteral("RGB: 0 0 250 "));
    ASSERT_EQ(undo.count(), 1);
    EXPECT_EQ(undo.at(0).at(0).toString(), QStringLiteral("Split Toning;;Color Changed"));
}

TEST(DynamicColorControl, DraggingTurnsOnlyTheHueAndReleaseGivesTheKey)
{
    DynamicColorControl control(kInk, QString(), QString(), 0);
    control.setColor(QColor::fromHsv(40, 100, 150));
    QSignalSpy values(&control, &ParameterControl::ValueChanged);
    QSignalSpy undo(&control, &DynamicColorControl::AddUndoStep);
    // Moving the slider replaces the hue 40 by 200 and keeps saturation 100 and value 150.
    control.hueSlider()->setValue(200);
    ASSERT_EQ(values.count(), 1);
    EXPECT_EQ(textOf(values, 0), DynamicColorControl::colorText(QColor::fromHsv(200, 100, 150)));
    // Without an argument the undo step carries the control's key, where the accepted dialog sends
    // a text.
    control.SendUndoStep();
    ASSERT_EQ(undo.count(), 1);
    EXPECT_EQ(undo.at(0).at(0).toInt(), kInk);
}

TEST(DynamicColorControl, DisabledPaintsGrey)
{
    DynamicColorControl control(kInk, QString(), QString(), 0);
    control.setColor(QColor(255, 0, 0));
    control.resize(200, 30);
    control.show();
    // The bar and the slider are children, so disabling the control disables them as well.
    control.setEnabled(false);
    QImage const bar = control.colorBar()->grab().toImage();
    EXPECT_EQ(bar.pixelColor(0, 5), QColor(0x99, 0x99, 0x99));
    EXPECT_NE(bar.pixelColor(10, 7), QColor(255, 0, 0));
    ASSERT_FALSE(control.hueSlider()->isEnabled());
    QImage const strip = control.hueSlider()->grab().toImage();
    // Red has hue 0, so three quarters along the strip is well away from the slider's current
    // position.
    QColor const grey = strip.pixelColor(strip.width() * 3 / 4, strip.height() / 2);
    EXPECT_EQ(grey.red(), 0x66);
    EXPECT_EQ(grey.red(), grey.green());
    EXPECT_EQ(grey.red(), grey.blue());
}
