// The "Navigator" panel heads the left dock, collapsed, with the zoom bar in
// its control bar: the Grid button only where there is a library, Fit and
// 1:1 everywhere, and the zoom label in screen pixels.
#include "ControlPanel.h"
#include "IHostAdapter.h"
#include "LaunchModeHost.h"
#include "LumivaneWindow.h"
#include "PanelMaster.h"
#include "ThumbnailWidget.h"

#include <QAction>
#include <QActionGroup>
#include <QLabel>
#include <QToolButton>

#include <gtest/gtest.h>

namespace {

TEST(LumivaneWindowNavigator, TheNavigatorHeadsTheLeftDockWithTheZoomBarOfItsLaunch)
{
    // The zoom modes are one exclusive group: the grid where there is a
    // library, checked at start; a plug-in launch starts fitted.
    struct Case
    {
        int mode;
        QStringList buttons;
        QString startMode;
        QStringList modes;
    };
    const Case cases[] = {
        { IHostAdapter::Standalone, { "gridButton", "fitButton", "oneToOneButton" }, "gridAction",
          { "fitAction", "oneToOneAction", "gridAction" } },
        { IHostAdapter::ExternalEditor, { "gridButton", "fitButton", "oneToOneButton" }, "gridAction",
          { "fitAction", "oneToOneAction", "gridAction" } },
        { IHostAdapter::PluginServer, { "fitButton", "oneToOneButton" }, "fitAction",
          { "fitAction", "oneToOneAction" } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        LaunchModeHost host(c.mode);
        LumivaneWindow window(nullptr, nullptr);
        window.Init();
        ControlPanel* panel = window.navigatorPanel();
        ASSERT_NE(panel, nullptr);
        EXPECT_EQ(panel->identifier(), "Navigator");
        EXPECT_FALSE(panel->isExpanded());
        EXPECT_EQ(window.panelMaster()->panelIdentifiers(DockTopLeft, true).value(0), "Navigator");

        QStringList buttons;
        for (QToolButton* button : panel->controlBarWidget()->findChildren<QToolButton*>())
            buttons << button->objectName();
        EXPECT_EQ(buttons, c.buttons);
        if (c.mode != IHostAdapter::PluginServer) {
            EXPECT_EQ(panel->controlBarWidget()->findChild<QToolButton*>("gridButton")->toolTip(),
                      "Show images in a grid view");
        }
        EXPECT_EQ(panel->controlBarWidget()->findChild<QToolButton*>("oneToOneButton")->defaultAction(),
                  window.oneToOneAction());

        // The thumbnail renders only while the panel is open.
        ASSERT_NE(window.navigator(), nullptr);
        EXPECT_TRUE(panel->isAncestorOf(window.navigator()));
        panel->setExpanded(true);
        EXPECT_TRUE(window.navigator()->isExpanded());

        QActionGroup* modes = window.fitAction()->actionGroup();
        ASSERT_NE(modes, nullptr);
        EXPECT_EQ(modes->exclusionPolicy(), QActionGroup::ExclusionPolicy::Exclusive);
        QStringList members;
        for (QAction* action : modes->actions())
            members << action->objectName();
        EXPECT_EQ(members, c.modes);
        ASSERT_NE(modes->checkedAction(), nullptr);
        EXPECT_EQ(modes->checkedAction()->objectName(), c.startMode);

        window.updateCurrentScale(0.5);
        EXPECT_EQ(window.zoomLabel()->text(), "50%");
        window.updateCurrentScale(0.3333);
        EXPECT_EQ(window.zoomLabel()->text(), "33%");
    }
}

// What the assembled window did while it was built, or makes on first use,
// is not reported as missing when its start-up runs.
TEST(LumivaneWindowStartup, StepsDoneAtAssemblyAreNotReportedAsMissing)
{
    for (int mode : { int(IHostAdapter::Standalone), int(IHostAdapter::ExternalEditor) }) {
        SCOPED_TRACE(mode);
        LaunchModeHost host(mode);
        LumivaneWindow window(nullptr, nullptr);
        window.Init();
        window.Init2();
        // The external editor has its metadata panel too.
        for (const char* step : { "MainWidget models", "deployPanels", "SecondaryWindow", "Metadatapanel.setModel" })
            EXPECT_FALSE(window.passedOverSteps().contains(QLatin1String(step))) << step;
    }
}

} // namespace
