// The controls pane as tabs or one column, a page that scrolls only up and
// down, and the abort source of background thumbnails.

#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTabWidget>
#include <QVBoxLayout>

#include "ControlLayoutWidget.h"
#include "LowPriorityAbort.h"
#include "TabWidget.h"

using namespace amplon;

// The constructor argument picks the form: 0 builds a tab widget that tabs() returns, while
// SinglePage stacks the pages and leaves tabs() null.
TEST(ControlLayoutWidget, TabsReportTheirChangeAndOneColumnNever)
{
    ControlLayoutWidget tabbed(0);
    QSignalSpy changed(&tabbed, &ControlLayoutWidget::currentChanged);
    tabbed.AddPage(new QLabel(QStringLiteral("one")), QStringLiteral("Size"));
    tabbed.AddPage(new QLabel(QStringLiteral("two")), QStringLiteral("Sharpening"));
    ASSERT_TRUE(tabbed.tabs());
    EXPECT_EQ(tabbed.tabs()->count(), 2);
    EXPECT_FALSE(tabbed.tabs()->usesScrollButtons());
    // A QTabWidget that gets its first page moves its current index from -1 to 0, which can
    // already announce a change. Clearing the spy here leaves just the switch to page 1 to be
    // counted.
    changed.clear();
    tabbed.setCurrentTab(1);
    EXPECT_EQ(tabbed.currentTab(), 1);
    ASSERT_EQ(changed.count(), 1);
    EXPECT_EQ(changed.at(0).at(0).toInt(), 1);

    ControlLayoutWidget single(ControlLayoutWidget::SinglePage);
    QSignalSpy never(&single, &ControlLayoutWidget::currentChanged);
    auto* first = new QLabel(QStringLiteral("one"));
    auto* second = new QLabel(QStringLiteral("two"));
    single.AddPage(first, QStringLiteral("Size"));
    single.AddPage(second, QStringLiteral("Sharpening"));
    // In one column there is nothing to switch to, so the request is dropped: currentTab() stays 0
    // and no signal follows.
    single.setCurrentTab(1);
    EXPECT_EQ(single.tabs(), nullptr);
    EXPECT_EQ(single.currentTab(), 0);
    EXPECT_EQ(never.count(), 0);
    single.resize(200, 200);
    single.show();
    // The labels get their final geometry from the layout pass, which needs the widget shown and
    // its events handled. Compared earlier, their positions would mean nothing.
    QApplication::processEvents();
    // One under the other.
    EXPECT_LT(first->geometry().bottom(), second->geometry().top());
}

TEST(TabWidget, WideControlsNeverScrollSidewaysAndTallOnesScrollDown)
{
    TabWidget page;
    page.resize(120, 100);
    auto* wide = new QLabel;
    wide->setFixedSize(400, 40);
    auto* tall = new QLabel;
    tall->setFixedSize(40, 400);
    page.controlsLayout()->addWidget(wide);
    page.controlsLayout()->addWidget(tall);
    page.show();
    QApplication::processEvents();
    EXPECT_EQ(page.horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    EXPECT_FALSE(page.horizontalScrollBar()->isVisible());
    // A label 400 high on a page 100 high leaves a range to scroll, whereas the 400 wide label
    // must not bring up a horizontal bar.
    EXPECT_GT(page.verticalScrollBar()->maximum(), 0);
    EXPECT_EQ(page.frameShape(), QFrame::NoFrame);
    EXPECT_EQ(page.controlsLayout()->spacing(), 4);
}

TEST(LowPriorityAbort, StartsClearAndReportsTheFlagOnceSet)
{
    LowPriorityAbort abort;
    EXPECT_FALSE(abort.AbortRequested());
    // Reporting progress while the flag is clear must not throw, as an escaping exception would
    // fail the test.
    abort.UpdateProgress(0.5);
    abort.SetAbortRequested(true);
    EXPECT_TRUE(abort.AbortRequested());
    EXPECT_THROW(abort.ThrowIfAbortRequested(), RenderAbortException);
}
