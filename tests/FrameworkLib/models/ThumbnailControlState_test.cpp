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

} // namespace
