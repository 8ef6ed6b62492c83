// The "Controls" page over the browser's real control states and a real
// panel registry: the two boxes edit their own state, follow changes made
// elsewhere, the scroll bar row shows and sets the registry's position, and
// Reset brings back only the shown controls and the scroll bar position.
#include "ActionCheckBox.h"
#include "DockMaster.h"
#include "FilterSortSettings.h"
#include "LvPushButton.h"
#include "PanelGroup.h"
#include "PanelMaster.h"
#include "PicklistWidget.h"
#include "SharedSettings.h"
#include "TaggingPreferences.h"
#include "TaggingThumbnailPreferences.h"
#include "ThumbnailControlState.h"
#include "UiGrab.h"
#include "UiTestApplication.h"

#include <QAction>
#include <QMainWindow>
#include <QLabel>
#include <QRadioButton>
#include <QTest>

#include <gtest/gtest.h>

namespace {

class TaggingPreferencesTest : public ::testing::Test
{
protected:
    // Runs before each test body, so the groups are gone before a FilterSortSettings is made.
    // childGroups returns a list of its own, which keeps the loop valid while groups are removed.
    TaggingPreferencesTest()
    {
        SharedSettings shared;
        for (const QString& group : shared.childGroups())
            if (group.startsWith(QLatin1String("ThumbnailControlState-")))
                shared.remove(group);
    }
    // A fixed point near the top left corner hits the indicator of a radio button or check box,
    // however wide the layout makes it.
    static void click(QAbstractButton* button) { QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(4, 4)); }
};

TEST_F(TaggingPreferencesTest, EachBoxEditsItsOwnStateBothWays)
{
    // Declared before the page, which is handed its address: locals are destroyed in reverse
    // order, so the settings outlive the page.
    FilterSortSettings settings;
    ThumbnailControlState* grid = settings.centerGridState();
    ThumbnailControlState* filmstrip = settings.filmstripState();
    TaggingPreferences page(&settings);
    page.show();
    TaggingThumbnailPreferences* gridBox = page.gridPreferences();
    EXPECT_EQ(gridBox->titleLabel()->text(), QStringLiteral("Grid Controls"));
    EXPECT_EQ(page.filmstripPreferences()->titleLabel()->text(), QStringLiteral("Filmstrip Controls"));
    EXPECT_TRUE(gridBox->sizeButton(ThumbnailControlState::Mini)->isChecked());
    // Fatal on a mismatch, since the checks below index into this list. Position 2 here and
    // position 2 in actions() stand for the same control.
    ASSERT_EQ(gridBox->controlCheckBoxes().size(), 7);
    EXPECT_EQ(gridBox->controlCheckBoxes()[1]->text(), QStringLiteral("Rotate/Flip"));
    UiGrab::of(page, "shown");

    click(gridBox->sizeButton(ThumbnailControlState::Regular));
    EXPECT_EQ(grid->controlSizeMode(), ThumbnailControlState::Regular);
    EXPECT_EQ(filmstrip->controlSizeMode(), ThumbnailControlState::Mini);
    // The other direction: the state is changed behind the page's back, and the open page must
    // follow without being shown again.
    filmstrip->setControlSizeMode(ThumbnailControlState::Auto);
    EXPECT_TRUE(page.filmstripPreferences()->sizeButton(ThumbnailControlState::Auto)->isChecked());

    // One starting value serves both states, which begin alike because the stored groups were
    // cleared. After the click the grid must differ from it and the filmstrip must still equal it.
    const bool flagShown = grid->actions()[2]->isChecked();
    click(gridBox->controlCheckBoxes()[2]);
    EXPECT_NE(grid->actions()[2]->isChecked(), flagShown);
    EXPECT_EQ(filmstrip->actions()[2]->isChecked(), flagShown);

    click(gridBox->wraparoundCheckBox());
    EXPECT_FALSE(grid->wraparound());
    filmstrip->setWraparound(false);
    EXPECT_FALSE(page.filmstripPreferences()->wraparoundCheckBox()->isChecked());
}

TEST_F(TaggingPreferencesTest, ResetRestoresOnlyTheShownControlsOfEnabledActions)
{
    FilterSortSettings settings;
    ThumbnailControlState* grid = settings.centerGridState();
    grid->setControlSizeMode(ThumbnailControlState::Regular);
    grid->setWraparound(false);
    // The default is read from the state instead of being written out, so the test holds whichever
    // way the default goes. If it is true, the triggers turn actions 0 and 3 to false; Reset then
    // brings 0 back to true and leaves 3 at false.
    const bool shown = grid->defaultVisible();
    grid->actions()[0]->trigger();
    // Triggered while still enabled, because trigger() does nothing on a disabled action.
    grid->actions()[3]->trigger();
    // A control the program does not allow now keeps the user's choice.
    grid->actions()[3]->setEnabled(false);
    TaggingPreferences page(&settings);
    page.show();
    click(page.factoryDefaultsButton());
    EXPECT_EQ(grid->actions()[0]->isChecked(), shown);
    EXPECT_EQ(grid->actions()[3]->isChecked(), !shown);
    EXPECT_EQ(grid->controlSizeMode(), ThumbnailControlState::Regular);
    EXPECT_FALSE(grid->wraparound());
    EXPECT_TRUE(page.gridPreferences()->sizeButton(ThumbnailControlState::Regular)->isChecked());
}

TEST_F(TaggingPreferencesTest, TheScrollBarRowShowsTheRegistrysPositionAndResetPutsItOutside)
{
    SharedSettings().remove("PanelMaster-MainWindow");
    QMainWindow window;
    QAction customize("Customize Workspaces...");
    auto* docks = new DockMaster(QStringLiteral("MainWindow"), QStringLiteral("Main Window"), &window);
    PanelMaster panels(docks, &customize);
    FilterSortSettings settings;
    {
        // This page gets the registry as well; the tests above build theirs without one.
        TaggingPreferences first(&settings, &panels);
        first.show();
        PicklistWidget* picklist = first.scrollbarPositionPicklist();
        ASSERT_TRUE(picklist);
        EXPECT_EQ(picklist->currentText(), QStringLiteral("Outside"));
        // The row is looked up by its stored value, so the test doesn't depend on the order of the
        // entries.
        picklist->editCurrentIndex(picklist->findData(2));
        EXPECT_EQ(panels.scrollbarPosition(), 2);
        // The position must also arrive in the panel groups, not just in the registry. Two
        // different groups are looked at, one here and one after the reset.
        EXPECT_EQ(panels.group(DockTopRight)->scrollbarPosition(), 2);
        UiGrab::of(first, "scrollbar");
    }
    // Changed elsewhere: the next opening shows the registry's position.
    panels.setScrollbarPosition(3);
    TaggingPreferences page(&settings, &panels);
    page.show();
    EXPECT_EQ(page.scrollbarPositionPicklist()->currentText(), QStringLiteral("Right"));
    click(page.factoryDefaultsButton());
    // Position 0 is the one the picklist calls "Outside", which is also what it showed with
    // nothing stored.
    EXPECT_EQ(panels.scrollbarPosition(), 0);
    EXPECT_EQ(panels.group(DockBottomLeft)->scrollbarPosition(), 0);
    EXPECT_EQ(page.scrollbarPositionPicklist()->currentText(), QStringLiteral("Outside"));
}

} // namespace
