#include "FilterSortSettings.h"
#include "ThumbnailControlState.h"

#include <QAction>
#include <QSignalSpy>

#include <gtest/gtest.h>

namespace {

TEST(ThumbnailControlState, TheBrowsersThreeStatesStartWithTheirDefaults)
{
    FilterSortSettings settings;
    struct Case
    {
        ThumbnailControlState* state;
        const char* objectName;
        bool visible;
    };
    const Case cases[] = {{settings.editBarState(), "ThumbnailControlState-EditBar", false},
                          {settings.centerGridState(), "ThumbnailControlState-CenterGrid", true},
                          {settings.filmstripState(), "ThumbnailControlState-Filmstrip", true}};
    const QStringList texts{"Metadata", "Rotate/Flip", "Flag", "Rating", "Color", "Modified Indicator", "Scrollbar"};
    for (const Case& c : cases) {
        ASSERT_NE(c.state, nullptr);
        EXPECT_EQ(c.state->objectName(), c.objectName);
        EXPECT_EQ(c.state->parent(), &settings);
        ASSERT_EQ(c.state->actions().size(), 7);
        for (int index = 0; index < 7; ++index) {
            QAction* action = c.state->actions().at(index);
            EXPECT_EQ(action->text(), texts.at(index));
            EXPECT_EQ(action->data().toInt(), index);
            EXPECT_EQ(c.state->isControlVisible(index), c.visible) << c.objectName << index;
        }
        EXPECT_EQ(c.state->isTopBarVisible(), c.visible);
        EXPECT_EQ(c.state->isBottomBarVisible(), c.visible);
    }
}

TEST(ThumbnailControlState, TriggersReportChangesAndPermissionsHideWithoutLosingTheChoice)
{
    ThumbnailControlState state("EditBar", false);
    QSignalSpy visibility(&state, &ThumbnailControlState::controlVisibilityChanged);
    QSignalSpy bars(&state, &ThumbnailControlState::controlBarVisibilityChanged);
    state.actions().at(3)->trigger(); // Rating: the bottom bar appears
    state.actions().at(4)->trigger(); // Color: the bottom bar was there already
    EXPECT_EQ(visibility.count(), 2);
    EXPECT_EQ(bars.count(), 1);
    EXPECT_TRUE(state.isBottomBarVisible());
    EXPECT_FALSE(state.isTopBarVisible());

    // Setting the check directly is no trigger and reports nothing.
    state.actions().at(0)->setChecked(true);
    EXPECT_EQ(visibility.count(), 2);
    EXPECT_FALSE(state.isTopBarVisible());

    state.setTaggingControlsEnabled(false);
    EXPECT_FALSE(state.isControlVisible(3));
    EXPECT_TRUE(state.actions().at(3)->isChecked());
    // Disabled controls keep their choice when the defaults come back.
    state.restoreDefaultVisibility();
    EXPECT_FALSE(state.actions().at(0)->isChecked());
    EXPECT_TRUE(state.actions().at(3)->isChecked());
    state.setTaggingControlsEnabled(true);
    EXPECT_TRUE(state.isControlVisible(3));

    // The settings pass their permissions on.
    FilterSortSettings settings;
    settings.setThumbnailMetadataAllowed(false);
    settings.setThumbnailTaggingAllowed(false);
    for (ThumbnailControlState* shared : {settings.editBarState(), settings.centerGridState(), settings.filmstripState()}) {
        EXPECT_FALSE(shared->actions().at(0)->isEnabled());
        EXPECT_FALSE(shared->actions().at(2)->isEnabled());
        EXPECT_TRUE(shared->actions().at(5)->isEnabled());
    }
}

TEST(ThumbnailControlState, TheSettingsFindAStateByNameAndResetOnlyTheGridAndFilmstrip)
{
    FilterSortSettings settings;
    EXPECT_EQ(settings.thumbnailControlState("EditBar"), settings.editBarState());
    EXPECT_EQ(settings.thumbnailControlState("CenterGrid"), settings.centerGridState());
    EXPECT_EQ(settings.thumbnailControlState("Filmstrip"), settings.filmstripState());
    for (const char* other : {"", "centergrid", "Browser"})
        EXPECT_EQ(settings.thumbnailControlState(other), nullptr) << other;

    // The user hides the grid's rating, the filmstrip's scrollbar and shows
    // the edit bar's flag; the grid's colour is not allowed at the moment.
    settings.centerGridState()->actions().at(3)->trigger();
    settings.centerGridState()->actions().at(4)->trigger();
    settings.centerGridState()->actions().at(4)->setEnabled(false);
    settings.filmstripState()->actions().at(6)->trigger();
    settings.editBarState()->actions().at(2)->trigger();
    QSignalSpy grid(settings.centerGridState(), &ThumbnailControlState::controlVisibilityChanged);
    QSignalSpy editBar(settings.editBarState(), &ThumbnailControlState::controlVisibilityChanged);
    settings.resetThumbnailControls();
    EXPECT_TRUE(settings.centerGridState()->isControlVisible(3));
    EXPECT_FALSE(settings.centerGridState()->actions().at(4)->isChecked());
    EXPECT_TRUE(settings.filmstripState()->isControlVisible(6));
    EXPECT_TRUE(settings.editBarState()->isControlVisible(2));
    EXPECT_EQ(grid.count(), 1);
    EXPECT_EQ(editBar.count(), 0);
}

} // namespace
