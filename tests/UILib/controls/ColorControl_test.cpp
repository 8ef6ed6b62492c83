// The colour control: its menu choices, the swatch dialog and the screen
// eyedropper, which reads the colour under the pointer or picks nothing.
#include "BFColorDialog.h"
#include "ColorControl.h"
#include "ColorControlSwatch.h"
#include "ColorHistory.h"
#include "RecordingWindowServices.h"
#include "SharedSettings.h"
#include "UiInput.h"

#include <gtest/gtest.h>

#include <memory>

#include <QAction>
#include <QApplication>
#include <QCursor>
#include <QMenu>
#include <QMouseEvent>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QToolButton>

namespace {

constexpr int kDye = 0x43466431; // "CFd1"

QAction* entry(ColorControl& control, const QString& text)
{
    for (QAction* action : control.menu()->actions())
        if (action->text() == text)
            return action;
    return nullptr;
}

void releaseMouse()
{
    QMouseEvent release(QEvent::MouseButtonRelease, QPointF(1, 1), Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(qApp, &release);
}

TEST(ColorControl, MenuChoicesReportTheColourTextAndOnlyPicksReachTheHistory)
{
    ColorControl control(kDye, QStringLiteral("Dye Color 1:"), QString(), true);
    QSignalSpy changed(&control, &ParameterControl::ValueChanged);
    QSignalSpy undo(&control, &ColorControl::AddUndoStep);
    control.SetValueWithKey(kDye, QStringLiteral("RGB: 255 0 0 "));
    EXPECT_EQ(control.swatch()->color().toQColor(), QColor(255, 0, 0));
    control.SetValueWithKey(kDye, QString());
    EXPECT_EQ(control.swatch()->color().toQColor(), QColor(192, 192, 192));
    EXPECT_EQ(changed.count(), 0);
    const QColor firstBefore = ColorHistory().at(0).toQColor();
    entry(control, QStringLiteral("White"))->trigger();
    ASSERT_EQ(changed.count(), 1);
    EXPECT_EQ(changed.at(0).at(1).toString(), QStringLiteral("RGB: 255 255 255 "));
    ASSERT_EQ(undo.count(), 1);
    EXPECT_EQ(undo.at(0).at(0).toString(), QString());
    EXPECT_EQ(ColorHistory().at(0).toQColor(), firstBefore);
    EXPECT_NE(entry(control, QStringLiteral("History 5")), nullptr);
    ColorControl plain(kDye, QString(), QString(), false);
    EXPECT_EQ(entry(plain, QStringLiteral("Eyedropper")), nullptr);

    // A colour accepted in the swatch's dialog goes first in the history,
    // shared with the other control.
    control.swatch()->setChooser([](QWidget*, QColor& colour) {
        colour = QColor(10, 200, 30);
        return true;
    });
    control.swatch()->pickColor();
    EXPECT_EQ(ColorHistory().at(0).toQColor(), QColor(10, 200, 30));
    EXPECT_EQ(ColorHistory().at(1).toQColor(), firstBefore);
    plain.buildMenu();
    EXPECT_EQ(entry(plain, QStringLiteral("History 0"))->icon().pixmap(16, 16).toImage().pixelColor(8, 8),
              QColor(10, 200, 30));
}

TEST(ColorControl, TheEyedropperReadsTheScreenUnderThePointerOrPicksNothing)
{
    // A window of a known colour; the offscreen screen composes the
    // program's windows. It finds the window under a grab by the window's
    // widget geometry but reads device pixels, so at a ratio of 2 the point
    // read lies twice as far out: the window covers both. For the same
    // reason it fails the readability check at the centre of a window
    // there, so the check (tested on its own below) is answered here.
    ColorControl::setScreenProbe([] { return true; });
    const std::shared_ptr<void> probeBack(nullptr, [](void*) { ColorControl::setScreenProbe(nullptr); });
    QWidget target;
    target.setStyleSheet(QStringLiteral("background: rgb(40, 90, 160)"));
    target.setAttribute(Qt::WA_StyledBackground);
    target.setGeometry(100, 100, 180, 180);
    target.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&target));
    ColorControl control(kDye, QStringLiteral("Dye"), QString(), true);
    QSignalSpy selected(&control, &ColorControl::colorSelected);
    QSignalSpy changed(&control, &ParameterControl::ValueChanged);

    QCursor::setPos(130, 130);
    ASSERT_EQ(QCursor::pos(), QPoint(130, 130));
    const std::optional<QRgb> under = ColorControl::screenColorAt(130, 130);
    ASSERT_TRUE(under.has_value());
    EXPECT_EQ(QColor(*under), QColor(40, 90, 160));

    entry(control, QStringLiteral("Eyedropper"))->trigger();
    ASSERT_TRUE(control.isPicking());
    EXPECT_NE(QApplication::overrideCursor(), nullptr);
    releaseMouse();
    EXPECT_FALSE(control.isPicking());
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    ASSERT_EQ(selected.count(), 1);
    EXPECT_EQ(QColor(selected.at(0).at(0).value<QRgb>()), QColor(40, 90, 160));
    EXPECT_EQ(ColorHistory().at(0).toQColor(), QColor(40, 90, 160));

    // Off every screen there is no colour: nothing applied or remembered.
    const int changes = changed.count();
    QCursor::setPos(-5000, -5000);
    entry(control, QStringLiteral("Eyedropper"))->trigger();
    releaseMouse();
    EXPECT_FALSE(control.isPicking());
    EXPECT_EQ(changed.count(), changes);
    EXPECT_EQ(ColorHistory().at(0).toQColor(), QColor(40, 90, 160));
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);

    // Escape ends a pick without a colour; so does the control's end.
    entry(control, QStringLiteral("Eyedropper"))->trigger();
    QTest::keyClick(&target, Qt::Key_Escape);
    EXPECT_FALSE(control.isPicking());
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    EXPECT_EQ(changed.count(), changes);
    {
        ColorControl leaving(kDye, QString(), QString(), true);
        entry(leaving, QStringLiteral("Eyedropper"))->trigger();
    }
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

// While the eyedropper runs a press is a pick, on a button too: a gear
// button that opens its menu on a press does not open it.
TEST(ColorControl, APressOnAnotherButtonWhileTheEyedropperRunsIsSwallowed)
{
    ColorControl::setScreenProbe([] { return true; });
    const std::shared_ptr<void> probeBack(nullptr, [](void*) { ColorControl::setScreenProbe(nullptr); });
    QToolButton gear;
    QMenu gearMenu;
    gearMenu.addAction(QStringLiteral("Settings"));
    gear.setMenu(&gearMenu);
    gear.setPopupMode(QToolButton::InstantPopup);
    gear.setGeometry(100, 100, 40, 40);
    gear.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&gear));
    ColorControl control(kDye, QStringLiteral("Dye"), QString(), true);
    entry(control, QStringLiteral("Eyedropper"))->trigger();
    ASSERT_TRUE(control.isPicking());
    bool opened = false;
    QObject::connect(&gearMenu, &QMenu::aboutToShow, [&] {
        opened = true;
        QTimer::singleShot(0, &gearMenu, &QMenu::close);
    });
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(20, 20), gear.mapToGlobal(QPoint(20, 20)), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&gear, &press);
    EXPECT_FALSE(opened);
    releaseMouse();
    EXPECT_FALSE(control.isPicking());
}

TEST(ColorControl, TheSwatchOpensTheProgramsOwnDialogAndACancelChangesNothing)
{
    ColorControlSwatch swatch;
    swatch.setColor(BFColor(BFColor::RGB, 10, 20, 30));
    swatch.show();
    QSignalSpy picked(&swatch, &ColorControlSwatch::ColorPicked);
    // Answered from the dialog's own event loop: first a colour, then a
    // cancel.
    QTimer::singleShot(0, [&] {
        auto* dialog = qobject_cast<BFColorDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        dialog->setCurrentColor(QColor(200, 100, 50));
        dialog->accept();
    });
    UiInput::click(&swatch, QPoint(5, 5));
    ASSERT_EQ(picked.count(), 1);
    EXPECT_EQ(swatch.color().toQColor(), QColor(200, 100, 50));
    QTimer::singleShot(0, [] { QApplication::activeModalWidget()->close(); });
    UiInput::click(&swatch, QPoint(5, 5));
    EXPECT_EQ(picked.count(), 1);
    EXPECT_EQ(swatch.color().toQColor(), QColor(200, 100, 50));
}

TEST(ColorControl, WhereTheScreenCannotBeReadTheMenuOffersNoEyedropper)
{
    ColorControl::setScreenProbe([] { return false; });
    ColorControl control(kDye, QStringLiteral("Dye Color 1:"), QString(), true);
    EXPECT_EQ(entry(control, QStringLiteral("Eyedropper")), nullptr);
    EXPECT_NE(entry(control, QStringLiteral("White")), nullptr);
    ColorControl::setScreenProbe([] { return true; });
    control.buildMenu();
    EXPECT_NE(entry(control, QStringLiteral("Eyedropper")), nullptr);
    ColorControl::setScreenProbe(nullptr);
}

TEST(ColorHistory, StoredColoursOutOfRangeAreBroughtIntoIt)
{
    {
        SharedSettings settings;
        settings.beginGroup(QStringLiteral("ColorHistory"));
        settings.setValue(QStringLiteral("0"), QStringLiteral("RGB: 300 -4 20 "));
        settings.setValue(QStringLiteral("1"), QStringLiteral("Lab: 80 x 1 "));
        settings.setValue(QStringLiteral("2"), QStringLiteral("nonsense"));
    }
    const ColorHistory history;
    EXPECT_EQ(history.at(0).toString(), QStringLiteral("RGB: 255 0 20 "));
    EXPECT_EQ(history.at(2).toString(), BFColor().toString());
    SharedSettings().remove(QStringLiteral("ColorHistory"));
}

TEST(ColorHistory, SevenAdditionsLeaveTheNewestSixFirst)
{
    SharedSettings().remove(QStringLiteral("ColorHistory"));
    for (int i = 1; i <= 7; ++i)
        ColorHistory::addColorToHistory(BFColor(QColor(i * 10, 0, 0)));
    const QVector<BFColor> history = ColorHistory::loadColorHistory();
    ASSERT_EQ(history.size(), ColorHistory::kSize);
    for (int i = 0; i < ColorHistory::kSize; ++i)
        EXPECT_EQ(history.at(i).toQColor(), QColor((7 - i) * 10, 0, 0)) << i;
    SharedSettings().remove(QStringLiteral("ColorHistory"));
}

} // namespace
