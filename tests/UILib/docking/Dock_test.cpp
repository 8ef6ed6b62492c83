// Docks, their resizers and latches, and the sideways scroll area.
#include "Dock.h"
#include "DockLatch.h"
#include "DockMaster.h"
#include "DockResizer.h"
#include "DockScrollArea.h"
#include "SharedSettings.h"
#include "UiGrab.h"
#include "UiInput.h"
#include "UiTestApplication.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QMainWindow>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>

namespace {

// Checks single docks through a master in a wide window: their starting size, resizing by the
// grip, saved state, the latches' corner buttons and the marks on the grips, plus a scroll area on
// its own. The window is 900 px wide so that the content's own limits, not the lack of room,
// decide the sizes. Filling a side hands over a label and shows the dock, which then takes its
// size from the settings or from the content's minimum. Drags are sent as press, moves and
// release, with one event pass before the release so the gathered moves take effect.
class DockTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        SharedSettings().clear();
        master = new DockMaster(QStringLiteral("MainWindow"), QStringLiteral("Main Window"), &window);
        window.resize(900, 500);
        window.show();
        QCoreApplication::processEvents();
    }
    void TearDown() override { SharedSettings().clear(); }

    // The content may be 100 to 400 px wide, which with the 9 px grip gives a dock of 109 to 409.
    // An empty name leaves the settings key at the dock's name alone.
    QLabel* fill(DockSide side, const QString& name = QString())
    {
        auto* content = new QLabel(dockSideName(side));
        // Named before it is handed over, because the name selects the saved state the dock takes
        // up.
        content->setObjectName(name);
        content->setMinimumWidth(100);
        content->setMaximumWidth(400);
        master->setDockWidget(side, content);
        master->setDockVisible(side, true);
        return content;
    }

    // Presses the resizer, moves it by dx in several moves within one pass
    // of the event loop, then releases it.
    static void dragResizer(Dock* dock, int dx)
    {
        DockResizer* grip = dock->resizer();
        const QPoint start(4, 40);
        UiInput::mouse(grip, QEvent::MouseButtonPress, start, Qt::LeftButton, Qt::LeftButton);
        // Multiplying before dividing keeps the steps even and lands the last one exactly on dx:
        // 40 gives 10, 20, 30, 40.
        for (int step = 1; step <= 4; ++step)
            UiInput::mouse(grip, QEvent::MouseMove, start + QPoint(dx * step / 4, 0), Qt::NoButton, Qt::LeftButton);
        QCoreApplication::processEvents();
        UiInput::mouse(grip, QEvent::MouseButtonRelease, start + QPoint(dx, 0), Qt::LeftButton, Qt::NoButton);
    }

    QMainWindow window;
    DockMaster* master = nullptr;
};

TEST_F(DockTest, ADockWithoutStateStartsLatchedAtItsMinimum)
{
    fill(DockSide::DockLeft);
    Dock* dock = master->dock(DockSide::DockLeft);
    EXPECT_TRUE(dock->isOpen());
    // Without saved state the dock takes the smallest size its content allows plus the grip: 100 +
    // 9 = 109.
    EXPECT_EQ(dock->dimension(), 100 + DockResizer::kThickness);
    EXPECT_EQ(dock->extension(), dock->dimension());
    EXPECT_EQ(dock->resizer()->width(), 9);
    // The resizer faces the window's centre.
    EXPECT_GT(dock->resizer()->x(), dock->widget()->x());
    fill(DockSide::DockRight);
    Dock* right = master->dock(DockSide::DockRight);
    // The mirror case: on the right side the grip lies left of the content, again towards the
    // centre.
    EXPECT_LT(right->resizer()->x(), right->widget()->x());
}

TEST_F(DockTest, DragsResizeInOneStepPerPassAndAreKept)
{
    // One content is named and the other is not, so the settings checks at the end cover both
    // forms of the key.
    fill(DockSide::DockLeft, QStringLiteral("Panels"));
    fill(DockSide::DockRight);
    Dock* left = master->dock(DockSide::DockLeft);
    Dock* right = master->dock(DockSide::DockRight);
    master->setDockDimension(DockSide::DockLeft, 200);
    master->setDockDimension(DockSide::DockRight, 200);

    int resizes = 0;
    QObject::connect(left, &Dock::extensionChanged, [&resizes] { ++resizes; });
    dragResizer(left, 40);
    EXPECT_EQ(left->dimension(), 240);
    // Four moves arrived before the event loop ran, and together they cause a single change. A
    // change for each move would lay out the whole window four times.
    EXPECT_EQ(resizes, 1);
    dragResizer(right, 40);
    // The right dock's grip is on its left edge, so the same move to the right narrows it: 200 -
    // 40 = 160.
    EXPECT_EQ(right->dimension(), 160);
    // The content's maximum (400 + the grip) and minimum hold.
    dragResizer(left, 1000);
    // 240 + 1000 is cut to 409. The window would have left far more room beside a right dock of
    // 160, so it is the content's maximum that holds.
    EXPECT_EQ(left->dimension(), 409);
    dragResizer(right, 1000);
    // 160 - 1000 would be negative and stops at the minimum of 109.
    EXPECT_EQ(right->dimension(), 109);

    // Released: kept under the dock's name and its content's.
    SharedSettings settings;
    EXPECT_EQ(settings.value(QStringLiteral("Dock-MainWindowDockLeft-Panels/dimension")).toInt(), 409);
    EXPECT_TRUE(settings.value(QStringLiteral("Dock-MainWindowDockLeft-Panels/opened")).toBool());
    EXPECT_EQ(settings.value(QStringLiteral("Dock-MainWindowDockRight/dimension")).toInt(), 109);
}

TEST_F(DockTest, EachKindOfContentGetsItsOwnSizeBackAndBadStateIsIgnored)
{
    {
        // The inner scope ends this settings object before a dock reads the values.
        SharedSettings settings;
        settings.setValue(QStringLiteral("Dock-MainWindowDockLeft-Panels/dimension"), 250);
        settings.setValue(QStringLiteral("Dock-MainWindowDockLeft-Panels/opened"), false);
        // The latch is stored per side and without the content's name, so its state is shared by
        // whatever content the side shows.
        settings.setValue(QStringLiteral("DockLatch-MainWindowDockLeft/checked"), false);
        settings.setValue(QStringLiteral("Dock-MainWindowDockLeft-Strip/dimension"), QStringLiteral("wide"));
        settings.setValue(QStringLiteral("Dock-MainWindowDockLeft-Huge/dimension"), 99999);
    }
    fill(DockSide::DockLeft, QStringLiteral("Panels"));
    Dock* dock = master->dock(DockSide::DockLeft);
    EXPECT_EQ(dock->dimension(), 250);
    EXPECT_FALSE(dock->isOpen());
    EXPECT_EQ(dock->extension(), 0);
    EXPECT_FALSE(master->isLatched(DockSide::DockLeft));
    fill(DockSide::DockLeft, QStringLiteral("Strip"));
    // The stored text does not convert to a number, so the dock falls back to its minimum.
    EXPECT_EQ(dock->dimension(), 109);
    fill(DockSide::DockLeft, QStringLiteral("Huge"));
    // A number that is too large is not dropped but limited: 99999 becomes 409.
    EXPECT_EQ(dock->dimension(), 409);
    // Back to the first: its own 250 again (saved as it was left).
    fill(DockSide::DockLeft, QStringLiteral("Panels"));
    EXPECT_EQ(dock->dimension(), 250);
}

TEST_F(DockTest, TheExtensionStaysWithinTheDimensionAndAlwaysReports)
{
    fill(DockSide::DockLeft);
    Dock* dock = master->dock(DockSide::DockLeft);
    // The spy is attached after the dock has opened, so it counts just the two calls below.
    QSignalSpy extension(dock, &Dock::extensionChanged);
    dock->setExtension(5000);
    EXPECT_EQ(dock->extension(), dock->dimension());
    dock->setExtension(dock->dimension());
    // The second call sets the value the dock already has and is still reported. Listeners may
    // rely on a signal for each call, so an early return on an unchanged value would break them.
    EXPECT_EQ(extension.count(), 2);
}

TEST_F(DockTest, CornerButtonsAskForNavigationByClickOrRestingPointer)
{
    DockLatch* left = master->latch(DockSide::DockLeft);
    DockLatch* right = master->latch(DockSide::DockRight);
    // The corner is kept on the button as a property and read back here as the number of the
    // enumerator.
    EXPECT_EQ(left->topButton()->property("corner").toInt(), int(DockTopLeft));
    EXPECT_EQ(left->bottomButton()->property("corner").toInt(), int(DockBottomLeft));
    EXPECT_EQ(right->topButton()->property("corner").toInt(), int(DockTopRight));
    EXPECT_EQ(right->bottomButton()->property("corner").toInt(), int(DockBottomRight));
    // Only the vertical latches carry corner buttons in this check; the top latch returns null, so
    // callers have to test for it.
    EXPECT_EQ(master->latch(DockSide::DockTop)->topButton(), nullptr);

    QSignalSpy corners(master, &DockMaster::cornerTriggered);
    left->topButton()->click();
    ASSERT_EQ(corners.count(), 1);
    EXPECT_EQ(corners.at(0).at(0).value<DockCorner>(), DockTopLeft);
    // The second argument tells how the corner was triggered: false for a click, true for a
    // resting pointer.
    EXPECT_EQ(corners.at(0).at(1), QVariant(false));
    QTest::qWait(300); // the corner re-arms after 250 ms

    // Shortens the right latch's timers so that resting on a corner counts after 20 ms and the
    // test need not wait the usual time.
    UiTestApplication::shortenTimers(right, 20);
    UiInput::hover(right->bottomButton(), QPoint(3, 3));
    ASSERT_TRUE(UiTestApplication::waitUntil([&corners] { return corners.count() == 2; }));
    EXPECT_EQ(corners.at(1).at(0).value<DockCorner>(), DockBottomRight);
    EXPECT_EQ(corners.at(1).at(1), QVariant(true));
    // Takes the pointer off the button, so that this hover cannot go on counting during the next
    // check.
    UiInput::hover(right->bottomButton(), QPoint(3, 3), QEvent::HoverLeave);

    // With hover navigation off, only clicks.
    SharedSettings().setValue(QStringLiteral("FilterDialog/hoverCornersToNavigateEnabled"), false);
    UiInput::hover(right->topButton(), QPoint(3, 3));
    // Four times the shortened delay, so an unwanted trigger would have arrived by then. The
    // setting is changed while the latch already exists and has to apply to the next hover.
    QTest::qWait(80);
    EXPECT_EQ(corners.count(), 2);
}

TEST_F(DockTest, ActiveLatchesCarryThePropertyTheStyleSheetColours)
{
    fill(DockSide::DockLeft);
    master->setDockActive(DockSide::DockLeft, true);
    QToolButton* latch = master->latch(DockSide::DockLeft)->latchButton();
    // Style sheets can select on dynamic properties, so name, type and value are part of what the
    // sheet depends on.
    EXPECT_EQ(latch->property("Active"), QVariant(true));
    EXPECT_EQ(latch->property("DockLatchSide"), QVariant(QStringLiteral("DockLeft")));
}

TEST(DockScrollArea, AVerticalTurnScrollsSideways)
{
    DockScrollArea area;
    auto* strip = new QLabel(QStringLiteral("a long strip"));
    strip->setFixedSize(2000, 30);
    area.setWidget(strip);
    area.resize(300, 60);
    area.show();
    // The scroll bar has a range only after the area has been shown and laid out; before that its
    // value could not leave 0.
    QCoreApplication::processEvents();
    // A downward turn with no sideways part. The strip is 2000 px wide in an area of 300, so there
    // is room to move.
    UiInput::wheel(area.viewport(), QPoint(10, 10), QPoint(0, -120));
    EXPECT_GT(area.horizontalScrollBar()->value(), 0);
    const int across = area.horizontalScrollBar()->value();
    // A mostly horizontal turn is passed on as it is.
    UiInput::wheel(area.viewport(), QPoint(10, 10), QPoint(-120, 10));
    // The sideways part of 120 outweighs the 10 upwards, so the strip moves further on instead of
    // turning back.
    EXPECT_GT(area.horizontalScrollBar()->value(), across);
}

} // namespace

namespace {

// Each grip shows its own mark once, centred on the grip, on the panel
// colour around it.
TEST_F(DockTest, EachGripShowsItsOwnMarkOnce)
{
    // The mark depends on the dragging direction: a side dock is resized horizontally, the bottom
    // dock vertically.
    const struct {
        DockSide side;
        const char* mark;
    } rows[] = {{DockSide::DockLeft, "res:resizer-horizontal.png"}, {DockSide::DockBottom, "res:resizer-vertical.png"}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.mark);
        fill(row.side);
        QCoreApplication::processEvents();
        DockResizer* grip = master->dock(row.side)->resizer();
        // A fixed format without transparency makes the pixels comparable as plain numbers.
        const QImage shown = grip->grab().toImage().convertToFormat(QImage::Format_RGB32);
        shown.save(UiGrab::keptPath(QStringLiteral("dock-grip-%1").arg(dockSideName(row.side))));
        // Every pixel that differs from the grip's background lies within
        // the one centred mark.
        const QImage mark(QLatin1String(row.mark));
        // A picture that failed to load has no size, and the centred rectangle computed from it
        // would mean nothing.
        ASSERT_FALSE(mark.isNull());
        // The grip's corner pixel serves as the sample of the background, so the mark must not
        // reach into that corner.
        const QRgb background = shown.pixel(0, 0);
        // Half of the spare space goes before the mark: in a grip 9 px wide, a mark of 5 px would
        // start at x = 2.
        const QRect centred(QPoint((shown.width() - mark.width()) / 2, (shown.height() - mark.height()) / 2),
                            mark.size());
        int outside = 0;
        for (int y = 0; y < shown.height(); ++y)
            for (int x = 0; x < shown.width(); ++x)
                outside += shown.pixel(x, y) != background && !centred.adjusted(-1, -1, 1, 1).contains(x, y);
        EXPECT_EQ(outside, 0);
    }
}

} // namespace
