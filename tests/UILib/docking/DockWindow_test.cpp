// A window with four docks and panel groups of stub panels, driven by the
// pointer and the keyboard as a user would: headers, latches, the resizer,
// the go-to shortcut and the navigation popover.
#include "ClickableLabel.h"
#include "ClickableWidget.h"
#include "Dock.h"
#include "DockLatch.h"
#include "DockMaster.h"
#include "DockResizer.h"
#include "NavigationPopover.h"
#include "PanelDock.h"
#include "PanelGroup.h"
#include "PanelGroupSplitter.h"
#include "SharedSettings.h"
#include "StubPanel.h"
#include "UiGrab.h"
#include "UiInput.h"
#include "UiTestApplication.h"

#include <gtest/gtest.h>

#include <QPropertyAnimation>

#include <QAction>
#include <QLabel>
#include <QMainWindow>
#include <QSettings>
#include <QTest>
#include <QToolButton>

#include <memory>

namespace {

// Builds a complete window, with panels in two groups on the left and right and plain strips at
// the top and bottom, and works it through synthetic clicks, drags and keys. Input goes to the
// real headers, grips and latches, and the results are read back from the panels, the docks and
// the master's centre rectangle. The second test reads sizes and colours from a picture of the
// window instead. The fixture waits until the window is active and laid out, since key input and
// pixel positions depend on that.
class DockWindowTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Both settings stores are emptied before any widget is built, so no size, latch or panel
        // state from an earlier test decides how this window starts.
        SharedSettings().clear();
        QSettings().clear();
        window = std::make_unique<QMainWindow>();
        window->setAttribute(Qt::WA_Hover);
        master = new DockMaster(QStringLiteral("MainWindow"), QStringLiteral("Main Window"), window.get());
        auto* centre = new QLabel(QStringLiteral("preview"));
        centre->setAlignment(Qt::AlignCenter);
        centre->setProperty("PanelGroup", true);
        master->setCenterWidget(centre);
        for (const DockSide side : {DockSide::DockLeft, DockSide::DockRight}) {
            const bool right = side == DockSide::DockRight;
            auto* dock = new PanelDock(right ? QStringLiteral("MainWindowRight") : QStringLiteral("MainWindowLeft"),
                                       right ? QStringLiteral("Right") : QStringLiteral("Left"), master->dock(side));
            // Both sides use the same name without clashing, because a dock's saved state is keyed
            // by the dock's name followed by its content's.
            dock->setObjectName(QStringLiteral("Panels"));
            dock->splitter()->setRightSide(right);
            const QStringList names = right ? QStringList{"Basic", "Color", "Detail"} : QStringList{"Folders", "Info"};
            for (const QString& name : names) {
                // The last name of a side goes to the bottom group and the others to the top one:
                // Basic and Color above Detail on the right, Folders above Info on the left.
                PanelGroup* group = name == names.last() ? dock->splitter()->bottomGroup() : dock->splitter()->topGroup();
                ControlPanel* panel = makeStubPanel(name, 120, true, group->contentsWidget());
                group->addPanel(panel);
                panels.insert(name, panel);
            }
            // Run after setRightSide() and after the panels are in, so the groups settle their
            // scroll bars with the side already known.
            for (PanelGroup* group : {dock->splitter()->topGroup(), dock->splitter()->bottomGroup()})
                group->updateScrollbarSide();
            master->setDockWidget(side, dock);
            master->setDockVisible(side, true);
        }
        for (const DockSide side : {DockSide::DockTop, DockSide::DockBottom}) {
            auto* strip = new QLabel(side == DockSide::DockTop ? QStringLiteral("edit bar") : QStringLiteral("filmstrip"));
            strip->setMinimumHeight(40);
            strip->setProperty("ControlBar", true);
            master->setDockWidget(side, strip);
            master->setDockVisible(side, true);
        }
        window->resize(1000, 640);
        window->show();
        window->activateWindow();
        // A shortcut fires only in an active window. If activation fails, this fatal check in
        // SetUp keeps the test body from running.
        ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
        // Handling one layout request can post others, so several passes are made to let the
        // nested groups reach their final geometry.
        for (int pass = 0; pass < 5; ++pass)
            QCoreApplication::processEvents();
    }
    void TearDown() override
    {
        // The window goes first, so state that might be written while it is destroyed is cleared
        // along with the rest.
        window.reset();
        SharedSettings().clear();
        QSettings().clear();
    }

    static bool settled(ControlPanel* panel) { return panel->animation()->state() != QAbstractAnimation::Running; }

    std::unique_ptr<QMainWindow> window;
    DockMaster* master = nullptr;
    // Lookup by panel name. The pointers are borrowed and valid only while the window lives.
    QMap<QString, ControlPanel*> panels;
};

// One long session whose steps build on each other: the shortcut needs the panel collapsed by the
// click before it, and the later centre measurements start from the docks as the earlier steps
// left them.
TEST_F(DockWindowTest, ThePointerAndTheKeysDriveTheDocksAndPanels)
{
    UiGrab::of(*window, QStringLiteral("start"));
    ControlPanel* basic = panels.value(QStringLiteral("Basic"));
    // A click on the header collapses the panel with its slide.
    ClickableWidget* header = basic->controlBar();
    UiInput::click(header, QPoint(header->width() - 10, 10));
    EXPECT_FALSE(basic->expanded());
    // expanded() changes at the click, but the height follows the animation, so the height is
    // measured only after the slide.
    ASSERT_TRUE(UiTestApplication::waitUntil([basic] { return settled(basic); }));
    QCoreApplication::processEvents();
    // A collapsed panel is little more than its 28 px header; the 50 leaves some slack while
    // staying well below the stub's 120 px body.
    EXPECT_LT(basic->height(), 50);

    // The go-to shortcut brings it back.
    basic->registerShortcut(QKeySequence(QStringLiteral("Ctrl+3")));
    ASSERT_NE(basic->shortcutAction(), nullptr);
    // An action's shortcut works only once the action belongs to a widget, so it is added to the
    // window that receives the key.
    window->addAction(basic->shortcutAction());
    QTest::keyClick(window.get(), Qt::Key_3, Qt::ControlModifier);
    EXPECT_TRUE(basic->expanded());

    // Dragging the left dock's resizer widens it and narrows the centre.
    Dock* left = master->dock(DockSide::DockLeft);
    const int before = left->dimension();
    const int centreBefore = master->centerRect().width();
    UiInput::drag(left->resizer(), QPoint(4, 100), QPoint(64, 100), 6);
    // From x = 4 to x = 64 is a move of 60 px, which the dock gains and the centre loses in full.
    EXPECT_EQ(left->dimension(), before + 60);
    EXPECT_EQ(master->centerRect().width(), centreBefore - 60);

    // A click on the right latch lets the right dock slide away.
    Dock* right = master->dock(DockSide::DockRight);
    QToolButton* latch = master->latch(DockSide::DockRight)->latchButton();
    UiInput::click(latch, latch->rect().center());
    EXPECT_FALSE(master->isLatched(DockSide::DockRight));
    ASSERT_TRUE(UiTestApplication::waitUntil([right] { return right->extension() == 0; }));
    // With the dock gone, the 15 px latch is what remains on the right. QRect::right() is the last
    // pixel inside, one less than x + width, hence 16: a width of 1000 gives 984.
    EXPECT_EQ(master->centerRect().right(), window->centralWidget()->width() - 16);
    UiGrab::of(*window, QStringLiteral("right-released"));

    // A right click in a group opens its navigation; choosing a panel
    // expands it.
    ControlPanel* info = panels.value(QStringLiteral("Info"));
    // Collapsed beforehand, so that being expanded at the end can come only from the choice in the
    // popover.
    info->setExpanded(false, false);
    // The answer has to be in place before the popover is asked for, because the result is checked
    // straight after the request.
    UiTestApplication::answerNextPopup<NavigationPopover>([](NavigationPopover* shown) {
        UiGrab::of(*shown, QStringLiteral("navigation"));
        for (ClickableLabel* row : shown->panelRows())
            if (row->text() == QStringLiteral("Info"))
                UiInput::click(row, QPoint(4, 4));
    });
    PanelGroup* bottom = info->panelGroup();
    // The signal is emitted directly in place of a right click, with a position in the group's own
    // coordinates.
    emit bottom->customContextMenuRequested(QPoint(20, 20));
    EXPECT_TRUE(info->expanded());
}

TEST_F(DockWindowTest, HeadersAre28PxAndLatches15PxInThePicture)
{
    const UiGrab grab = UiGrab::of(*window);
    ControlPanel* folders = panels.value(QStringLiteral("Folders"));
    EXPECT_EQ(folders->controlBar()->height(), 28);
    // The picture covers the whole window, so the header's rectangle is mapped from its own
    // coordinates to the window's before pixels are read.
    const QRect bar(folders->controlBar()->mapTo(window.get(), QPoint()), folders->controlBar()->size());
    // The header's band: the control-bar colour at its right end (a left
    // dock's expander is at the left).
    EXPECT_TRUE(grab.isUniform(QRect(bar.right() - 30, bar.top() + 1, 20, 26), QColor(0x19, 0x19, 0x19), 1))
        << grab.path().toStdString();
    // The four sides are covered by one check that picks the latch's thin direction: width for
    // left and right, height for top and bottom.
    for (const DockSide side : allDockSides()) {
        DockLatch* latch = master->latch(side);
        EXPECT_EQ(isVerticalSide(side) ? latch->width() : latch->height(), 15) << dockSideName(side).toStdString();
    }
    // The left latch strip is drawn in the window's dark colours only.
    DockLatch* leftLatch = master->latch(DockSide::DockLeft);
    const QRect strip(leftLatch->mapTo(window.get(), QPoint()), leftLatch->size());
    const int dark = grab.count(QColor(0x11, 0x11, 0x11), 2, strip);
    // More than half of the strip has to match the dark colour, which leaves room for what is
    // drawn on it. A strip of 15 x 600 px, 9000 in all, needs over 4500.
    EXPECT_GT(dark, strip.width() * strip.height() / 2);
}

} // namespace
