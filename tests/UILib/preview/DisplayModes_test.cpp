/*
 * Checks how the clip overlays share one display-mode value with the other display modes, and how
 * a picklist and a widget keep the same info overlay state. The fixture records every value the
 * coordinator asks for and pushes it straight back, so a setter call, its request and the accepted
 * value are all done when the setter returns. Requests that follow a return to the normal display,
 * a new selection or a reset wait for the event loop, so those tests call processEvents before
 * looking. The picklist test needs no coordinator and works on a real widget.
 */
#include "DisplayModeCoordinator.h"
#include "DisplayStatePicklist.h"
#include "FourCharCode.h"
#include "InfoOverlay.h"
#include "MainWidget.h"
#include "RecordingRequestServer.h"
#include "SharedSettings.h"
#include "SimpleMediaItemsModel.h"
#include "TestItems.h"

#include <QAction>
#include <QActionGroup>
#include <QCoreApplication>
#include <QSignalSpy>

#include <gtest/gtest.h>

namespace {

QString code(int mode)
{
    // Writes the number in hex and reads the digits back as bytes: 0x50566f77 becomes "50566f77"
    // and then "PVow". The cast to uint keeps a code with its top bit set from being written with
    // a minus sign.
    return QString::fromLatin1(QByteArray::fromHex(QByteArray::number(uint(mode), 16)));
}

// The coordinator as the window drives it: each request comes back as the
// window's push of the new value.
class DisplayModeTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        model.appendMediaItem(makeItem(QStringLiteral("/modes/"), QStringLiteral("a.jpg")));
        model.appendMediaItem(makeItem(QStringLiteral("/modes/"), QStringLiteral("b.jpg")));
        coordinator = std::make_unique<DisplayModeCoordinator>(&model);
        QObject::connect(coordinator.get(), &ParameterControl::ValueChanged, [this](int key, QVariant value) {
            requests << code(value.toInt());
            // The push runs inside the signal, so the coordinator must cope with SetValueWithKey
            // being entered while it is still emitting.
            coordinator->SetValueWithKey(key, value);
        });
    }
    template <size_t N>
    void push(const char (&mode)[N])
    {
        // Stands for a change made by the window itself: it goes directly to the coordinator and
        // adds nothing to requests unless the coordinator answers with one.
        coordinator->SetValueWithKey(DisplayModeCoordinator::kDisplayMode, int(fourCharCode(mode)));
    }

    // Declared before the coordinator, which holds its address: members are destroyed in reverse
    // order, so the model outlives it.
    SimpleMediaItemsModel model;
    std::unique_ptr<DisplayModeCoordinator> coordinator;
    QStringList requests;
};

TEST_F(DisplayModeTest, TheTwoOverlaysCombine)
{
    coordinator->setShowClipOverlayWhite(true);
    coordinator->setShowClipOverlayBlack(true);
    coordinator->setShowClipOverlayWhite(false);
    // One mode value carries both overlays: PVow is white alone, PVbo both and PVob black alone.
    // Switching white off while black is on therefore asks for PVob, not for the normal display.
    EXPECT_EQ(requests, (QStringList{"PVow", "PVbo", "PVob"}));
    EXPECT_FALSE(coordinator->showClipOverlayWhite());
    EXPECT_TRUE(coordinator->showClipOverlayBlack());
    coordinator->setShowClipOverlayBlack(true);  // already on
    coordinator->setShowClipOverlay(false, true);  // unchanged
    EXPECT_EQ(requests.size(), 3);
}

TEST_F(DisplayModeTest, AnotherDisplayModeSuspendsTheOverlaysUntilTheNormalDisplayReturns)
{
    coordinator->setShowClipOverlay(true, true);
    // The spies start after both overlays are on, so the single signal counted in each is the
    // suspension.
    QSignalSpy white(coordinator.get(), &DisplayModeCoordinator::showClipOverlayWhiteChanged);
    QSignalSpy black(coordinator.get(), &DisplayModeCoordinator::showClipOverlayBlackChanged);
    push("LyMk");  // the layer-mask view
    ASSERT_EQ(white.size(), 1);
    EXPECT_FALSE(white.first().first().toBool());
    ASSERT_EQ(black.size(), 1);
    EXPECT_FALSE(black.first().first().toBool());
    // BKpp is the normal display. The overlays were only suspended, so the coordinator remembers
    // that both were on and asks for PVbo again.
    push("BKpp");
    EXPECT_FALSE(coordinator->showClipOverlayWhite());  // the request comes after this turn
    QCoreApplication::processEvents();
    EXPECT_EQ(requests.last(), QStringLiteral("PVbo"));
    EXPECT_TRUE(coordinator->showClipOverlayWhite() && coordinator->showClipOverlayBlack());
    // Pushed with the window's signals blocked, the change is still told.
    coordinator->blockSignals(true);
    push("PVow");
    // The push itself lifts the block. PVow is white alone, so black is announced as off.
    EXPECT_FALSE(coordinator->signalsBlocked());
    EXPECT_EQ(black.last().first().toBool(), false);
}

TEST_F(DisplayModeTest, AResetAndANewSelectionAskForTheSameOverlaysAgain)
{
    coordinator->setShowClipOverlayWhite(true);
    requests.clear();
    // Select adds the row and clears nothing, so the later Deselect of that row is a change with
    // no newly selected row.
    model.selectionModel()->select(model.index(1, 0), QItemSelectionModel::Select);
    QCoreApplication::processEvents();
    EXPECT_EQ(requests, QStringList{"PVow"});
    model.selectionModel()->select(model.index(1, 0), QItemSelectionModel::Deselect);
    QCoreApplication::processEvents();
    EXPECT_EQ(requests.size(), 1);  // only deselected: nothing
    // The two reset handlers are called by hand and in pairs, as a model reset would do it, while
    // the rows stay in place.
    coordinator->onModelAboutToBeReset();
    coordinator->onModelReset();
    QCoreApplication::processEvents();
    EXPECT_EQ(requests, (QStringList{"PVow", "PVow"}));
    coordinator->setShowClipOverlayWhite(false);
    coordinator->onModelAboutToBeReset();
    coordinator->onModelReset();
    QCoreApplication::processEvents();
    // With no overlay wanted, a reset asks for the normal display rather than for nothing.
    EXPECT_EQ(requests.last(), QStringLiteral("BKpp"));
}

TEST(DisplayStatePicklistTest, ThePicklistSetsAndFollowsTheOverlayState)
{
    // A stored display state would change the starting caption, so the group is removed before the
    // widget is built.
    SharedSettings().remove(QStringLiteral("MainWidget"));
    RecordingRequestServer server;
    MainWidget widget(nullptr, &server, true);
    DisplayStatePicklist picklist;
    picklist.setMainWidget(&widget);
    ASSERT_EQ(picklist.actionGroup()->actions().size(), 3);
    EXPECT_EQ(picklist.text(), QStringLiteral("Info Overlay Shown Briefly"));
    QSignalSpy clicks(&picklist, &DisplayStatePicklist::clicked);
    picklist.actionGroup()->actions().at(2)->trigger();
    EXPECT_EQ(widget.displayState(), InfoOverlay::InfoOverlayHidden);
    ASSERT_EQ(clicks.size(), 1);
    EXPECT_TRUE(clicks.last().first().toBool());
    picklist.actionGroup()->actions().at(0)->trigger();
    EXPECT_FALSE(clicks.last().first().toBool());
    // Changed elsewhere: the check and caption follow, the group stays quiet.
    QSignalSpy triggered(picklist.actionGroup(), &QActionGroup::triggered);
    // QActionGroup::triggered reports an activated action, not a setChecked call, so following the
    // widget sends no choice back to it.
    widget.setDisplayState(InfoOverlay::InfoOverlayShown);
    EXPECT_TRUE(picklist.actionGroup()->actions().at(1)->isChecked());
    EXPECT_EQ(picklist.text(), QStringLiteral("Info Overlay Shown"));
    EXPECT_EQ(triggered.size(), 0);
}

}  // namespace
