/*
 * Checks the docks around a main window and the panels placed in their corners. A DockMaster
 * becomes the window's central widget and handles the size, visibility and latch of its sides; a
 * PanelMaster built on it distributes panels over the corners. Placing a panel in a corner also
 * makes the matching side visible. panelOrder with false lists the panels that are really there,
 * and with true the names as they were asked for, unknown ones included.
 */
#include "ControlPanel.h"
#include "DockMaster.h"
#include "PanelGroupSplitter.h"
#include "PanelMaster.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QCoreApplication>
#include <QLabel>
#include <QMainWindow>
#include <QSignalSpy>

namespace {

TEST(DockMaster, SideAndCornerNames)
{
    EXPECT_EQ(DockMaster::dockSideName(0), "DockTop");
    EXPECT_EQ(DockMaster::dockSideName(1), "DockRight");
    EXPECT_EQ(DockMaster::dockSideName(2), "DockBottom");
    EXPECT_EQ(DockMaster::dockSideName(3), "DockLeft");
    // A number out of range gives a null string, which is stricter than an empty one. For corners
    // 4 still has a name, DockNone, and -1 has none.
    EXPECT_TRUE(DockMaster::dockSideName(4).isNull());
    EXPECT_EQ(DockMaster::dockCornerName(2), "DockBottomRight");
    EXPECT_EQ(DockMaster::dockCornerName(4), "DockNone");
    EXPECT_TRUE(DockMaster::dockCornerName(-1).isNull());
    // The list order is top, bottom, right, left and does not follow the numbering 0 to 3 above.
    EXPECT_EQ(DockMaster::dockSides(), (QList<DockMaster::DockSide>{DockMaster::DockTop, DockMaster::DockBottom,
                                                                     DockMaster::DockRight, DockMaster::DockLeft}));
    EXPECT_EQ(DockMaster::dockCorners().size(), 4);
}

TEST(DockMaster, DimensionsStayWithinTheRoomAndHiddenSidesKeepTheirLatch)
{
    QMainWindow window;
    auto* docks = new DockMaster("MainWindow", "Main Window", &window);
    EXPECT_EQ(window.centralWidget(), docks);
    EXPECT_EQ(docks->objectName(), "DockMaster-MainWindow");
    auto* content = new QLabel("content");
    content->setMinimumWidth(120);
    docks->setDockWidget(DockMaster::DockLeft, content);
    docks->setDockVisible(DockMaster::DockLeft, true);
    window.resize(1000, 700);
    window.show();
    // The room below is computed from the real width, which the layout settles once the window is
    // shown and its events have run.
    QCoreApplication::processEvents();

    // No right dock and no centre: the master's width less two latches of 15 at most.
    const int room = docks->width() - 2 * 15;
    EXPECT_EQ(docks->availableDockDimension(DockMaster::DockLeft), room);
    struct Case
    {
        int asked;
        int given;
    };
    // 300 fits and is kept, 50 is raised to the content's minimum of 120, and 5000 is cut to the
    // room, which is 970 for a master 1000 wide.
    for (const Case& c : {Case{300, 300}, Case{50, 120}, Case{5000, room}}) {
        docks->setDockDimension(DockMaster::DockLeft, c.asked);
        EXPECT_EQ(docks->dockDimension(DockMaster::DockLeft), c.given) << c.asked;
    }

    EXPECT_TRUE(docks->isLatched(DockMaster::DockLeft));
    docks->toggleLatch(DockMaster::DockLeft);
    EXPECT_FALSE(docks->isLatched(DockMaster::DockLeft));
    // The top side is hidden, yet its latch can still be toggled.
    EXPECT_FALSE(docks->isDockVisible(DockMaster::DockTop));
    docks->toggleLatch(DockMaster::DockTop);
    EXPECT_TRUE(docks->isLatched(DockMaster::DockTop));
}

TEST(PanelMaster, DesiredOrdersPlaceThePanels)
{
    QMainWindow window;
    auto* docks = new DockMaster("MainWindow", "Main Window", &window);
    QAction customize("Customize Workspaces...");
    PanelMaster panels(docks, &customize);
    for (const char* identifier : {"A", "B", "C"})
        panels.addPanel(new ControlPanel(identifier, identifier, true, true), DockMaster::DockTopRight);
    // A panel at DockNone sits in no corner but stays known, so an order can place it later.
    panels.addPanel(new ControlPanel("Spare", "Spare", true, true), DockMaster::DockNone);
    EXPECT_TRUE(docks->isDockVisible(DockMaster::DockRight));
    EXPECT_FALSE(docks->isDockVisible(DockMaster::DockLeft));
    EXPECT_EQ(panels.panelOrder(DockMaster::DockTopRight, false), (QStringList{"A", "B", "C"}));
    EXPECT_EQ(panels.panelOrder(DockMaster::DockNone, false), QStringList{"Spare"});
    EXPECT_EQ(panels.panel("B")->identifier(), "B");
    EXPECT_EQ(panels.panel("Z"), nullptr);

    // The spy starts after the panels were added, so it counts just the signals of the
    // setDesiredOrder calls.
    QSignalSpy changed(&panels, &PanelMaster::panelOrderChanged);
    // Named panels go first and move between corners; unknown names are skipped.
    panels.setDesiredOrder({{DockMaster::DockTopRight, {"C", "Z"}}, {DockMaster::DockBottomLeft, {"A", "Spare"}}});
    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(panels.panelOrder(DockMaster::DockTopRight, false), (QStringList{"C", "B"}));
    EXPECT_EQ(panels.panelOrder(DockMaster::DockBottomLeft, false), (QStringList{"A", "Spare"}));
    EXPECT_TRUE(panels.panelOrder(DockMaster::DockNone, false).isEmpty());
    EXPECT_TRUE(docks->isDockVisible(DockMaster::DockLeft));
    EXPECT_TRUE(panels.panelOrder(DockMaster::DockNone, true).isEmpty());

    // An empty map keeps the desired order; a new one empties the corners it lacks.
    panels.setDesiredOrder({});
    EXPECT_EQ(panels.panelOrder(DockMaster::DockTopRight, true), (QStringList{"C", "Z"}));
    // B moves to the top left, and the desired lists of the other two corners are dropped, Z
    // included.
    panels.setDesiredOrder({{DockMaster::DockTopLeft, {"B"}}});
    EXPECT_TRUE(panels.panelOrder(DockMaster::DockTopRight, true).isEmpty());
    EXPECT_TRUE(panels.panelOrder(DockMaster::DockBottomLeft, true).isEmpty());
    EXPECT_EQ(panels.panelOrder(DockMaster::DockTopLeft, false), QStringList{"B"});
    EXPECT_EQ(changed.count(), 3);

    PanelGroupSplitter* splitter = panels.groupSplitter(DockMaster::DockRight);
    ASSERT_NE(splitter, nullptr);
    EXPECT_EQ(panels.groupSplitter(DockMaster::DockTop), nullptr);
    // A position set by hand does not survive the reset, which puts -1 back.
    splitter->preferredPosition = 40;
    panels.resetSplitters();
    EXPECT_EQ(splitter->preferredPosition, -1);
}

} // namespace
