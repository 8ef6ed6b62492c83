/*
 * Drives the tone curve control, its canvas, pop-out dialog and colour pick button as a user or
 * the window would, and checks what they report. A curve travels as a channel key with a text: an
 * edit goes out through ValueChanged, and SetValueWithKey puts such a text back into the control's
 * data. The key decides which curve is meant; in the data 0 is RGB, 1 red, 2 green and 3 blue.
 * Resets, loaded files and picked colours also send AddUndoStep, once for all four curves. The
 * spies keep calls in order, so many checks rest on a call's index as well as on the count.
 */
#include "ToneCurveControl.h"

#include "ColorPickButton.h"
#include "CurveCanvas.h"
#include "DoubleSpinBox.h"
#include "FourCharCode.h"
#include "IntSliderControl.h"
#include "LvMessageBox.h"
#include "PicklistWidget.h"
#include "ToneCurveDialog.h"
#include "UiTestApplication.h"

#include <QAction>
#include <QContextMenuEvent>
#include <QFile>
#include <QGraphicsScene>
#include <QGraphicsView>
#include <QMenu>
#include <QMouseEvent>
#include <QPixmap>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace {

int const kRgb = fourCharCode("CErg");
int const kRed = fourCharCode("CEre");
int const kGreen = fourCharCode("CEgr");
int const kBlue = fourCharCode("CEbl");

// Collects the first argument of each recorded ValueChanged, which is the key, in the order of
// emission. Comparing the result with a list therefore checks the number and the order of the
// reports too.
QList<int> keysOf(const QSignalSpy& spy)
{
    QList<int> keys;
    for (const QList<QVariant>& call : spy)
        keys << call.at(0).toInt();
    return keys;
}

// The point is in the widget's own coordinates. As in Qt's real events, held is the state after
// the event: the left button for a press or a drag, none for the release. A move names no button
// as its cause. sendEvent delivers at once, so callers can check the effect on their next line.
void sendMouse(QWidget* widget, QEvent::Type type, QPoint p, Qt::MouseButtons held)
{
    QMouseEvent event(type, p, widget->mapToGlobal(p), type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton,
                      held, Qt::NoModifier);
    QApplication::sendEvent(widget, &event);
}

}  // namespace

TEST(ToneCurveControl, ASliderReportsOnlyItsChannelAndComesBackTheSame)
{
    ToneCurveControl control(false);
    QSignalSpy values(&control, &ParameterControl::ValueChanged);
    QSignalSpy undo(&control, &ToneCurveControl::AddUndoStep);
    // The channel has to be chosen first, because a slider reports under the key of the channel
    // shown at that moment.
    control.setRedChannel();
    control.slider(0)->setValueQuietly(37);
    ASSERT_EQ(values.count(), 1);
    EXPECT_EQ(values.at(0).at(0).toInt(), kRed);
    QString const text = values.at(0).at(1).toString();
    // The 2 counts the curve's points. Four numbers follow, the second of which carries this
    // slider as 37 / 100 = 0.37, and then the points as x y pairs, here (0, 0) and (1, 1).
    EXPECT_EQ(text, QStringLiteral("RedCurve: 2 0 0.37 0 0 0 0 1 1"));

    // The value's round trip: 0.37 x 100 rounded half up shows 37 again.
    ToneCurveControl other(false);
    other.setRedChannel();
    other.SetValueWithKey(kRed, text);
    EXPECT_EQ(other.slider(0)->currentValue(), 37.0);
    EXPECT_EQ(other.data().contrast[1], 0.37f);

    control.SendUndoStep(QVariant(1));
    // A number that names no slider still sends a step, but with an invalid QVariant in place of a
    // text, hence two signals.
    control.SendUndoStep(QVariant(9));
    ASSERT_EQ(undo.count(), 2);
    EXPECT_EQ(undo.at(0).at(0).toString(), QStringLiteral("Tone Curve Shadows"));
    EXPECT_FALSE(undo.at(1).at(0).isValid());
}

TEST(ToneCurveControl, SetValueWithKeyIsIgnoredWhileDragging)
{
    // The window hands every reported value back to the controls of the key.
    ToneCurveControl control(false);
    // Both ends live in this thread, so the echo runs inside the emit, in the middle of the
    // canvas's own mouse handling. Without the guard under test the drag would lose its point at
    // the first report.
    QObject::connect(&control, &ParameterControl::ValueChanged, &control, &ToneCurveControl::SetValueWithKey);
    QSignalSpy values(&control, &ParameterControl::ValueChanged);
    control.show();
    CurveCanvas* canvas = control.canvas();
    sendMouse(canvas, QEvent::MouseButtonPress, QPoint(105, 42), Qt::LeftButton);
    sendMouse(canvas, QEvent::MouseMove, QPoint(84, 63), Qt::LeftButton);
    EXPECT_TRUE(canvas->isDragging());
    // Still selected, so the echo did not reset the channel under the drag.
    EXPECT_NE(control.data().selectedX[0], -1.0f);
    // Three points are the two ends and the one being held. The pushed text below has only two, so
    // a count of 3 after it shows that the push was dropped.
    EXPECT_EQ(control.data().points[0].size(), 3u);
    // Nor does a curve pushed from elsewhere while the point is held.
    control.SetValueWithKey(kRgb, QStringLiteral("RGBCurve: 2 0 0 0 0 0 0.5 1 1"));
    EXPECT_EQ(control.data().points[0].size(), 3u);
    EXPECT_NE(control.data().selectedX[0], -1.0f);
    sendMouse(canvas, QEvent::MouseButtonRelease, QPoint(84, 63), Qt::NoButton);
    // The same text is accepted once the button is up. Its first point is (0, 0.5), so the curve
    // now starts at half height.
    control.SetValueWithKey(kRgb, QStringLiteral("RGBCurve: 2 0 0 0 0 0 0.5 1 1"));
    EXPECT_EQ(control.data().points[0].begin()->second, 0.5f);
    ASSERT_GE(values.count(), 2);
    // The last report still has three points and so comes from the drag. Had the accepted push
    // been reported as well, a text with 2 points would stand here.
    EXPECT_TRUE(values.at(values.count() - 1).at(1).toString().startsWith(QStringLiteral("RGBCurve: 3 ")));
}

TEST(ToneCurveControl, AValueForTheCurrentChannelClearsTheSelection)
{
    ToneCurveControl control(false);
    control.data().setPoint(0, 0.5f, 0.5f);
    control.data().selectPoint(0, 0.5f);
    // Stands in for the canvas reporting the held point. It is what fills and enables the input
    // and output boxes, so that their later disabling means something.
    control.OnmouseMoved(0.5f, 0.5f, true, false);
    EXPECT_TRUE(control.inputSpin()->isEnabled());
    QSignalSpy values(&control, &ParameterControl::ValueChanged);
    control.SetValueWithKey(kRgb, QStringLiteral("RGBCurve: 3 0 0 0 0 0 0 0.25 0.5 1 1"));
    // -1 marks a channel with no selected point. It lies outside the curve's range of 0 to 1, so
    // it can't be mistaken for a real x.
    EXPECT_EQ(control.data().selectedX[0], -1.0f);
    EXPECT_EQ(control.inputSpin()->value(), -1.0);
    EXPECT_FALSE(control.inputSpin()->isEnabled());
    EXPECT_FALSE(control.outputSpin()->isEnabled());
    EXPECT_EQ(control.data().points[0].at(0.25f), 0.5f);
    EXPECT_EQ(values.count(), 0);
    // Keys of other controls change nothing.
    control.SetValueWithKey(fourCharCode("EXce"), QStringLiteral("RGBCurve: 2 0 0 0 0 0 0.5 1 1"));
    EXPECT_EQ(control.data().points[0].at(0.25f), 0.5f);
}

TEST(ToneCurveControl, ResetAndEyedroppersReportAllFourChannels)
{
    ToneCurveControl control(false);
    QSignalSpy values(&control, &ParameterControl::ValueChanged);
    QSignalSpy undo(&control, &ToneCurveControl::AddUndoStep);
    // One pick changes several curves, so the control reports all four and not just the channel on
    // show, with a single undo step for the lot.
    control.setColor(1, qRgb(0, 0, 0));
    EXPECT_EQ(keysOf(values), (QList<int>{kRgb, kRed, kGreen, kBlue}));
    // Level 1 moves the upper end of the curve to the picked value. Black would put it at x = 0,
    // on top of the lower end; it stops at 0.05 instead, which keeps the two points apart.
    EXPECT_EQ(values.at(1).at(1).toString(), QStringLiteral("RedCurve: 2 0 0 0 0 0 0 0.05 1"));
    control.Reset();
    EXPECT_EQ(values.count(), 8);
    // Calls 0 to 3 belong to the pick and 4 to 7 to the reset, so 5 is red again, now back at the
    // straight line from (0, 0) to (1, 1).
    EXPECT_EQ(values.at(5).at(1).toString(), QStringLiteral("RedCurve: 2 0 0 0 0 0 0 1 1"));
    ASSERT_EQ(undo.count(), 2);
    EXPECT_EQ(undo.at(0).at(0).toString(), QStringLiteral("Tone Curve Set Color"));
    EXPECT_EQ(undo.at(1).at(0).toString(), QStringLiteral("Tone Curve Reset"));
}

TEST(ToneCurveControl, ARightClickOnTheCurveOffersResetLoadAndSave)
{
    ToneCurveControl control(false);
    control.resize(260, 420);
    control.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&control));
    control.data().setPoint(0, 0.5f, 0.7f);
    CurveCanvas* canvas = control.canvas();
    const QPoint at = canvas->rect().center();
    QContextMenuEvent click(QContextMenuEvent::Mouse, at, canvas->mapToGlobal(at));
    QCoreApplication::sendEvent(canvas, &click);
    QMenu* menu = control.curveMenu();
    // The menu may appear only after the event has been handled, so the event loop is run until it
    // is visible, for at most two seconds.
    ASSERT_TRUE(QTest::qWaitFor([menu] { return menu->isVisible(); }, 2000));
    QStringList entries;
    for (QAction* action : menu->actions())
        if (!action->isSeparator())
            entries << action->text();
    EXPECT_EQ(entries, (QStringList { "Reset Curve", "Load Curve...", "Save Curve..." }));
    QSignalSpy values(&control, &ParameterControl::ValueChanged);
    QSignalSpy undo(&control, &ToneCurveControl::AddUndoStep);
    // Triggering the action does the work but doesn't close the menu. It is hidden by hand below,
    // as the last check needs to start from a closed menu.
    menu->actions().first()->trigger();
    menu->hide();
    EXPECT_EQ(keysOf(values), (QList<int> { kRgb, kRed, kGreen, kBlue }));
    EXPECT_EQ(values.at(0).at(1).toString(), QStringLiteral("RGBCurve: 2 0 0 0 0 0 0 1 1"));
    ASSERT_EQ(undo.count(), 1);
    EXPECT_EQ(undo.at(0).at(0).toString(), QStringLiteral("Tone Curve Reset"));
    // Below the curve, over the sliders, no menu comes.
    const QPoint below = control.slider(3)->geometry().center();
    QContextMenuEvent onSlider(QContextMenuEvent::Mouse, below, control.mapToGlobal(below));
    QCoreApplication::sendEvent(&control, &onSlider);
    // Gives a menu that opens late the time to show up; checking at once could pass before it had
    // appeared.
    QTest::qWait(50);
    EXPECT_FALSE(menu->isVisible());
}

TEST(ToneCurveControl, GrayVariant)
{
    ToneCurveControl control(true);
    ASSERT_EQ(control.channelPicker()->count(), 1);
    EXPECT_EQ(control.channelPicker()->itemText(0), QStringLiteral("Gray"));
    EXPECT_FALSE(control.eyedropper(0)->isEnabled());
    EXPECT_TRUE(control.eyedropper(-1)->isEnabled());
    control.setColor(-1, qRgb(255, 255, 255));
    // The mirror of the white pick: level -1 moves the lower end, and white would put it at x = 1.
    // It is held to 0.95, below the upper end. The red curve stays untouched in the gray variant.
    EXPECT_EQ(control.data().points[0].begin()->first, 0.95f);
    EXPECT_FALSE(control.data().isChannelModified(1));
    // The picker lists only Gray, yet a value under a colour key is still stored in its own curve,
    // so the data keeps all four.
    control.SetValueWithKey(kBlue, QStringLiteral("BlueCurve: 2 0 0 0 0 0 0.1 1 1"));
    EXPECT_EQ(control.data().points[3].begin()->second, 0.1f);
}

TEST(ToneCurveControl, CurveFiles)
{
    QTemporaryDir dir;
    ToneCurveControl control(false);
    control.data().setPoint(2, 0.5f, 0.25f);
    ASSERT_TRUE(control.saveToFile(dir.filePath(QStringLiteral("mine"))));
    ASSERT_TRUE(control.saveToFile(dir.filePath(QStringLiteral("LOUD.F1C"))));
    EXPECT_TRUE(QFile::exists(dir.filePath(QStringLiteral("mine.f1c"))));
    // An upper-case ending doesn't count as the file type, so .f1c is added after it.
    EXPECT_TRUE(QFile::exists(dir.filePath(QStringLiteral("LOUD.F1C.f1c"))));

    ToneCurveControl loader(false);
    QSignalSpy values(&loader, &ParameterControl::ValueChanged);
    QSignalSpy undo(&loader, &ToneCurveControl::AddUndoStep);
    ASSERT_TRUE(loader.loadFromFile(dir.filePath(QStringLiteral("mine.f1c"))));
    EXPECT_EQ(keysOf(values), (QList<int>{kRgb, kRed, kGreen, kBlue}));
    // Index 2 is green, the one curve that was changed, with its extra point (0.5, 0.25) between
    // the ends. Unchanged curves are in the file and reported as well.
    EXPECT_EQ(values.at(2).at(1).toString(), QStringLiteral("GreenCurve: 3 0 0 0 0 0 0 0.5 0.25 1 1"));
    ASSERT_EQ(undo.count(), 1);
    EXPECT_EQ(undo.at(0).at(0).toString(), QStringLiteral("Tone curve"));

    QFile broken(dir.filePath(QStringLiteral("broken.f1c")));
    ASSERT_TRUE(broken.open(QIODevice::WriteOnly));
    // The closing tag of tone_curve is left out on purpose. The first channel is complete and
    // readable, which makes it possible to see whether a file that fails later is applied in part.
    broken.write("<?xml version=\"1.0\"?><tone_curve><channel index=\"0\">RGBCurve: 2 0 0 0 0 0 0.5 1 1</channel>");
    broken.close();
    QString shown;
    // Has to be set up before the load, since the message box is modal and loadFromFile returns
    // only after it has been answered.
    UiTestApplication::answerNextModal<LvMessageBox>([&shown](LvMessageBox* box) {
        shown = box->text();
        box->accept();
    });
    EXPECT_FALSE(loader.loadFromFile(broken.fileName()));
    EXPECT_EQ(shown, QStringLiteral("Error while parsing XML"));
    EXPECT_EQ(loader.data().points[2].at(0.5f), 0.25f);
    // Still the four reports of the good file: a failed load keeps the earlier curves and reports
    // nothing.
    EXPECT_EQ(values.count(), 4);
}

TEST(ToneCurveControl, ClosingThePopOutPutsTheCurveBack)
{
    ToneCurveControl control(false);
    control.show();
    // The click returns with the dialog still open, so the dialog doesn't block the caller. The
    // canvas itself moves into it; there is no second copy to keep in step.
    control.expandButton()->click();
    ToneCurveDialog* dialog = control.popOutDialog();
    ASSERT_NE(dialog, nullptr);
    EXPECT_FALSE(control.isAncestorOf(control.canvas()));
    // Rejecting is how the dialog's own close ends too. The control has to take back the canvas,
    // its fixed size and the button's unchecked state together.
    dialog->reject();
    EXPECT_EQ(control.popOutDialog(), nullptr);
    EXPECT_FALSE(control.expandButton()->isChecked());
    EXPECT_TRUE(control.isAncestorOf(control.canvas()));
    EXPECT_EQ(control.canvas()->size(), QSize(210, 210));
}

TEST(ColorPickButton, APickEndsOnEscapeDeactivationAndDestruction)
{
    // QRgb is just another name for unsigned int. The spy looks up a signal's argument types by
    // name, so this one is registered before the spy on colorSelected is made.
    qRegisterMetaType<QRgb>("QRgb");
    ColorPickButton button(1);
    QSignalSpy original(&button, &ColorPickButton::ChangeShowOriginal);
    QSignalSpy picked(&button, &ColorPickButton::colorSelected);
    QWidget elsewhere;
    elsewhere.show();

    button.GetColor();
    ASSERT_NE(QApplication::overrideCursor(), nullptr);
    // Presses anywhere are swallowed while picking.
    QTest::mouseClick(&elsewhere, Qt::LeftButton);
    EXPECT_FALSE(button.isPicking());  // the release ended it, over no preview
    EXPECT_EQ(picked.count(), 0);
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);

    button.GetColor();
    // The key goes to another widget, so the button must be watching the whole application's
    // events and not only its own.
    QTest::keyClick(&elsewhere, Qt::Key_Escape);
    EXPECT_FALSE(button.isPicking());
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);

    button.GetColor();
    QEvent deactivate(QEvent::ApplicationDeactivate);
    QApplication::sendEvent(qApp, &deactivate);
    EXPECT_FALSE(button.isPicking());
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    EXPECT_EQ(original.count(), 6);  // on and off, three times

    {
        // The override cursor belongs to the application and outlives the button. Unless the
        // destructor ends the pick, the eyedropper cursor would stay on for every window.
        ColorPickButton going(-1);
        going.GetColor();
    }
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

TEST(ColorPickButton, PicksThePreviewsPixelAsProPhoto)
{
    QGraphicsScene scene;
    scene.setBackgroundBrush(QColor(255, 0, 0));
    QGraphicsView view(&scene);
    view.resize(100, 100);
    view.show();
    QRgb const picked = ColorPickButton::pickColor(&view, QPoint(50, 50));
    // sRGB red lies inside the wider ProPhoto gamut: less red, some green.
    EXPECT_LT(qRed(picked), 250);
    EXPECT_GT(qRed(picked), qGreen(picked));
    EXPECT_GT(qGreen(picked), qBlue(picked));
    EXPECT_EQ(qAlpha(picked), 255);
}

TEST(ToneCurveControl, EveryImageItNamesResolves)
{
    ToneCurveControl control(false);
    for (int level = -1; level <= 1; ++level)
        EXPECT_FALSE(control.eyedropper(level)->icon().isNull()) << level;
    EXPECT_FALSE(control.expandButton()->icon().isNull());
    // These images are loaded by name, as no getter of the control hands them out. A QPixmap whose
    // file isn't found is null, so a missing one is named in the failure.
    for (const char* cursor : {"res:eyedropper_black_16_normal.png", "res:eyedropper_gray_16_normal.png",
                               "res:eyedropper_white_16_normal.png", "res:expand-all-active.png",
                               "res:collapse-all-normal.png", "res:collapse-all-active.png"})
        EXPECT_FALSE(QPixmap(QLatin1String(cursor)).isNull()) << cursor;
}
