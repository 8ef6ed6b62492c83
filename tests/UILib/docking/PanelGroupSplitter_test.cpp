// The splitter of a panel dock: the top group fitted to its panels within a
// limit, the extra room for an expanding last panel, and the kept handle.
#include "PanelDock.h"
#include "PanelGroup.h"
#include "PanelGroupSplitter.h"
#include "SharedSettings.h"
#include "StubPanel.h"
#include "UiInput.h"
#include "UiTestApplication.h"

#include <gtest/gtest.h>

#include <QPropertyAnimation>

#include <QFile>
#include <QHelpEvent>
#include <QSettings>
#include <QSplitterHandle>
#include <QSignalSpy>

#include <memory>

namespace {

class PanelGroupSplitterTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        SharedSettings().clear();
        QSettings().remove(QStringLiteral("PanelGroupSplitter-Test"));
    }
    void TearDown() override
    {
        dock.reset();
        SharedSettings().clear();
        QSettings().remove(QStringLiteral("PanelGroupSplitter-Test"));
    }

    PanelGroupSplitter* make(int height = 1000)
    {
        dock = std::make_unique<PanelDock>(QStringLiteral("Test"), QStringLiteral("Test"));
        dock->resize(280, height);
        dock->show();
        QCoreApplication::processEvents();
        return dock->splitter();
    }

    // A top group of panels whose content heights sum to about `height`.
    static void fillTop(PanelGroupSplitter* splitter, QList<int> heights)
    {
        PanelGroup* top = splitter->topGroup();
        int index = 0;
        for (int height : heights)
            top->addPanel(makeStubPanel(QStringLiteral("Top%1").arg(index++), height, true, top->contentsWidget()));
        settle();
    }

    static void settle()
    {
        for (int pass = 0; pass < 5; ++pass)
            QCoreApplication::processEvents();
    }

    static int topSize(PanelGroupSplitter* splitter) { return splitter->sizes().value(0); }

    std::unique_ptr<PanelDock> dock;
};

TEST_F(PanelGroupSplitterTest, AFirstStartSplitsInHalvesAndNamesItsGroups)
{
    PanelGroupSplitter* splitter = make(600);
    const QList<int> sizes = splitter->sizes();
    EXPECT_LE(std::abs(sizes.at(0) - sizes.at(1)), 1);
    EXPECT_EQ(splitter->objectName(), QStringLiteral("PanelGroupSplitter-Test"));
    EXPECT_EQ(splitter->topGroup()->identifier(), QStringLiteral("TestTop"));
    EXPECT_EQ(splitter->bottomGroup()->displayName(), QStringLiteral("Test Bottom"));
    EXPECT_EQ(splitter->preferredPosition(), -1);
    EXPECT_EQ(splitter->handleWidth(), 7);
    // Its tool tip (its name) never shows.
    QHelpEvent help(QEvent::ToolTip, QPoint(2, 2), splitter->mapToGlobal(QPoint(2, 2)));
    EXPECT_TRUE(QCoreApplication::sendEvent(splitter, &help));
    EXPECT_TRUE(help.isAccepted());
}

TEST_F(PanelGroupSplitterTest, TheTopGroupFitsItsPanelsWithinTheChosenPosition)
{
    PanelGroupSplitter* splitter = make(1000);
    splitter->bottomGroup()->addPanel(
        makeStubPanel(QStringLiteral("Below"), 100, true, splitter->bottomGroup()->contentsWidget()));
    fillTop(splitter, {400});
    const int fit = splitter->topGroup()->fitHeight();
    ASSERT_GT(fit, 400);
    // No chosen position, panels below: a quarter of 1000 at most.
    splitter->setTopShare(0.25);
    splitter->refit();
    EXPECT_EQ(topSize(splitter), 250);

    // A chosen position above the fit gives the fit; below it, the position.
    splitter->setPreferredPosition(fit + 100);
    QMetaObject::invokeMethod(splitter, "topFitHeightChanged", Q_ARG(int, fit));
    EXPECT_EQ(topSize(splitter), fit);
    splitter->setPreferredPosition(fit - 40);
    QMetaObject::invokeMethod(splitter, "topFitHeightChanged", Q_ARG(int, fit));
    EXPECT_EQ(topSize(splitter), fit - 40);
    // Dragged by the user, the handle is the chosen position.
    QSplitterHandle* handle = splitter->handle(1);
    const QPoint grip(handle->width() / 2, handle->height() / 2);
    UiInput::drag(handle, grip, grip + QPoint(0, 300 - handle->y()), 3);
    EXPECT_EQ(splitter->preferredPosition(), 300);

    // With an empty bottom group the share does not apply.
    splitter->bottomGroup()->removePanel(QStringLiteral("Below"));
    splitter->refit();
    EXPECT_EQ(topSize(splitter), fit);
}

TEST_F(PanelGroupSplitterTest, AnExpandingLastPanelGets60MoreRoom)
{
    PanelGroupSplitter* splitter = make(1000);
    splitter->bottomGroup()->addPanel(
        makeStubPanel(QStringLiteral("Below"), 100, true, splitter->bottomGroup()->contentsWidget()));
    PanelGroup* top = splitter->topGroup();
    top->addPanel(makeStubPanel(QStringLiteral("First"), 100, true, top->contentsWidget()));
    ControlPanel* last = makeStubPanel(QStringLiteral("Last"), 200, false, top->contentsWidget());
    top->addPanel(last);
    settle();
    const int fit = top->fitHeight();
    splitter->setPreferredPosition(fit);
    QMetaObject::invokeMethod(splitter, "topFitHeightChanged", Q_ARG(int, fit));
    ASSERT_EQ(topSize(splitter), fit);
    last->setExpanded(true, true);
    ASSERT_TRUE(UiTestApplication::waitUntil(
        [last] { return last->animation()->state() != QAbstractAnimation::Running; }));
    settle();
    EXPECT_EQ(topSize(splitter), fit + 60);
    EXPECT_EQ(splitter->preferredPosition(), fit + 60);
}

TEST_F(PanelGroupSplitterTest, ACollapsedTopGroupStaysCollapsedUntilReset)
{
    PanelGroupSplitter* splitter = make(1000);
    fillTop(splitter, {100});
    splitter->collapseTopGroup();
    EXPECT_EQ(topSize(splitter), 0);
    EXPECT_EQ(splitter->preferredPosition(), -1);
    QMetaObject::invokeMethod(splitter, "topFitHeightChanged", Q_ARG(int, 300));
    EXPECT_EQ(topSize(splitter), 0);
    splitter->refit();
    EXPECT_EQ(topSize(splitter), 0);
    splitter->reset();
    settle();
    EXPECT_EQ(topSize(splitter), splitter->topGroup()->fitHeight());
}

TEST_F(PanelGroupSplitterTest, TheHandleIsKeptAndNeverSavedCollapsedByItself)
{
    {
        PanelGroupSplitter* splitter = make(800);
        fillTop(splitter, {500});
        splitter->setPreferredPosition(350);
        splitter->collapseTopGroup();
        dock.reset();
    }
    QSettings settings;
    EXPECT_EQ(settings.value(QStringLiteral("PanelGroupSplitter-Test/preferredPosition")).toInt(), 350);
    {
        PanelGroupSplitter* splitter = make(800);
        EXPECT_EQ(splitter->preferredPosition(), 350);
        EXPECT_EQ(topSize(splitter), 350);
        dock.reset();
    }
    // Bytes the splitter cannot read, and a position that is no number.
    settings.setValue(QStringLiteral("PanelGroupSplitter-Test/saveState"), QByteArray("\x01\x02 garbage"));
    settings.setValue(QStringLiteral("PanelGroupSplitter-Test/preferredPosition"), QStringLiteral("high"));
    PanelGroupSplitter* splitter = make(600);
    const QList<int> sizes = splitter->sizes();
    EXPECT_LE(std::abs(sizes.at(0) - sizes.at(1)), 1);
    EXPECT_EQ(splitter->preferredPosition(), -1);
}

// A dock torn down before it was ever shown (a window closed unshown) keeps
// no split of its own, and the store's own move is not taken for the user's
// choice: the next dock opens with its top group, not collapsed.
TEST_F(PanelGroupSplitterTest, ADockNeverShownLeavesTheNextOneItsTopGroup)
{
    {
        PanelGroupSplitter* splitter = make(800);
        fillTop(splitter, {300});
        dock.reset();
    }
    const QByteArray stored = QSettings().value(QStringLiteral("PanelGroupSplitter-Test/saveState")).toByteArray();
    {
        dock = std::make_unique<PanelDock>(QStringLiteral("Test"), QStringLiteral("Test"));
        dock->resize(280, 30);
        PanelGroupSplitter* splitter = dock->splitter();
        splitter->setPreferredPosition(45);
        splitter->collapseTopGroup();
        dock.reset();
    }
    QSettings settings;
    EXPECT_EQ(settings.value(QStringLiteral("PanelGroupSplitter-Test/saveState")).toByteArray(), stored);
    EXPECT_NE(settings.value(QStringLiteral("PanelGroupSplitter-Test/preferredPosition")).toInt(), 0);
    PanelGroupSplitter* splitter = make(800);
    fillTop(splitter, {300});
    EXPECT_GT(topSize(splitter), 0);
}

// A shown dock collapsed at a height that cannot hold the user's position:
// the store's un-collapsing move lands short of it, and the user's
// position, not the landing, is what is kept.
TEST_F(PanelGroupSplitterTest, TheStoredPositionOfACollapsedDockIsTheUsersNotTheStoresMove)
{
    {
        PanelGroupSplitter* splitter = make(1000);
        fillTop(splitter, {800});
        QSplitterHandle* handle = splitter->handle(1);
        const QPoint grip(handle->width() / 2, handle->height() / 2);
        UiInput::drag(handle, grip, grip + QPoint(0, 500 - handle->y()), 3);
        ASSERT_EQ(splitter->preferredPosition(), 500);
        dock->resize(280, 300);
        settle();
        splitter->collapseTopGroup();
        ASSERT_EQ(topSize(splitter), 0);
        ASSERT_LT(splitter->height(), 500);
        dock.reset();
    }
    EXPECT_EQ(QSettings().value(QStringLiteral("PanelGroupSplitter-Test/preferredPosition")).toInt(), 500);
}

// A window closed with its top group collapsed and no position chosen keeps
// half the dock as the chosen position: read back from the settings file,
// the next dock opens its top group there and holds it there, rather than
// at the quarter share it would have without a chosen position.
TEST_F(PanelGroupSplitterTest, ACollapsedTopWithNoChosenPositionIsStoredAtHalfTheHeight)
{
    {
        PanelGroupSplitter* splitter = make(800);
        fillTop(splitter, {500});
        splitter->collapseTopGroup();
        ASSERT_EQ(topSize(splitter), 0);
        ASSERT_EQ(splitter->preferredPosition(), -1);
        ASSERT_EQ(splitter->height(), 800);
        dock.reset();
    }
    QFile file(QSettings().fileName());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << file.fileName().toStdString();
    const QString stored = QString::fromUtf8(file.readAll());
    const int group = stored.indexOf(QStringLiteral("[PanelGroupSplitter-Test]"));
    ASSERT_GE(group, 0) << stored.toStdString();
    const int nextGroup = stored.indexOf(QLatin1Char('['), group + 1);
    EXPECT_TRUE(stored.mid(group, nextGroup < 0 ? -1 : nextGroup - group)
                    .contains(QStringLiteral("\npreferredPosition=400\n")))
        << stored.toStdString();

    PanelGroupSplitter* splitter = make(800);
    EXPECT_EQ(splitter->preferredPosition(), 400);
    EXPECT_EQ(topSize(splitter), 400);
    splitter->setTopShare(0.25);
    splitter->bottomGroup()->addPanel(
        makeStubPanel(QStringLiteral("Below"), 100, true, splitter->bottomGroup()->contentsWidget()));
    fillTop(splitter, {500});
    ASSERT_GT(splitter->topGroup()->fitHeight(), 400);
    QMetaObject::invokeMethod(splitter, "topFitHeightChanged", Q_ARG(int, splitter->topGroup()->fitHeight()));
    EXPECT_EQ(topSize(splitter), 400);
}

TEST_F(PanelGroupSplitterTest, OnlyANewMinimumWidthIsReported)
{
    PanelGroupSplitter* splitter = make(600);
    QSignalSpy width(dock.get(), &PanelDock::minimumLayoutWidthChanged);
    auto* wide = makeStubPanel(QStringLiteral("Wide"), 40, true, splitter->topGroup()->contentsWidget());
    wide->contentWidget()->setMinimumWidth(330);
    splitter->topGroup()->addPanel(wide);
    ASSERT_GE(width.count(), 1);
    const int reports = width.count();
    QMetaObject::invokeMethod(splitter, "groupMinimumLayoutWidthChanged", Q_ARG(int, 0));
    EXPECT_EQ(width.count(), reports);
    EXPECT_GE(splitter->minimumLayoutWidth(), 330);
}

} // namespace
