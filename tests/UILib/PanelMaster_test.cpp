/*
 * Checks how a PanelMaster places panels in the corners of the main window. Panels are first added
 * to a corner, which shows the dock on that side; a desired order then moves them between corners,
 * and the master reports each new order with a signal. The steps build on one another in a single
 * test, so each check depends on the placement left by the earlier ones. At the end the splitter
 * between the groups of one side is reset.
 */
#include "ControlPanel.h"
#include "DockMaster.h"
#include "PanelGroup.h"
#include "PanelGroupSplitter.h"
#include "PanelMaster.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QCoreApplication>
#include <QMainWindow>
#include <QSignalSpy>

namespace {

TEST(PanelMaster, DesiredOrdersPlaceThePanels)
{
    QMainWindow window;
    auto* docks = new DockMaster("MainWindow", "Main Window", &window);
    QAction customize("Customize Workspaces...");
    PanelMaster panels(docks, &customize);
    for (const char* identifier : {"A", "B", "C"})
        panels.addPanel(new ControlPanel(identifier, identifier), DockTopRight);
    panels.addPanel(new ControlPanel("Spare", "Spare"), DockNone);
    EXPECT_TRUE(docks->isDockVisible(DockSide::DockRight));
    EXPECT_FALSE(docks->isDockVisible(DockSide::DockLeft));
    // With false the master answers with the panels actually placed in a corner, with true with
    // the names last asked for.
    EXPECT_EQ(panels.panelOrder(DockTopRight, false), (QStringList{"A", "B", "C"}));
    EXPECT_EQ(panels.group(DockTopRight)->panelIdentifiers(), (QStringList{"A", "B", "C"}));
    EXPECT_EQ(panels.panelOrder(DockNone, false), QStringList{"Spare"});
    EXPECT_EQ(panels.panel("B")->identifier(), "B");
    EXPECT_EQ(panels.panel("Z"), nullptr);

    // A second panel under a taken identifier is refused: the first stays.
    ControlPanel* first = panels.panel("A");
    auto* twin = new ControlPanel("A", "Twin");
    panels.addPanel(twin, DockBottomLeft);
    EXPECT_EQ(panels.panel("A"), first);
    EXPECT_TRUE(panels.panelOrder(DockBottomLeft, false).isEmpty());
    // A refused panel is not taken over by the master, so the test deletes it itself.
    delete twin;

    QSignalSpy changed(&panels, &PanelMaster::panelOrderChanged);
    // Named panels go first and move between corners; unknown names are
    // skipped, and a panel named twice goes to its first corner.
    panels.setDesiredOrder({{DockTopRight, {"C", "Z"}}, {DockBottomLeft, {"A", "Spare", "C"}}});
    EXPECT_EQ(changed.count(), 1);
    // C is named and goes first, Z names no panel and is skipped, and B, which nobody named, keeps
    // its corner behind C.
    EXPECT_EQ(panels.panelOrder(DockTopRight, false), (QStringList{"C", "B"}));
    EXPECT_EQ(panels.panelOrder(DockBottomLeft, false), (QStringList{"A", "Spare"}));
    EXPECT_EQ(panels.group(DockBottomLeft)->panelIdentifiers(), (QStringList{"A", "Spare"}));
    EXPECT_EQ(panels.panel("A")->panelGroup(), panels.group(DockBottomLeft));
    EXPECT_TRUE(panels.panelOrder(DockNone, false).isEmpty());
    EXPECT_TRUE(docks->isDockVisible(DockSide::DockLeft));
    EXPECT_TRUE(panels.panelOrder(DockNone, true).isEmpty());

    // An empty map keeps the desired order; a new one empties the corners it lacks.
    panels.setDesiredOrder({});
    // The desired order keeps Z although no such panel exists; only the actual placement leaves it
    // out.
    EXPECT_EQ(panels.panelOrder(DockTopRight, true), (QStringList{"C", "Z"}));
    panels.setDesiredOrder({{DockTopLeft, {"B"}}});
    EXPECT_TRUE(panels.panelOrder(DockTopRight, true).isEmpty());
    EXPECT_TRUE(panels.panelOrder(DockBottomLeft, true).isEmpty());
    EXPECT_EQ(panels.panelOrder(DockTopLeft, false), QStringList{"B"});
    // Three calls, three signals: the empty map is announced too, even though it changes no
    // desired order.
    EXPECT_EQ(changed.count(), 3);

    PanelGroupSplitter* splitter = panels.groupSplitter(int(DockSide::DockRight));
    ASSERT_NE(splitter, nullptr);
    EXPECT_TRUE(splitter->isRightSide());
    EXPECT_DOUBLE_EQ(splitter->topShare(), 0.75);
    EXPECT_EQ(panels.groupSplitter(int(DockSide::DockTop)), nullptr);
    splitter->setPreferredPosition(40);
    panels.resetSplitters();
    // After the reset, -1 says that no position is preferred.
    EXPECT_EQ(splitter->preferredPosition(), -1);
}

} // namespace
