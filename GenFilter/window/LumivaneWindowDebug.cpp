// The Debug menu's commands over the window's own components.
#include "LumivaneWindow.h"

#include "CenterGrid.h"
#include "ControlPanel.h"
#include "DebugMenu.h"
#include "DockMaster.h"
#include "FilmstripDock.h"
#include "FilterSortBar.h"
#include "FilterSortSettings.h"
#include "IHostAdapter.h"
#include "LogToConsole.h"
#include "MediaItemsModel.h"
#include "MetadataEditBar.h"
#include "PanelMaster.h"
#include "PreCacheSpeculator.h"
#include "PreferencesManager.h"
#include "ThumbnailPageServices.h"
#include "ToolbarControlPanel.h"
#include "WindowPresets.h"

#include <QAction>
#include <QHBoxLayout>
#include <QMenu>
#include <QMainWindow>
#include <QToolButton>

void LumivaneWindow::TogglePreCacheSpeculation()
{
    // Without a speculator of its own the window leaves the command to the base class.
    if (!m_preCacheSpeculator) {
        FilterWindow::TogglePreCacheSpeculation();
        return;
    }
    m_preCacheSpeculator->setEnabled(!m_preCacheSpeculator->isEnabled());
    // The state is read back from the speculator after the switch, so the log tells what it now
    // reports, not what was asked of it.
    LogToConsole(QStringLiteral("FilterWindow: pre-cache speculation %1")
                     .arg(m_preCacheSpeculator->isEnabled() ? QStringLiteral("on") : QStringLiteral("off")));
}

// Builds a separate window with docks, panels, a grid and a filmstrip for trying out the layout.
// It needs the model and the thumbnail renderer, and falls back to the base class when either is
// null.
QMainWindow* LumivaneWindow::ShowDockDebug()
{
    MediaItemsModel* model = mediaItemsModel();
    if (!model || !m_thumbnailRenderer) {
        return FilterWindow::ShowDockDebug();
    }
    auto* window = new QMainWindow;
    window->setObjectName(QStringLiteral("dockDebug"));
    // Nobody keeps the returned window alive: closing it deletes it, and the dock master,
    // preferences and panel master go with it as its children. A caller must not hold the pointer
    // past the close.
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->setMinimumSize(640, 480);
    window->resize(1000, 600);
    auto* docks = new DockMaster(QStringLiteral("DockDebug"), QStringLiteral("Dock Debug"), window);
    // The window's services, with preferences of the test window's own.
    auto* preferences = new PreferencesManager(window);
    ThumbnailPageServices services = thumbnailPageServices(model);
    // Only this copy of the services is changed. The swap has to come before the grid and the
    // filmstrip are initialized from it, or they would work with the main window's preferences.
    services.preferences = preferences;
    auto* grid = new CenterGrid;
    grid->initialize(services);
    docks->setCenterWidget(grid);
    auto* panels = new PanelMaster(docks, nullptr, window);

    // One row for each panel to build. A panel without a tool gets no control bar widget, and one
    // that is not collapsible has its expander hidden.
    struct TestPanel
    {
        const char* title;
        int height;
        DockCorner location;
        bool collapsible;
        bool withTool;
    };
    static const TestPanel kPanels[] = {
        { "Some Settings", 200, DockTopLeft, true, false },   { "Other Settings", 300, DockTopLeft, true, false },
        { "Third", 26, DockTopLeft, false, false },          { "Adjustments", 400, DockTopLeft, true, true },
        { "Forth", 100, DockTopLeft, true, false },          { "Fifth", 400, DockBottomLeft, true, false },
        { "Sixth", 300, DockBottomLeft, true, false },       { "Right Settings", 200, DockTopRight, true, true },
        { "Lone Setting", 26, DockTopRight, false, false },  { "Toolbar", 0, DockBottomRight, true, false },
        { "Seventh", 300, DockBottomRight, true, false },    { "Eighth", 300, DockBottomRight, true, false },
    };
    for (const TestPanel& test : kPanels) {
        const QString title = QLatin1String(test.title);
        ControlPanel* panel = nullptr;
        // The title selects the panel type, so renaming this row in the table would turn it into a
        // plain panel. Its height of 0 is not read, as only the other branch gives the panel a
        // content widget of fixed height.
        if (title == QLatin1String("Toolbar")) {
            panel = new ToolbarControlPanel(title, title, panels->panelContainer(test.location), true);
        } else {
            panel = new ControlPanel(title, title, panels->panelContainer(test.location), true);
            auto* content = new QWidget(panel);
            content->setFixedHeight(test.height);
            panel->setContentWidget(content);
        }
        if (test.withTool) {
            auto* tool = new QToolButton(panel);
            tool->setText(QStringLiteral("..."));
            panel->setControlBarWidget(tool);
        }
        if (!test.collapsible)
            panel->setExpanderVisible(false);
        panels->addPanel(panel, test.location);
    }

    auto* strip = new FilmstripDock(window);
    strip->initialize(services);
    docks->setDockWidget(DockSide::DockBottom, strip);
    docks->setDockVisible(DockSide::DockBottom, true);
    auto* editBar = new MetadataEditBar(window);
    if (previewArea())
        editBar->setMainWidget(previewArea());
    editBar->setGridView(grid->grid());
    editBar->setPreferencesManager(preferences);
    // The edit bar works with the main window's video player and live selection, while its grid
    // and preferences belong to the test window.
    editBar->initialize(m_videoPlayer, model->selectionModel());
    docks->setDockWidget(DockSide::DockTop, editBar);
    docks->setDockVisible(DockSide::DockTop, true);
    // Deployed once the whole table has been added and both docks are filled, just before the
    // window is shown.
    panels->deployPanels();
    window->show();
    return window;
}

// Null when the window has no Debug menu as a direct child; a menu nested deeper is not found.
// Callers must test the result.
QMenu* LumivaneWindow::debugSubmenu(bool rendering) const
{
    // The menu bar is built before the banners; the Debug menu is there
    // when this run shows it.
    const DebugMenu* debug = findChild<DebugMenu*>(QString(), Qt::FindDirectChildrenOnly);
    if (!debug)
        return nullptr;
    return rendering ? debug->renderingMenu() : debug->actionsMenu();
}
