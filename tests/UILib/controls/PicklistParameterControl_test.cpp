// The picklist control: values pushed in, picks, the hover preview inside
// the editing window's bracket, and a value no choice holds.
#include "PicklistParameterControl.h"
#include "PicklistWidget.h"
#include "RecordingWindowServices.h"
#include "UiTestApplication.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QSignalSpy>

namespace {

using namespace TestParameters;

// Every test starts with a visible control that has two choices, index 0 holding true and index 1
// holding false, and no value pushed in yet.
class PicklistParameterControlTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The members already exist when SetUp runs, so the control's constructor must not rely on
        // this registration.
        registerAll();
        control.addItem(true, QStringLiteral("Black && White"));
        control.addItem(false, QStringLiteral("Color"));
        control.show();
    }

    QMenu* menu() { return control.picklist()->menu(); }
    // The actions stand in the order the choices were added, so item(0) is true and item(1) is
    // false; an index past the end is not allowed.
    QAction* item(int index) { return menu()->actions().at(index); }

    // The control keeps a pointer to the window, so the window must be declared first: it is then
    // built before the control and destroyed after it.
    RecordingWindowServices window;
    PicklistParameterControl control{Basis, QStringLiteral("Basis"), QStringLiteral("The blend basis"), &window};
};

TEST_F(PicklistParameterControlTest, NothingIsReportedBeforeAValueArrives)
{
    QSignalSpy changed(&control, &ParameterControl::ValueChanged);
    QSignalSpy undo(&control, &PicklistParameterControl::AddUndoStep);
    // This acts as a user's edit, yet until a first value has been pushed in there is nothing it
    // could be a change from, so it stays silent.
    control.picklist()->editCurrentIndex(1);
    EXPECT_EQ(changed.count() + undo.count(), 0);
    // One QLabel child, which panels reach to size it.
    EXPECT_EQ(control.findChildren<QLabel*>(QString(), Qt::FindDirectChildrenOnly).size(), 1);
}

TEST_F(PicklistParameterControlTest, PushedValuesMoveThePicklistAndPicksReportWithAnUndoStep)
{
    QSignalSpy moved(&control, &PicklistParameterControl::picklistIndexChanged);
    QSignalSpy changed(&control, &ParameterControl::ValueChanged);
    QSignalSpy undo(&control, &PicklistParameterControl::AddUndoStep);
    control.SetValueWithKey(Basis, false);
    EXPECT_EQ(control.currentData(), QVariant(false));
    // The data changes at once, but the index signal waits for the event loop, so the count is 0
    // here and 1 after the events have run.
    EXPECT_EQ(moved.count(), 0);
    QCoreApplication::processEvents();
    EXPECT_EQ(moved.count(), 1);
    EXPECT_EQ(moved.at(0).at(0), QVariant(1));
    control.SetValueWithKey(Basis, false);
    // Amount is not this control's key. Were it taken, true would move the picklist back to index
    // 0 and raise the count.
    control.SetValueWithKey(Amount, true);
    QCoreApplication::processEvents();
    EXPECT_EQ(moved.count(), 1);
    EXPECT_EQ(changed.count(), 0);

    // The user's pick; the current item again says nothing.
    item(0)->trigger();
    ASSERT_EQ(changed.count(), 1);
    EXPECT_EQ(changed.at(0).at(1), QVariant(true));
    ASSERT_EQ(undo.count(), 1);
    EXPECT_EQ(undo.at(0).at(0), QVariant(Basis));
    // The stored value waits for the window to push the pick back.
    control.SetValueWithKey(Basis, true);
    item(0)->trigger();
    EXPECT_EQ(changed.count(), 1);

    // By default an undo step carries the parameter's key, as checked above; with this switched on
    // it carries a text with the chosen caption after ";;".
    control.setDescriptiveUndo(true);
    item(1)->trigger();
    ASSERT_EQ(undo.count(), 2);
    EXPECT_EQ(undo.at(1).at(0).toString(), QStringLiteral("Blend Basis;;Color"));
}

TEST_F(PicklistParameterControlTest, HoveringPreviewsInsideTheWindowsBracket)
{
    control.SetValueWithKey(Basis, false);
    QSignalSpy changed(&control, &ParameterControl::ValueChanged);
    QSignalSpy undo(&control, &PicklistParameterControl::AddUndoStep);
    // The answer must be arranged before showMenu: when that call returns, the menu has already
    // been opened, hovered and closed.
    UiTestApplication::answerNextPopup<QMenu>([this](QMenu* open) {
        emit open->hovered(item(0));
        emit open->hovered(item(1));
        // Values the window sends back while previewing leave the picklist be.
        control.SetValueWithKey(Basis, true);
        EXPECT_EQ(control.currentData(), QVariant(false));
        open->close();
    });
    control.picklist()->showMenu();
    // One bracket spans the whole time the menu is open, not one for each hovered item.
    EXPECT_EQ(window.calls, (QStringList{"begin", "end"}));
    // The second hover is on the choice that was current all along. It is still reported, since
    // the preview of the first one has to be replaced.
    EXPECT_EQ(changed.count(), 2);
    EXPECT_EQ(changed.at(0).at(1), QVariant(true));
    EXPECT_EQ(changed.at(1).at(1), QVariant(false));
    EXPECT_EQ(undo.count(), 0);

    // A pick: the bracket ends first (restoring), then the pick is reported.
    window.calls.clear();
    changed.clear();
    UiTestApplication::answerNextPopup<QMenu>([this](QMenu* open) {
        emit open->hovered(item(0));
        item(0)->trigger();
        open->close();
    });
    control.picklist()->showMenu();
    EXPECT_EQ(window.calls, (QStringList{"begin", "end"}));
    // Both reports carry true: the first is the hover's preview, the second the pick. Only the
    // pick adds an undo step.
    ASSERT_EQ(changed.count(), 2);
    EXPECT_EQ(changed.last().at(1), QVariant(true));
    EXPECT_EQ(undo.count(), 1);
}

TEST_F(PicklistParameterControlTest, AValueNoChoiceHoldsShowsAnEmptyCaption)
{
    PicklistParameterControl modes(Amount, QStringLiteral("Mode"), QString(), &window);
    modes.addItem(0, QStringLiteral("Off"));
    modes.addItem(1, QStringLiteral("Soft"));
    // A value with a matching choice comes first, so that 7 has a caption to clear and an index to
    // take back to -1.
    modes.SetValueWithKey(Amount, 1);
    EXPECT_EQ(modes.picklist()->text(), QStringLiteral("Soft"));
    modes.SetValueWithKey(Amount, 7);
    EXPECT_EQ(modes.picklist()->currentIndex(), -1);
    EXPECT_TRUE(modes.picklist()->text().isEmpty());
    // Any choice is a change from it.
    QSignalSpy changed(&modes, &ParameterControl::ValueChanged);
    // "Soft" was the choice shown before 7 arrived. It must count as a new pick and not be taken
    // for the current item.
    modes.picklist()->menu()->actions().at(1)->trigger();
    ASSERT_EQ(changed.count(), 1);
    EXPECT_EQ(changed.at(0).at(1), QVariant(1));
}

TEST_F(PicklistParameterControlTest, WithoutAWindowNothingIsPreviewed)
{
    // A null window is accepted: there is no one to open the bracket, so hovering reports nothing,
    // and opening and closing the menu must still work.
    PicklistParameterControl alone(Basis, QStringLiteral("Basis"), QString(), nullptr);
    alone.addItem(true, QStringLiteral("On"));
    alone.addItem(false, QStringLiteral("Off"));
    QSignalSpy changed(&alone, &ParameterControl::ValueChanged);
    UiTestApplication::answerNextPopup<QMenu>([&alone](QMenu* open) {
        emit open->hovered(alone.picklist()->menu()->actions().at(1));
        open->close();
    });
    alone.show();
    alone.picklist()->showMenu();
    EXPECT_EQ(changed.count(), 0);
}

} // namespace
