// The window configuration over two real top-level windows: which actions
// may be used in which arrangement, full screen and its re-maximising, the
// full-screen preview undone from every arrangement it can start from, and
// the choices kept between runs.
#include "WindowConfiguration.h"

#include "MainScene.h"
#include "MainView.h"
#include "MainWidget.h"
#include "RecordingRequestServer.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QMainWindow>
#include <QSettings>
#include <QSignalSpy>
#include <QTest>

#include <memory>

namespace {

// A main window and a secondary one that follows "Show Secondary Display"
// the way the real secondary window does.
class WindowConfigurationTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The constructor takes up choices kept by an earlier run, so the stored group goes first;
        // otherwise a fresh configuration could start with actions already checked.
        QSettings().remove(QStringLiteral("WindowConfiguration"));
        configuration = std::make_unique<WindowConfiguration>();
        primary.resize(800, 600);
        primary.show();
        secondary.setGeometry(100, 100, 640, 480);
        configuration->setPrimaryWindow(&primary);
        configuration->setSecondaryWindow(&secondary);
        configuration->connectActions();
        QObject::connect(configuration->dualWindowsAction(), &QAction::toggled, &secondary,
                         [this](bool on) { secondary.setVisible(on); });
    }

    void TearDown() override
    {
        // Destroyed before the settings are wiped, so that nothing it stores up to its end is left
        // for the next test.
        configuration.reset();
        QSettings().remove(QStringLiteral("WindowConfiguration"));
    }

    // The preview action is left out: it has to stay enabled while these seven are disabled, and
    // its own state must not count when arrangements are compared.
    QList<QAction*> windowActions() const
    {
        return {configuration->dualWindowsAction(), configuration->primaryFullScreenAction(),
                configuration->secondaryFullScreenAction(), configuration->topDockAction(),
                configuration->bottomDockAction(), configuration->leftDockAction(),
                configuration->rightDockAction()};
    }

    QList<bool> checkedStates() const
    {
        QList<bool> states;
        for (QAction* action : windowActions())
            states << action->isChecked();
        return states;
    }

    QMainWindow primary;
    QMainWindow secondary;
    std::unique_ptr<WindowConfiguration> configuration;
};

// The rows run in sequence on one configuration with no reset between them, so each also checks
// the step from the row before. setChecked() works on disabled actions too, which lets a row be
// set up whatever the previous one disabled.
TEST_F(WindowConfigurationTest, EachArrangementEnablesTheActionsThatMakeSenseInIt)
{
    struct Row
    {
        const char* name;
        bool dual, primaryFull, secondaryFull, topDock;
        bool secondaryEnabled; // the secondary full screen and the dock actions
        // False in two cases: the main window is full screen with the display off, or the
        // secondary is full screen with no dock, which is already what the preview would produce.
        // Adding the display to the first or a dock to the second makes it true again.
        bool previewEnabled;
    };
    const Row rows[] = {
        {"nothing on", false, false, false, false, false, true},
        {"secondary display", true, false, false, false, true, true},
        {"main window full screen alone", false, true, false, false, false, false},
        {"main window full screen and the display", true, true, false, false, true, true},
        {"secondary full screen without docks", true, false, true, false, true, false},
        {"secondary full screen with a dock", true, false, true, true, true, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        configuration->dualWindowsAction()->setChecked(row.dual);
        configuration->primaryFullScreenAction()->setChecked(row.primaryFull);
        configuration->secondaryFullScreenAction()->setChecked(row.secondaryFull);
        configuration->topDockAction()->setChecked(row.topDock);
        EXPECT_TRUE(configuration->dualWindowsAction()->isEnabled());
        EXPECT_TRUE(configuration->primaryFullScreenAction()->isEnabled());
        for (QAction* action : {configuration->secondaryFullScreenAction(), configuration->topDockAction(),
                                configuration->bottomDockAction(), configuration->leftDockAction(),
                                configuration->rightDockAction()})
            EXPECT_EQ(action->isEnabled(), row.secondaryEnabled) << action->text().toStdString();
        EXPECT_EQ(configuration->fullScreenPreviewAction()->isEnabled(), row.previewEnabled);
    }
}

// Each start is built, the preview switched on and off again, and the result compared with the
// snapshot taken before. The starts share one configuration and one window, so each round also
// ends by clearing what it set.
TEST_F(WindowConfigurationTest, TheFullScreenPreviewGivesBackExactlyWhatItChangedFromEveryArrangement)
{
    struct Start
    {
        const char* name;
        bool dual;
        bool secondaryFull;
        bool topDock;
        bool leftDock;
    };
    const Start starts[] = {
        {"display off", false, false, false, false},
        {"display off, top dock chosen", false, false, true, false},
        {"display on", true, false, false, false},
        {"display on with two docks", true, false, true, true},
        {"display full screen with a dock", true, true, false, true},
    };
    for (const Start& start : starts) {
        SCOPED_TRACE(start.name);
        secondary.showNormal();
        secondary.setGeometry(100, 100, 640, 480);
        // showNormal() also shows the window, and setChecked(false) on an unchecked action emits
        // nothing, so a start with the display off has to hide it here.
        secondary.setVisible(start.dual);
        configuration->dualWindowsAction()->setChecked(start.dual);
        configuration->topDockAction()->setChecked(start.topDock);
        configuration->leftDockAction()->setChecked(start.leftDock);
        // Comes after the display is on, because trigger() does nothing on a disabled action and
        // this one is disabled while the display is off.
        if (start.secondaryFull)
            configuration->secondaryFullScreenAction()->trigger();
        ASSERT_EQ(secondary.isFullScreen(), start.secondaryFull);
        const QList<bool> before = checkedStates();
        const QRect geometry = secondary.geometry();
        ASSERT_TRUE(configuration->fullScreenPreviewAction()->isEnabled());

        configuration->fullScreenPreviewAction()->trigger();
        EXPECT_TRUE(configuration->fullScreenPreviewAction()->isChecked());
        EXPECT_TRUE(configuration->dualWindowsAction()->isChecked());
        EXPECT_TRUE(secondary.isVisible());
        EXPECT_TRUE(secondary.isFullScreen());
        for (QAction* action : {configuration->topDockAction(), configuration->leftDockAction()})
            EXPECT_FALSE(action->isChecked());
        // Nothing else may change while the preview is on.
        for (QAction* action : windowActions())
            EXPECT_FALSE(action->isEnabled()) << action->text().toStdString();
        EXPECT_TRUE(configuration->fullScreenPreviewAction()->isEnabled());

        configuration->fullScreenPreviewAction()->trigger();
        EXPECT_FALSE(configuration->fullScreenPreviewAction()->isChecked());
        EXPECT_EQ(checkedStates(), before);
        EXPECT_EQ(secondary.isVisible(), start.dual);
        EXPECT_EQ(secondary.isFullScreen(), start.secondaryFull);
        if (!start.secondaryFull) {
            EXPECT_EQ(secondary.geometry(), geometry);
        }

        // The second trigger leaves full screen. It has to precede switching off the display,
        // which would disable the action and turn the trigger into a no-op.
        if (start.secondaryFull)
            configuration->secondaryFullScreenAction()->trigger();
        configuration->topDockAction()->setChecked(false);
        configuration->leftDockAction()->setChecked(false);
        configuration->dualWindowsAction()->setChecked(false);
    }
}

TEST_F(WindowConfigurationTest, AMaximisedWindowIsMaximisedAgainAfterFullScreenAndTheWindowManagersToggleIsFollowed)
{
    primary.showMaximized();
    QApplication::processEvents();
    configuration->primaryFullScreenAction()->trigger();
    EXPECT_TRUE(primary.isFullScreen());
    // The window itself carries the memory of having been maximised, as a dynamic property that
    // exists only until full screen is left.
    EXPECT_TRUE(primary.property("WindowStateWasMaximized").toBool());
    configuration->primaryFullScreenAction()->trigger();
    EXPECT_FALSE(primary.isFullScreen());
    EXPECT_FALSE(primary.property("WindowStateWasMaximized").isValid());
    // Waited for, unlike the checks above, since the maximised state may arrive only once the
    // event loop runs.
    EXPECT_TRUE(QTest::qWaitFor([&] { return primary.isMaximized(); }, 2000));

    primary.showNormal();
    configuration->primaryFullScreenAction()->trigger();
    configuration->primaryFullScreenAction()->trigger();
    // An absence can't be polled for, so the test gives a late re-maximising of a window that
    // wasn't maximised before time to show.
    QTest::qWait(900);
    EXPECT_FALSE(primary.isMaximized());

    // Full screen left by the window manager: the action follows, and no
    // toggle runs on its own.
    configuration->primaryFullScreenAction()->trigger();
    ASSERT_TRUE(primary.isFullScreen());
    // Created after the trigger above, so it counts from zero. QAction emits triggered for
    // trigger() but not for setChecked(), which tells a followed state from a toggle that ran.
    QSignalSpy triggered(configuration->primaryFullScreenAction(), &QAction::triggered);
    primary.setWindowState(primary.windowState() & ~Qt::WindowFullScreen);
    QApplication::processEvents();
    EXPECT_FALSE(configuration->primaryFullScreenAction()->isChecked());
    EXPECT_EQ(triggered.count(), 0);
    EXPECT_FALSE(primary.isFullScreen());
}

TEST_F(WindowConfigurationTest, TheDisplayChoicesAreKeptBetweenRunsAndResetTakesEachItsOwnWay)
{
    // A fresh installation: the display off, no dock on it.
    for (QAction* action : windowActions())
        EXPECT_FALSE(action->isChecked());
    configuration->dualWindowsAction()->setChecked(true);
    configuration->rightDockAction()->setChecked(true);
    // Only the user's choices are kept, not what the preview did.
    configuration->fullScreenPreviewAction()->trigger();
    // Destroys the object through the unique_ptr, with the preview still on; it is not
    // WindowConfiguration::reset(), which is called on next below. The choices can now reach next
    // through QSettings alone.
    configuration.reset();

    // Given no windows and no connectActions(), so the kept choices must come from the constructor
    // and reset() has to work without windows.
    WindowConfiguration next;
    EXPECT_TRUE(next.dualWindowsAction()->isChecked());
    EXPECT_TRUE(next.rightDockAction()->isChecked());
    EXPECT_FALSE(next.topDockAction()->isChecked());
    EXPECT_FALSE(next.fullScreenPreviewAction()->isChecked());
    QSignalSpy reset(&next, &WindowConfiguration::wasReset);
    next.reset();
    EXPECT_EQ(reset.count(), 1);
    EXPECT_FALSE(next.dualWindowsAction()->isChecked());
    EXPECT_FALSE(next.rightDockAction()->isChecked());
}

// Spread over a screen, the single view drops its fit margin and gets it
// back after; a compare layout keeps its margin between the views.
TEST_F(WindowConfigurationTest, TheFullScreenPreviewDropsTheFitMarginOfASingleView)
{
    // Declared before area, so it outlives the widget and views that use it.
    RecordingRequestServer server;
    MainWidget area(nullptr, &server);
    configuration->setMainWidget(&area);
    const struct {
        MainWidget::Layout layout;
        int whileOn;
    } rows[] = {{MainWidget::Single, 0}, {MainWidget::Quad, MainScene::kFitMargin}};
    for (const auto& row : rows) {
        SCOPED_TRACE(int(row.layout));
        area.setLayout(row.layout);
        configuration->fullScreenPreviewAction()->trigger();
        ASSERT_TRUE(configuration->fullScreenPreviewAction()->isChecked());
        for (MainView* view : area.views())
            EXPECT_EQ(view->scene()->fitMargin(), row.whileOn);
        configuration->fullScreenPreviewAction()->trigger();
        for (MainView* view : area.views())
            EXPECT_EQ(view->scene()->fitMargin(), MainScene::kFitMargin);
    }
    // area is local while configuration lives until TearDown(), so the pointer is withdrawn before
    // the widget is destroyed.
    configuration->setMainWidget(nullptr);
}

// Reset leaves the main window's full screen even while the full-screen
// preview has the action disabled.
TEST_F(WindowConfigurationTest, ResetLeavesFullScreenWhileThePreviewIsOn)
{
    // With the main window full screen and the display off, the preview action would be disabled
    // and its trigger ignored, so the display is switched on first.
    configuration->dualWindowsAction()->setChecked(true);
    configuration->primaryFullScreenAction()->trigger();
    ASSERT_TRUE(primary.isFullScreen());
    configuration->fullScreenPreviewAction()->trigger();
    // A disabled action ignores trigger(), so reset() has to leave full screen some other way.
    ASSERT_FALSE(configuration->primaryFullScreenAction()->isEnabled());
    configuration->reset();
    EXPECT_FALSE(configuration->primaryFullScreenAction()->isChecked());
    EXPECT_FALSE(primary.isFullScreen());
}

} // namespace
