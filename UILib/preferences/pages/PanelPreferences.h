#pragma once

#include "PreferencesPane.h"

#include <QFont>
#include <QIcon>
#include <QList>
#include <QMap>

class ActionCheckBox;
class ActionPicklist;
class CustomListCoordinator;
class CustomListWidget;
class FilterSortSettings;
class PanelMaster;
class PresetControls;
class WindowConfiguration;
class WorkspacePresetManager;

// The "Workspaces" page: the workspace presets' row; which side panels sit
// in which corner of the two panel docks, dragged between five lists (the
// four corners and the panels placed nowhere); the secondary display and
// the display each dock lives on; what the edit bar and the filter bar
// show. Every choice goes at once
// to the object that keeps it: the panel registry, the window
// configuration's actions, the filter settings' actions.
class PanelPreferences : public PreferencesPane
{
    Q_OBJECT

public:
    PanelPreferences(WorkspacePresetManager* manager, PanelMaster* panels, WindowConfiguration* configuration,
                     QWidget* parent = nullptr);

    // By panel location: 0 top left, 1 top right, 2 bottom right, 3 bottom
    // left, 4 placed nowhere.
    CustomListWidget* list(int location) const { return lists_.value(location); }
    CustomListCoordinator* coordinator() const { return coordinator_; }
    ActionCheckBox* checkBox(const QString& objectName) const;
    ActionPicklist* dockPicklist(const QString& objectName) const;
    // The workspace presets' row.
    PresetControls* presetControls() const { return presetControls_; }

public slots:
    // The four corner lists, top down, become the registry's order.
    void updatePanels();

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void fillLists();
    void emptyLists();
    void refresh();

    WorkspacePresetManager* manager_;
    PanelMaster* panels_;
    WindowConfiguration* configuration_;
    CustomListCoordinator* coordinator_;
    PresetControls* presetControls_ = nullptr;
    QIcon dragIcon_;
    QFont shownFont_;
    QFont hiddenFont_;
    QMap<int, CustomListWidget*> lists_;
    QList<ActionCheckBox*> checkBoxes_;
    QList<ActionPicklist*> picklists_;
    bool armed_ = false;
    // A drag not written yet.
    bool pending_ = false;
};
