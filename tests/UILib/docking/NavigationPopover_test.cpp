// The navigation popover: where it goes, rotating its rows by keys and
// wheel, choosing a panel or a workspace, and leaving it.
#include "ClickableLabel.h"
#include "ControlPanel.h"
#include "NavigationPopover.h"
#include "NavigationWorkspaces.h"
#include "PanelGroup.h"
#include "SharedSettings.h"
#include "StubPanel.h"
#include "UiInput.h"
#include "UiTestApplication.h"

#include <gtest/gtest.h>

#include <QPropertyAnimation>

#include <QKeyEvent>
#include <QMenu>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QToolButton>

#include <memory>

namespace {

// Looks uuids up in the list as it is at the moment of the call, so a test can edit the list after
// a popover was built from it.
class FakeWorkspaces : public NavigationWorkspaces
{
public:
    QList<Workspace> navigationWorkspaces() const override { return workspaces; }
    bool applyNavigationWorkspace(const QUuid& uuid) override
    {
        // Recorded before the lookup, so the log also grows for a uuid that is not in the list:
        // its count tells of requests, not of successes.
        applied << uuid;
        for (const Workspace& workspace : workspaces)
            if (workspace.uuid == uuid)
                return true;
        return false;
    }
    QList<Workspace> workspaces;
    QList<QUuid> applied;
};

// Reads the order from the rows' y positions, so the order in which panelRows() returns them does
// not matter. Pending events run first because the positions are right only after the layout has
// caught up.
QStringList rowOrder(NavigationPopover& popover)
{
    QCoreApplication::processEvents();
    QList<ClickableLabel*> rows = popover.panelRows();
    std::sort(rows.begin(), rows.end(), [](ClickableLabel* a, ClickableLabel* b) { return a->y() < b->y(); });
    QStringList names;
    for (ClickableLabel* row : rows)
        names << row->text();
    return names;
}

class NavigationPopoverTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Settings outlive a test, and a group reads its stored state when it is built, so they
        // are cleared before the group exists.
        SharedSettings().clear();
        group = std::make_unique<PanelGroup>(QStringLiteral("Nav"), QStringLiteral("Nav"), false);
        // The panels start collapsed, so that a later choice can be seen to expand one.
        for (const char* name : {"Basic", "Color", "Detail", "Lens"})
            panels << makeStubPanel(QString::fromLatin1(name), 300, false, group->contentsWidget());
        for (ControlPanel* panel : panels)
            group->addPanel(panel);
        workspaces.workspaces = {{QUuid::createUuid(), QStringLiteral("Develop"), true},
                                 {QUuid::createUuid(), QStringLiteral("Library"), false}};
        group->setWorkspaceManager(&workspaces);
        group->resize(260, 400);
        group->show();
        QCoreApplication::processEvents();
    }
    void TearDown() override
    {
        // The group stores state such as its scroll position as it is destroyed. Clearing the
        // settings before that would leave its values to the next test.
        group.reset();
        SharedSettings().clear();
    }

    // sendEvent delivers before it returns and needs no keyboard focus, so a test can check the
    // popover on the very next line.
    void key(NavigationPopover& popover, int code)
    {
        QKeyEvent press(QEvent::KeyPress, code, Qt::NoModifier);
        QCoreApplication::sendEvent(&popover, &press);
    }

    // Lent to the group by address. Being declared before the group it is also destroyed after it.
    FakeWorkspaces workspaces;
    std::unique_ptr<PanelGroup> group;
    // Not owned here: the panels are children of the group's contents widget, and these pointers
    // dangle once the group is reset.
    QList<ControlPanel*> panels;
};

TEST(NavigationPopoverPlacement, TheCurrentRowComesUnderThePointer)
{
    // From row 0 to row 2 the expected y goes from -50 to -90, 20 up for each row, which brings
    // that row to the pointer. The other side mirrors x, 60 against -60.
    EXPECT_EQ(NavigationPopover::offsets(200, 2, false), QPoint(60, -90));
    EXPECT_EQ(NavigationPopover::offsets(200, 0, true), QPoint(-60, -50));
    // One notch with three scroll lines is one row of 20 steps; a touch pad's
    // deltas count a third each.
    EXPECT_EQ(NavigationPopover::wheelSteps(120, 3), 20);
    EXPECT_EQ(NavigationPopover::wheelSteps(-120, 3), -20);
    // A third of 15 is 5 and of 30 is 10. A third of 120 would be 40, not 20, so a whole notch is
    // counted by the scroll lines instead.
    EXPECT_EQ(NavigationPopover::wheelSteps(15, 3), 5);
    EXPECT_EQ(NavigationPopover::wheelSteps(30, 3), 10);
}

TEST_F(NavigationPopoverTest, KeysAndTheWheelRotateThePanelRows)
{
    NavigationPopover popover(group.get(), panels);
    popover.show();
    QCoreApplication::processEvents();
    EXPECT_EQ(rowOrder(popover), (QStringList{"Basic", "Color", "Detail", "Lens"}));
    // Up moves the last row to the front and adds one to the rotation, which wraps at the four
    // rows: three more make 1 + 3 = 4, back to 0, and Down from 0 gives 3.
    key(popover, Qt::Key_Up);
    EXPECT_EQ(popover.rotation(), 1);
    EXPECT_EQ(rowOrder(popover), (QStringList{"Lens", "Basic", "Color", "Detail"}));
    key(popover, Qt::Key_Up);
    key(popover, Qt::Key_Up);
    key(popover, Qt::Key_Up);
    EXPECT_EQ(popover.rotation(), 0);
    key(popover, Qt::Key_Down);
    EXPECT_EQ(popover.rotation(), 3);

    // The wheel turns only over the panel rows and without modifiers.
    UiInput::wheel(&popover, QPoint(5, 5), QPoint(0, 120));
    QCoreApplication::processEvents();
    EXPECT_EQ(popover.rotation(), 3);
    // With a row marked as hovered, Shift is the one thing left that can keep the wheel from
    // turning the rows.
    popover.panelRows().first()->setProperty("Hover", true);
    UiInput::wheel(&popover, QPoint(5, 5), QPoint(0, 120), Qt::ShiftModifier);
    QCoreApplication::processEvents();
    EXPECT_EQ(popover.rotation(), 3);
    // No single delta here makes a whole row: the steps 5 + 5 + 10 add up to 20 across the three
    // events. That is one row on from rotation 3, which wraps to 0.
    for (int delta : {15, 15, 30})
        UiInput::wheel(&popover, QPoint(5, 5), QPoint(0, delta));
    QCoreApplication::processEvents();
    EXPECT_EQ(popover.rotation(), 0);
    // Set anew, so that the next step does not rest on what the turn left of the mark.
    popover.panelRows().first()->setProperty("Hover", true);
    // Natural scrolling: the same notch the other way.
    UiInput::wheel(&popover, QPoint(5, 5), QPoint(0, 120), Qt::NoModifier, true);
    QCoreApplication::processEvents();
    EXPECT_EQ(popover.rotation(), 3);
}

TEST_F(NavigationPopoverTest, ColumnsGearAndWorkspaceRows)
{
    NavigationPopover left(group.get(), panels);
    EXPECT_EQ(left.property("NavigationPopover"), QVariant(true));
    ASSERT_EQ(left.workspaceRows().size(), 2);
    // Link follows the flag in the workspace list: true for "Develop", false for "Library".
    EXPECT_EQ(left.workspaceRows().at(0)->property("Link"), QVariant(true));
    EXPECT_EQ(left.workspaceRows().at(1)->property("Link"), QVariant(false));
    left.show();
    QCoreApplication::processEvents();
    // Rows of the two columns can have different parents, so their x positions compare only once
    // mapped to the popover.
    EXPECT_LT(left.panelRows().first()->mapTo(&left, QPoint()).x(),
              left.workspaceRows().first()->mapTo(&left, QPoint()).x());
    QToolButton* gear = left.actionButton();
    EXPECT_EQ(gear->size(), QSize(22, 22));
    EXPECT_EQ(gear->property("MenuIndicator"), QVariant(false));
    EXPECT_FALSE(gear->menu()->actions().isEmpty());
    // The gear sits bottom right.
    EXPECT_GT(gear->mapTo(&left, QPoint()).x(), left.width() / 2);
    left.hide();

    // The side is set before the second popover is built. The columns then swap, while the gear
    // stays on the right.
    group->setOnRightSide(true);
    NavigationPopover right(group.get(), panels);
    right.show();
    QCoreApplication::processEvents();
    EXPECT_GT(right.panelRows().first()->mapTo(&right, QPoint()).x(),
              right.workspaceRows().first()->mapTo(&right, QPoint()).x());
    EXPECT_GT(right.actionButton()->mapTo(&right, QPoint()).x(), right.width() / 2);

    // A workspace row applies its workspace; one that went does nothing.
    emit right.workspaceRows().at(1)->clicked();
    EXPECT_EQ(workspaces.applied.size(), 1);
    EXPECT_FALSE(right.isVisible());
    workspaces.workspaces.removeLast();
    NavigationPopover stale(group.get(), panels);
    stale.show();
    workspaces.workspaces.append({QUuid::createUuid(), QStringLiteral("Gone"), false});
    emit stale.workspaceRows().first()->clicked();
    EXPECT_FALSE(stale.isVisible());
}

TEST_F(NavigationPopoverTest, ChoosingAPanelExpandsItAndScrollsItToTheTop)
{
    ControlPanel* lens = panels.last();
    ASSERT_FALSE(lens->expanded());
    // The answer must be in place before the popover opens: it is given while showNavigationAt
    // runs, and the checks follow straight after that call.
    UiTestApplication::answerNextPopup<NavigationPopover>([](NavigationPopover* shown) {
        for (ClickableLabel* row : shown->panelRows())
            if (row->text() == QStringLiteral("Lens"))
                emit row->clicked();
    });
    group->showNavigationAt(QPoint(20, 20), false);
    EXPECT_TRUE(lens->expanded());
    QScrollBar* bar = group->scrollArea()->verticalScrollBar();
    // The bar cannot pass its maximum, so a last panel may stop short of the top: at y 90 with a
    // maximum of 50 the bar ends at 50. Both are read again on each try, as expanding still
    // changes them.
    ASSERT_TRUE(UiTestApplication::waitUntil([bar, lens] { return bar->value() == std::min(lens->y(), bar->maximum()); }));

    // Escape closes it with no choice: nothing else expands.
    UiTestApplication::answerNextPopup<NavigationPopover>([this](NavigationPopover* shown) { key(*shown, Qt::Key_Escape); });
    group->showNavigationAt(QPoint(20, 20), false);
    EXPECT_FALSE(panels.first()->expanded());

    // Hidden panels are not listed.
    panels.at(1)->setShown(false);
    UiTestApplication::answerNextPopup<NavigationPopover>([](NavigationPopover* shown) {
        // Four panels less the hidden "Color" leave three rows.
        EXPECT_EQ(shown->panelRows().size(), 3);
        shown->close();
    });
    group->showNavigationAt(QPoint(20, 20), false);
}

TEST_F(NavigationPopoverTest, LeavingCloseOnlyAfterTheGraceTimeWhenAsked)
{
    NavigationPopover popover(group.get(), panels);
    UiTestApplication::answerNextPopup<NavigationPopover>([](NavigationPopover* shown) {
        // One stack event serves both sends, since sendEvent does not take ownership. The first
        // falls within the grace time and is ignored; after 300 ms the second closes the popover.
        QEvent leave(QEvent::Leave);
        QCoreApplication::sendEvent(shown, &leave);
        EXPECT_TRUE(shown->isVisible());
        QTest::qWait(300);
        QCoreApplication::sendEvent(shown, &leave);
        EXPECT_FALSE(shown->isVisible());
    });
    popover.execAt(QRect(group->mapToGlobal(QPoint(30, 30)), QSize(1, 1)), 0, true);
    // Closed by leaving, the popover reports no choice, which is an empty identifier.
    EXPECT_TRUE(popover.selectedIdentifier().isEmpty());
}

} // namespace
