// The History panel in the assembled editing window over a real JPEG: each
// edit typed into the Basic panel adds a row, a click on an earlier row
// brings that state's picture and slider values back, resting on a row
// shows its state only while the hover preference is on (the layers panel
// holding its size meanwhile), and the panel's shortcuts step through the
// states in the window.
#include "BasicPanel.h"
#include "ControlPanel.h"
#include "FourCharCode.h"
#include "HistoryPanel.h"
#include "HistoryTableModel.h"
#include "HistoryTableView.h"
#include "LayersPanel.h"
#include "LumivaneWindow.h"
#include "MainGraphicsView.h"
#include "MainScene.h"
#include "MainView.h"
#include "MainWidget.h"
#include "NoticeTexts.h"
#include "NotificationManager.h"
#include "OneImageWindow.h"
#include "PanelMaster.h"
#include "PreviewItem.h"
#include "SharedSettings.h"
#include "SliderControl.h"
#include "SliderEditBox.h"
#include "UiGrab.h"
#include "WindowTestItems.h"

#include <QHeaderView>
#include <QMenu>
#include <QMenuBar>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

namespace {

constexpr int Exposure = fourCharCode("CFex");
const QString kHoverKey = QStringLiteral("FilterDialog/hoverWholePreviewEnabled");

class LumivaneWindowHistory : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { prepareForWindows(); }

    void SetUp() override
    {
        ASSERT_TRUE(s_.folder.isValid());
        // A mid grey, so that each exposure step shows in the picture.
        ASSERT_TRUE(s_.openJpeg(QStringLiteral("pier.jpg"), QStringLiteral("xc:#505050")));
        ASSERT_NE(history(), nullptr);
        history()->setExpanded(true, false);
        ASSERT_TRUE(waitForCondition([&] { return history()->isVisible() && !model()->isSuspended(); }, 5000));
    }

    void TearDown() override
    {
        waitForThumbnailRenders(s_.window.gridView(), 1);
        QTest::qWait(50);
        SharedSettings().remove(kHoverKey);
    }

    HistoryPanel* history() const { return s_.window.historyPanel(); }
    HistoryTableModel* model() const { return history()->model(); }
    HistoryTableView* list() const { return history()->view(); }
    double exposure() const { return s_.item->params().value(Exposure).toDouble(); }
    SliderControl* exposureSlider() const { return s_.window.basicPanel()->sliderForKey(Exposure); }
    PreviewItem* image() const { return s_.window.previewArea()->mainView()->scene()->previewItem(); }

    // The exposure typed into the Basic panel's field and committed with
    // Return, as a user edits it.
    void typeExposure(const QString& text)
    {
        BasicPanel* basic = s_.window.basicPanel();
        basic->setExpanded(true, false);
        typeIntoField(exposureSlider()->editBox(), text);
    }
    // The grey in the middle of the fitted preview once its render settles
    // near the expected one; -1 when no picture shows.
    int settledGrey(int expected) { return settledPreviewGrey(s_.window, expected); }
    QPoint rowCentre(int row) const { return list()->visualRect(model()->index(row, 0)).center(); }
    // Three states, newest first: exposure -1, 2 and 1 (an image opened
    // unedited has no state of its own before its first edit). The list has
    // grown to show them all.
    void makeThreeEdits()
    {
        for (const char* value : { "1", "2", "-1" })
            typeExposure(QLatin1String(value));
        ASSERT_DOUBLE_EQ(exposure(), -1.0);
        ASSERT_EQ(model()->rowCount(), 3);
        ASSERT_TRUE(waitForCondition([&] { return list()->viewport()->rect().contains(rowCentre(2)); }, 3000));
    }
    bool layersHoldTheirSize() const
    {
        QWidget* content = s_.window.layersPanel()->contentWidget();
        return content->minimumSize() == content->maximumSize();
    }

    OneImageWindow s_;
};

} // namespace

TEST_F(LumivaneWindowHistory, ThePanelStandsAtTheFootOfTheLeftDockOverTheWindowsModel)
{
    PanelMaster* panels = s_.window.findChild<PanelMaster*>();
    ASSERT_NE(panels, nullptr);
    EXPECT_EQ(panels->panel(QStringLiteral("History")), history());
    EXPECT_TRUE(panels->panelIdentifiers(DockBottomLeft, true).contains(QStringLiteral("History")));
    EXPECT_EQ(history()->displayName(), QStringLiteral("History"));
    // The stored preference, on unless the user turned it off.
    EXPECT_TRUE(history()->isHoverPreviewEnabled());
    EXPECT_EQ(model()->parent(), history());
}

TEST_F(LumivaneWindowHistory, EditsAddRowsAndAClickOnAnEarlierOneBringsItsPictureAndSlidersBack)
{
    const int opened = settledGrey(0x50);
    EXPECT_EQ(model()->rowCount(), 0);
    makeThreeEdits();
    if (HasFatalFailure())
        return;
    // Each typed exposure is a state of its own: name, change, value.
    EXPECT_EQ(model()->index(0, 0).data().toString(), QStringLiteral("Exposure"));
    EXPECT_EQ(model()->index(0, 2).data().toString(), QStringLiteral("-1.00"));
    EXPECT_EQ(model()->index(2, 2).data().toString(), QStringLiteral("1.00"));
    EXPECT_EQ(model()->currentRow(), 0);
    EXPECT_EQ(list()->selectionModel()->currentIndex().row(), 0);
    const int darkest = settledGrey(0x30);
    EXPECT_LT(darkest, opened - 15);

    // Back to exposure 2 with one click; the row above is greyed as undone.
    QTest::mouseClick(list()->viewport(), Qt::LeftButton, Qt::NoModifier, rowCentre(1));
    EXPECT_DOUBLE_EQ(exposure(), 2.0);
    EXPECT_EQ(model()->currentRow(), 1);
    EXPECT_EQ(list()->selectionModel()->currentIndex().row(), 1);
    EXPECT_TRUE(model()->index(0, 0).data(Qt::ForegroundRole).isValid());
    EXPECT_FALSE(model()->index(1, 0).data(Qt::ForegroundRole).isValid());
    EXPECT_DOUBLE_EQ(exposureSlider()->sliderValue(), 2.0);
    const int brightest = settledGrey(0xb0);
    EXPECT_GT(brightest, opened + 60);

    // The oldest state, then forward again to the newest.
    QTest::mouseClick(list()->viewport(), Qt::LeftButton, Qt::NoModifier, rowCentre(2));
    EXPECT_DOUBLE_EQ(exposure(), 1.0);
    EXPECT_DOUBLE_EQ(exposureSlider()->sliderValue(), 1.0);
    const int middle = settledGrey((opened + brightest) / 2);
    EXPECT_GT(middle, opened + 15);
    EXPECT_LT(middle, brightest - 15);
    QTest::mouseClick(list()->viewport(), Qt::LeftButton, Qt::NoModifier, rowCentre(0));
    EXPECT_DOUBLE_EQ(exposure(), -1.0);
    EXPECT_DOUBLE_EQ(exposureSlider()->sliderValue(), -1.0);
    EXPECT_NEAR(settledGrey(darkest), darkest, 6);

    // A new edit after going back replaces the states stepped back from.
    QTest::mouseClick(list()->viewport(), Qt::LeftButton, Qt::NoModifier, rowCentre(2));
    typeExposure(QStringLiteral("0.5"));
    EXPECT_EQ(model()->rowCount(), 2);
    EXPECT_EQ(model()->currentRow(), 0);
    EXPECT_EQ(model()->index(0, 2).data().toString(), QStringLiteral("0.50"));
    EXPECT_DOUBLE_EQ(exposure(), 0.5);
}

// The preference both ways, as the General preferences page announces it.
TEST_F(LumivaneWindowHistory, RestingOnARowShowsItsStateOnlyWhileTheHoverPreferenceIsOn)
{
    makeThreeEdits();
    if (HasFatalFailure())
        return;
    const int darkest = settledGrey(0x30);
    history()->setHoverDelay(100);
    for (const bool on : { false, true, false }) {
        SCOPED_TRACE(on ? "hover preview on" : "hover preview off");
        SharedSettings().setValue(kHoverKey, on);
        s_.window.onHoverPreviewChanged();
        EXPECT_EQ(history()->isHoverPreviewEnabled(), on);
        QSignalSpy hovering(history(), &HistoryPanel::hoveringPreviewChanged);

        QTest::mouseMove(list()->viewport(), rowCentre(1));
        QTest::qWait(400);
        // On: exposure 2 shows, uncommitted, and the layers panel keeps its
        // size; off: nothing changes.
        EXPECT_DOUBLE_EQ(exposure(), on ? 2.0 : -1.0);
        EXPECT_EQ(history()->isPreviewing(), on);
        EXPECT_EQ(layersHoldTheirSize(), on);
        EXPECT_EQ(hovering.count(), on ? 1 : 0);
        if (on) {
            EXPECT_GT(settledGrey(0xb0), darkest + 60);
        }
        // Leaving the list shows the real state again.
        QTest::mouseMove(s_.window.previewArea(), QPoint(20, 20));
        QTest::qWait(50);
        EXPECT_DOUBLE_EQ(exposure(), -1.0);
        EXPECT_EQ(model()->currentRow(), 0);
        EXPECT_FALSE(history()->isPreviewing());
        EXPECT_EQ(hovering.count(), on ? 2 : 0);
        EXPECT_TRUE(waitForCondition([&] { return !layersHoldTheirSize(); }, 2000));
        EXPECT_NEAR(settledGrey(darkest), darkest, 6);
    }
}

TEST_F(LumivaneWindowHistory, AClickOnAHoveredRowKeepsItsState)
{
    makeThreeEdits();
    if (HasFatalFailure())
        return;
    history()->setHoverDelay(100);
    QTest::mouseMove(list()->viewport(), rowCentre(1));
    QTest::qWait(250);
    // Previewing, a further row shows at once.
    QTest::mouseMove(list()->viewport(), rowCentre(2));
    QTest::qWait(20);
    ASSERT_TRUE(history()->isPreviewing());
    EXPECT_DOUBLE_EQ(exposure(), 1.0);
    QTest::mouseClick(list()->viewport(), Qt::LeftButton, Qt::NoModifier, rowCentre(2));
    QTest::mouseMove(s_.window.previewArea(), QPoint(20, 20));
    QTest::qWait(50);
    EXPECT_DOUBLE_EQ(exposure(), 1.0);
    EXPECT_EQ(model()->currentRow(), 2);
    EXPECT_EQ(list()->selectionModel()->currentIndex().row(), 2);
    EXPECT_DOUBLE_EQ(exposureSlider()->sliderValue(), 1.0);
}

// The panel's two keys reach it in the window, also while it is collapsed:
// no other command of the window holds them.
TEST_F(LumivaneWindowHistory, TheHistoryKeysStepThroughTheStatesInTheWindow)
{
    makeThreeEdits();
    if (HasFatalFailure())
        return;
    history()->setExpanded(false, false);
    ASSERT_TRUE(waitForCondition([&] { return model()->isSuspended(); }, 3000));
    QWidget* target = s_.window.previewArea()->mainView()->graphicsView()->viewport();
    const auto press = [target](Qt::Key key) { QTest::keyClick(target, key, Qt::ControlModifier | Qt::ShiftModifier); };
    press(Qt::Key_Z);
    EXPECT_DOUBLE_EQ(exposure(), 2.0);
    press(Qt::Key_Z);
    EXPECT_DOUBLE_EQ(exposure(), 1.0);
    // The oldest state: back again does nothing.
    press(Qt::Key_Z);
    EXPECT_DOUBLE_EQ(exposure(), 1.0);
    press(Qt::Key_Y);
    EXPECT_DOUBLE_EQ(exposure(), 2.0);
    EXPECT_DOUBLE_EQ(exposureSlider()->sliderValue(), 2.0);
    EXPECT_TRUE(model()->isSuspended());
}

// One name for each step: an arrow key on the Exposure slider is one step,
// a History row whose first column says "Exposure"; the Edit menu's Undo
// reads "Undo Exposure", and so does the notice when it is chosen.
TEST_F(LumivaneWindowHistory, AStepHasOneNameInTheHistoryTheMenuAndTheUndoNotice)
{
    s_.window.basicPanel()->setExpanded(true, false);
    SliderControl* control = exposureSlider();
    s_.window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&s_.window));
    control->setFocus(Qt::MouseFocusReason);
    ASSERT_TRUE(waitForCondition([control] { return control->hasFocus(); }, 3000));
    const int steps = s_.undoer.undoCount();
    QTest::keyClick(control, Qt::Key_Right);
    ASSERT_TRUE(waitForCondition([&] { return std::abs(exposure() - 0.01) < 1e-9; }, 5000)) << exposure();
    QTest::qWait(50);
    EXPECT_EQ(s_.undoer.undoCount(), steps + 1);
    ASSERT_TRUE(waitForCondition([&] { return model()->rowCount() == 1; }, 5000)) << model()->rowCount();
    EXPECT_EQ(model()->index(0, 0).data().toString(), QStringLiteral("Exposure"));

    QMenu* edit = nullptr;
    for (QAction* title : s_.window.menuBar()->actions())
        if (title->text() == QLatin1String("Edit"))
            edit = title->menu();
    ASSERT_NE(edit, nullptr);
    emit edit->aboutToShow();
    EXPECT_EQ(edit->actions().value(0)->text(), QStringLiteral("Undo Exposure"));
    edit->actions().value(0)->trigger();
    EXPECT_DOUBLE_EQ(exposure(), 0.0);
    EXPECT_EQ(shownNoticeTexts(*s_.window.notificationManager()), QStringList { QStringLiteral("Undo Exposure") });
    UiGrab::of(s_.window, QStringLiteral("undo-notice"));
}

TEST_F(LumivaneWindowHistory, ScreenshotOfThePanelInTheWindow)
{
    makeThreeEdits();
    if (HasFatalFailure())
        return;
    QTest::mouseClick(list()->viewport(), Qt::LeftButton, Qt::NoModifier, rowCentre(1));
    settledGrey(0xb0);
    QTest::qWait(200);
    UiGrab::of(s_.window, QStringLiteral("window-history-panel"));
    UiGrab::of(*history(), QStringLiteral("history-panel"));
}
