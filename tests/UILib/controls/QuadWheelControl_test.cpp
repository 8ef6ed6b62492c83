// The circular four-handle range: the wheel's values, hits, wheel steps and
// grey overlay, and the control that applies the circular rules.
#include "QuadWheel.h"
#include "QuadWheelParameterControl.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QSignalSpy>
#include <QTest>
#include <QWheelEvent>

#include <cmath>

namespace {

using H = QuadValues::Handle;

TEST(QuadWheel, NormalisesHitsTheRingAndGreysWhatIsLeftOut)
{
    QuadWheel wheel;
    wheel.setPeriod(360);
    wheel.resize(202, 202); // centre (100, 100), radius 100.5
    QSignalSpy changed(&wheel, &QuadWheel::valueChanged);
    // Zero and the full period are the same point on the circle, so each side keeps one form of
    // it: Right reads 360 when given 0, Left reads 0 when given 360. Left 0 with Right 360 then
    // stands for the whole circle.
    wheel.setValue(H::Right, 0);
    EXPECT_EQ(wheel.value(H::Right), 360);
    wheel.setValue(H::Left, 360);
    EXPECT_EQ(wheel.value(H::Left), 0);
    EXPECT_EQ(changed.count(), 1); // Left already was 0
    // NaN compares unequal even to itself, so these two have to be checked with isnan rather than
    // EXPECT_EQ.
    EXPECT_TRUE(std::isnan(wheel.value(H::WholeRange)));
    EXPECT_TRUE(std::isnan(wheel.value(H::NoHandle)));
    wheel.setValue(H::RightFeather, 360);

    EXPECT_EQ(wheel.handleAt(QPointF(105, 100)), H::NoHandle); // within 10 of the centre
    EXPECT_EQ(wheel.handleAt(QPointF(100, 300)), H::NoHandle); // outside
    // Left 90 (up), Right 180 (left): the ray up at the rim is Left, the
    // lower right of the ring is on no handle.
    wheel.setValue(H::Left, 90);
    wheel.setValue(H::Right, 180);
    wheel.setValue(H::LeftFeather, 80);
    wheel.setValue(H::RightFeather, 190);
    // From the centre this point is 1 right and 90 up, about 89.4 degrees: 0.6 from Left at 90,
    // but over 9 from LeftFeather at 80.
    EXPECT_EQ(wheel.handleAt(QPointF(101, 10)), H::Left);
    // 60 right and 60 down is 315 degrees at a distance of about 85: inside the ring, but at least
    // 125 degrees from each of the four handles.
    EXPECT_EQ(wheel.handleAt(QPointF(160, 160)), H::WholeRange);

    // Drawn: the excluded quarter down-right is grey, the selected arc clear.
    wheel.grab();
    // The overlay is read after grab(), which makes the widget paint itself although it was never
    // shown.
    const QImage overlay = wheel.overlay().toImage();
    EXPECT_EQ(overlay.pixelColor(150, 150).alpha(), 192);
    EXPECT_EQ(overlay.pixelColor(40, 40).alpha(), 0);
    if (!qEnvironmentVariableIsEmpty("LV_SCREENSHOT_DIR")) {
        wheel.setBackgroundMode(1);
        wheel.grab().save(qEnvironmentVariable("LV_SCREENSHOT_DIR") + QStringLiteral("/quad-wheel.png"));
    }
}

// The handle lines are 3 pixels wide on any screen: 6 device pixels at a
// ratio of 2 (the suite runs again at that ratio).
TEST(QuadWheel, TheHandleLinesKeepTheirWidthAtEveryPixelRatio)
{
    QWidget window;
    window.resize(210, 210);
    // The window owns the wheel and deletes it, so the reference is good only as long as the
    // window.
    QuadWheel& wheel = *new QuadWheel(&window);
    wheel.setPeriod(360);
    wheel.resize(200, 200);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    wheel.setValue(H::Left, 90);
    wheel.setValue(H::Right, 180);
    // The feathers keep 30 degrees away so that their lines miss the scanned row: 50 pixels above
    // the centre, the line at 60 degrees runs about 29 pixels to the right of Left's.
    wheel.setValue(H::LeftFeather, 60);
    wheel.setValue(H::RightFeather, 210);
    wheel.grab();
    const QImage overlay = wheel.overlay().toImage();
    const qreal ratio = wheel.overlay().devicePixelRatio();
    // Halfway up from the centre, the Left line points straight up.
    const int y = overlay.height() / 4;
    const int middle = overlay.width() / 2;
    const auto white = [&](int x) {
        const QColor c = overlay.pixelColor(x, y);
        return c.alpha() > 200 && c.red() > 200 && c.green() > 200 && c.blue() > 200;
    };
    int from = middle;
    int to = middle;
    while (from > 0 && white(from - 1))
        --from;
    while (to < overlay.width() - 1 && white(to + 1))
        ++to;
    // If the middle pixel is not white, the loops may still have followed a line beside it; the
    // width then counts as 0 and fails the lower limit.
    const int width = white(middle) ? to - from + 1 : 0;
    // One logical pixel of tolerance either way: 2 to 4 device pixels at a ratio of 1, 4 to 8 at
    // 2.
    EXPECT_GE(width, qRound(2 * ratio)) << "ratio " << ratio;
    EXPECT_LE(width, qRound(4 * ratio)) << "ratio " << ratio;
}

TEST(QuadWheel, TwoNotchesMakeOneRequestOfTwoUnits)
{
    QWidget window;
    auto* wheel = new QuadWheel(&window);
    wheel->setPeriod(360);
    wheel->resize(202, 202);
    window.resize(210, 210);
    window.show();
    QSignalSpy requests(wheel, &QuadWheel::valueChangeRequested);
    Qt::KeyboardModifiers asked = Qt::NoModifier;
    QObject::connect(wheel, &QuadWheel::valueChangeRequested, wheel,
                     [&](QuadValues::Handle, double, Qt::KeyboardModifiers modifiers, bool) { asked = modifiers; });
    QTest::mouseMove(wheel, QPoint(160, 160));
    QTest::mousePress(wheel, Qt::LeftButton, Qt::NoModifier, QPoint(160, 160));
    QTest::mouseRelease(wheel, Qt::LeftButton, Qt::NoModifier, QPoint(160, 160));
    // Set by hand so that underMouse() is true wherever the real pointer stands.
    wheel->setAttribute(Qt::WA_UnderMouse);
    // Fixes the lines per notch for the whole application, so that the desktop's own setting
    // cannot change the result.
    QApplication::setWheelScrollLines(3);
    for (int notch = 0; notch < 2; ++notch) {
        QWheelEvent event(QPointF(160, 160), QPointF(wheel->mapToGlobal(QPoint(160, 160))), QPoint(), QPoint(0, 120),
                          Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(wheel, &event);
    }
    // The spy was attached before the click, so this shows two things: a click without movement
    // asks for nothing, and wheel turns are held back until the event loop runs.
    EXPECT_EQ(requests.count(), 0);
    QCoreApplication::processEvents();
    ASSERT_EQ(requests.count(), 1);
    // The whole range: asked for as Left plus 2, with Shift.
    EXPECT_EQ(requests.at(0).at(0).value<QuadValues::Handle>(), H::Left);
    EXPECT_DOUBLE_EQ(requests.at(0).at(1).toDouble(), 2.0);
    EXPECT_EQ(asked, Qt::ShiftModifier);
}

TEST(QuadWheelParameterControl, TheCircularRulesReachTheOwner)
{
    QuadWheelParameterControl control(QStringLiteral("Color Editor"), QStringLiteral("Hue"), QStringLiteral("Hue"),
                                      40, false, 360);
    QSignalSpy updates(&control, &QuadWheelParameterControl::updateValues);
    QSignalSpy undo(&control, &QuadWheelParameterControl::AddUndoStep);
    control.setValues({ 0, 0, 360, 360 });
    // The whole circle moved as a whole, or inverted, is no change.
    emit control.wheel()->valueChangeRequested(H::WholeRange, 40, Qt::NoModifier, true);
    control.invertRange();
    EXPECT_EQ(updates.count(), 0);
    // Values outside the circle are brought in by a whole period: -10 becomes 350, 370 becomes 10
    // and 380 becomes 20, while 10 stays.
    control.applyRange(-10, 10, 370, 380);
    ASSERT_EQ(updates.count(), 1);
    EXPECT_EQ(updates.last().at(0).value<QuadValues>(), (QuadValues { 350, 10, 10, 20 }));
    EXPECT_EQ(undo.last().at(0).toString(), QStringLiteral("Hue;;Changed"));
    emit control.wheel()->doubleClicked(H::NoHandle);
    EXPECT_EQ(updates.last().at(0).value<QuadValues>(), (QuadValues { 0, 0, 360, 360 }));
    EXPECT_EQ(undo.last().at(0).toString(), QStringLiteral("Hue;;Reset"));
    control.setValues({ 340, 350, 20, 30 });
    // Left goes from 350 to 10, which is 20 onward across zero. Its feather keeps its distance of
    // 10: 340 plus 20 is 360, stored as 0.
    control.applyValueChange(H::Left, 10, Qt::NoModifier);
    EXPECT_EQ(updates.last().at(0).value<QuadValues>(), (QuadValues { 0, 10, 20, 30 }));
    EXPECT_EQ(undo.last().at(0).toString(), QStringLiteral("Hue Range;;Changed"));
}

} // namespace

#include "QuadValueFields.h"
#include "QuadWheelDialog.h"

#include <QLineEdit>
#include <QSettings>
#include <QVBoxLayout>

namespace {

TEST(QuadWheelDialog, FieldsFollowTheWheelAskForStepsAndGoWithTheContent)
{
    // A size kept from an earlier run would otherwise still be in the settings when the dialog is
    // built.
    QSettings().remove(QStringLiteral("QuadWheelDialog"));
    auto* content = new QWidget;
    auto* layout = new QVBoxLayout(content);
    auto* wheel = new QuadWheel(content);
    wheel->setPeriod(360);
    layout->addWidget(wheel);
    wheel->setValue(H::Left, 30);
    auto dialog = std::make_unique<QuadWheelDialog>(8, content, nullptr, 360);
    QLineEdit* left = dialog->fields()->field(H::Left);
    EXPECT_EQ(left->text(), QStringLiteral("30.00"));
    wheel->setValue(H::Left, 45);
    EXPECT_EQ(left->text(), QStringLiteral("45.00"));
    QList<QPair<int, double> > asked;
    QObject::connect(dialog.get(), &QuadWheelDialog::valueChangeRequested,
                     [&](QuadValues::Handle handle, double value, Qt::KeyboardModifiers) { asked << qMakePair(int(handle), value); });
    dialog->show();
    // Shift steps by 10 and Alt by 0.1. Both start from 45, because the dialog only asks and
    // nothing here hands the answer back to the wheel: 55, then 44.9 rather than 54.9.
    QTest::keyClick(left, Qt::Key_Up, Qt::ShiftModifier);
    QTest::keyClick(left, Qt::Key_Down, Qt::AltModifier);
    ASSERT_EQ(asked.size(), 2);
    EXPECT_DOUBLE_EQ(asked.at(0).second, 55.0);
    EXPECT_NEAR(asked.at(1).second, 44.9, 1e-9);
    // Above the period is never taken: leaving shows the value again.
    left->selectAll();
    QTest::keyClicks(left, QStringLiteral("400"));
    // The event is sent directly, so the check does not depend on the window system giving or
    // taking the focus.
    QFocusEvent out(QEvent::FocusOut);
    QApplication::sendEvent(left, &out);
    EXPECT_EQ(left->text(), QStringLiteral("45.00"));
    EXPECT_EQ(asked.size(), 2);
    dialog->resize(300, 600);

    // From here the content has no parent and belongs to the caller, who deletes it at the end
    // together with the wheel inside it.
    QWidget* back = dialog->takeContent();
    EXPECT_EQ(back, content);
    EXPECT_EQ(back->parent(), nullptr);
    EXPECT_EQ(back->findChild<QLineEdit*>(), nullptr);
    // The wheel still changes; the dialog touches no field.
    wheel->setValue(H::Left, 90);
    dialog.reset();
    // Built without content, after the first dialog is gone: it comes up at the 300 by 600 the
    // first one was given, so the size travels through the settings.
    QuadWheelDialog again(8, nullptr, nullptr, 360);
    EXPECT_EQ(again.size(), QSize(300, 600));
    delete back;
}

} // namespace
