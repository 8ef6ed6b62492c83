// The secondary display's window driven by the editing window: its minimum
// size follows its docks, it borrows the filmstrip and gives it back, its
// bar turns the main window's selection, and the latch keys reach its docks
// while it is the active window.
#include "DockLatch.h"
#include "DockMaster.h"
#include "EditWindowOverModel.h"
#include "FilmstripDock.h"
#include "FilterSortSettings.h"
#include "ImageMediaItem.h"
#include "LumivaneWindow.h"
#include "MetadataEditBar.h"
#include "OneImageWindow.h"
#include "SecondaryWindow.h"
#include "ThumbnailControlState.h"
#include "ThumbnailGraphicsWidget.h"
#include "ThumbnailGroupView.h"
#include "UiGrab.h"
#include "WindowConfiguration.h"
#include "WindowTestItems.h"

#include <QAction>
#include <QApplication>
#include <QProcess>
#include <QSettings>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

namespace {

// Drives the display only through the WindowConfiguration actions, as a user would, and checks the
// outcome on the windows. GoogleTest builds a new fixture object for each test, so no window or
// model is shared between tests. Only QSettings outlives a test, which is why it is cleared at
// both ends.
class LumivaneWindowSecondary : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { prepareForWindows(); }

    void SetUp() override
    {
        // QSettings::remove drops a key with everything beneath it. It has to come before Init, so
        // that nothing stored by an earlier run is still there when the window is set up.
        QSettings().remove(QStringLiteral("WindowConfiguration"));
        QSettings().remove(QStringLiteral("SecondaryWindow"));
        ASSERT_TRUE(s_.folder.isValid());
        s_.path = s_.folder.filePath(QStringLiteral("harbour.jpg"));
        // Needs ImageMagick's convert on the path. QProcess::execute returns a negative value if
        // the program cannot start, so a missing tool stops the set-up here. The 600x400 size has
        // to match the QSize given to the item below.
        ASSERT_EQ(QProcess::execute("convert", {"-size", "600x400", "gradient:#304050-#d0b080", s_.path}), 0);
        s_.item = scannedJpegItem(s_.folder.path(), QStringLiteral("harbour.jpg"), QSize(600, 400));
        s_.item->setFilePath(FilePathString(s_.path));
        s_.model.appendMediaItem(s_.item);
        attachWindow(s_.window, s_.model, s_.undoer);
        s_.window.Init();
        s_.window.resize(1400, 900);
        s_.window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&s_.window));
        configuration_ = s_.window.windowConfiguration();
        ASSERT_TRUE(configuration_);
    }

    void TearDown() override
    {
        // TearDown runs even after a fatal failure in SetUp, when configuration_ may still be
        // null. The checked test matters because trigger() flips the action and would otherwise
        // turn the display on.
        if (configuration_ && configuration_->dualWindowsAction()->isChecked())
            configuration_->dualWindowsAction()->trigger();
        for (QAction* dock : docks())
            dock->setChecked(false);
        waitForThumbnailRenders(s_.window.gridView(), 1);
        // Cleared after the actions above are reset, so that anything those changes store is
        // removed too.
        QSettings().remove(QStringLiteral("WindowConfiguration"));
        QSettings().remove(QStringLiteral("SecondaryWindow"));
    }

    QList<QAction*> docks() const
    {
        if (!configuration_)
            return {};
        // The order top, bottom, left, right is relied on by index in the minimum size test.
        return {configuration_->topDockAction(), configuration_->bottomDockAction(),
                configuration_->leftDockAction(), configuration_->rightDockAction()};
    }

    // Turns the display on if it is off and leaves it alone if it is already on. Null means either
    // that there is no secondary window or that it was not exposed in time, so callers assert on
    // the result before using it.
    SecondaryWindow* displayOn()
    {
        if (!configuration_->dualWindowsAction()->isChecked())
            configuration_->dualWindowsAction()->trigger();
        SecondaryWindow* secondary = s_.window.secondaryWindow();
        if (secondary && !QTest::qWaitForWindowExposed(secondary))
            return nullptr;
        return secondary;
    }

    OneImageWindow s_;
    WindowConfiguration* configuration_ = nullptr;
};

TEST_F(LumivaneWindowSecondary, TheMinimumSizeGrowsWithEachDockShown)
{
    SecondaryWindow* secondary = displayOn();
    ASSERT_TRUE(secondary);
    // 300 x 300, 320 more for each side dock, 60 for the top, 140 for the
    // bottom.
    const struct {
        bool top, bottom, left, right;
        QSize minimum;
    } cases[] = {
        {false, false, false, false, {300, 300}}, {true, false, false, false, {300, 360}},
        {false, true, false, false, {300, 440}},  {false, false, true, false, {620, 300}},
        {false, false, true, true, {940, 300}},   {true, true, true, true, {940, 500}},
        {false, false, false, false, {300, 300}},
    };
    // The rows run in order on one window, so each also tests the change from the row before. With
    // all four docks the width is 300 + 320 + 320 = 940 and the height 300 + 60 + 140 = 500. The
    // last row repeats the first to show that the minimum shrinks again.
    for (const auto& c : cases) {
        const bool on[] = {c.top, c.bottom, c.left, c.right};
        for (int i = 0; i < 4; ++i)
            docks().at(i)->setChecked(on[i]);
        // Read with no wait, so the minimum must be updated while the actions are being switched.
        // The flags in the message tell which row failed.
        EXPECT_EQ(secondary->minimumSize(), c.minimum) << c.top << c.bottom << c.left << c.right;
    }
}

TEST_F(LumivaneWindowSecondary, TheFilmstripMovesToTheBottomDockAndBack)
{
    FilmstripDock* strip = s_.window.filmstripDock();
    ASSERT_TRUE(strip);
    // Asked for while the display is off: only remembered.
    configuration_->bottomDockAction()->setChecked(true);
    // isAncestorOf is true only within one window, so it tells which of the two holds the strip at
    // the moment.
    EXPECT_TRUE(s_.window.isAncestorOf(strip));

    SecondaryWindow* secondary = displayOn();
    ASSERT_TRUE(secondary);
    EXPECT_EQ(secondary->filmstrip(), strip);
    EXPECT_TRUE(secondary->isAncestorOf(strip));
    EXPECT_TRUE(secondary->dockMaster->isDockVisible(DockSide::DockBottom));
    ASSERT_TRUE(QTest::qWaitFor([&] { return strip->isVisible(); }, 2000));
    UiGrab::of(*secondary, QStringLiteral("with-filmstrip"));

    // The dock switched off gives it back at once.
    configuration_->bottomDockAction()->setChecked(false);
    EXPECT_EQ(secondary->filmstrip(), nullptr);
    EXPECT_TRUE(s_.window.isAncestorOf(strip));
    EXPECT_FALSE(secondary->dockMaster->isDockVisible(DockSide::DockBottom));

    // And so does the display going off.
    configuration_->bottomDockAction()->setChecked(true);
    EXPECT_TRUE(secondary->isAncestorOf(strip));
    // The bottom dock action stays checked here, so it is the display going off that returns the
    // strip. The secondary window object must outlive this, as it is queried again below.
    configuration_->dualWindowsAction()->trigger();
    EXPECT_TRUE(s_.window.isAncestorOf(strip));
    EXPECT_FALSE(secondary->isVisible());
}

TEST_F(LumivaneWindowSecondary, TheTopBarTurnsTheMainWindowsSelection)
{
    // Checked before the display is on, so the bar has to appear from the remembered state when
    // the window opens.
    configuration_->topDockAction()->setChecked(true);
    SecondaryWindow* secondary = displayOn();
    ASSERT_TRUE(secondary);
    MetadataEditBar* bar = secondary->metadataEditBar();
    ASSERT_TRUE(bar);
    EXPECT_TRUE(secondary->isAncestorOf(bar));
    EXPECT_EQ(bar->mode(), 1);
    // The bar stays: its dock has no latch button.
    DockLatch* latch = secondary->dockMaster->latch(DockSide::DockTop);
    ASSERT_TRUE(latch);
    EXPECT_FALSE(latch->latchButton()->isVisible());

    // The image selected in the main window's grid, once its thumbnail is
    // there to turn.
    ThumbnailGroupView* grid = s_.window.gridView();
    ASSERT_TRUE(waitForCondition([&] { return grid->cellAt(0) != nullptr; }));
    ASSERT_TRUE(waitForThumbnailRenders(grid, 1));
    // The click goes to the viewport, so the cell's centre is mapped from scene to viewport
    // coordinates.
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, Qt::NoModifier,
                      grid->mapFromScene(grid->cellAt(0)->sceneBoundingRect().center()));
    ASSERT_TRUE(QTest::qWaitFor([&] { return s_.model.selectionModel()->hasSelection(); }, 2000));
    const QModelIndex first = s_.model.index(0, 0);
    const int before = first.data(273).toInt();
    // Accepts 0 as well as 1, since toInt() gives 0 when there is no value. A start at 8 would let
    // the final check pass without any turn.
    ASSERT_LE(before, 1);
    // The turn buttons shown, as the bar's menu of controls shows them.
    ThumbnailControlState* controls = s_.model.filterSortSettings()->editBarState();
    ASSERT_TRUE(controls);
    // Triggered only when the control is hidden, because the action is expected to flip it.
    if (!controls->isControlVisible(1))
        controls->actions().at(1)->trigger();
    auto* rotateLeft = bar->findChild<QToolButton*>(QStringLiteral("rotateLeft"));
    ASSERT_TRUE(rotateLeft);
    // A disabled button ignores clicks, so being visible is not enough.
    ASSERT_TRUE(QTest::qWaitFor([&] { return rotateLeft->isVisible() && rotateLeft->isEnabled(); }, 2000));
    // The spy must exist before the click or the emission is missed. The signal is counted at
    // once, while the new orientation is waited for.
    QSignalSpy turned(secondary, &SecondaryWindow::rotateSelectedLeft);
    QTest::mouseClick(rotateLeft, Qt::LeftButton);
    EXPECT_EQ(turned.count(), 1);
    // Upright turned a quarter to the left: EXIF orientation 8.
    EXPECT_TRUE(QTest::qWaitFor([&] { return first.data(273).toInt() == 8; }, 2000)) << first.data(273).toInt();
    UiGrab::of(*secondary, QStringLiteral("top-bar"));
}

TEST_F(LumivaneWindowSecondary, LatchKeysReachTheSecondaryDocksWhileItIsActive)
{
    configuration_->leftDockAction()->setChecked(true);
    SecondaryWindow* secondary = displayOn();
    ASSERT_TRUE(secondary);
    ASSERT_TRUE(secondary->holdsPanels(int(DockSide::DockLeft)));
    DockMaster* own = secondary->dockMaster;
    DockMaster* main = s_.window.dockMaster();
    // The keys flip a latch, so the starting states are recorded rather than assumed. Different
    // sides are used for the two windows, left here and right in the main one, so each key press
    // can be traced to its target.
    const bool ownBefore = own->isLatched(DockSide::DockLeft);
    const bool mainBefore = main->isLatched(DockSide::DockRight);

    QApplication::setActiveWindow(secondary);
    ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::activeWindow() == secondary; }, 2000));
    QTest::keyClick(secondary, Qt::Key_Left, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_NE(own->isLatched(DockSide::DockLeft), ownBefore);

    // From the main window the key is the main window's own.
    QApplication::setActiveWindow(&s_.window);
    ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::activeWindow() == &s_.window; }, 2000));
    QTest::keyClick(&s_.window, Qt::Key_Right, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_NE(main->isLatched(DockSide::DockRight), mainBefore);
    // Still flipped from the first key press, so the main window's key left this latch alone.
    EXPECT_NE(own->isLatched(DockSide::DockLeft), ownBefore);

    // Tab in the main window toggles every latch, the secondary's too.
    QTest::keyClick(&s_.window, Qt::Key_Tab);
    // The second flip brings the latch back to its starting state: false, for example, became true
    // with the arrow key and is false again after Tab.
    EXPECT_EQ(own->isLatched(DockSide::DockLeft), ownBefore);
}

}  // namespace
