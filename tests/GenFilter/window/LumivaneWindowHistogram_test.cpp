// The "Histogram" panel of the assembled window in every launch: under the
// navigator at the head of the left dock, with the window's coordinator of
// the clipping display registered for the display mode,
// its tone control registered, the preview's sampling sizes in its menu and
// the three clipping commands on their keys.
#include "ControlPanel.h"
#include "DisplayModeCoordinator.h"
#include "FourCharCode.h"
#include "HistogramPanel.h"
#include "HistogramParameterControl.h"
#include "IHostAdapter.h"
#include "LaunchModeHost.h"
#include "LumivaneWindow.h"
#include "PanelMaster.h"
#include "ShortcutManager.h"

#include <QAction>
#include <QMenu>

#include <gtest/gtest.h>

namespace {

// Builds and initialises a fresh window for each of the three launch modes, then reads its panel,
// coordinator, menu and actions through the window's accessors. The mode is traced, so a failed
// check names the launch it came from. A null pointer ends the whole test, since the lines after
// it dereference that pointer, while other mismatches let the remaining checks and modes run.
TEST(LumivaneWindowHistogram, ThePanelStandsUnderTheNavigatorWithItsCoordinatorAndKeysInEveryLaunch)
{
    // An empty sequence means the action must exist but hold no key.
    const struct
    {
        const char* identifier;
        QKeySequence keys;
    } commands[] = {
        { "toggleShadowClipping", QKeySequence(Qt::Key_F7) },
        { "toggleHighlightClipping", QKeySequence(Qt::Key_F8) },
        { "toggleClipping", QKeySequence() },
    };
    for (int mode : { int(IHostAdapter::Standalone), int(IHostAdapter::ExternalEditor),
                      int(IHostAdapter::PluginServer) }) {
        SCOPED_TRACE(mode);
        // Declared before the window, so it is there when the window is built and is destroyed
        // after it.
        LaunchModeHost host(mode);
        LumivaneWindow window(nullptr, nullptr);
        window.Init();
        HistogramPanel* panel = window.histogramPanel();
        ASSERT_NE(panel, nullptr);
        EXPECT_EQ(panel->identifier(), "Histogram");
        EXPECT_EQ(panel->displayName(), "Histogram");
        // Only the first two entries are compared, so panels further down the dock don't matter
        // here.
        EXPECT_EQ(window.panelMaster()->panelIdentifiers(DockTopLeft, true).mid(0, 2),
                  (QStringList{ "Navigator", "Histogram" }));

        const int displayMode = fourCharCode("BKpm");
        ASSERT_NE(window.displayModeCoordinator(), nullptr);
        EXPECT_TRUE(window.controlsForKey(displayMode).contains(window.displayModeCoordinator()));
        EXPECT_TRUE(window.lookupControlsForKey(displayMode).contains(window.displayModeCoordinator()));
        EXPECT_FALSE(window.displayModeCoordinator()->isVisible());
        EXPECT_TRUE(window.controlsForKey(fourCharCode("CFex")).contains(panel->parameterControl()));
        ASSERT_NE(window.histogramRenderer(), nullptr);

        QStringList menu;
        // An entry that opens a submenu is listed by the submenu's title, any other by its own
        // text.
        for (QAction* action : panel->clippingMenu()->actions())
            menu << (action->menu() ? action->menu()->title() : action->text());
        EXPECT_TRUE(menu.contains("RGB Sample Size")) << menu.join(", ").toStdString();

        for (const auto& command : commands) {
            // The manager is one shared instance across all three passes, so the membership check
            // below ties the action it returns to this pass's window.
            QAction* action = ShortcutManager::instance()->actionForIdentifier(QLatin1String(command.identifier));
            ASSERT_NE(action, nullptr) << command.identifier;
            EXPECT_EQ(action->shortcut(), command.keys) << command.identifier;
            EXPECT_EQ(action->shortcutContext(), Qt::ApplicationShortcut);
            EXPECT_TRUE(window.QWidget::actions().contains(action));
        }
        EXPECT_FALSE(window.passedOverSteps().contains("action toggleClipping"));
    }
}

} // namespace
