// The side-panel base: its names, expanding and collapsing with and without
// content, the header's rules, the go-to shortcut, the kept state and the
// floating header.
#include "ClickableWidget.h"
#include "ControlPanel.h"
#include "LvPushButton.h"
#include "SharedSettings.h"
#include "ShortcutManager.h"
#include "StubPanel.h"
#include "UiGrab.h"
#include "UiInput.h"
#include "UiTestApplication.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QKeySequence>
#include <QPropertyAnimation>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>

namespace {

class ControlPanelTest : public ::testing::Test
{
protected:
    // Panels keep their expanded state in the shared settings under their identifier, so a value
    // left by another test could change how a panel starts. Clearing afterwards as well keeps it
    // from tests outside this fixture.
    void SetUp() override { SharedSettings().clear(); }
    void TearDown() override { SharedSettings().clear(); }

    // Anything but Running counts as finished, a paused animation included, so a test that pauses
    // has to resume before it waits on this.
    static bool finished(ControlPanel* panel)
    {
        return panel->animation()->state() != QAbstractAnimation::Running;
    }
};

TEST_F(ControlPanelTest, NamesAndTheStateKeptUnderThem)
{
    // The fourth argument is the default expanded state and the fifth asks for the kept state to
    // be restored, as the panels named "Kept" below show.
    ControlPanel panel(QStringLiteral("testId"), QStringLiteral("Test Display"), nullptr, true, true);
    EXPECT_EQ(panel.identifier(), QStringLiteral("testId"));
    EXPECT_EQ(panel.displayName(), QStringLiteral("Test Display"));
    EXPECT_EQ(panel.objectName(), QStringLiteral("ControlPanel-testId"));
    EXPECT_FALSE(panel.isVisible());
    EXPECT_TRUE(panel.expanderVisible());
    EXPECT_TRUE(panel.controlBarVisible());
    EXPECT_EQ(panel.expanderButton()->text(), QStringLiteral("Test Display"));
    panel.setExpanderVisible(false);
    EXPECT_FALSE(panel.expanderVisible());
    // Collapsed on purpose, so that hiding the header has something to expand.
    panel.setExpanded(false, false);
    panel.setControlBarVisible(false); // expands a collapsed panel first
    EXPECT_FALSE(panel.controlBarVisible());
    EXPECT_TRUE(panel.expanded());
    // Without a header the panel no longer collapses.
    panel.setExpanded(false, false);
    EXPECT_TRUE(panel.expanded());

    {
        // The block ends this panel's life before the settings are read. The key is the object
        // name, "ControlPanel-" and the identifier, followed by "/expanded".
        ControlPanel collapsed(QStringLiteral("Kept"), QStringLiteral("Kept"), nullptr, true);
        collapsed.setExpanded(false, false);
    }
    EXPECT_EQ(SharedSettings().value(QStringLiteral("ControlPanel-Kept/expanded")), QVariant(false));
    // The kept false wins over the default true passed here, while defaultExpanded() still reports
    // the default.
    ControlPanel restored(QStringLiteral("Kept"), QStringLiteral("Kept"), nullptr, true, true);
    EXPECT_FALSE(restored.expanded());
    EXPECT_TRUE(restored.defaultExpanded());
    // Restoring writes nothing back.
    ControlPanel unasked(QStringLiteral("Kept"), QStringLiteral("Kept"), nullptr, true, false);
    // Without the request to restore, the kept false is ignored and the default applies.
    EXPECT_TRUE(unasked.expanded());
}

TEST_F(ControlPanelTest, WithoutContentNothingAnimates)
{
    ControlPanel panel(QStringLiteral("Empty"), QStringLiteral("Empty"));
    QSignalSpy expanded(&panel, &ControlPanel::expandedChanged);
    QSignalSpy offset(&panel, &ControlPanel::collapseOffsetChanged);
    QSignalSpy started(&panel, &ControlPanel::animationStarted);
    // Animation is asked for, but without content there is nothing to slide: the state changes at
    // once and only expandedChanged is sent.
    panel.setExpanded(false, true);
    EXPECT_EQ(expanded.count(), 1);
    EXPECT_EQ(offset.count(), 0);
    EXPECT_EQ(started.count(), 0);
    // The same state again: nothing said, nothing written.
    SharedSettings().clear();
    panel.setExpanded(false, true);
    EXPECT_EQ(expanded.count(), 1);
    // The settings were emptied just before the second call, so a missing key shows that the call
    // wrote nothing.
    EXPECT_FALSE(SharedSettings().contains(QStringLiteral("ControlPanel-Empty/expanded")));
}

TEST_F(ControlPanelTest, ContentSlidesUnderAMaskAndComesBackIntoTheLayout)
{
    ControlPanel* panel = makeStubPanel(QStringLiteral("Slide"), 80);
    panel->resize(240, panel->sizeHint().height());
    panel->show();
    // Lets the layout run, so that the heights read below are the real ones.
    QCoreApplication::processEvents();
    QWidget* content = panel->contentWidget();
    const int expandedHeight = panel->height();

    QStringList order;
    QObject::connect(panel, &ControlPanel::animationStarted, [&order](bool expanding, bool) {
        order << (expanding ? QStringLiteral("start expanding") : QStringLiteral("start collapsing"));
    });
    QObject::connect(panel, &ControlPanel::animationFinished, [&order] { order << QStringLiteral("finished"); });
    // Even without animation the start and finish signals are sent, in this order, so listeners
    // can rely on the pair.
    panel->setExpanded(false, false);
    QCoreApplication::processEvents();
    EXPECT_EQ(order, (QStringList{"start collapsing", "finished"}));
    // Fully collapsed, the offset equals the content's height; expanded, it is 0.
    EXPECT_EQ(panel->collapseOffset(), content->height());
    // The mask is needed only while the panel slides and is gone at either end.
    EXPECT_TRUE(content->mask().isEmpty());
    EXPECT_LT(panel->sizeHint().height(), expandedHeight - 60);

    // Partway: only the top row shows once the offset reaches the bottom.
    panel->setExpanded(true, true);
    // Paused so that the animation does not overwrite the offsets set by hand below.
    panel->animation()->pause();
    // Called by name at run time, so renaming the slot would still compile and fail only here. The
    // mask starts 2 rows below the offset: height - 2 + 2 = height leaves no rows, and a single
    // row is used instead, as QWidget takes an empty region for no mask at all.
    QMetaObject::invokeMethod(panel, "setCollapseOffset", Q_ARG(int, content->height() - 2));
    EXPECT_EQ(content->mask().boundingRect(), QRect(0, 0, content->width(), 1));
    QMetaObject::invokeMethod(panel, "setCollapseOffset", Q_ARG(int, 20));
    // Offset 20 puts the top of the mask at 20 + 2 = 22, and the rows from there to the bottom
    // show.
    EXPECT_EQ(content->mask().boundingRect(), QRect(0, 22, content->width(), content->height() - 22));
    // The container shrinks with the offset: content 80 high would give 4 + 80 - 20 = 64.
    EXPECT_EQ(panel->container()->height(), 4 + content->height() - 20);
    panel->animation()->resume();
    ASSERT_TRUE(UiTestApplication::waitUntil([panel] { return finished(panel); }));
    EXPECT_TRUE(content->mask().isEmpty());
    EXPECT_EQ(panel->collapseOffset(), 0);
    // During the slide the content is outside the layout's control; at the end it has to be back
    // at its first place.
    EXPECT_EQ(panel->container()->layout()->indexOf(content), 0);

    // Taking the content away also resets the offset, so nothing of the old slide is left.
    panel->setContentWidget(nullptr);
    EXPECT_EQ(panel->contentWidget(), nullptr);
    EXPECT_EQ(panel->collapseOffset(), 0);
    delete panel;
}

// Closing a window while a panel slides: the slide ends as its animation
// goes with the panel's children, and must not call back into the panel,
// whose own parts are gone by then. A slide turned round at once (expanded,
// then collapsed again, as solo mode does) stands at its end when it goes.
TEST_F(ControlPanelTest, APanelDestroyedBeforeItsSlideEndsCallsNothingBack)
{
    // The third argument false makes the panel start collapsed.
    ControlPanel* panel = makeStubPanel(QStringLiteral("Gone"), 80, false);
    panel->show();
    QCoreApplication::processEvents();
    bool calledBack = false;
    QObject::connect(panel, &ControlPanel::animationFinished, [&calledBack] { calledBack = true; });
    panel->setExpanded(true, true);
    // Turns the slide round before it has moved, so the animation is already at its end value when
    // the panel goes.
    panel->setExpanded(false, true);
    // Shows that the slide is still open here; had it finished already, the delete below would
    // test nothing.
    ASSERT_FALSE(calledBack);
    delete panel;
    // Handles a callback that was queued instead of made directly.
    QCoreApplication::processEvents();
    EXPECT_FALSE(calledBack);
}

TEST_F(ControlPanelTest, AClickOnTheHeaderFollowsItsRules)
{
    struct Case
    {
        const char* name;
        bool hideable;
        bool shown;
        bool expanded;
        bool shownAfter;
        bool expandedAfter;
    };
    const Case cases[] = {
        {"hidden, hideable, expanded: only shown", true, false, true, true, true},
        {"hidden, hideable, collapsed: shown and expanded", true, false, false, true, true},
        {"hidden, not hideable, collapsed: expanded", false, false, false, false, true},
        {"shown, expanded: collapsed", true, true, true, true, false},
    };
    for (const Case& c : cases) {
        // Each case builds a new panel, so no click carries over to the next one.
        ControlPanel panel(QStringLiteral("Header"), QStringLiteral("Header"), nullptr, c.expanded);
        if (!c.shown)
            panel.setShown(false);
        panel.setHideable(c.hideable);
        // The slot that a click on the header reaches, called by name; a hidden panel's header
        // could not be clicked with the mouse.
        QMetaObject::invokeMethod(&panel, "toggleExpandedTriggered");
        EXPECT_EQ(panel.isShown(), c.shownAfter) << c.name;
        EXPECT_EQ(panel.expanded(), c.expandedAfter) << c.name;
    }
    // A disabled header collapses but does not expand.
    ControlPanel panel(QStringLiteral("Disabled"), QStringLiteral("Disabled"));
    // Only expanding depends on the header being enabled, so a panel whose header is disabled
    // while it is open can still be closed, but not opened again.
    panel.controlBar()->setEnabled(false);
    panel.setExpanded(false, false);
    EXPECT_FALSE(panel.expanded());
    panel.setExpanded(true, false);
    EXPECT_FALSE(panel.expanded());
}

TEST_F(ControlPanelTest, TheGoToShortcutExpandsAndAskForTheTop)
{
    ControlPanel* panel = makeStubPanel(QStringLiteral("Go"), 40, false);
    // An empty key sequence still registers an action, one that can be found and triggered but has
    // no keys.
    panel->registerShortcut(QKeySequence());
    QAction* action = panel->shortcutAction();
    ASSERT_NE(action, nullptr);
    EXPECT_EQ(action->property("identifier").toString(), QStringLiteral("toggleControlPanel-Go"));
    EXPECT_EQ(action->text(), QStringLiteral("Go to Go Panel"));
    EXPECT_TRUE(action->shortcuts().isEmpty());
    EXPECT_EQ(action->property("category").toStringList(), (QStringList{"Navigating", "Panels"}));
    QSignalSpy top(panel, &ControlPanel::scrollToTop);
    action->trigger();
    EXPECT_TRUE(panel->expanded());
    // The panel expands during trigger(), but the request to scroll may come later, so it is
    // waited for.
    ASSERT_TRUE(UiTestApplication::waitUntil([&top] { return top.count() == 1; }));

    // A second panel of the same identifier (another window's) has its own
    // action, with the first one's keys; it holds the command once the
    // first goes.
    ControlPanel twin(QStringLiteral("Go"), QStringLiteral("Twin"));
    // Ctrl+5 is not taken: the command is already registered without keys, and the twin's action
    // follows the first one.
    twin.registerShortcut(QKeySequence(QStringLiteral("Ctrl+5")));
    ASSERT_NE(twin.shortcutAction(), nullptr);
    EXPECT_NE(twin.shortcutAction(), action);
    EXPECT_TRUE(twin.shortcutAction()->shortcuts().isEmpty());
    EXPECT_EQ(ShortcutManager::instance()->actionForIdentifier(QStringLiteral("toggleControlPanel-Go")), action);
    // While both panels live, the manager answers with the first one's action. Deleting that panel
    // has to pass the command on to the twin, or the identifier would lead to an action that no
    // longer exists.
    delete panel;
    EXPECT_EQ(ShortcutManager::instance()->actionForIdentifier(QStringLiteral("toggleControlPanel-Go")),
              twin.shortcutAction());
}

TEST_F(ControlPanelTest, TheHeaderFloatsOverAScrolledPanelWithinItsVisiblePart)
{
    QScrollArea area;
    auto* contents = new QWidget;
    auto* layout = new QVBoxLayout(contents);
    layout->setContentsMargins(0, 0, 0, 0);
    // 600 rows of content in an area 300 high make sure that there is something to scroll.
    ControlPanel* panel = makeStubPanel(QStringLiteral("Float"), 600);
    layout->addWidget(panel);
    panel->show();
    area.setWidget(contents);
    area.setWidgetResizable(true);
    area.resize(260, 300);
    area.show();
    QCoreApplication::processEvents();
    EXPECT_FALSE(panel->isHeaderFloating());
    area.verticalScrollBar()->setValue(200);
    // Nothing here connects the scroll bar to the panel, so the test passes the new value on
    // itself. The bar is moved first, because the floating header is placed by what is visible at
    // that moment.
    panel->onScrollValueChanged(200);
    QCoreApplication::processEvents();
    ASSERT_TRUE(panel->isHeaderFloating());
    const QRect visible = panel->visibleRegion().boundingRect();
    // The geometry is in the panel's own coordinates: the header sits at the top of the visible
    // part, is as wide as the whole panel and 30 rows high.
    EXPECT_EQ(panel->floatingHeader()->geometry(), QRect(visible.left(), visible.top(), panel->width(), 30));
    // Near the end: the 30 rows that end at the bottom of what shows.
    area.verticalScrollBar()->setValue(area.verticalScrollBar()->maximum());
    panel->onScrollValueChanged(area.verticalScrollBar()->value());
    const QRect end = panel->visibleRegion().boundingRect();
    EXPECT_LE(panel->floatingHeader()->geometry().bottom(), end.bottom());
    area.verticalScrollBar()->setValue(0);
    panel->onScrollValueChanged(0);
    // Back at the top the real header is in view, and the floating one goes away.
    EXPECT_FALSE(panel->isHeaderFloating());
}

TEST_F(ControlPanelTest, TheHeaderIs28PxAndItsHighlightEndsWithTheFirstVisit)
{
    ControlPanel* panel = makeStubPanel(QStringLiteral("Looks"), 60);
    panel->resize(260, panel->sizeHint().height());
    panel->show();
    QCoreApplication::processEvents();
    EXPECT_EQ(panel->controlBar()->height(), 28);
    const UiGrab grab = UiGrab::of(*panel);
    // The header in the control-bar colour, the contents below it in theirs.
    const QColor header(0x19, 0x19, 0x19), contents(0x1d, 0x1d, 0x1d);
    // The sample lies at the right end of the header, clear of the title; the last argument lets a
    // colour differ by 1.
    EXPECT_TRUE(grab.isUniform(QRect(panel->width() - 30, 3, 20, 26), header, 1)) << grab.path().toStdString();
    // 2 + 28 + 1 = 31 is a row just below the header: 2 rows above it, then its 28.
    EXPECT_TRUE(UiGrab::near(grab.colorAt(QPoint(panel->width() - 8, 2 + 28 + 1)), contents, 1));

    panel->setHighlightControls(true);
    EXPECT_EQ(panel->controlBar()->property("Highlight"), QVariant(true));
    // Simulates the pointer entering the panel, which counts as the first visit and ends the
    // highlight.
    UiInput::enter(panel);
    // An invalid value means that the dynamic property was removed, not set to false; a style rule
    // that tests for it would see the difference.
    EXPECT_FALSE(panel->controlBar()->property("Highlight").isValid());
    // After a visit, asking for the highlight again has no effect.
    panel->setHighlightControls(true);
    EXPECT_FALSE(panel->controlBar()->property("Highlight").isValid());
    delete panel;
}

} // namespace
