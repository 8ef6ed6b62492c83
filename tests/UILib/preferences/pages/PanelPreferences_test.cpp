// The "Workspaces" page over a real panel registry, window configuration
// and filter settings: the lists mirror the registry while shown, a drag
// becomes one new order, and the display and bar choices drive their
// actions.
#include "ActionCheckBox.h"
#include "ActionPicklist.h"
#include "ControlPanel.h"
#include "CustomListWidget.h"
#include "DockMaster.h"
#include "DockTypes.h"
#include "FilterSortSettings.h"
#include "PanelMaster.h"
#include "SharedSettings.h"
#include "PanelPreferences.h"
#include "ElidedLabel.h"
#include "LvPushButton.h"
#include "Preset.h"
#include "PresetControls.h"
#include "ThumbnailControlState.h"
#include "UiGrab.h"
#include "UiTestApplication.h"
#include "WindowConfiguration.h"
#include "WorkspacePresetManager.h"

#include <QAction>
#include <QLabel>
#include <QMainWindow>
#include <QMenu>
#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace {

class PanelPreferencesTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        QSettings().remove("Debug/ShowTestPanel");
        SharedSettings().remove("PanelMaster-MainWindow");
        docks = new DockMaster(QStringLiteral("MainWindow"), QStringLiteral("Main Window"), &window);
        panels = std::make_unique<PanelMaster>(docks, &customize);
        for (const char* identifier : { "Navigator", "Test" })
            panels->addPanel(new ControlPanel(identifier, identifier), DockTopLeft);
        for (const char* identifier : { "Basic", "Detail" })
            panels->addPanel(new ControlPanel(identifier, identifier), DockTopRight);
        panels->addPanel(new ControlPanel("Layers", "Layers"), DockBottomRight);
        panels->addPanel(new ControlPanel("Spare", "Spare"), DockNone);
        panels->deployPanels();
        configuration.setPrimaryWindow(&window);
        workspaces = std::make_unique<WorkspacePresetManager>(panels.get(), &configuration);
        workspaces->setFilterSortSettings(&filters);
    }
    void TearDown() override { QSettings().remove("Debug/ShowTestPanel"); }

    static QStringList texts(CustomListWidget* list)
    {
        QStringList names;
        for (int row = 0; row < list->count(); ++row)
            names << list->item(row)->text();
        return names;
    }
    // A drop of one panel: out of one list, into another at a row.
    static void move(CustomListWidget* from, int row, CustomListWidget* to, int at)
    {
        QListWidgetItem* item = from->takeItem(row);
        to->insertItem(at, item);
    }

    QMainWindow window;
    DockMaster* docks = nullptr;
    QAction customize{ "Customize Workspaces..." };
    std::unique_ptr<PanelMaster> panels;
    WindowConfiguration configuration;
    FilterSortSettings filters;
    std::unique_ptr<WorkspacePresetManager> workspaces;
};

TEST_F(PanelPreferencesTest, TheListsMirrorTheRegistryOnlyWhileShown)
{
    panels->panel("Detail")->setShown(false);
    PanelPreferences page(workspaces.get(), panels.get(), &configuration);
    EXPECT_EQ(page.list(DockTopRight)->count(), 0);
    page.show();
    page.show();
    // The test panel stays out unless asked for.
    EXPECT_EQ(texts(page.list(DockTopLeft)), QStringList{ "Navigator" });
    EXPECT_EQ(texts(page.list(DockTopRight)), (QStringList{ "Basic", "Detail" }));
    EXPECT_EQ(texts(page.list(DockBottomRight)), QStringList{ "Layers" });
    EXPECT_EQ(texts(page.list(DockNone)), QStringList{ "Spare" });
    EXPECT_TRUE(page.list(DockTopRight)->item(1)->font().strikeOut());
    EXPECT_FALSE(page.list(DockTopRight)->item(0)->font().strikeOut());
    UiGrab::of(page, "shown");
    page.hide();
    for (int location = 0; location <= DockNone; ++location)
        EXPECT_EQ(page.list(location)->count(), 0) << location;

    QSettings().setValue("Debug/ShowTestPanel", true);
    page.show();
    EXPECT_EQ(texts(page.list(DockTopLeft)), (QStringList{ "Navigator", "Test" }));
}

TEST_F(PanelPreferencesTest, ADragBecomesOneNewOrderOfTheCorners)
{
    PanelPreferences page(workspaces.get(), panels.get(), &configuration);
    page.show();
    QSignalSpy changed(panels.get(), &PanelMaster::panelOrderChanged);
    // Top right to bottom right, above Layers; Spare into the top left.
    move(page.list(DockTopRight), 0, page.list(DockBottomRight), 0);
    move(page.list(DockNone), 0, page.list(DockTopLeft), 1);
    ASSERT_TRUE(UiTestApplication::waitUntil([&] { return changed.count() > 0; }, 2000));
    QTest::qWait(100);
    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(panels->panelIdentifiers(DockBottomRight, false), (QStringList{ "Basic", "Layers" }));
    EXPECT_EQ(panels->panelIdentifiers(DockTopRight, false), QStringList{ "Detail" });
    // The hidden test panel keeps its corner.
    EXPECT_EQ(panels->panelIdentifiers(DockTopLeft, false), (QStringList{ "Navigator", "Spare", "Test" }));
    EXPECT_TRUE(panels->panelIdentifiers(DockNone, false).isEmpty());
    EXPECT_EQ(texts(page.list(DockTopLeft)), (QStringList{ "Navigator", "Spare" }));
    // Dropped on "Unassigned", a panel leaves every corner; dragged back
    // out, it goes where it was dropped.
    EXPECT_TRUE(page.list(DockNone)->viewport()->acceptDrops());
    move(page.list(DockTopRight), 0, page.list(DockNone), 0);
    ASSERT_TRUE(UiTestApplication::waitUntil([&] { return changed.count() > 1; }, 2000));
    EXPECT_TRUE(panels->panelIdentifiers(DockTopRight, false).isEmpty());
    EXPECT_EQ(panels->panelIdentifiers(DockNone, false), QStringList{ "Detail" });
    EXPECT_EQ(texts(page.list(DockNone)), QStringList{ "Detail" });
    move(page.list(DockNone), 0, page.list(DockBottomRight), 1);
    ASSERT_TRUE(UiTestApplication::waitUntil([&] { return changed.count() > 2; }, 2000));
    EXPECT_EQ(panels->panelIdentifiers(DockBottomRight, false), (QStringList{ "Basic", "Detail", "Layers" }));

    // Once hidden, a refill from elsewhere is not taken for a drag.
    page.hide();
    const int before = changed.count();
    panels->setPanelOrder({ { DockTopLeft, { "Layers" } } });
    QTest::qWait(100);
    EXPECT_EQ(changed.count(), before + 1);
}

TEST_F(PanelPreferencesTest, TheDisplayAndBarChoicesDriveTheirActions)
{
    PanelPreferences page(workspaces.get(), panels.get(), &configuration);
    page.show();
    QSignalSpy top(configuration.topDockAction(), &QAction::triggered);
    ActionPicklist* topDock = page.dockPicklist("topDockPicklist");
    ASSERT_TRUE(topDock);
    EXPECT_EQ(topDock->itemText(1), QStringLiteral("Both"));
    EXPECT_EQ(page.dockPicklist("leftDockPicklist")->itemText(1), QStringLiteral("Secondary Display"));
    topDock->editCurrentIndex(1);
    topDock->editCurrentIndex(1);
    EXPECT_EQ(top.count(), 1);
    EXPECT_TRUE(configuration.topDockAction()->isChecked());

    // Rotate is the edit bar's second control, not its fifth.
    ThumbnailControlState* editBar = filters.editBarState();
    ActionCheckBox* rotate = page.checkBox("editRotate");
    ASSERT_TRUE(rotate);
    const bool rotateShown = editBar->actions()[1]->isChecked();
    const bool colorShown = editBar->actions()[4]->isChecked();
    rotate->click();
    EXPECT_NE(editBar->actions()[1]->isChecked(), rotateShown);
    EXPECT_EQ(editBar->actions()[4]->isChecked(), colorShown);
    ActionCheckBox* search = page.checkBox("fsbSearch");
    ASSERT_TRUE(search);
    EXPECT_EQ(search->action(), filters.searchTextAction());
    EXPECT_EQ(page.checkBox("secondaryShowCheckbox")->action(), configuration.dualWindowsAction());
}

// The workspace presets' row over the window's workspace presets: it
// names the selected workspace, offers Save Changes and Rename only for a
// user's workspace, and its buttons are the manager's requests.
TEST_F(PanelPreferencesTest, ThePresetRowNamesTheSelectedWorkspaceAndRaisesTheManagersRequests)
{
    QTemporaryDir folder;
    workspaces->load(true, folder.path(), QString());
    PanelPreferences page(workspaces.get(), panels.get(), &configuration);
    page.show();
    PresetControls* row = page.presetControls();
    ASSERT_TRUE(row);
    EXPECT_EQ(row->presetManager(), workspaces.get());
    EXPECT_EQ(row->nameLabel()->text(), QStringLiteral("None Selected"));
    EXPECT_TRUE(row->nameLabel()->property("Information").toBool());
    EXPECT_FALSE(row->saveChangesButton()->isVisible());
    EXPECT_TRUE(row->saveAsButton()->isVisible());

    QSignalSpy saveNew(workspaces.get(), &PresetManager::saveNewRequested);
    QTest::mouseClick(row->saveAsButton(), Qt::LeftButton);
    EXPECT_EQ(saveNew.count(), 1);
    workspaces->saveNew(workspaces->name(), QStringLiteral("Editing"), QString(), QString());
    EXPECT_EQ(row->nameLabel()->text(), QStringLiteral("Editing"));
    EXPECT_FALSE(row->nameLabel()->property("Information").toBool());
    EXPECT_TRUE(row->saveChangesButton()->isVisible());
    EXPECT_TRUE(row->renameButton()->isVisible());
    UiGrab::of(page, "preset-row");
    // The gear menu is filled as it opens, with the workspaces and the commands.
    emit row->presetMenu()->aboutToShow();
    QStringList entries;
    for (QAction* action : row->presetMenu()->actions())
        entries << action->text();
    EXPECT_TRUE(entries.contains("Editing")) << entries.join(", ").toStdString();
    EXPECT_TRUE(entries.contains("Manage Presets...")) << entries.join(", ").toStdString();
    emit row->presetMenu()->aboutToHide();
    QCoreApplication::processEvents();
    EXPECT_TRUE(row->presetMenu()->actions().isEmpty());

    QSignalSpy saveExisting(workspaces.get(), &PresetManager::saveExistingRequested);
    QSignalSpy edit(workspaces.get(), &PresetManager::editRequested);
    QTest::mouseClick(row->saveChangesButton(), Qt::LeftButton);
    QTest::mouseClick(row->renameButton(), Qt::LeftButton);
    EXPECT_EQ(saveExisting.count(), 1);
    EXPECT_EQ(edit.count(), 1);
    EXPECT_TRUE(row->changesSavedLabel()->isVisible());

    // A second manager is refused; once cleared, the first no longer reaches the row.
    WorkspacePresetManager other(panels.get(), &configuration);
    row->setPresetManager(&other);
    EXPECT_EQ(row->presetManager(), workspaces.get());
    row->clearPresetManager();
    QTest::mouseClick(row->saveAsButton(), Qt::LeftButton);
    EXPECT_EQ(saveNew.count(), 1);
}

// A drag and, before its 50 ms are up, a switch to another page: the drag
// is written, and the emptied lists never are (every panel would go).
TEST_F(PanelPreferencesTest, ADragJustBeforeThePageHidesIsWrittenAndTheEmptiedListsAreNot)
{
    PanelPreferences page(workspaces.get(), panels.get(), &configuration);
    page.show();
    move(page.list(DockTopRight), 0, page.list(DockBottomRight), 0);
    page.hide();
    QTest::qWait(150);
    EXPECT_EQ(panels->panelIdentifiers(DockBottomRight, false), (QStringList{ "Basic", "Layers" }));
    EXPECT_EQ(panels->panelIdentifiers(DockTopRight, false), QStringList{ "Detail" });
    EXPECT_EQ(panels->panelIdentifiers(DockTopLeft, false), (QStringList{ "Navigator", "Test" }));
}

} // namespace
