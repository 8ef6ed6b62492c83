// The toolbar panel: one pane per exclusive tool.
#include "SharedSettings.h"
#include "ToolbarControlPanel.h"
#include "UiTestApplication.h"

#include <gtest/gtest.h>

#include <QPropertyAnimation>

#include <QAction>
#include <QActionGroup>
#include <QLabel>
#include <QPointer>
#include <QToolBar>

#include <memory>

namespace {

// Every test gets a shown panel with three enabled tools, each added with its own label as pane.
// Panes are held through QPointer because the panel may come to own them, while the tools are
// plain pointers that stay valid until the panel is reset.
class ToolbarControlPanelTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Cleared before the panel is built, so nothing stored by an earlier test is there when
        // its constructor runs.
        SharedSettings().clear();
        panel = std::make_unique<ToolbarControlPanel>(QStringLiteral("Test Toolbar"), QStringLiteral("Toolbar"));
        for (int index = 0; index < 3; ++index) {
            tools << new QAction(QStringLiteral("Tool %1").arg(index + 1), panel.get());
            panes << new QLabel(QStringLiteral("Pane %1").arg(index + 1));
            panel->addTool(tools.last(), panes.last(), true);
        }
        panel->show();
    }
    void TearDown() override
    {
        // The panel goes first: panes it owned leave a null QPointer, on which delete does
        // nothing, so the loop frees just the panes that never got an owner.
        panel.reset();
        // A pane that was shown went into the panel and went with it.
        for (const QPointer<QWidget>& pane : panes)
            delete pane.data();
        SharedSettings().clear();
    }

    bool settled() const { return panel->animation()->state() != QAbstractAnimation::Running; }
    // isVisibleTo asks whether a pane would show if the panel did, so the answer doesn't depend on
    // the window itself being on screen.
    QList<int> visiblePanes() const
    {
        QList<int> shown;
        for (int index = 0; index < panes.size(); ++index)
            if (panes.at(index)->isVisibleTo(panel.get()))
                shown << index;
        return shown;
    }

    std::unique_ptr<ToolbarControlPanel> panel;
    QList<QAction*> tools;
    QList<QPointer<QWidget>> panes;
};

TEST_F(ToolbarControlPanelTest, EachToolShowsItsPaneAndTheCurrentOneCollapses)
{
    EXPECT_EQ(panel->objectName(), QStringLiteral("ControlPanel-Test Toolbar"));
    EXPECT_FALSE(panel->expanderVisible());
    EXPECT_FALSE(panel->expanded());
    EXPECT_EQ(tools.at(0)->property("ToolbarControlPanel").value<QObject*>(), panel.get());
    tools.at(1)->trigger();
    EXPECT_TRUE(panel->expanded());
    EXPECT_TRUE(tools.at(1)->isChecked());
    EXPECT_EQ(visiblePanes(), QList<int>{1});
    // The opening slide has to end first; the tool switches that follow change the pane at once
    // and need no wait.
    ASSERT_TRUE(UiTestApplication::waitUntil([this] { return settled(); }));
    tools.at(0)->trigger();
    EXPECT_EQ(visiblePanes(), QList<int>{0});
    tools.at(2)->trigger();
    EXPECT_EQ(visiblePanes(), QList<int>{2});
    // The checked tool again collapses; the pane goes when the slide ends.
    tools.at(2)->trigger();
    EXPECT_FALSE(panel->expanded());
    // The group is disabled for the length of the closing slide and enabled again once it is over,
    // as checked below.
    EXPECT_FALSE(tools.at(0)->actionGroup()->isEnabled());
    ASSERT_TRUE(UiTestApplication::waitUntil([this] { return settled(); }));
    // One more pass of the event loop lets work queued at the end of the slide run before the pane
    // and the checked tool are looked at.
    QCoreApplication::processEvents();
    EXPECT_TRUE(visiblePanes().isEmpty());
    EXPECT_EQ(panel->actionGroup()->checkedAction(), nullptr);
    EXPECT_EQ(panel->currentIndex(), -1);
    EXPECT_TRUE(panel->actionGroup()->isEnabled());

    // Expanded by other means: the first usable tool.
    panel->setExpanded(true, false);
    // No tool was checked before this call, so the panel picks one itself: index 0, the first one
    // added.
    EXPECT_TRUE(tools.at(0)->isChecked());
    panel->triggerCheckedAction();
    EXPECT_FALSE(panel->expanded());
}

// A window that is asked to close twice (the first close put off while its
// work stops) ends the open tool once: the second call finds no tool on,
// whether the bar is still sliding shut or has closed.
TEST_F(ToolbarControlPanelTest, EndingTheCheckedToolAgainLeavesEveryToolOff)
{
    // Both passes share one panel, so each has to leave it collapsed, settled and with no tool on
    // for the next.
    for (const bool afterTheSlide : { false, true }) {
        SCOPED_TRACE(afterTheSlide ? "after the slide" : "during the slide");
        tools.at(1)->trigger();
        ASSERT_TRUE(UiTestApplication::waitUntil([this] { return settled(); }));
        ASSERT_TRUE(tools.at(1)->isChecked());
        QList<bool> toggles;
        // Connected after the tool was switched on, so the list holds just what the two closing
        // calls cause: a single false. A second call that reopened the tool would add a true.
        const QMetaObject::Connection watch =
            QObject::connect(tools.at(1), &QAction::toggled, [&](bool on) { toggles << on; });
        panel->triggerCheckedAction();
        EXPECT_FALSE(panel->expanded());
        if (afterTheSlide) {
            ASSERT_TRUE(UiTestApplication::waitUntil([this] { return settled(); }));
            QCoreApplication::processEvents();
        }
        panel->triggerCheckedAction();
        ASSERT_TRUE(UiTestApplication::waitUntil([this] { return settled(); }));
        QCoreApplication::processEvents();
        // The lambda writes to this pass's list by reference, so the connection must end before
        // the list goes out of scope; the next pass triggers the same tool.
        QObject::disconnect(watch);
        EXPECT_EQ(toggles, QList<bool>{ false });
        for (QAction* tool : tools)
            EXPECT_FALSE(tool->isChecked()) << tool->text().toStdString();
        EXPECT_FALSE(panel->expanded());
        EXPECT_TRUE(visiblePanes().isEmpty());
    }
}

TEST(ToolbarControlPanelSetup, ADisabledToolStaysOffTheBarAndAnExpandedPanelStartsEmpty)
{
    SharedSettings().clear();
    // The last argument starts the panel expanded. No tool is checked by that alone; it takes a
    // collapse and a new expansion to pick one.
    ToolbarControlPanel panel(QStringLiteral("Bar"), QStringLiteral("Bar"), nullptr, true);
    auto* off = new QAction(QStringLiteral("Off"), &panel);
    auto* on = new QAction(QStringLiteral("On"), &panel);
    // The labels are declared after the panel and so destroyed before it. A child widget that dies
    // first leaves its parent's list, so the panel doesn't delete them again.
    QLabel offPane, onPane;
    panel.addTool(off, &offPane, false);
    panel.addTool(on, &onPane, true);
    EXPECT_FALSE(panel.toolBar()->actions().contains(off));
    EXPECT_TRUE(panel.toolBar()->actions().contains(on));
    EXPECT_TRUE(panel.expanded());
    EXPECT_EQ(panel.actionGroup()->checkedAction(), nullptr);
    panel.setExpanded(false, false);
    QCoreApplication::processEvents();
    panel.setExpanded(true, false);
    // The disabled tool was added first, yet the expansion passes over it and checks the second.
    EXPECT_TRUE(on->isChecked());
    EXPECT_FALSE(off->isChecked());
    panel.setExpanded(false, false);
    SharedSettings().clear();
}

} // namespace
