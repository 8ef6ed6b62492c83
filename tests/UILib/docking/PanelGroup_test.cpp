// The panel group: adopting panels, its commands and their counts, solo
// mode, the fit height, its scroll bars and its scrolling.
#include "ControlPanel.h"
#include "PanelGroup.h"
#include "SharedSettings.h"
#include "StubPanel.h"
#include "UiTestApplication.h"

#include <gtest/gtest.h>

#include <QPropertyAnimation>

#include <QAction>
#include <QMenu>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>

#include <functional>
#include <memory>

namespace {

QStringList menuTexts(PanelGroup& group)
{
    QMenu menu;
    group.populateMenu(&menu);
    QStringList texts;
    for (QAction* action : menu.actions())
        texts << (action->isSeparator() ? QStringLiteral("-") : action->text());
    return texts;
}

class PanelGroupTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        SharedSettings().clear();
        group = std::make_unique<PanelGroup>(QStringLiteral("LeftTop"), QStringLiteral("Left Top"), false);
        group->resize(260, 400);
        group->show();
    }
    void TearDown() override
    {
        group.reset();
        SharedSettings().clear();
    }

    ControlPanel* add(const QString& identifier, bool expanded = true, int height = 60)
    {
        ControlPanel* panel = makeStubPanel(identifier, height, expanded, group->contentsWidget());
        group->addPanel(panel);
        return panel;
    }

    static bool settled(ControlPanel* panel)
    {
        return panel->animation()->state() != QAbstractAnimation::Running;
    }

    std::unique_ptr<PanelGroup> group;
};

TEST_F(PanelGroupTest, AnEmptyGroupOffersOnlySoloMode)
{
    for (QAction* action : {group->showAllAction(), group->hideAllAction(), group->expandAllAction(),
                            group->collapseAllAction()})
        EXPECT_FALSE(action->isEnabled()) << action->text().toStdString();
    EXPECT_EQ(menuTexts(*group), QStringList{"Solo Mode"});
    QAction customize(QStringLiteral("Customize..."));
    group->setCustomizeAction(&customize);
    EXPECT_EQ(menuTexts(*group), (QStringList{"Solo Mode", "-", "Customize..."}));
    EXPECT_EQ(group->objectName(), QStringLiteral("PanelGroup-LeftTop"));
}

TEST_F(PanelGroupTest, CommandsFollowThePanelsAndTheirFlagsEvenWhenChangedQuietly)
{
    ControlPanel* a = add(QStringLiteral("A"));
    EXPECT_EQ(menuTexts(*group), QStringList{"Solo Mode"});
    ControlPanel* b = add(QStringLiteral("B"), false);
    EXPECT_EQ(menuTexts(*group), (QStringList{"Expand All", "Collapse All", "-", "Solo Mode"}));
    EXPECT_EQ(group->panelIdentifiers(), (QStringList{"A", "B"}));
    EXPECT_EQ(a->panelGroup(), group.get());
    EXPECT_TRUE(group->expandAllAction()->isEnabled());
    EXPECT_TRUE(group->collapseAllAction()->isEnabled());
    EXPECT_FALSE(group->showAllAction()->isEnabled());
    EXPECT_TRUE(group->hideAllAction()->isEnabled());

    // Flags changed without a signal: the commands still follow.
    b->setExpandsWithAll(false);
    a->setHideable(false);
    b->setHideable(false);
    group->removePanel(QStringLiteral("A"));
    EXPECT_EQ(group->hideableCount(), 0);
    EXPECT_EQ(group->expandsWithAllCount(), 0);
    EXPECT_FALSE(group->expandAllAction()->isEnabled());
    EXPECT_FALSE(group->hideAllAction()->isEnabled());
    EXPECT_EQ(a->panelGroup(), nullptr);
    EXPECT_FALSE(a->isVisible());
    delete a;

    // A panel added unavailable is neither shown nor counted until it is.
    ControlPanel* c = makeStubPanel(QStringLiteral("C"), 40, true, group->contentsWidget());
    c->setAvailable(false);
    group->addPanel(c);
    EXPECT_FALSE(c->isVisible());
    EXPECT_EQ(group->collapsibleCount(), 1);
    c->setAvailable(true);
    EXPECT_EQ(group->collapsibleCount(), 2);
    EXPECT_EQ(group->availablePanelCount(), 2);
}

TEST_F(PanelGroupTest, DuplicatesAndUnknownIdentifiersAreRefused)
{
    ControlPanel* a = add(QStringLiteral("A"));
    add(QStringLiteral("B"));
    auto* twin = makeStubPanel(QStringLiteral("A"), 40, true);
    EXPECT_FALSE(group->addPanel(twin));
    EXPECT_EQ(group->panel(QStringLiteral("A")), a);
    delete twin;
    PanelGroup other(QStringLiteral("Other"), QStringLiteral("Other"), false);
    EXPECT_FALSE(other.addPanel(a));

    group->setPanelOrder({QStringLiteral("Z"), QStringLiteral("B"), QStringLiteral("B")});
    // The unknown one is skipped, the repeat too, and A follows.
    EXPECT_EQ(group->panelIdentifiers(), (QStringList{"B", "A"}));
    QCoreApplication::processEvents();
    EXPECT_LT(group->panel(QStringLiteral("B"))->y(), a->y());
    group->removePanel(QStringLiteral("nobody"));
    EXPECT_EQ(group->panelIdentifiers().size(), 2);
}

TEST_F(PanelGroupTest, SoloModeKeepsOneSoloPanelExpanded)
{
    ControlPanel* b = add(QStringLiteral("B"));
    ControlPanel* a = add(QStringLiteral("A"));
    ControlPanel* free = add(QStringLiteral("Free"));
    free->setSoloEnabled(false);
    // On, with B above A and both expanded: B stays.
    group->soloModeAction()->trigger();
    EXPECT_TRUE(b->expanded());
    EXPECT_FALSE(a->expanded());
    EXPECT_TRUE(free->expanded());
    EXPECT_EQ(SharedSettings().value(QStringLiteral("PanelGroup-LeftTop/soloMode")), QVariant(true));
    // Expanding A collapses B, never the panel that takes no part.
    a->setExpanded(true, false);
    EXPECT_TRUE(a->expanded());
    EXPECT_FALSE(b->expanded());
    EXPECT_TRUE(free->expanded());

    // "Expand All" switches solo mode off first.
    group->expandAll();
    EXPECT_FALSE(group->soloModeAction()->isChecked());
    EXPECT_TRUE(b->expanded() && a->expanded());
    EXPECT_EQ(SharedSettings().value(QStringLiteral("PanelGroup-LeftTop/soloMode")), QVariant(false));

    // "Show All" under solo mode collapses a hidden expanded panel first and
    // expands nothing.
    group->soloModeAction()->trigger();
    b->setShown(false, false);
    a->setExpanded(true, false);
    b->setExpanded(true, false);
    group->showAll();
    EXPECT_TRUE(b->isShown());
    EXPECT_FALSE(b->expanded());
}

TEST_F(PanelGroupTest, AnExpandedPanelLeavesCollapsedAndSaysSoFirst)
{
    add(QStringLiteral("A"));
    QSignalSpy expanded(group.get(), &PanelGroup::panelExpandedChanged);
    group->removePanel(QStringLiteral("A"));
    ASSERT_EQ(expanded.count(), 1);
    EXPECT_EQ(expanded.at(0).at(0), QVariant(false));
    EXPECT_EQ(expanded.at(0).at(1), QVariant(QStringLiteral("A")));
}

TEST(PanelGroupFit, TheTopGroupIsAtLeast40HighAndFollowsItsPanels)
{
    SharedSettings().clear();
    PanelGroup group(QStringLiteral("FitTop"), QStringLiteral("Fit"), true);
    group.resize(260, 600);
    group.show();
    QSignalSpy fit(&group, &PanelGroup::fitHeightChanged);
    // A panel without header over a tiny content: a fit below 40.
    ControlPanel* panel = makeStubPanel(QStringLiteral("Tiny"), 2, true, group.contentsWidget());
    panel->setControlBarVisible(false);
    group.addPanel(panel);
    QCoreApplication::processEvents();
    ASSERT_GT(fit.count(), 0);
    EXPECT_EQ(group.fitHeight(), panel->height());
    EXPECT_EQ(group.maximumHeight(), std::max(40, panel->height()));
    ControlPanel* tall = makeStubPanel(QStringLiteral("Tall"), 200, true, group.contentsWidget());
    group.addPanel(tall);
    QCoreApplication::processEvents();
    EXPECT_EQ(group.fitHeight(), panel->height() + tall->height());
    EXPECT_EQ(group.maximumHeight(), group.fitHeight());
}

// A footer widget stays in view under the scrolling panels, and a group
// sized to its panels grows by the footer's height.
TEST(PanelGroupFooter, TheFooterStandsUnderThePanelsAndCountsInTheFitHeight)
{
    SharedSettings().clear();
    PanelGroup group(QStringLiteral("FooterTop"), QStringLiteral("Footer"), true);
    group.resize(260, 600);
    group.show();
    ControlPanel* panel = makeStubPanel(QStringLiteral("Tall"), 200, true, group.contentsWidget());
    group.addPanel(panel);
    QCoreApplication::processEvents();
    const int panelsOnly = group.fitHeight();
    ASSERT_EQ(panelsOnly, panel->height());
    EXPECT_TRUE(group.footer()->isHidden());

    auto* bar = new QWidget;
    bar->setFixedHeight(30);
    group.addFooterWidget(bar);
    QCoreApplication::processEvents();
    EXPECT_EQ(bar->parentWidget(), group.footer());
    EXPECT_EQ(group.fitHeight(), panelsOnly + 30);
    EXPECT_EQ(group.maximumHeight(), panelsOnly + 30);
    group.resize(260, group.maximumHeight());
    QCoreApplication::processEvents();
    // Below the scroll area, whatever the panels scroll to.
    EXPECT_TRUE(bar->isVisible());
    EXPECT_GE(bar->mapTo(&group, QPoint()).y(), group.scrollArea()->geometry().bottom());
    EXPECT_EQ(bar->mapTo(&group, QPoint(0, bar->height())).y(), group.height());
    // The group's own checkable action is its solo mode.
    ASSERT_NE(group.groupAction(), nullptr);
    EXPECT_TRUE(group.groupAction()->isCheckable());
    EXPECT_EQ(group.groupAction(), group.soloModeAction());
    SharedSettings().clear();
}

TEST_F(PanelGroupTest, TheVisibleScrollBarFollowsThePositionAndTheSide)
{
    struct Case
    {
        int position;
        bool right;
        bool leftShows;
    };
    for (const Case& c : {Case{0, false, true}, Case{0, true, false}, Case{1, false, false}, Case{1, true, true},
                          Case{2, true, true}, Case{3, false, false}}) {
        group->setOnRightSide(c.right);
        group->setScrollbarPosition(c.position);
        group->updateScrollbarSide();
        EXPECT_EQ(group->leftScrollBar()->property("Invisible").toBool(), !c.leftShows) << c.position << c.right;
        EXPECT_EQ(group->rightScrollBar()->property("Invisible").toBool(), c.leftShows) << c.position << c.right;
    }
    ControlPanel* panel = add(QStringLiteral("A"));
    group->setOnRightSide(false);
    EXPECT_FALSE(panel->expanderOnRight());
    group->setOnRightSide(true);
    EXPECT_TRUE(panel->expanderOnRight());
}

TEST(PanelGroupScroll, AStoredPositionComesBackAfterTheFirstLayoutUnlessAScrollCameFirst)
{
    SharedSettings().clear();
    SharedSettings().setValue(QStringLiteral("PanelGroup-Scroll/scrollPosition"), 300);
    {
        PanelGroup group(QStringLiteral("Scroll"), QStringLiteral("Scroll"), false);
        EXPECT_EQ(group.pendingScrollPosition(), 300);
        group.resize(260, 300);
        group.show();
        for (int index = 0; index < 4; ++index)
            group.addPanel(makeStubPanel(QStringLiteral("P%1").arg(index), 200, true, group.contentsWidget()));
        QCoreApplication::processEvents();
        EXPECT_EQ(group.pendingScrollPosition(), -1);
        QScrollBar* bar = group.scrollArea()->verticalScrollBar();
        ASSERT_TRUE(UiTestApplication::waitUntil([bar] { return bar->value() == std::min(300, bar->maximum()); }));
        EXPECT_GT(bar->value(), 0);
    }
    // Kept at the end, and a scroll to a panel's top cancels the wait.
    EXPECT_GT(SharedSettings().value(QStringLiteral("PanelGroup-Scroll/scrollPosition")).toInt(), 0);
    PanelGroup group(QStringLiteral("Scroll"), QStringLiteral("Scroll"), false);
    ASSERT_GT(group.pendingScrollPosition(), 0);
    group.resize(260, 300);
    group.show();
    ControlPanel* first = makeStubPanel(QStringLiteral("First"), 200, true, group.contentsWidget());
    group.addPanel(first);
    first->requestScrollToTop();
    EXPECT_EQ(group.pendingScrollPosition(), -1);
    SharedSettings().clear();
}

// The stored position comes back a moment after the first layout; a panel's
// own scroll in that moment (a preset chosen at once) is not undone by it.
TEST(PanelGroupScroll, AScrollIntoViewDuringTheRestoreDelayKeepsItsPlace)
{
    SharedSettings().clear();
    SharedSettings().setValue(QStringLiteral("PanelGroup-Scroll/scrollPosition"), 300);
    PanelGroup group(QStringLiteral("Scroll"), QStringLiteral("Scroll"), false);
    group.resize(260, 300);
    group.show();
    QScrollBar* bar = group.scrollArea()->verticalScrollBar();
    // Right after the layout that starts the delay, which a shown group does
    // as each panel is added.
    int scrolled = -1;
    QObject::connect(bar, &QScrollBar::rangeChanged, &group, [&] {
        ControlPanel* last = group.panel(QStringLiteral("P3"));
        if (scrolled >= 0 || !last || !group.isRestoringScroll())
            return;
        last->requestScrollIntoView(QRect(0, 150, 50, 40), 0);
        scrolled = bar->value();
    });
    for (int index = 0; index < 4; ++index)
        group.addPanel(makeStubPanel(QStringLiteral("P%1").arg(index), 200, true, group.contentsWidget()));
    ASSERT_TRUE(UiTestApplication::waitUntil([&] { return scrolled >= 0 && !group.isRestoringScroll(); }));
    EXPECT_GT(scrolled, 300);
    QCoreApplication::processEvents();
    EXPECT_EQ(bar->value(), scrolled);
    SharedSettings().clear();
}

// Panels placed in one go in a shown group are laid out on the next turn,
// whether or not the layout requests they posted are ever delivered, or at
// once when the one placing them asks (input in the same turn meets them).
TEST(PanelGroupScroll, PanelsPlacedInAShownGroupGetTheirFullHeightOnTheNextTurnOrWhenAsked)
{
    SharedSettings().clear();
    PanelGroup group(QStringLiteral("Placed"), QStringLiteral("Placed"), false);
    group.resize(260, 300);
    group.show();
    QCoreApplication::processEvents();
    const auto dropRequests = [] { QCoreApplication::removePostedEvents(nullptr, QEvent::LayoutRequest); };
    const struct
    {
        const char* name;
        std::function<void()> afterPlacing;
    } cases[] = {
        { "next turn", [] { QCoreApplication::processEvents(); } },
        { "next turn, requests lost", [&] { dropRequests(); QCoreApplication::processEvents(); } },
        { "asked at once, requests lost", [&] { dropRequests(); group.fitPendingContents(); } },
    };
    int round = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QList<ControlPanel*> placed;
        for (int index = 0; index < 4; ++index) {
            placed << makeStubPanel(QStringLiteral("P%1-%2").arg(round).arg(index), 200, true, group.contentsWidget());
            group.addPanel(placed.last());
        }
        ++round;
        c.afterPlacing();
        int bottom = 0;
        for (ControlPanel* panel : placed) {
            EXPECT_EQ(panel->height(), panel->sizeHint().height()) << panel->identifier().toStdString();
            EXPECT_GE(panel->y(), bottom) << panel->identifier().toStdString();
            bottom = panel->y() + panel->height();
        }
        EXPECT_GE(group.contentsWidget()->height(), bottom);
        EXPECT_EQ(group.scrollArea()->verticalScrollBar()->maximum(),
                  group.contentsWidget()->height() - group.scrollArea()->viewport()->height());
    }
    SharedSettings().clear();
}

TEST_F(PanelGroupTest, APanelScrolledToTheTopGlidesThere)
{
    for (int index = 0; index < 5; ++index)
        add(QStringLiteral("P%1").arg(index), true, 150);
    QCoreApplication::processEvents();
    ControlPanel* fourth = group->panel(QStringLiteral("P3"));
    fourth->requestScrollToTop();
    QScrollBar* bar = group->scrollArea()->verticalScrollBar();
    const int wanted = std::min(fourth->y(), bar->maximum());
    ASSERT_TRUE(UiTestApplication::waitUntil([bar, wanted] { return bar->value() == wanted; }, 2000));
    // Into view with a margin.
    bar->setValue(0);
    fourth->requestScrollIntoView(QRect(0, 100, 50, 40), 10);
    EXPECT_GT(bar->value(), 0);
}

} // namespace

// The group says it came into view when shown and when given room again
// after being squeezed to nothing, not on every other resize.
TEST(PanelGroupInView, ComingIntoViewIsToldOnShowAndOnRoomGivenBack)
{
    SharedSettings().clear();
    QWidget window;
    window.resize(300, 600);
    auto* group = new PanelGroup(QStringLiteral("InView"), QStringLiteral("In View"), false, &window);
    group->setGeometry(0, 0, 260, 400);
    window.show();
    QCoreApplication::processEvents();
    QSignalSpy came(group, &PanelGroup::cameIntoView);
    const struct
    {
        const char* name;
        QSize size;
        bool shown;
        int told;
    } steps[] = {
        { "taller", { 260, 500 }, true, 0 },
        { "narrower", { 200, 500 }, true, 0 },
        { "squeezed to nothing", { 200, 0 }, true, 0 },
        { "room given back", { 200, 300 }, true, 1 },
        { "hidden", { 200, 300 }, false, 0 },
        { "shown again", { 200, 300 }, true, 1 },
    };
    for (const auto& s : steps) {
        SCOPED_TRACE(s.name);
        came.clear();
        group->setGeometry(QRect(QPoint(0, 0), s.size));
        group->setVisible(s.shown);
        QCoreApplication::processEvents();
        ASSERT_EQ(group->size(), s.size);
        EXPECT_EQ(came.count(), s.told);
    }
    SharedSettings().clear();
}

// A panel that cannot collapse opens when made so, even from a stored
// collapsed state, and stays open through Collapse All and solo mode, which
// have no expander to undo them with.
TEST_F(PanelGroupTest, APanelThatCannotCollapseStaysOpenThroughCollapseAllAndSoloMode)
{
    ControlPanel* fixed = add(QStringLiteral("Fixed"), false);
    ControlPanel* other = add(QStringLiteral("Other"));
    fixed->setCollapsible(false);
    EXPECT_TRUE(fixed->expanded());
    EXPECT_FALSE(fixed->expanderVisible());
    EXPECT_FALSE(fixed->isCollapsible());

    group->collapseAllAction()->trigger();
    EXPECT_TRUE(fixed->expanded());
    EXPECT_FALSE(other->expanded());

    group->soloModeAction()->trigger();
    other->setExpanded(true, false);
    EXPECT_TRUE(fixed->expanded());
    fixed->setExpanded(false, false);
    EXPECT_TRUE(fixed->expanded());
}
