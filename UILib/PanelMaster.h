#pragma once

#include "DockMaster.h"
#include "DockTypes.h"

#include <QMap>
#include <QObject>
#include <QPointer>
#include <QStringList>

class ControlPanel;
class NavigationWorkspaces;
class PanelDock;
class PanelGroup;
class PanelGroupSplitter;
class QAction;
class WorkspacePresetManager;

// The side panels of the primary window: every panel is registered under its
// identifier and placed in one of the four dock corners, the top or bottom
// panel group of the left or right panel dock. A desired order per corner
// decides where panels go when they are placed; a panel named in two corners
// goes to the first.
class PanelMaster : public QObject
{
    Q_OBJECT

public:
    // Fills the left and right docks of the dock master with the panel
    // groups. The action opens the workspace preferences (not owned).
    PanelMaster(DockMaster* dockMaster, QAction* customizeWorkspacesAction, QObject* parent = nullptr);
    ~PanelMaster() override;

    DockMaster* dockMaster() const { return m_dockMaster; }
    QAction* customizeWorkspacesAction() const { return m_customizeWorkspaces; }

    // Registers the panel and places it at the end of the corner's group;
    // DockNone keeps it in no group (hidden).
    // A second panel with a taken identifier is refused (and logged).
    void addPanel(ControlPanel* panel, DockCorner corner);
    // The registered panel of the identifier, or null.
    ControlPanel* panel(const QString& identifier) const;
    // desired: the desired order kept for the corner; otherwise the panels
    // now in the corner's group, in their order (DockNone: the registered
    // panels in no group, and no desired order).
    QStringList panelOrder(int corner, bool desired) const;
    // An empty map keeps the desired order; otherwise the map replaces it,
    // corners it lacks getting empty lists. The panels are placed again.
    void setDesiredOrder(const QMap<int, QStringList>& order);
    // The splitter of the left or right panel dock; null for other sides.
    PanelGroupSplitter* groupSplitter(int side) const;
    // The panel group of a corner; null for DockNone.
    PanelGroup* group(int corner) const { return m_groups.value(corner); }
    PanelDock* panelDock(int side) const { return m_docks.value(side); }
    // Both splitters start over: all panels shown, no solo mode, no chosen
    // position, the top group fitted to its panels.
    void resetSplitters();
    // Kept for the panel groups; the first manager handed over stays.
    void setWorkspacePresetManager(WorkspacePresetManager* manager);
    WorkspacePresetManager* workspacePresetManager() const;

signals:
    void panelOrderChanged();

private:
    static int sideOfCorner(int corner);
    // Places every registered panel: the desired order of each corner first,
    // then the panels of the corner that no desired order names.
    void placePanels();

    DockMaster* m_dockMaster;
    QAction* m_customizeWorkspaces;
    QMap<int, PanelDock*> m_docks;       // by dock side
    QMap<int, PanelGroup*> m_groups;     // by corner
    QList<ControlPanel*> m_registered;
    QMap<int, QStringList> m_current;            // by corner, DockNone included
    QMap<int, QStringList> m_desired;
    QPointer<WorkspacePresetManager> m_workspaces;
};
