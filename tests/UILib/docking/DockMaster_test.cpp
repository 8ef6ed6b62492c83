// The dock master's sides: names, the layout and its centre, the room a dock
// may take, latches, hover opening and edge clicks.
#include "Dock.h"
#include "DockLatch.h"
#include "DockMaster.h"
#include "DockResizer.h"
#include "SharedSettings.h"
#include "UiGrab.h"
#include "UiInput.h"
#include "UiTestApplication.h"

#include <gtest/gtest.h>

#include <QPropertyAnimation>

#include <QLabel>
#include <QMainWindow>
#include <QSettings>
#include <QTest>
#include <QToolButton>

namespace {

// Drives a dock master inside a small window and checks what it reports back: the geometry left to
// the centre, the size granted to a dock, latch states, and what is written to the settings. The
// fixture clears the shared settings, builds the master in a shown window and lets events run,
// because saved state decides how a dock starts and geometry is exact only after a layout pass.
// Tests then fill a side with content of a known minimum, act through the master or through
// synthetic pointer events, and wait for slides to end before comparing positions.
TEST(DockTypes, NamesAndOrders)
{
    EXPECT_EQ(dockSideName(DockSide::DockTop), "DockTop");
    EXPECT_EQ(dockSideName(DockSide::DockBottom), "DockBottom");
    EXPECT_TRUE(dockSideName(DockSide(7)).isNull());
    EXPECT_EQ(dockCornerName(DockBottomRight), "DockBottomRight");
    EXPECT_EQ(dockCornerName(DockNone), "DockNone");
    EXPECT_TRUE(dockCornerName(-1).isNull());
    EXPECT_EQ(allDockSides(),
              (QList<DockSide>{DockSide::DockTop, DockSide::DockBottom, DockSide::DockRight, DockSide::DockLeft}));
    EXPECT_EQ(allDockCorners(), (QList<DockCorner>{DockTopLeft, DockTopRight, DockBottomRight, DockBottomLeft}));
}

// A 500 x 500 window with a master and a centre widget.
class DockMasterTest : public ::testing::Test
{
protected:
    // The settings are cleared before the master exists, since a side that finds saved state does
    // not start latched and open. Showing the window and running the events gives the layout its
    // 500 x 500 before a test reads any geometry.
    void SetUp() override
    {
        SharedSettings().clear();
        master = new DockMaster(QStringLiteral("MainWindow"), QStringLiteral("Main Window"), &window);
        center = new QLabel(QStringLiteral("centre"));
        master->setCenterWidget(center);
        window.resize(500, 500);
        window.show();
        QCoreApplication::processEvents();
    }
    void TearDown() override { SharedSettings().clear(); }

    // Content of a minimum width (vertical sides) or height.
    QLabel* fill(DockSide side, int minimum)
    {
        auto* content = new QLabel(dockSideName(side));
        if (isVerticalSide(side))
            content->setMinimumWidth(minimum);
        else
            content->setMinimumHeight(minimum);
        // The minimum is already set at this point, so the dock takes over content whose limits
        // are final. A vertical side is limited in width, a horizontal one in height; the other
        // direction stays free.
        master->setDockWidget(side, content);
        master->setDockVisible(side, true);
        return content;
    }

    // True for a slide that has finished and also for one that never began, so call it after the
    // action that starts the slide. Tests poll it with waitUntil, which keeps the event loop
    // running for the animation.
    static bool settled(Dock* dock)
    {
        return dock->animation()->state() != QAbstractAnimation::Running;
    }

    QMainWindow window;
    DockMaster* master = nullptr;
    QLabel* center = nullptr;
};

TEST_F(DockMasterTest, TheCentreTakesTheRoomTheSidesLeave)
{
    EXPECT_EQ(window.centralWidget(), master);
    EXPECT_EQ(master->objectName(), QStringLiteral("DockMaster-MainWindow"));
    EXPECT_EQ(master->dock(DockSide::DockLeft)->objectName(), QStringLiteral("Dock-MainWindowDockLeft"));
    EXPECT_EQ(master->latch(DockSide::DockLeft)->objectName(), QStringLiteral("DockLatch-MainWindowDockLeft"));
    // No dock has been shown yet, so neither docks nor latches take room and the centre has the
    // whole window.
    EXPECT_EQ(center->geometry(), QRect(0, 0, 500, 500));
    // Shown, empty docks: only the 15 px latches take room.
    master->setDockVisible(DockSide::DockLeft, true);
    EXPECT_EQ(center->geometry(), QRect(15, 0, 485, 500));
    for (const DockSide side : allDockSides())
        master->setDockVisible(side, true);
    // One latch on each of the four sides: 500 - 15 - 15 = 470 both ways. After the resize to 600
    // x 400 the same sum gives 570 x 370.
    EXPECT_EQ(center->geometry(), QRect(15, 15, 470, 470));
    window.resize(600, 400);
    QCoreApplication::processEvents();
    EXPECT_EQ(center->geometry(), QRect(15, 15, 570, 370));
    // A latch's fixed measure is its height on a horizontal side and its width on a vertical one.
    EXPECT_EQ(master->latch(DockSide::DockTop)->height(), 15);
    EXPECT_EQ(master->latch(DockSide::DockRight)->width(), 15);
}

TEST_F(DockMasterTest, ADockStaysWithinTheRoomButNeverBelowItsMinimum)
{
    fill(DockSide::DockLeft, 120);
    fill(DockSide::DockRight, 100);
    center->setMinimumWidth(50);
    QCoreApplication::processEvents();
    const int rightWidth = master->dockDimension(DockSide::DockRight);
    // What the left dock may take is the window less the right dock, the centre's minimum of 50
    // and two latches of 15. With the right dock at 109 that is 500 - 109 - 50 - 30 = 311. The
    // right dock's width is read, not assumed, so the sum follows its real size.
    const int room = 500 - rightWidth - 50 - 30;
    EXPECT_EQ(master->availableDockDimension(DockSide::DockLeft), room);
    // A dock's dimension includes its grip, so the smallest one is the content's minimum plus the
    // grip's thickness: 120 + 9 = 129.
    const int minimum = 120 + DockResizer::kThickness;
    EXPECT_EQ(master->dockMinimumDimension(DockSide::DockLeft), minimum);
    struct Case
    {
        int asked;
        int given;
    };
    // Three outcomes of one request: 200 lies between the limits and is granted, 50 is raised to
    // the minimum, 5000 is cut to the room.
    for (const Case& c : {Case{200, 200}, Case{50, minimum}, Case{5000, room}}) {
        master->setDockDimension(DockSide::DockLeft, c.asked);
        EXPECT_EQ(master->dockDimension(DockSide::DockLeft), c.given) << c.asked;
    }
    // A window too small for the minimum: the minimum wins.
    center->setMinimumWidth(400);
    // With the centre asking for 400 the room is negative (500 - 109 - 400 - 30 = -39). The dock
    // still gets its minimum, so the lower limit has to be applied after the upper one.
    master->setDockDimension(DockSide::DockLeft, 300);
    EXPECT_EQ(master->dockDimension(DockSide::DockLeft), minimum);

    // A closed dock changes size without moving the centre.
    center->setMinimumWidth(0);
    master->toggleLatch(DockSide::DockLeft);
    // The centre moves for as long as the dock slides, so its geometry can serve as a reference
    // only once the slide has ended.
    ASSERT_TRUE(UiTestApplication::waitUntil([this] { return settled(master->dock(DockSide::DockLeft)); }));
    const QRect before = center->geometry();
    master->setDockDimension(DockSide::DockLeft, 250);
    // The new dimension is held for the next opening. The extension, which is what takes room from
    // the centre, stays at 0 meanwhile.
    EXPECT_EQ(master->dockDimension(DockSide::DockLeft), 250);
    EXPECT_EQ(center->geometry(), before);
}

TEST_F(DockMasterTest, TheExtensionButtonPullsADockOverTheRoomAndBack)
{
    QLabel* strip = fill(DockSide::DockBottom, 80);
    center->setMinimumHeight(50);
    master->setDockDimension(DockSide::DockBottom, 120);
    QToolButton* button = master->dock(DockSide::DockBottom)->extensionButton();
    // Fatal on null, because the lines below dereference the button.
    ASSERT_NE(button, nullptr);
    // Offered only by the dock's owner, and never on a new content.
    EXPECT_FALSE(button->isVisible());
    master->setExtensionAvailable(DockSide::DockBottom, true);
    ASSERT_TRUE(button->isVisible());
    EXPECT_EQ(button->objectName(), QStringLiteral("dockExtensionButton"));
    // A child's geometry() is in its parent's coordinates, so it can be held against the resizer's
    // own rect() when the button sits inside the resizer.
    EXPECT_TRUE(master->dock(DockSide::DockBottom)->resizer()->rect().contains(button->geometry()));

    // Read before the click, so that the extended size is compared with the room as it was while
    // the dock still had 120.
    const int room = master->availableDockDimension(DockSide::DockBottom);
    UiInput::click(button, button->rect().center());
    EXPECT_EQ(master->dockDimension(DockSide::DockBottom), room);
    UiGrab::of(window, QStringLiteral("extended"));
    UiInput::click(button, button->rect().center());
    // The second click goes back to the size from before the extension, not to the content's
    // minimum of 80.
    EXPECT_EQ(master->dockDimension(DockSide::DockBottom), 120);

    // Taken away while extended, the dock gets its size back; a new content
    // hides nothing it was not asked to.
    UiInput::click(button, button->rect().center());
    master->setExtensionAvailable(DockSide::DockBottom, false);
    EXPECT_FALSE(button->isVisible());
    EXPECT_EQ(master->dockDimension(DockSide::DockBottom), 120);
    master->setExtensionAvailable(DockSide::DockBottom, true);
    UiInput::click(button, button->rect().center());
    auto* other = new QLabel(QStringLiteral("other"));
    // The dock is extended when its content is swapped. Both labels are unnamed and so share one
    // saved state; 120 after swapping back shows that the extended size was not kept as the dock's
    // own.
    master->setDockWidget(DockSide::DockBottom, other);
    master->setDockWidget(DockSide::DockBottom, strip);
    EXPECT_EQ(master->dockDimension(DockSide::DockBottom), 120);
    // The dock holds the strip again, so the test disposes of the swapped-out label itself.
    delete other;
}

TEST_F(DockMasterTest, SidesWiderThanTheWindowGiveTheOtherDocksNoNegativeSize)
{
    // While the window is still small at start, the left and right docks
    // can take all its width; the top and bottom docks then get none.
    fill(DockSide::DockLeft, 300);
    // Two docks of at least 309 px, grips included, need 618 px and cannot fit beside each other
    // even before the window shrinks.
    fill(DockSide::DockRight, 300);
    fill(DockSide::DockBottom, 40);
    // Static because a message handler is a plain function pointer: a lambda converts to one only
    // without captures, so it cannot reach a local list. Being static it also survives a repeated
    // run, hence the clear().
    static QStringList warnings;
    warnings.clear();
    const QtMessageHandler previous = qInstallMessageHandler([](QtMsgType type, const QMessageLogContext&, const QString& text) {
        if (type == QtWarningMsg)
            warnings << text;
    });
    window.resize(200, 300);
    QCoreApplication::processEvents();
    // The former handler returns before the checks, so later Qt messages are no longer swallowed
    // by the lambda.
    qInstallMessageHandler(previous);
    // Looks for the text with which Qt warns when a widget is given a size below zero; other
    // warnings do not fail the test. The list is printed on failure.
    EXPECT_TRUE(warnings.filter(QStringLiteral("Negative sizes")).isEmpty()) << warnings.join('\n').toStdString();
    // The width left between the side docks is below zero here and has to end at exactly 0.
    EXPECT_EQ(master->dock(DockSide::DockBottom)->width(), 0);
}

TEST_F(DockMasterTest, LatchesOpenAndCloseTheirDocksAndToggleAllRemembers)
{
    fill(DockSide::DockLeft, 100);
    fill(DockSide::DockBottom, 60);
    Dock* left = master->dock(DockSide::DockLeft);
    // A side without saved state starts latched and open.
    EXPECT_TRUE(master->isLatched(DockSide::DockLeft));
    EXPECT_TRUE(left->isOpen());
    // The centre starts behind the latch and the open dock: with a minimum of 100 and a grip of 9
    // that is 15 + 109 = 124.
    EXPECT_EQ(center->x(), 15 + left->dimension());

    // The state is read first, so the check is about toggling a hidden side changing nothing,
    // whatever that state is.
    const bool topLatched = master->isLatched(DockSide::DockTop);
    master->toggleLatch(DockSide::DockTop); // hidden: nothing
    EXPECT_EQ(master->isLatched(DockSide::DockTop), topLatched);
    master->toggleLatch(DockSide::DockLeft);
    EXPECT_FALSE(left->isOpen());
    // isOpen() turns false at once, while the centre reaches x = 15 only at the end of the slide,
    // so both conditions are awaited together.
    ASSERT_TRUE(UiTestApplication::waitUntil([this, left] { return settled(left) && center->x() == 15; }));
    EXPECT_EQ(left->extension(), 0);
    // With a side unlatched the master has to follow the pointer, since resting there is what
    // opens the dock.
    EXPECT_TRUE(master->isHoverTracking());

    master->toggleLatch(DockSide::DockLeft);
    // Left and bottom are both latched here, so this releases the two and remembers them. Latching
    // the bottom by hand and toggling again replaces that memory with the bottom alone, which is
    // why the left stays released in the next round.
    master->toggleLatches();
    EXPECT_FALSE(master->isLatched(DockSide::DockLeft));
    EXPECT_FALSE(master->isLatched(DockSide::DockBottom));
    master->toggleLatch(DockSide::DockBottom);
    master->toggleLatches(); // one latched: releases it, remembering only it
    EXPECT_FALSE(master->isLatched(DockSide::DockBottom));
    master->toggleLatches();
    EXPECT_FALSE(master->isLatched(DockSide::DockLeft));
    EXPECT_TRUE(master->isLatched(DockSide::DockBottom));
    // Nothing latched, nothing remembered: every visible side.
    master->toggleLatch(DockSide::DockBottom);
    master->toggleLatches();
    EXPECT_TRUE(master->isLatched(DockSide::DockLeft));
    EXPECT_TRUE(master->isLatched(DockSide::DockBottom));

    // The latch's state and the dock's are kept.
    master->toggleLatch(DockSide::DockLeft);
    SharedSettings settings;
    // The default is true, the opposite of what is expected, so a key that was never written fails
    // the check instead of passing by chance.
    EXPECT_FALSE(settings.value(QStringLiteral("DockLatch-MainWindowDockLeft/checked"), true).toBool());
    EXPECT_FALSE(settings.value(QStringLiteral("Dock-MainWindowDockLeft/opened"), true).toBool());
}

TEST_F(DockMasterTest, ThePointerRestingOnAnUnlatchedSideOpensItsDock)
{
    fill(DockSide::DockLeft, 100);
    Dock* left = master->dock(DockSide::DockLeft);
    master->setHoverDelay(20);
    master->toggleLatch(DockSide::DockLeft);
    ASSERT_TRUE(UiTestApplication::waitUntil([this, left] { return settled(left); }));
    // The latch's place in the master is used as a place in the window. That works because the
    // master, as central widget, fills this window from its origin.
    const QPoint onLatch = master->latch(DockSide::DockLeft)->geometry().center();
    UiInput::hover(&window, onLatch);
    ASSERT_TRUE(UiTestApplication::waitUntil([left] { return left->isOpen(); }));
    // A dock counts as open from the start of its slide; it is fully out only when the extension
    // has reached the dimension.
    ASSERT_TRUE(UiTestApplication::waitUntil([left] { return left->extension() == left->dimension(); }));
    // Away from latch and dock, or out of the window: it closes again.
    UiInput::hover(&window, QPoint(-1, -1), QEvent::HoverLeave);
    ASSERT_TRUE(UiTestApplication::waitUntil([left] { return !left->isOpen(); }));

    // Coming back in time keeps it; a resize in progress stops hover.
    UiInput::hover(&window, onLatch);
    ASSERT_TRUE(UiTestApplication::waitUntil([left] { return left->isOpen(); }));
    UiInput::mouse(left->resizer(), QEvent::MouseButtonPress, QPoint(2, 10), Qt::LeftButton, Qt::LeftButton);
    EXPECT_TRUE(left->isResizing());
    UiInput::hover(&window, QPoint(400, 250));
    // Nothing is expected to happen, so there is no condition to poll. The wait is three times the
    // hover delay of 20, long enough for a wrong closing to show.
    QTest::qWait(60);
    EXPECT_TRUE(left->isOpen());
    // Ends the resize while the pointer is still away from the dock, so the next check depends on
    // the modifier alone.
    UiInput::mouse(left->resizer(), QEvent::MouseButtonRelease, QPoint(2, 10), Qt::LeftButton, Qt::NoButton);
    // Hover with a modifier held counts for nothing.
    UiInput::hover(&window, QPoint(400, 250), QEvent::HoverMove, Qt::ShiftModifier);
    QTest::qWait(60);
    EXPECT_TRUE(left->isOpen());
}

// A dock the pointer slid out, and resized while out, is saved closed: the
// next window over the same settings starts with it closed, at its new size.
TEST_F(DockMasterTest, ADockOpenOnlyUnderThePointerIsKeptClosed)
{
    fill(DockSide::DockLeft, 100);
    Dock* left = master->dock(DockSide::DockLeft);
    master->setHoverDelay(20);
    master->toggleLatch(DockSide::DockLeft);
    ASSERT_TRUE(UiTestApplication::waitUntil([this, left] { return settled(left); }));
    UiInput::hover(&window, master->latch(DockSide::DockLeft)->geometry().center());
    // Waits for the slide's end as well, so the drag starts from a grip that has stopped moving.
    ASSERT_TRUE(UiTestApplication::waitUntil([left] { return left->isOpen() && settled(left); }));
    const int before = left->dimension();
    const QPoint start(2, 40);
    UiInput::mouse(left->resizer(), QEvent::MouseButtonPress, start, Qt::LeftButton, Qt::LeftButton);
    // A move has no button that caused it, so the left button appears just in the set of buttons
    // held.
    UiInput::mouse(left->resizer(), QEvent::MouseMove, start + QPoint(30, 0), Qt::NoButton, Qt::LeftButton);
    // Moves are gathered and take effect on a pass of the event loop, so one is run before the
    // release.
    QCoreApplication::processEvents();
    UiInput::mouse(left->resizer(), QEvent::MouseButtonRelease, start + QPoint(30, 0), Qt::LeftButton, Qt::NoButton);
    ASSERT_TRUE(left->isOpen());
    const int widened = left->dimension();
    // The left dock grows as its grip moves right: from 109, a move of 30 gives 139.
    EXPECT_EQ(widened, before + 30);

    QMainWindow next;
    // The same window name gives the same settings keys. The content is unnamed like the one from
    // fill(), so it finds the size saved above; with a name it would look under another key.
    auto* again = new DockMaster(QStringLiteral("MainWindow"), QStringLiteral("Main Window"), &next);
    auto* content = new QLabel(QStringLiteral("left"));
    content->setMinimumWidth(100);
    again->setDockWidget(DockSide::DockLeft, content);
    again->setDockVisible(DockSide::DockLeft, true);
    EXPECT_FALSE(again->isLatched(DockSide::DockLeft));
    EXPECT_FALSE(again->dock(DockSide::DockLeft)->isOpen());
    EXPECT_EQ(again->dock(DockSide::DockLeft)->extension(), 0);
    EXPECT_EQ(again->dock(DockSide::DockLeft)->dimension(), widened);
}

TEST_F(DockMasterTest, AClickAtTheWindowsEdgeTogglesTheLatchThere)
{
    fill(DockSide::DockRight, 100);
    QToolButton* latch = master->latch(DockSide::DockRight)->latchButton();
    // The clicks toggle, so the checks below hold only from a checked start.
    ASSERT_TRUE(latch->isChecked());
    // Sends press and release to the window itself rather than to the latch, so the positions may
    // lie outside it. The master has to find the side from the position.
    const auto click = [this](const QPoint& at) {
        UiInput::mouse(&window, QEvent::MouseButtonPress, at, Qt::LeftButton, Qt::LeftButton);
        UiInput::mouse(&window, QEvent::MouseButtonRelease, at, Qt::LeftButton, Qt::NoButton);
    };
    click(QPoint(490, 100)); // inside the master: the ordinary click's business
    EXPECT_TRUE(latch->isChecked());
    click(QPoint(520, 100)); // beyond the right edge: clamped onto the latch
    EXPECT_FALSE(latch->isChecked());
    // The latch is 500 px high here, so its last 16 px are y 484 to 499 and 495 falls among them.
    // Had the click counted, the latch would be checked again.
    click(QPoint(520, 495)); // the latch's bottom 16 px do not count
    EXPECT_FALSE(latch->isChecked());
    // A right click does nothing.
    UiInput::mouse(&window, QEvent::MouseButtonPress, QPoint(520, 100), Qt::RightButton, Qt::RightButton);
    UiInput::mouse(&window, QEvent::MouseButtonRelease, QPoint(520, 100), Qt::RightButton, Qt::NoButton);
    EXPECT_FALSE(latch->isChecked());
}

TEST(DockMasterHidden, AHiddenMasterFitsItsDocksOnlyOnceShown)
{
    // This test has no fixture, so it clears the settings itself at the start and at the end.
    SharedSettings().clear();
    QMainWindow window;
    auto* master = new DockMaster(QStringLiteral("Hidden"), QStringLiteral("Hidden"), &window);
    auto* content = new QLabel(QStringLiteral("left"));
    content->setMinimumWidth(80);
    master->setDockWidget(DockSide::DockLeft, content);
    master->setDockVisible(DockSide::DockLeft, true);
    window.resize(800, 400);
    window.show();
    QCoreApplication::processEvents();
    master->setDockDimension(DockSide::DockLeft, 500);
    EXPECT_EQ(master->dockDimension(DockSide::DockLeft), 500);
    window.hide();
    window.resize(300, 400);
    QCoreApplication::processEvents();
    // The window is now narrower than the dock, yet the size stays as long as it is hidden.
    // Fitting here would lose the user's 500 to a passing size.
    EXPECT_EQ(master->dockDimension(DockSide::DockLeft), 500);
    window.show();
    QCoreApplication::processEvents();
    // Showing the window triggers the fit: 500 cannot stay in 300 px, so the dock is cut to the
    // room it may take.
    EXPECT_EQ(master->dockDimension(DockSide::DockLeft), master->availableDockDimension(DockSide::DockLeft));
    SharedSettings().clear();
}

} // namespace
