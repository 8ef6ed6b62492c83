/*
 * Checks what a workspace preset writes and reads as JSON, which setter calls count as changes,
 * and how a workspace state survives being turned into text and back. Reading is lenient in both
 * classes: entries that are missing or of the wrong type give a default, are dropped or leave the
 * old value in place.
 */
#include "WorkspacePreset.h"
#include "WorkspaceState.h"

#include <QJsonDocument>
#include <QSignalSpy>

#include <gtest/gtest.h>

namespace {

QJsonObject json(const char *text)
{
    return QJsonDocument::fromJson(text).object();
}

TEST(WorkspacePreset, FreshPresetsWriteTheDefaults)
{
    WorkspacePreset preset;
    QJsonObject data;
    preset.writeData(data);
    // JSON objects compare by content, so the order of the keys does not matter.
    EXPECT_EQ(data, json(R"({"desiredOrder": {}, "dualWindows": false, "secondaryTopDock": false,
        "secondaryBottomDock": false, "secondaryLeftDock": false, "secondaryRightDock": false,
        "editControlVisible": {"0": false, "2": false, "3": false, "4": false, "1": false},
        "showFlag": true, "showRating": true, "showColorLabel": true, "showKeywords": true,
        "showSearchText": true, "showCounter": true})"));
}

TEST(WorkspacePreset, ReadingFillsEveryCorner)
{
    WorkspacePreset preset;
    // DockTopRight is corner 1. Its empty panel name is dropped, the unknown DockNone is ignored,
    // and the corners not mentioned still get an empty list, which makes four. The string "yes" is
    // no boolean and reads as false.
    preset.readData(json(R"({"desiredOrder": {"DockTopRight": ["Basic", "", "Color"], "DockNone": ["x"]},
                             "editControlVisible": {"3": true}, "showCounter": false, "dualWindows": "yes"})"));
    const QMap<int, QStringList> order = preset.desiredOrder();
    EXPECT_EQ(order.size(), 4);
    EXPECT_EQ(order.value(1), (QStringList{"Basic", "Color"}));
    EXPECT_TRUE(order.value(0).isEmpty());
    EXPECT_TRUE(preset.editControlVisible(3));
    EXPECT_FALSE(preset.editControlVisible(0));
    EXPECT_FALSE(preset.showCounter());
    EXPECT_FALSE(preset.dualWindows());
    WorkspacePreset fresh;
    fresh.readData(json(R"({"showFlag": false})"));
    EXPECT_FALSE(fresh.editControlVisible(2));
    EXPECT_TRUE(fresh.showCounter());
}

TEST(WorkspacePreset, SettersRefuseWhatIsNotRecorded)
{
    WorkspacePreset preset;
    QSignalSpy changed(&preset, &Preset::dataChanged);
    // Corners run from 0 to 3 and edit controls from 0 to 4, so key 4 here and control 5 below are
    // refused. An empty order is no change either.
    preset.setDesiredOrder({{4, {"x"}}});
    preset.setDesiredOrder({});
    preset.setEditControlVisible(5, true);
    EXPECT_FALSE(preset.editControlVisible(6));
    EXPECT_EQ(changed.count(), 0);
    preset.setDesiredOrder({{2, {"Layers"}}});
    preset.setEditControlVisible(4, true);
    preset.setShowRating(false);
    EXPECT_EQ(changed.count(), 3);
}

TEST(WorkspaceState, TextRoundTripAndLenientReading)
{
    WorkspaceState state;
    state.dockState[0] = {true, 120};
    state.dockState[1] = {false, 300};
    state.dockState[2] = {true, 80};
    state.dockState[3] = {true, 250};
    // The length is passed because the data starts with a zero byte, which would end a plain C
    // string at once.
    state.splitterState[1] = {QByteArray("\x00\x01\xff", 3), 40};
    state.splitterState[3] = {QByteArray(), -1};
    state.panelExpanded = {{"Basic", true}, {"Color", false}};
    state.displayState = 2;
    state.secondaryWindowGeometry = QByteArray("geometry");
    const QString text = state.toString();
    EXPECT_FALSE(text.contains(' '));

    WorkspaceState copy;
    copy.fromString(text);
    EXPECT_EQ(copy.dockState.value(1).dimension, 300);
    EXPECT_TRUE(copy.dockState.value(3).latch);
    // Never set in the source state, yet reading fills in all four docks.
    EXPECT_EQ(copy.secondaryDockState.size(), 4);
    EXPECT_EQ(copy.splitterState.value(1).saveState, QByteArray("\x00\x01\xff", 3));
    EXPECT_EQ(copy.splitterState.value(1).preferredPosition, 40);
    EXPECT_EQ(copy.panelExpanded, state.panelExpanded);
    EXPECT_EQ(copy.displayState, 2);
    EXPECT_EQ(copy.secondaryWindowGeometry, QByteArray("geometry"));

    WorkspaceState odd;
    odd.displayState = 1;
    odd.secondaryWindowGeometry = "kept";
    // Odd input is sorted out entry by entry: 12.9 is cut to 12, the panel with the number 1 is
    // dropped because it is no boolean, the display state 3 is refused so 1 stays, and the absent
    // geometry keeps its old bytes.
    odd.fromString(R"({"dockState": {"DockTop": {"latch": true}}, "splitterState": {"DockLeft":
        {"preferredPosition": 12.9}}, "panelExpanded": {"A": 1, "B": true}, "displayState": 3})");
    EXPECT_EQ(odd.dockState.size(), 4);
    EXPECT_FALSE(odd.dockState.value(3).latch);
    EXPECT_EQ(odd.splitterState.value(3).preferredPosition, 12);
    EXPECT_EQ(odd.panelExpanded.size(), 1);
    EXPECT_EQ(odd.displayState, 1);
    EXPECT_EQ(odd.secondaryWindowGeometry, QByteArray("kept"));
    // An array is valid JSON but no object. The dock states are emptied, while the display state
    // is again left alone.
    odd.fromString("[1, 2]");
    EXPECT_TRUE(odd.dockState.isEmpty());
    EXPECT_EQ(odd.displayState, 1);
}

} // namespace
