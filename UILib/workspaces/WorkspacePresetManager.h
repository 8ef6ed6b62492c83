#pragma once

#include "NavigationWorkspaces.h"
#include "PresetManager.h"
#include "WorkspaceState.h"

#include <QHash>
#include <QList>
#include <QPointer>
#include <QUuid>

class FilterSortSettings;
class PanelMaster;
class QAction;
class WindowConfiguration;
class WorkspacePreset;

// The workspaces of the main window. Picking one applies its panel order,
// secondary-display choices, edit-bar controls and filter-bar parts to the
// window, and brings back the geometry the window had when that workspace
// was last left (dock latches and sizes, splitters, expanded panels, the
// info overlay and the secondary window); saving copies the window's
// arrangement into a workspace. The remembered geometry of every workspace
// is kept in the application's native settings, in the manager's group.
class WorkspacePresetManager : public PresetManager, public NavigationWorkspaces
{
    Q_OBJECT

public:
    WorkspacePresetManager(PanelMaster* panelMaster, WindowConfiguration* windowConfiguration,
                           QObject* parent = nullptr);
    ~WorkspacePresetManager() override;

    // Kept from the first call with settings on; later calls are ignored.
    void setFilterSortSettings(FilterSortSettings* settings);
    FilterSortSettings* filterSortSettings() const;
    // The initially expanded state of every collapsible panel of the desired
    // order, restored for workspaces that were never left.
    void recordDefaultPanelStates();
    // One action per workspace (not "Defaults"), in menu order, each holding
    // its workspace's uuid; the actions belong to the parent.
    QList<QAction*> workspaceActions(QObject* parent) const;
    // The workspaces as the navigation popover lists them; applying one
    // triggers its action.
    QList<Workspace> navigationWorkspaces() const override;
    bool applyNavigationWorkspace(const QUuid& uuid) override;

    // The workspace whose geometry the window shows now (null: "Defaults").
    QUuid currentWorkspace() const { return m_currentWorkspace; }
    // The remembered geometry of a workspace, or null.
    WorkspaceState* rememberedState(const QUuid& workspace) const { return m_states.value(workspace); }
    const WorkspaceState& defaultState() const { return m_defaultState; }
    QAction* previousAction() const { return m_previousAction; }
    QAction* nextAction() const { return m_nextAction; }

signals:
    void workspaceShortcutTriggered(QString workspace);

public slots:
    void saveNew(QString identifier, QString name, QString category, QString description);
    void previous();
    void next();
    void applyPreset(QAction* action);
    void saveExisting();

protected:
    void afterLoad() override;

private:
    QAction* registerShortcut(const QString& identifier, const QString& description, const QKeySequence& key);
    void readStates();
    void writeStates() const;
    void captureState();
    void applySettings(WorkspacePreset* workspace);
    void restoreState();
    void captureSettings(WorkspacePreset* workspace);
    void step(int direction);

    QPointer<PanelMaster> m_panelMaster;
    QPointer<WindowConfiguration> m_windowConfiguration;
    QPointer<FilterSortSettings> m_filterSortSettings;
    QAction* m_previousAction = nullptr;
    QAction* m_nextAction = nullptr;
    const QList<int> m_dockSides{0, 2, 1, 3};
    const QList<int> m_panelLocations{0, 1, 2, 3};
    const QList<int> m_splitterSides{3, 1};
    WorkspaceState m_defaultState;
    QUuid m_currentWorkspace;
    QHash<QUuid, WorkspaceState*> m_states;
};
