// The debug console: the route of a failed assertion, the filters and the
// recent assertions, Qt messages only while shown, and the filter popover
// driven by clicks and keys.
#include <gtest/gtest.h>

#include "DebugConsole.h"
#include "DebugFilterPopover.h"
#include "DebugFrontEnd.h"
#include "UiGrab.h"
#include "UiTestApplication.h"

#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <QToolButton>

namespace {

// The tests drive the debug console through its static entry points and its visible controls, then
// read back the log, the assertion lists and the state of the main window. The fixture does not
// delete the console but only hides it, so its constructor clears the log, the recent assertions
// and the filters before each test. The main window is a plain widget handed over through a
// provider, which lets a test see whether an assertion disabled it. Test order does not matter,
// because each test begins with a hidden, empty console and both assertion options off.
class DebugConsoleTest : public ::testing::Test
{
protected:
    DebugConsoleTest()
    {
        // Both options live outside the console and the fixture, so a value left on by another
        // test would carry over and show the console or disable the window here.
        SetShowDebugConsoleOnAssert(false);
        SetDisableOnAssert(false);
        console = DebugConsole::create();
        console->hide();
        console->clear();
        console->clearAsserts();
        console->setFilters({});
        // The provider captures this and hands out the address of a member, so it must not stay
        // installed longer than the fixture lives.
        DebugConsole::setMainWindowProvider([this]() -> QWidget* { return &mainWindow; });
    }
    ~DebugConsoleTest() override
    {
        // The destructor body runs before the members are destroyed, so the provider is gone while
        // mainWindow still exists.
        console->hide();
        DebugConsole::setMainWindowProvider({});
    }

    DebugConsole* console;
    QWidget mainWindow;
};

TEST_F(DebugConsoleTest, RecentAssertionsKeepThirtyNewestFirstWithoutRepeats)
{
    // One more than the list holds: "assert 1" falls out, which leaves "assert 31" down to "assert
    // 2".
    for (int i = 1; i <= 31; ++i)
        console->appendMessage(QStringLiteral("assert %1").arg(i), true);
    QStringList recent = console->recentAssertions();
    // Stops the test on a wrong size, since first() and last() must not be called on an empty
    // list.
    ASSERT_EQ(recent.size(), 30);
    EXPECT_EQ(recent.first(), "assert 31");
    EXPECT_EQ(recent.last(), "assert 2");
    // "assert 10" is already in the list; reported again it comes to the front and the size stays
    // at thirty.
    console->appendMessage("assert 10", true);
    recent = console->recentAssertions();
    EXPECT_EQ(recent.size(), 30);
    EXPECT_EQ(recent.first(), "assert 10");
    // Plain messages never enter the list.
    console->appendMessage("just a message");
    EXPECT_EQ(console->recentAssertions().first(), "assert 10");
}

// With neither option the console stays hidden but keeps the lines; a
// filtered assertion (case matters) shows nothing and disables nothing.
TEST_F(DebugConsoleTest, AnAssertionsRouteFollowsTheOptionsAndTheFilters)
{
    // A filter matches anywhere in the text: "known" is found in "a known trouble" below, but not
    // in "new trouble" or "another trouble", which take the unfiltered route.
    console->setFilters({"known"});
    EXPECT_FALSE(console->matchesFilter("KNOWN trouble"));
    DebugConsole::reportAssertion("new trouble");
    EXPECT_FALSE(console->isVisible());
    // The log puts a prefix ending in a bracket before the message, so the check starts at the
    // bracket and does not depend on the rest of the prefix.
    EXPECT_TRUE(console->logText().contains("] new trouble"));
    EXPECT_TRUE(console->assertLogText().contains("] new trouble"));

    SetDisableOnAssert(true);
    DebugConsole::reportAssertion("a known trouble");
    EXPECT_FALSE(console->isVisible());
    EXPECT_TRUE(mainWindow.isEnabled());
    // A filtered assertion stays out of the log but still enters the recent ones, the list from
    // which the filter popover offers texts to add.
    EXPECT_FALSE(console->logText().contains("a known trouble"));
    EXPECT_EQ(console->recentAssertions().first(), "a known trouble");

    // The disable option is enough to bring up the console too, and the button checked next is the
    // way to get the main window back.
    DebugConsole::reportAssertion("another trouble");
    EXPECT_TRUE(console->isVisible());
    EXPECT_FALSE(mainWindow.isEnabled());
    auto* reenable = console->findChild<QPushButton*>("reenableButton");
    ASSERT_TRUE(reenable->isVisible());
    QTest::mouseClick(reenable, Qt::LeftButton);
    EXPECT_TRUE(mainWindow.isEnabled());
    EXPECT_FALSE(reenable->isVisible());
    // The destructor leaves the options alone, so this one is turned off by hand.
    SetDisableOnAssert(false);
}

TEST_F(DebugConsoleTest, QtMessagesArriveOnlyWhileShownInTheOrderPosted)
{
    qWarning("while hidden");
    // Gives anything posted its chance to arrive while the console is still hidden; if the line is
    // missing later, it was dropped and not just late.
    QCoreApplication::processEvents();
    DebugConsole::showConsole(false, false);
    QThread* worker = QThread::create([] {
        for (int i = 0; i < 3; ++i)
            qWarning("from the worker %d", i);
    });
    worker->start();
    // wait() blocks this thread without running its event loop, so the lines posted by the worker
    // arrive only at processEvents() below. The thread must have ended before it is deleted, as
    // destroying a running QThread aborts the program.
    ASSERT_TRUE(worker->wait(10000));
    delete worker;
    QCoreApplication::processEvents();
    const QString log = console->logText();
    EXPECT_FALSE(log.contains("while hidden"));
    const int first = log.indexOf("from the worker 0");
    EXPECT_GE(first, 0);
    EXPECT_LT(first, log.indexOf("from the worker 2"));
    UiGrab::of(*console);
    // A toggle hides a shown console; a plain show leaves it shown.
    DebugConsole::showConsole(true, true);
    EXPECT_FALSE(console->isVisible());
    qWarning("after the toggle");
    QCoreApplication::processEvents();
    EXPECT_FALSE(console->logText().contains("after the toggle"));
}

// "New" with a text, an empty item and a recent assertion taken with "Add":
// the empty one is dropped, and another click on "Filter..." right after the
// popover closed opens nothing.
TEST_F(DebugConsoleTest, TheFilterPopoverEditsTheFilters)
{
    console->setFilters({"old"});
    console->appendMessage("recent trouble", true);
    DebugConsole::showConsole(true, false);
    auto* filterButton = console->findChild<QToolButton*>("filterButton");
    int opened = 0;
    // Set up before the click because the click on the filter button returns only when the popover
    // has closed; this code runs inside that wait. For the same reason it may capture locals by
    // reference.
    QTimer::singleShot(100, console, [&] {
        auto* popover = console->findChild<DebugFilterPopover*>();
        // An ASSERT in a lambda leaves only the lambda. The counter then stays at 0, and the check
        // after the click reports it in the test itself.
        ASSERT_NE(popover, nullptr);
        ++opened;
        auto* list = popover->findChild<QListWidget*>("filterList");
        EXPECT_EQ(list->count(), 1);
        QTest::mouseClick(popover->findChild<QToolButton*>("newButton"), Qt::LeftButton);
        // The keys go to whatever has the focus after "New", which is the field being edited and
        // not the list; Return ends the edit.
        QTest::keyClicks(QApplication::focusWidget(), "typed");
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QTest::mouseClick(popover->findChild<QToolButton*>("newButton"), Qt::LeftButton);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        popover->findChild<QToolButton*>("recentTab")->click();
        auto* recent = popover->findChild<QListWidget*>("recentList");
        recent->setCurrentRow(0);
        QTest::mouseClick(popover->findChild<QToolButton*>("addButton"), Qt::LeftButton);
        QTest::mouseClick(popover->findChild<QToolButton*>("closeButton"), Qt::LeftButton);
    });
    QTest::mouseClick(filterButton, Qt::LeftButton);
    EXPECT_EQ(opened, 1);
    EXPECT_EQ(console->filters(), QSet<QString>({"old", "typed", "recent trouble"}));
    // The single-shot timer has already fired, so nothing in the test would close a popover that
    // opened here.
    QTest::mouseClick(filterButton, Qt::LeftButton);
    EXPECT_EQ(console->findChild<DebugFilterPopover*>(), nullptr);
}

} // namespace
