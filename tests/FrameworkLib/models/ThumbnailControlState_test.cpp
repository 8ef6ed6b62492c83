/*
 * Covers the switches for the controls drawn around thumbnails, and the room the bars leave for
 * the image. A ThumbnailControlState has seven checkable actions, and FilterSortSettings holds
 * three such states and passes permissions and resets on to them. Triggering an action is how the
 * user's choice enters: it signals, updates the bars and is written to SharedSettings under the
 * state's name. A new state reads that group back, so tests that expect defaults remove it first.
 */
#include "FilterSortSettings.h"
#include "SharedSettings.h"
#include "ThumbnailControlState.h"

#include <QAction>
#include <QRectF>
#include <memory>
#include <QSignalSpy>

#include <gtest/gtest.h>

namespace {

// The grid and the filmstrip show every control; the edit bar over a
// photograph shown alone starts with none.
TEST(ThumbnailControlState, TheBrowsersThreeStatesStartWithTheirDefaults)
{
    // Choices stored by an earlier state would otherwise be read instead of the defaults.
    for (const char* group : {"ThumbnailControlState-EditBar", "ThumbnailControlState-CenterGrid",
                              "ThumbnailControlState-Filmstrip"})
        SharedSettings().remove(QLatin1String(group));
    FilterSortSettings settings;
    struct Case
    {
        ThumbnailControlState* state;
        const char* objectName;
        QVector<bool> visible;
        bool topBar, bottomBar;
    };
    const QVector<bool> all(7, true);
    const Case cases[] = {
        {settings.editBarState(), "ThumbnailControlState-EditBar", QVector<bool>(7, false), false, false},
        {settings.centerGridState(), "ThumbnailControlState-CenterGrid", all, true, true},
        {settings.filmstripState(), "ThumbnailControlState-Filmstrip", all, true, true}};
    // The order is a contract: the position in actions() equals the action's data() and is also
    // the key under which the choice is stored.
    const QStringList texts{"Metadata", "Rotate/Flip", "Flag", "Rating", "Color", "Modified Indicator", "Scrollbar"};
    for (const Case& c : cases) {
        ASSERT_NE(c.state, nullptr);
        EXPECT_EQ(c.state->objectName(), c.objectName);
        // The settings object is the parent, so these pointers must not be used after it is gone.
        EXPECT_EQ(c.state->parent(), &settings);
        ASSERT_EQ(c.state->actions().size(), 7);
        for (int index = 0; index < 7; ++index) {
            QAction* action = c.state->actions().at(index);
            EXPECT_EQ(action->text(), texts.at(index));
            EXPECT_EQ(action->data().toInt(), index);
            EXPECT_EQ(c.state->isControlVisible(index), c.visible.at(index)) << c.objectName << index;
        }
        EXPECT_EQ(c.state->isTopBarVisible(), c.topBar);
        EXPECT_EQ(c.state->isBottomBarVisible(), c.bottomBar);
    }
}

TEST(ThumbnailControlState, TriggersReportChangesAndPermissionsHideWithoutLosingTheChoice)
{
    SharedSettings().remove(QStringLiteral("ThumbnailControlState-EditBar"));
    // The second argument is the visibility that controls have when nothing is stored; here all
    // seven start hidden.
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
    // The first control belongs to the top bar, yet checking it directly does not bring the bar
    // up; that takes a trigger.
    EXPECT_FALSE(state.isTopBarVisible());

    state.setTaggingControlsEnabled(false);
    EXPECT_FALSE(state.isControlVisible(3));
    // Visible means checked and permitted. Withdrawing the permission hides the control but leaves
    // the check, so the choice returns with the permission.
    EXPECT_TRUE(state.actions().at(3)->isChecked());
    // Disabled controls keep their choice when the defaults come back.
    state.restoreDefaultVisibility();
    // The default here is hidden. Control 0 is enabled and gets unchecked, while control 3 is
    // disabled and is passed over.
    EXPECT_FALSE(state.actions().at(0)->isChecked());
    EXPECT_TRUE(state.actions().at(3)->isChecked());
    state.setTaggingControlsEnabled(true);
    EXPECT_TRUE(state.isControlVisible(3));

    // The settings pass their permissions on.
    FilterSortSettings settings;
    settings.setThumbnailMetadataAllowed(false);
    settings.setThumbnailTaggingAllowed(false);
    for (ThumbnailControlState* shared : {settings.editBarState(), settings.centerGridState(), settings.filmstripState()}) {
        // Control 0 follows the metadata permission and control 2 the tagging permission; control
        // 5 depends on neither.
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
    // Names are matched exactly, including case, and an unknown one gives null, not a new state.
    for (const char* other : {"", "centergrid", "Browser"})
        EXPECT_EQ(settings.thumbnailControlState(other), nullptr) << other;

    // The user hides the grid's rating, the filmstrip's scrollbar and shows
    // the edit bar's flag; the grid's colour is not allowed at the moment.
    settings.centerGridState()->actions().at(3)->trigger();
    settings.centerGridState()->actions().at(4)->trigger();
    settings.centerGridState()->actions().at(4)->setEnabled(false);
    settings.filmstripState()->actions().at(6)->trigger();
    settings.editBarState()->actions().at(2)->trigger();
    // The spies are created after the triggers above, so they count nothing but the reset.
    QSignalSpy grid(settings.centerGridState(), &ThumbnailControlState::controlVisibilityChanged);
    QSignalSpy editBar(settings.editBarState(), &ThumbnailControlState::controlVisibilityChanged);
    settings.resetThumbnailControls();
    EXPECT_TRUE(settings.centerGridState()->isControlVisible(3));
    // Being disabled at the moment of the reset, the colour control keeps its hidden choice.
    EXPECT_FALSE(settings.centerGridState()->actions().at(4)->isChecked());
    EXPECT_TRUE(settings.filmstripState()->isControlVisible(6));
    EXPECT_TRUE(settings.editBarState()->isControlVisible(2));
    // One signal for the rating alone: controls already at their default and the disabled colour
    // control report nothing.
    EXPECT_EQ(grid.count(), 1);
    EXPECT_EQ(editBar.count(), 0);
}

TEST(ThumbnailControlState, TheImageAreaLeavesRoomForTheBarsThatShow)
{
    // The state reads its stored choices when it is constructed, so the group has to be cleared
    // before that.
    SharedSettings().remove(QStringLiteral("ThumbnailControlState-Areas"));
    ThumbnailControlState state("Areas", true);
    struct Case
    {
        ThumbnailControlState::ControlSizeMode mode;
        // For the first row, 20 + 4 come off the top and the bottom of 200, leaving 152, and the
        // inset of 4 on both sides leaves 144. The image starts at 24 + 4 = 28. In the last row
        // the cell starts at 10, so it starts at 10 + 24 + 4 = 38.
        QRectF cell;
        bool top;
        bool bottom;
        QRectF area;
    };
    using Mode = ThumbnailControlState::ControlSizeMode;
    // Bars are 12 (mini) or 20 (regular) high plus a margin of 4; the result
    // is inset by 4 all round.
    const Case cases[] = {
        {Mode::Auto, {0, 0, 200, 200}, true, true, {4, 28, 192, 144}},     // regular: 24 off each end
        {Mode::Auto, {0, 0, 180, 180}, true, true, {4, 20, 172, 140}},     // 180 is mini: 16
        {Mode::Auto, {0, 0, 181, 181}, true, true, {4, 28, 173, 125}},     // 181 is regular
        {Mode::Auto, {0, 0, 180, 180.9}, true, false, {4, 20, 172, 156.9}}, // height read as 180
        {Mode::Mini, {0, 0, 80, 80}, true, true, {4, 4, 72, 72}},           // too low for bars
        {Mode::Mini, {0, 0, 90, 90}, false, true, {4, 4, 82, 66}},          // just room: bottom bar
        {Mode::Regular, {0, 0, 159, 159}, true, true, {4, 4, 151, 151}},    // below 160: no bars
        {Mode::Regular, {10, 10, 300, 300}, true, false, {14, 38, 292, 268}},
    };
    for (const Case& c : cases) {
        state.setControlSizeMode(c.mode);
        // A bar shows as long as one of its controls does, so hiding it means switching all of
        // them. Controls 0 and 1 make up the top bar and 2 to 4 the bottom bar. Triggers toggle,
        // which works because the controls of a bar start alike and are switched together.
        if (state.isTopBarVisible() != c.top)
            state.actions().at(0)->trigger(), state.actions().at(1)->trigger();
        if (state.isBottomBarVisible() != c.bottom)
            state.actions().at(2)->trigger(), state.actions().at(3)->trigger(), state.actions().at(4)->trigger();
        // Checked before the area, so that a wrong bar state is not mistaken for wrong arithmetic.
        ASSERT_EQ(state.isTopBarVisible(), c.top);
        ASSERT_EQ(state.isBottomBarVisible(), c.bottom);
        EXPECT_EQ(state.imageArea(c.cell), c.area) << c.cell.height() << " mode " << int(c.mode);
    }
    // The table ended in Regular mode; in Auto the size of the cell decides between mini and
    // regular.
    state.setControlSizeMode(Mode::Auto);
    EXPECT_TRUE(state.isMini(180));
    EXPECT_FALSE(state.isMini(181));
    EXPECT_EQ(ThumbnailControlState::barHeight(true), 12);
    EXPECT_EQ(ThumbnailControlState::barHeight(false), 20);
}

TEST(ThumbnailControlState, ChoicesAreKeptAsTheyChangeAndBadSizeModesReadAsMini)
{
    const QString group = QStringLiteral("ThumbnailControlState-Kept");
    {
        SharedSettings settings;
        settings.remove(group);
    }
    auto state = std::make_unique<ThumbnailControlState>("Kept", true);
    // With nothing stored, the size mode is Mini and not Auto, and wraparound is on.
    EXPECT_EQ(state->controlSizeMode(), ThumbnailControlState::Mini);
    EXPECT_TRUE(state->wraparound());
    QSignalSpy modes(state.get(), &ThumbnailControlState::controlSizeModeChanged);
    QSignalSpy wraps(state.get(), &ThumbnailControlState::wraparoundChanged);
    state->setControlSizeMode(ThumbnailControlState::Mini);
    state->setWraparound(true);
    // Setting a value that is already in place emits neither signal.
    EXPECT_EQ(modes.count() + wraps.count(), 0);
    state->setControlSizeMode(ThumbnailControlState::Regular);
    state->setWraparound(false);
    state->actions().at(3)->trigger();
    {
        // Written already, before the state goes.
        SharedSettings settings;
        settings.beginGroup(group);
        EXPECT_EQ(settings.value("ControlSizeMode").toInt(), 2);
        EXPECT_FALSE(settings.value("Wraparound").toBool());
        EXPECT_FALSE(settings.value("3").toBool());
        // Control 2 was not touched, yet its value is stored too.
        EXPECT_TRUE(settings.value("2").toBool());
    }
    // Destroys the old state before the new one is built. Assigning alone would construct the
    // second while the first still lived, and reading back would prove less.
    state.reset();
    state = std::make_unique<ThumbnailControlState>("Kept", true);
    EXPECT_EQ(state->controlSizeMode(), ThumbnailControlState::Regular);
    EXPECT_FALSE(state->wraparound());
    EXPECT_FALSE(state->isControlVisible(3));
    state.reset();

    struct Case
    {
        QVariant stored;
        ThumbnailControlState::ControlSizeMode read;
    };
    // Numbers outside the known modes read as Mini. The text "big" converts to 0, and 0 is Auto,
    // so it reads as Auto and not as Mini.
    for (const Case& c : {Case{7, ThumbnailControlState::Mini}, Case{-1, ThumbnailControlState::Mini},
                          Case{0, ThumbnailControlState::Auto}, Case{"big", ThumbnailControlState::Auto}}) {
        {
            // Stored in a scope of its own, so this settings object is gone before the state reads
            // the value.
            SharedSettings settings;
            settings.setValue(group + QStringLiteral("/ControlSizeMode"), c.stored);
        }
        ThumbnailControlState read("Kept", true);
        EXPECT_EQ(read.controlSizeMode(), c.read) << c.stored.toString().toStdString();
        SharedSettings settings;
        // Clears the group so that the next pass, and later tests, do not find this value.
        settings.remove(group);
    }
}

} // namespace
