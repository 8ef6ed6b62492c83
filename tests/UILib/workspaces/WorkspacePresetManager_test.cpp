/*
 * Checks how a workspace manager captures, remembers, restores and steps through window layouts,
 * using a real QMainWindow with docks and four panels. The fixture builds a fresh window for each
 * test; the test then makes a manager with makeManager(), saves workspaces with saveNew() and
 * switches by triggering a preset's action. Saving or picking a workspace also leaves the current
 * one, whose dock widths, latches and expanded panels are remembered under its uuid. That geometry
 * outlives the manager in QSettings under kGroup, while the presets are loaded from a temporary
 * folder that is new for each test.
 */
#include "ControlPanel.h"
#include "DockMaster.h"
#include "FilterSortSettings.h"
#include "MainWidget.h"
#include "PanelGroup.h"
#include "PanelGroupSplitter.h"
#include "PanelMaster.h"
#include "SharedSettings.h"
#include "Preset.h"
#include "ThumbnailControlState.h"
#include "WindowConfiguration.h"
#include "WorkspacePreset.h"
#include "WorkspacePresetManager.h"

#include <gtest/gtest.h>

#include "UiGrab.h"

#include <QAction>
#include <QCoreApplication>
#include <QDir>
#include <QLabel>
#include <QMainWindow>
#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <memory>

namespace {

const QString kGroup = QStringLiteral("PresetManager-WorkspacePreset");

// A window with a preview, panels in three corners and the browser's
// filter settings, as the main window puts them together.
class WorkspaceTest : public ::testing::Test
{
protected:
    // A fatal assertion here makes gtest skip the test body, so no test runs without a usable
    // folder. Both removals come before the docks and panels are built, because settings left by
    // an earlier run could otherwise change the starting layout.
    void SetUp() override
    {
        ASSERT_TRUE(folder.isValid());
        QSettings().remove(kGroup);
        SharedSettings().remove(QStringLiteral("PanelMaster-MainWindow"));
        docks = new DockMaster(QStringLiteral("MainWindow"), QStringLiteral("Main Window"), &window);
        preview = new MainWidget;
        docks->setCenterWidget(preview);
        panels = std::make_unique<PanelMaster>(docks, &customize);
        addPanel("Navigator", true, true, DockTopLeft);
        addPanel("Basic", true, true, DockTopRight);
        addPanel("Detail", false, true, DockTopRight);
        addPanel("Layers", true, false, DockBottomRight);
        // Comes after the last addPanel(), so that all four panels are known when they are put
        // into the docks.
        panels->deployPanels();
        configuration.setPrimaryWindow(&window);
        configuration.setMainWidget(preview);
        window.resize(1200, 800);
        window.show();
        // Lets the pending show and layout events run, so that sizes set or read in a test refer
        // to a window that is already laid out.
        QCoreApplication::processEvents();
    }

    void TearDown() override { QSettings().remove(kGroup); }

    // The flag collapsible works by hiding the control bar. A panel without one, here "Layers", is
    // left out of panelExpanded in both the default and the remembered states.
    void addPanel(const char* identifier, bool expanded, bool collapsible, DockCorner corner)
    {
        auto* panel = new ControlPanel(identifier, identifier, nullptr, expanded);
        auto* content = new QLabel(QStringLiteral("%1 controls").arg(identifier));
        content->setMinimumHeight(60);
        panel->setContentWidget(content);
        if (!collapsible)
            panel->setControlBarVisible(false);
        panels->addPanel(panel, corner);
    }

    // A test may call this several times. The folder stays the same, so a later manager finds the
    // presets an earlier one saved, as it would after a restart.
    std::unique_ptr<WorkspacePresetManager> makeManager()
    {
        auto manager = std::make_unique<WorkspacePresetManager>(panels.get(), &configuration);
        manager->load(true, folder.path(), QString());
        return manager;
    }

    // Relies on a new preset being appended to presets(), which differs from the alphabetical
    // order of the menu. This holds for the "WorkspacePreset" type; a save under another type adds
    // nothing, and last() would then return an older preset.
    Preset* saveNew(WorkspacePresetManager& manager, const QString& name)
    {
        manager.saveNew(QStringLiteral("WorkspacePreset"), name, QString(), QString());
        return manager.presets().last();
    }

    // Members are destroyed in reverse order: settings, configuration, panels and customize go
    // before the window. A manager is local to its test, so it is gone before the panels and
    // configuration it was given. Keep this order when adding members.
    QTemporaryDir folder;
    QMainWindow window;
    DockMaster* docks = nullptr;
    MainWidget* preview = nullptr;
    QAction customize{QStringLiteral("Customize Workspaces...")};
    std::unique_ptr<PanelMaster> panels;
    WindowConfiguration configuration;
    FilterSortSettings settings;
};

TEST_F(WorkspaceTest, LeavingAWorkspaceAndComingBackBringsItsGeometryBack)
{
    auto manager = makeManager();
    manager->setFilterSortSettings(&settings);
    // The default states follow the desired order of the panels.
    panels->setPanelOrder({{DockTopLeft, {"Navigator"}},
                             {DockTopRight, {"Basic", "Detail"}},
                             {DockBottomRight, {"Layers"}}});
    // Has to follow setPanelOrder(), as the states are taken for the panels in the desired order.
    // "Layers" is in that order too, yet has no entry, because it can't be collapsed.
    manager->recordDefaultPanelStates();
    EXPECT_EQ(manager->defaultState().panelExpanded,
              (QHash<QString, bool>{{"Navigator", true}, {"Basic", true}, {"Detail", false}}));
    Preset* first = saveNew(*manager, "First");
    EXPECT_EQ(manager->currentWorkspace(), first->uuid());

    // The window as the user leaves "First".
    docks->setDockDimension(DockSide::DockRight, 300);
    // The docks start latched, so one toggle unlatches the left dock. "First" is therefore left
    // with the left dock off and the right one on.
    docks->toggleLatch(DockSide::DockLeft);
    panels->panel("Detail")->setExpanded(true, false);
    panels->groupSplitter(int(DockSide::DockRight))->setSizes({500, 200});
    panels->groupSplitter(int(DockSide::DockRight))->setPreferredPosition(500);
    QCoreApplication::processEvents();
    // Read back after layout instead of assuming 500 and 200, since the splitter fits the
    // requested sizes to the height it has. The preferred position is a separate value and is
    // expected back as exactly 500.
    const QList<int> firstSizes = panels->groupSplitter(int(DockSide::DockRight))->sizes();

    // Saving "Second" leaves "First", and this is the moment at which the geometry set above is
    // remembered.
    Preset* second = saveNew(*manager, "Second");
    EXPECT_EQ(manager->currentWorkspace(), second->uuid());
    // Never left, so "Second" gets the default state: panels as they were made.
    EXPECT_FALSE(panels->panel("Detail")->isExpanded());
    EXPECT_TRUE(panels->panel("Basic")->isExpanded());
    // The default state resets which panels are expanded but not the dock width, so the 300 from
    // "First" carries over.
    EXPECT_EQ(docks->dockDimension(DockSide::DockRight), 300);
    docks->setDockDimension(DockSide::DockRight, 200);
    // The left dock was still unlatched from "First", so this toggle latches it. "Second" now
    // differs from "First" in both width and latch, and a restore that did nothing would be
    // noticed.
    docks->toggleLatch(DockSide::DockLeft);

    // Does two things in turn: remembers "Second" with width 200 and the left dock latched, then
    // restores "First" with width 300 and the left dock unlatched.
    first->action()->trigger();
    EXPECT_EQ(manager->currentWorkspace(), first->uuid());
    EXPECT_EQ(docks->dockDimension(DockSide::DockRight), 300);
    EXPECT_FALSE(docks->isLatched(DockSide::DockLeft));
    EXPECT_TRUE(docks->isLatched(DockSide::DockRight));
    EXPECT_TRUE(panels->panel("Detail")->isExpanded());
    // The splitter is restored on the next pass of the event loop.
    QCoreApplication::processEvents();
    EXPECT_EQ(panels->groupSplitter(int(DockSide::DockRight))->sizes(), firstSizes);
    EXPECT_EQ(panels->groupSplitter(int(DockSide::DockRight))->preferredPosition(), 500);

    // Null means that nothing is remembered for that uuid, so the pointer is checked before use.
    WorkspaceState* left = manager->rememberedState(second->uuid());
    ASSERT_NE(left, nullptr);
    EXPECT_EQ(left->dockState.value(int(DockSide::DockRight)).dimension, 200);
    EXPECT_TRUE(left->dockState.value(int(DockSide::DockLeft)).latch);
    // The non-collapsible panel is not remembered.
    EXPECT_FALSE(left->panelExpanded.contains("Layers"));

    UiGrab::of(window);
}

TEST_F(WorkspaceTest, StepsGoRoundTheListedWorkspacesAndNeverReachDefaults)
{
    auto manager = makeManager();
    Preset* first = saveNew(*manager, "first");
    Preset* middle = saveNew(*manager, "middle");
    Preset* last = saveNew(*manager, "last & more");
    // Becomes the parent of the actions made below and so deletes them. Being declared after the
    // manager, it goes first.
    QObject holder;
    QStringList texts;
    for (QAction* action : manager->workspaceActions(&holder)) {
        texts << action->text();
        EXPECT_EQ(action->parent(), &holder);
    }
    // The menu sorts by name, not by time of saving. The ampersand is doubled because Qt reads a
    // single one in an action's text as a shortcut mark.
    EXPECT_EQ(texts, (QStringList{"first", "last && more", "middle"}));

    QSignalSpy shown(manager.get(), &WorkspacePresetManager::workspaceShortcutTriggered);
    struct Case
    {
        // From "Defaults", a step forward enters the list at its first workspace and a step back
        // at its last. The ends join: forward from "middle" gives "first", back from "first" gives
        // "middle".
        Preset* from; // null: "Defaults"
        bool forward;
        Preset* to;
    };
    // In menu order: first, last & more, middle.
    const Case cases[] = {{first, true, last},    {middle, true, first}, {first, false, middle},
                          {nullptr, false, middle}, {nullptr, true, first}};
    for (const Case& c : cases) {
        (c.from ? c.from : manager->defaultPreset())->action()->trigger();
        // Picking the starting workspace must not count, so the spy is emptied just before the
        // step. The signal then has to arrive exactly once, with the plain name and its single
        // ampersand.
        shown.clear();
        c.forward ? manager->next() : manager->previous();
        EXPECT_EQ(manager->selectedPreset(), c.to);
        ASSERT_EQ(shown.count(), 1);
        EXPECT_EQ(shown.at(0).at(0).toString(), c.to->presetName());
    }
    // The shortcuts step too.
    ASSERT_NE(manager->nextAction(), nullptr);
    middle->action()->trigger();
    manager->nextAction()->trigger();
    EXPECT_EQ(manager->selectedPreset(), first);
}

TEST_F(WorkspaceTest, DefaultsResetsTheWindowsChoicesAndLatchesEveryDock)
{
    auto manager = makeManager();
    manager->setFilterSortSettings(&settings);
    // Leaving "Defaults" remembers its docks under the null uuid.
    saveNew(*manager, "Busy");
    // These changes are made while "Busy" is current, after "Defaults" was left, so they are not
    // part of what was remembered for "Defaults".
    configuration.dualWindowsAction()->trigger();
    configuration.leftDockAction()->trigger();
    for (int control : {0, 3})
        settings.editBarState()->actions().at(control)->trigger();
    settings.ratingAction()->trigger();
    docks->toggleLatch(DockSide::DockRight);
    panels->groupSplitter(int(DockSide::DockRight))->setSizes({600, 100});
    panels->groupSplitter(int(DockSide::DockRight))->setPreferredPosition(600);
    // Proves that the trigger switched the rating off; otherwise the later check that "Defaults"
    // shows it again would pass without a reset.
    ASSERT_FALSE(settings.showRating());
    // The user moved a panel.
    PanelLayout moved;
    // Starts from the present place of the panels in each corner, so that the layout is complete
    // and just the top right order changes.
    for (const DockCorner location : allDockCorners())
        moved.insert(location, panels->panelIdentifiers(location, false));
    moved.insert(DockTopRight, {QStringLiteral("Detail"), QStringLiteral("Basic")});
    panels->setPanelOrder(moved);
    ASSERT_EQ(panels->panelIdentifiers(DockTopRight, false), (QStringList{"Detail", "Basic"}));

    manager->defaultPreset()->action()->trigger();
    EXPECT_TRUE(manager->currentWorkspace().isNull());
    for (QAction* action : {configuration.dualWindowsAction(), configuration.topDockAction(),
                            configuration.bottomDockAction(), configuration.leftDockAction(),
                            configuration.rightDockAction()})
        EXPECT_FALSE(action->isChecked()) << action->text().toStdString();
    for (int control : WorkspacePreset::editBarControls())
        EXPECT_FALSE(settings.editBarState()->actions().at(control)->isChecked()) << control;
    EXPECT_TRUE(settings.showFlag() && settings.showRating() && settings.showColorLabel() && settings.showKeywords() &&
                settings.showSearchText() && settings.showCounter());
    EXPECT_TRUE(docks->isLatched(DockSide::DockRight));
    EXPECT_TRUE(docks->isLatched(DockSide::DockLeft));
    PanelGroupSplitter* splitter = panels->groupSplitter(int(DockSide::DockRight));
    // With no preferred position left, the 600 set above no longer holds and the top group goes
    // back to its fitting height.
    EXPECT_EQ(splitter->preferredPosition(), -1);
    // The top group is as tall as its panels again.
    QCoreApplication::processEvents();
    const QList<int> sizes = splitter->sizes();
    ASSERT_EQ(sizes.size(), 2);
    EXPECT_EQ(sizes.at(0), splitter->topGroup()->fitHeight());
    // Its panel order is empty, so the panels stay where the user put them.
    EXPECT_EQ(panels->panelIdentifiers(DockTopRight, false), (QStringList{"Detail", "Basic"}));
}

TEST_F(WorkspaceTest, SavingCapturesTheWindowOnlyWithFilterSettingsAndOnlyForItsOwnStore)
{
    auto manager = makeManager();
    const int count = manager->presets().size();
    // The type decides which store a save belongs to. One for another type is ignored, so the
    // number of presets stays the same.
    manager->saveNew("FileTypePreset", "Elsewhere", QString(), QString());
    EXPECT_EQ(manager->presets().size(), count);

    // Without filter settings a workspace is stored without capturing anything.
    auto* bare = qobject_cast<WorkspacePreset*>(saveNew(*manager, "Bare"));
    ASSERT_NE(bare, nullptr);
    EXPECT_TRUE(bare->desiredOrder().isEmpty());

    FilterSortSettings other;
    manager->setFilterSortSettings(&settings);
    // The first filter settings win: a second call with another object leaves the manager on the
    // one it has.
    manager->setFilterSortSettings(&other);
    EXPECT_EQ(manager->filterSortSettings(), &settings);
    settings.editBarState()->actions().at(2)->trigger();
    configuration.topDockAction()->trigger();
    // Writes the window's present state into the current workspace, "Bare". Edit control 2 was
    // triggered once and is stored as visible; control 0 was not touched and is stored as hidden.
    manager->saveExisting();
    EXPECT_EQ(bare->desiredOrder().value(DockTopRight), (QStringList{"Basic", "Detail"}));
    EXPECT_EQ(bare->desiredOrder().value(DockBottomRight), QStringList{"Layers"});
    EXPECT_TRUE(bare->editControlVisible(2));
    EXPECT_FALSE(bare->editControlVisible(0));
    EXPECT_TRUE(bare->secondaryTopDock());
    EXPECT_FALSE(bare->dualWindows());

    // A new workspace's panel order is put into effect when it is picked.
    QMap<int, QStringList> order = bare->desiredOrder();
    order[DockTopRight] = QStringList{"Detail", "Basic"};
    order[DockTopLeft] = QStringList{"Navigator", "Layers"};
    // "Layers" has moved to the top left list, so its old corner is dropped from the order and
    // must end up empty.
    order.remove(DockBottomRight);
    bare->setDesiredOrder(order);
    // Goes by way of "Defaults" so that "Bare" is picked from another workspace. The order of
    // "Defaults" is empty and moves nothing, so the new arrangement can only come from "Bare".
    manager->defaultPreset()->action()->trigger();
    bare->action()->trigger();
    EXPECT_EQ(panels->panelIdentifiers(DockTopRight, false), (QStringList{"Detail", "Basic"}));
    EXPECT_EQ(panels->panelIdentifiers(DockTopLeft, false), (QStringList{"Navigator", "Layers"}));
    EXPECT_TRUE(panels->panelIdentifiers(DockBottomRight, false).isEmpty());
}

TEST_F(WorkspaceTest, RememberedGeometryOutlivesTheManagerButNotItsWorkspace)
{
    QUuid kept;
    QUuid dropped;
    {
        auto manager = makeManager();
        kept = saveNew(*manager, "Kept")->uuid();
        // Set while "Kept" is current; saving "Dropped" on the next line leaves "Kept" and
        // remembers the 180. In the same way, saving "Last" remembers "Dropped".
        docks->setDockDimension(DockSide::DockLeft, 180);
        dropped = saveNew(*manager, "Dropped")->uuid();
        saveNew(*manager, "Last");
    }
    QSettings native;
    native.beginGroup(kGroup);
    // Each remembered workspace has a child group named after its uuid, still there once the
    // manager is destroyed.
    EXPECT_TRUE(native.childGroups().contains(kept.toString()));
    native.endGroup();

    {
        auto manager = makeManager();
        ASSERT_NE(manager->rememberedState(kept), nullptr);
        EXPECT_EQ(manager->rememberedState(kept)->dockState.value(int(DockSide::DockLeft)).dimension, 180);
        manager->deletePreset(manager->findPreset(dropped));
    }
    auto manager = makeManager();
    // The entry of a deleted workspace stays in QSettings, as the last check shows, but a new
    // manager doesn't take it up because no preset has that uuid any more.
    EXPECT_EQ(manager->rememberedState(dropped), nullptr);
    EXPECT_NE(manager->rememberedState(kept), nullptr);
    native.beginGroup(kGroup);
    EXPECT_TRUE(native.childGroups().contains(dropped.toString()));
}

} // namespace
