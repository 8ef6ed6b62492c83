/*
 * Switches the window arrangement between saved workspaces and remembers how the user left each
 * one. A workspace has two halves: the settings stored in its preset (panel order, secondary
 * display, filter bar, edit bar) and a WorkspaceState with expansion, dock sizes, splitters and
 * geometry, kept per uuid in m_states. Shortcuts, navigation and saving a new workspace all
 * activate a preset's action, and the action group's signal leads to applyPreset. That captures
 * the state of the workspace being left, applies the new settings, then restores the new state.
 * States are read at construction, pruned once the presets are loaded, and written at each switch
 * and on destruction.
 */
#include "WorkspacePresetManager.h"

#include "ControlPanel.h"
#include "DockMaster.h"
#include "FilterSortSettings.h"
#include "LogToConsole.h"
#include "MainWidget.h"
#include "NativeSettings.h"
#include "PanelGroupSplitter.h"
#include "PanelMaster.h"
#include "Preset.h"
#include "SecondaryWindow.h"
#include "ShortcutManager.h"
#include "ThumbnailControlState.h"
#include "WindowConfiguration.h"
#include "WorkspacePreset.h"

#include <QAction>
#include <QActionGroup>
#include <QMap>
#include <QMenu>
#include <QSettings>
#include <QTimer>

#include <functional>

namespace {
// Settings key of one workspace's state; the full path is the manager's object name, then the uuid
// in braces, then this key.
const char kStateKey[] = "workspaceState";

// The secondary-display choices of a workspace beside the actions that carry them.
struct SecondaryChoice
{
    // May be null; triggerWhenDifferent then leaves the choice alone.
    QAction* action;
    bool (WorkspacePreset::*get)() const;
    void (WorkspacePreset::*set)(bool);
};

// Built afresh on each call because it holds this configuration's action pointers. The display's
// own action comes first, so applySettings switches the display before its docks.
QList<SecondaryChoice> secondaryChoices(const WindowConfiguration& configuration)
{
    return {{configuration.dualWindowsAction(), &WorkspacePreset::dualWindows, &WorkspacePreset::setDualWindows},
            {configuration.topDockAction(), &WorkspacePreset::secondaryTopDock, &WorkspacePreset::setSecondaryTopDock},
            {configuration.bottomDockAction(), &WorkspacePreset::secondaryBottomDock,
             &WorkspacePreset::setSecondaryBottomDock},
            {configuration.leftDockAction(), &WorkspacePreset::secondaryLeftDock,
             &WorkspacePreset::setSecondaryLeftDock},
            {configuration.rightDockAction(), &WorkspacePreset::secondaryRightDock,
             &WorkspacePreset::setSecondaryRightDock}};
}

// The filter-bar parts of a workspace beside the settings' properties and actions.
struct FilterBarPart
{
    bool (FilterSortSettings::*shown)() const;
    QAction* (FilterSortSettings::*action)() const;
    bool (WorkspacePreset::*get)() const;
    void (WorkspacePreset::*set)(bool);
};

// The table holds member pointers, not objects, so one static copy serves whichever settings and
// workspace are passed in.
const QList<FilterBarPart>& filterBarParts()
{
    static const QList<FilterBarPart> parts{
        {&FilterSortSettings::showFlag, &FilterSortSettings::flagAction, &WorkspacePreset::showFlag,
         &WorkspacePreset::setShowFlag},
        {&FilterSortSettings::showRating, &FilterSortSettings::ratingAction, &WorkspacePreset::showRating,
         &WorkspacePreset::setShowRating},
        {&FilterSortSettings::showColorLabel, &FilterSortSettings::colorLabelAction, &WorkspacePreset::showColorLabel,
         &WorkspacePreset::setShowColorLabel},
        {&FilterSortSettings::showKeywords, &FilterSortSettings::keywordsAction, &WorkspacePreset::showKeywords,
         &WorkspacePreset::setShowKeywords},
        {&FilterSortSettings::showSearchText, &FilterSortSettings::searchTextAction, &WorkspacePreset::showSearchText,
         &WorkspacePreset::setShowSearchText},
        {&FilterSortSettings::showCounter, &FilterSortSettings::counterAction, &WorkspacePreset::showCounter,
         &WorkspacePreset::setShowCounter}};
    return parts;
}

// Triggers the action instead of setting its check mark, because setChecked would not emit
// triggered and slots connected to that signal would miss the change. An action already in the
// wanted state is not touched, since a trigger would flip it the wrong way.
void triggerWhenDifferent(QAction* action, bool wanted)
{
    if (action && action->isChecked() != wanted)
        action->activate(QAction::Trigger);
}

// Null when there is no window or it is not a SecondaryWindow. Callers use a non-null result as
// proof that the secondary window exists too.
DockMaster* dockMasterOf(QMainWindow* window)
{
    auto* secondary = qobject_cast<SecondaryWindow*>(window);
    return secondary ? secondary->dockMaster : nullptr;
}
} // namespace

WorkspacePresetManager::WorkspacePresetManager(PanelMaster* panelMaster, WindowConfiguration* windowConfiguration,
                                               QObject* parent)
    : PresetManager(QStringLiteral("WorkspacePreset"), 1, [] { return new WorkspacePreset; }, parent)
    , m_panelMaster(panelMaster)
    , m_windowConfiguration(windowConfiguration)
{
    m_previousAction = registerShortcut(QStringLiteral("previousWorkspace"), tr("Previous Workspace"),
                                        QKeySequence(Qt::CTRL + Qt::SHIFT + Qt::Key_BracketLeft));
    if (m_previousAction)
        connect(m_previousAction, &QAction::triggered, this, &WorkspacePresetManager::previous);
    m_nextAction = registerShortcut(QStringLiteral("nextWorkspace"), tr("Next Workspace"),
                                    QKeySequence(Qt::CTRL + Qt::SHIFT + Qt::Key_BracketRight));
    if (m_nextAction)
        connect(m_nextAction, &QAction::triggered, this, &WorkspacePresetManager::next);

    // The single route into applyPreset: code that wants to switch workspace activates the
    // preset's action, which also keeps the check marks right.
    connect(actionGroup(), &QActionGroup::triggered, this, &WorkspacePresetManager::applyPreset);
    connect(this, &PresetManager::saveExistingRequested, this, &WorkspacePresetManager::saveExisting);
    readStates();
    if (m_panelMaster)
        m_panelMaster->setWorkspacePresetManager(this);
}

WorkspacePresetManager::~WorkspacePresetManager()
{
    // Has to come before the deletion, as it reads the states through their pointers. Nothing is
    // captured here, so the map is written as it stands.
    writeStates();
    qDeleteAll(m_states);
    m_states.clear();
}

// The action lives with the manager, so that the identifier is free again
// once the window that made the manager is gone.
QAction* WorkspacePresetManager::registerShortcut(const QString& identifier, const QString& description,
                                                  const QKeySequence& key)
{
    ShortcutManager* shortcuts = ShortcutManager::instance();
    // The manager is the new action's parent. A null result means that the identifier is in use,
    // and the constructor then connects nothing for it.
    QAction* action = shortcuts->addWindowAction(identifier, description, { key }, new QAction(description, this));
    if (!action) {
        LogToConsole(QStringLiteral("WorkspacePresetManager: the shortcut %1 is taken; not offered").arg(identifier));
        return nullptr;
    }
    shortcuts->setDefaultCategory(identifier, {tr("Navigating"), tr("Workspaces")});
    shortcuts->setToolTip(identifier, QString());
    return action;
}

void WorkspacePresetManager::setFilterSortSettings(FilterSortSettings* settings)
{
    // The first settings object stays: a null or a later one is ignored while one is held.
    if (settings && !m_filterSortSettings)
        m_filterSortSettings = settings;
}

FilterSortSettings* WorkspacePresetManager::filterSortSettings() const
{
    return m_filterSortSettings;
}

void WorkspacePresetManager::readStates()
{
    qDeleteAll(m_states);
    m_states.clear();
    QSettings settings;
    settings.beginGroup(objectName());
    const QStringList groups = settings.childGroups();
    for (const QString& group : groups) {
        // State groups are named by uuid in braces; other groups under the same name are not
        // states.
        if (!group.startsWith(QLatin1Char('{')))
            continue;
        auto* state = new WorkspaceState;
        state->fromString(settings.value(group + QLatin1Char('/') + QLatin1String(kStateKey)).toString());
        // Two group names can parse to the same uuid, for instance when they differ in letter
        // case. The later one wins, and the earlier state is deleted so that it does not leak.
        delete m_states.value(QUuid(group));
        m_states.insert(QUuid(group), state);
    }
}

void WorkspacePresetManager::writeStates() const
{
    NativeSettings settings;
    settings.beginGroup(objectName());
    for (auto it = m_states.cbegin(); it != m_states.cend(); ++it)
        settings.setValue(it.key().toString() + QLatin1Char('/') + QLatin1String(kStateKey), it.value()->toString());
}

void WorkspacePresetManager::afterLoad()
{
    // The base class goes first, so that the selection and the lookups below see the loaded
    // presets.
    PresetManager::afterLoad();
    if (Preset* selected = selectedPreset())
        m_currentWorkspace = selected->uuid();
    // Drops the states of workspaces that no longer exist. erase already returns the following
    // entry, so the iterator advances by itself only when nothing was removed.
    for (auto it = m_states.begin(); it != m_states.end();) {
        if (!findPreset(it.key())) {
            delete it.value();
            it = m_states.erase(it);
        } else {
            ++it;
        }
    }
}

void WorkspacePresetManager::applyPreset(QAction* action)
{
    // The presets' own actions carry a Preset pointer as data, unlike those from workspaceActions,
    // whose data is read as a uuid.
    auto* workspace = action ? qobject_cast<WorkspacePreset*>(action->data().value<Preset*>()) : nullptr;
    if (!workspace)
        return;
    // The order matters: m_currentWorkspace must still name the workspace being left while its
    // state is captured, and must name the new one before restoreState looks it up. Capturing
    // after applySettings would file the new arrangement under the old workspace. Triggering the
    // current workspace again captures its layout and puts it back, while its settings return to
    // the saved ones.
    captureState();
    writeStates();
    applySettings(workspace);
    m_currentWorkspace = workspace->uuid();
    restoreState();
}

void WorkspacePresetManager::captureState()
{
    // A reference into the map: operator[] inserts a null pointer for an unknown uuid, and the
    // assignment below fills that same slot.
    WorkspaceState*& state = m_states[m_currentWorkspace];
    if (!state)
        state = new WorkspaceState;
    // Old entries go first, so a panel or splitter that has since disappeared leaves nothing
    // behind.
    state->clear();
    if (!m_panelMaster || !m_windowConfiguration)
        return;
    DockMaster* secondaryDocks = dockMasterOf(m_windowConfiguration->secondaryWindow());

    for (int location : m_panelLocations) {
        for (const QString& identifier : m_panelMaster->panelIdentifiers(location, false)) {
            ControlPanel* panel = m_panelMaster->panel(identifier);
            if (panel && panel->isCollapsible())
                state->panelExpanded.insert(identifier, panel->isExpanded());
        }
    }
    DockMaster* docks = m_panelMaster->dockMaster();
    for (int side : m_dockSides) {
        const auto dockSide = static_cast<DockSide>(side);
        state->dockState.insert(side, {docks->isLatched(dockSide), docks->dockDimension(dockSide)});
        if (secondaryDocks)
            state->secondaryDockState.insert(
                side, {secondaryDocks->isLatched(dockSide), secondaryDocks->dockDimension(dockSide)});
    }
    for (int side : m_splitterSides) {
        if (PanelGroupSplitter* splitter = m_panelMaster->groupSplitter(side))
            state->splitterState.insert(side, {splitter->saveState(), splitter->preferredPosition()});
    }
    MainWidget* preview = m_windowConfiguration->mainWidget();
    if (preview && preview->hasInfoOverlay())
        state->displayState = preview->displayState();
    // Non-null docks imply a secondary window, so it needs no check of its own here or in
    // restoreState.
    if (secondaryDocks)
        state->secondaryWindowGeometry = m_windowConfiguration->secondaryWindow()->saveGeometry();
}

void WorkspacePresetManager::applySettings(WorkspacePreset* workspace)
{
    // A workspace saved without an order ("Defaults") keeps the panels where
    // the user put them; the panel master would take an empty order for its
    // default one.
    if (m_panelMaster && !workspace->desiredOrder().isEmpty())
        m_panelMaster->setPanelOrder(workspace->desiredOrder());
    if (m_windowConfiguration) {
        for (const SecondaryChoice& choice : secondaryChoices(*m_windowConfiguration))
            triggerWhenDifferent(choice.action, (workspace->*choice.get)());
    }
    if (!m_filterSortSettings)
        return;
    if (ThumbnailControlState* editBar = m_filterSortSettings->editBarState()) {
        // The control number doubles as the index into the edit bar's actions, so that list must
        // have an entry for each control named by the workspace.
        for (int control : WorkspacePreset::editBarControls())
            triggerWhenDifferent(editBar->actions().at(control), workspace->editControlVisible(control));
    }
    for (const FilterBarPart& part : filterBarParts()) {
        // Compares the settings' property, not the action's check mark, and triggers just the
        // parts that differ.
        if ((m_filterSortSettings->*part.shown)() != (workspace->*part.get)())
            (m_filterSortSettings->*part.action)()->activate(QAction::Trigger);
    }
}

void WorkspacePresetManager::restoreState()
{
    // A workspace without a captured state falls back to m_defaultState, whose panel entries come
    // from recordDefaultPanelStates. The manager holds that object as a member, so it must never
    // enter m_states, whose values are deleted.
    const WorkspaceState* state = m_states.value(m_currentWorkspace, &m_defaultState);
    // A null uuid stands for the default arrangement: the main window's docks are all latched
    // whatever the entry says, and the splitters are reset rather than restored.
    const bool defaults = m_currentWorkspace.isNull();
    if (!m_panelMaster || !m_windowConfiguration)
        return;

    for (auto it = state->panelExpanded.cbegin(); it != state->panelExpanded.cend(); ++it) {
        ControlPanel* panel = m_panelMaster->panel(it.key());
        if (panel && panel->isCollapsible() && panel->isExpanded() != it.value())
            panel->setExpanded(it.value(), false);
    }

    // Shrinking docks first leaves the growing ones room.
    DockMaster* docks = m_panelMaster->dockMaster();
    DockMaster* secondaryDocks = dockMasterOf(m_windowConfiguration->secondaryWindow());
    QMap<int, int> shrink, grow, secondaryShrink, secondaryGrow;
    // Sets the latch before testing visibility, since latching can change it, and gives a hidden
    // dock no size. With a dock at 250, an entry of 200 goes to the shrinking map, 300 to the
    // growing one, and 250 to neither.
    const auto sortDock = [](DockMaster* master, DockSide side, const WorkspaceState::DockState& entry,
                             bool wantedLatch, QMap<int, int>& smaller, QMap<int, int>& larger) {
        if (master->isLatched(side) != wantedLatch)
            master->toggleLatch(side);
        if (!master->isDockVisible(side))
            return;
        if (entry.dimension < master->dockDimension(side))
            smaller.insert(int(side), entry.dimension);
        else if (entry.dimension > master->dockDimension(side))
            larger.insert(int(side), entry.dimension);
    };
    for (int side : m_dockSides) {
        const auto dockSide = static_cast<DockSide>(side);
        if (state->dockState.contains(side)) {
            const WorkspaceState::DockState entry = state->dockState.value(side);
            sortDock(docks, dockSide, entry, defaults || entry.latch, shrink, grow);
        }
        if (secondaryDocks && state->secondaryDockState.contains(side)) {
            const WorkspaceState::DockState entry = state->secondaryDockState.value(side);
            sortDock(secondaryDocks, dockSide, entry, entry.latch, secondaryShrink, secondaryGrow);
        }
    }
    const auto resize = [](DockMaster* master, const QMap<int, int>& dimensions) {
        for (auto it = dimensions.cbegin(); it != dimensions.cend(); ++it)
            master->setDockDimension(static_cast<DockSide>(it.key()), it.value());
    };
    // With left going from 400 to 250 and right from 200 to 350, the sum runs 600, 450, 600;
    // growing first would ask for 750 in between.
    resize(docks, shrink);
    resize(docks, grow);
    if (secondaryDocks) {
        resize(secondaryDocks, secondaryShrink);
        resize(secondaryDocks, secondaryGrow);
    }

    if (defaults) {
        m_panelMaster->resetSplitters();
    } else {
        for (int side : m_splitterSides) {
            if (!state->splitterState.contains(side))
                continue;
            // The splitter takes its sizes once the new panel order is laid
            // out; it may be gone by then.
            QPointer<PanelGroupSplitter> splitter = m_panelMaster->groupSplitter(side);
            // Copied by value, because the state object may be cleared or deleted before the timer
            // fires. Passing the manager as context drops the call if the manager is destroyed
            // first.
            const WorkspaceState::SplitterState entry = state->splitterState.value(side);
            QTimer::singleShot(0, this, [splitter, entry] {
                if (!splitter)
                    return;
                splitter->restoreState(entry.saveState);
                splitter->setPreferredPosition(entry.preferredPosition);
            });
        }
    }

    MainWidget* preview = m_windowConfiguration->mainWidget();
    if (preview && preview->hasInfoOverlay())
        preview->setDisplayState(InfoOverlay::DisplayState(state->displayState));
    // Empty geometry, as for a workspace never captured with a secondary window, makes
    // restoreGeometry return false and leaves the window where it is.
    if (secondaryDocks)
        m_windowConfiguration->secondaryWindow()->restoreGeometry(state->secondaryWindowGeometry);
}

// The counterpart of applySettings: it reads the same tables in the other direction, so a row
// added to a table is both saved and applied. Without filter settings the workspace stays
// unchanged, panel order included.
void WorkspacePresetManager::captureSettings(WorkspacePreset* workspace)
{
    if (!m_filterSortSettings)
        return;
    if (m_panelMaster) {
        QMap<int, QStringList> order;
        // A location without panels still gets an entry with an empty list, so the saved order map
        // is not itself empty and applySettings will use it.
        for (int location : m_panelLocations)
            order.insert(location, m_panelMaster->panelIdentifiers(location, false));
        workspace->setDesiredOrder(order);
    }
    if (m_windowConfiguration) {
        for (const SecondaryChoice& choice : secondaryChoices(*m_windowConfiguration))
            (workspace->*choice.set)(choice.action->isChecked());
    }
    if (ThumbnailControlState* editBar = m_filterSortSettings->editBarState()) {
        for (int control : WorkspacePreset::editBarControls())
            workspace->setEditControlVisible(control, editBar->actions().at(control)->isChecked());
    }
    for (const FilterBarPart& part : filterBarParts())
        (workspace->*part.set)((m_filterSortSettings->*part.shown)());
}

void WorkspacePresetManager::saveNew(QString identifier, QString name, QString category, QString description)
{
    // Requests meant for another kind of preset are ignored.
    if (identifier != this->name())
        return;
    beginUpdate();
    auto* workspace = qobject_cast<WorkspacePreset*>(createPreset(true));
    workspace->setPresetName(name);
    workspace->setPresetCategory(category);
    workspace->setPresetDescription(description);
    captureSettings(workspace);
    endUpdate();
    // Activated after the update is closed and the settings are captured, because this runs
    // applyPreset at once, which reads them back from the workspace.
    workspace->action()->activate(QAction::Trigger);
}

// Overwrites the selected workspace's settings alone; its layout state is captured when the user
// switches.
void WorkspacePresetManager::saveExisting()
{
    auto* workspace = qobject_cast<WorkspacePreset*>(selectedPreset());
    if (!workspace)
        return;
    beginUpdate();
    captureSettings(workspace);
    endUpdate();
}

// Returns actions that the caller owns through parent. They are listed by a temporary menu and
// group, so each must be detached from both and given its new parent before those two go out of
// scope.
QList<QAction*> WorkspacePresetManager::workspaceActions(QObject* parent) const
{
    QMenu menu;
    QActionGroup group(nullptr);
    addActionsTo(menu, &group);
    QList<QAction*> actions = group.actions();
    // The default preset's entry comes first.
    if (defaultPreset() && !actions.isEmpty())
        actions.removeFirst();
    for (QAction* action : qAsConst(actions)) {
        group.removeAction(action);
        menu.removeAction(action);
        action->setParent(parent);
    }
    return actions;
}

void WorkspacePresetManager::previous()
{
    step(-1);
}

void WorkspacePresetManager::next()
{
    step(1);
}

void WorkspacePresetManager::step(int direction)
{
    // Owns the temporary actions and deletes them on return, so nothing from the list may be kept.
    QObject holder;
    const QList<QAction*> actions = workspaceActions(&holder);
    if (actions.isEmpty())
        return;
    // Stays at -1 when no listed workspace is checked, as when the default preset, which the list
    // leaves out, is active.
    int current = -1;
    for (int index = 0; index < actions.size() && current < 0; ++index) {
        Preset* workspace = findPreset(actions.at(index)->data().toUuid());
        if (workspace && workspace->action()->isChecked())
            current = index;
    }
    // Wraps at both ends. With four workspaces last is 3: next from 3 gives 0, and previous from 0
    // gives 3. From -1, next gives 0 and previous gives 3.
    const int last = actions.size() - 1;
    int target = 0;
    if (direction > 0)
        target = current < 0 || current == last ? 0 : current + 1;
    else
        target = current <= 0 ? last : current - 1;
    Preset* workspace = findPreset(actions.at(target)->data().toUuid());
    // With a single workspace that is already current the target is itself, so nothing is applied
    // and no signal is sent.
    if (!workspace || workspace->action()->isChecked())
        return;
    workspace->action()->activate(QAction::Trigger);
    emit workspaceShortcutTriggered(workspace->presetName());
}

// Records each collapsible panel's built-in expansion, not its present one. Calling it again
// overwrites the entries, which suits panels added later.
void WorkspacePresetManager::recordDefaultPanelStates()
{
    if (!m_panelMaster)
        return;
    for (int location : m_panelLocations) {
        for (const QString& identifier : m_panelMaster->panelIdentifiers(location, true)) {
            ControlPanel* panel = m_panelMaster->panel(identifier);
            if (panel && panel->isCollapsible())
                m_defaultState.panelExpanded.insert(identifier, panel->defaultExpanded());
        }
    }
}

QList<NavigationWorkspaces::Workspace> WorkspacePresetManager::navigationWorkspaces() const
{
    QList<Workspace> workspaces;
    QObject owner;
    for (QAction* action : workspaceActions(&owner)) {
        // Copies plain values out, because the listed actions die with owner. The current mark
        // comes from the preset's own action.
        if (Preset* preset = findPreset(action->data().toUuid()))
            workspaces.append({preset->uuid(), preset->displayName(), preset->action() && preset->action()->isChecked()});
    }
    return workspaces;
}

// False means that no such workspace can be activated. True is also returned for the one already
// current.
bool WorkspacePresetManager::applyNavigationWorkspace(const QUuid& uuid)
{
    Preset* preset = findPreset(uuid);
    if (!preset || !preset->action())
        return false;
    preset->action()->activate(QAction::Trigger);
    return true;
}
