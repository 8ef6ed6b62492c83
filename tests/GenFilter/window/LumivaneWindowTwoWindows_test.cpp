// Two windows of one process, each with the commands its components
// register (panel toggles, history, brush tools, full screen, the file
// clipboard, print): each window has its own action of each, the keys act
// in the active window only, and as that window's action is enabled.
#include "ActionCheckBox.h"
#include "ColorEditorWidget.h"
#include "ColorPanel.h"
#include "InPreviewBrushControl.h"
#include "LayersComponent.h"
#include "LayersPanel.h"
#include "MaskTools.h"
#include "LumivaneWindow.h"
#include "PrintManager.h"
#include "ShortcutManager.h"
#include "SimpleMediaItemsModel.h"
#include "WindowTestItems.h"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QMenu>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include <memory>
#include <vector>

#include <gtest/gtest.h>

namespace {

// Whether the action belongs to the window through its parents.
bool ownedBy(const QAction* action, const QWidget* window)
{
    for (const QObject* o = action; o; o = o->parent())
        if (o == window)
            return true;
    return false;
}

class LumivaneWindowTwoWindows : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { prepareForWindows(); }

    void SetUp() override
    {
        ASSERT_TRUE(folder.isValid());
        for (int side = 0; side < 2; ++side) {
            // The window owns its model, as the program's windows do: the
            // model's commands are that window's own.
            models[side] = new SimpleMediaItemsModel(windows[side].get());
            auto item = scannedJpegItem(folder.path(), QStringLiteral("shot%1.jpg").arg(side), QSize(64, 48));
            item->mediaFile().setHash(QUuid::createUuid());
            models[side]->appendMediaItem(item);
            LumivaneWindow& shown = *windows[side];
            shown.setMediaItemsModel(models[side]);
            shown.setBackgroundWork({});
            shown.Init();
            shown.resize(1100, 750);
            shown.show();
            // A print dialog would wait for a user.
            if (PrintManager* print = shown.printManager())
                print->setDialogRunner([this, side](QDialog&) { ++printed[side]; });
            models[side]->selectionModel()->setCurrentIndex(models[side]->index(0, 0),
                                                            QItemSelectionModel::ClearAndSelect);
            // Its later panels come on the turns after, one per idle turn:
            // most of a minute under a sanitizer on a loaded machine.
            ASSERT_TRUE(QTest::qWaitFor([&shown] { return !shown.hasPendingPanels(); }, 120000));
        }
    }

    void TearDown() override
    {
        for (auto& window : windows)
            if (window)
                window->close();
    }

    bool activate(int side)
    {
        LumivaneWindow& shown = *windows[side];
        shown.activateWindow();
        QApplication::setActiveWindow(&shown);
        return QTest::qWaitForWindowActive(&shown);
    }

    void press(int side, const QKeySequence& key)
    {
        QWidget* focus = QApplication::focusWidget();
        QWidget* target = focus && focus->window() == windows[side].get() ? focus : windows[side].get();
        QTest::keySequence(target, key);
    }

    // The command's action in each window.
    QAction* own(const QString& identifier, int side) const
    {
        return ShortcutManager::instance()->actionForWindow(identifier, windows[side].get());
    }

    QTemporaryDir folder;
    std::unique_ptr<LumivaneWindow> windows[2] = { std::make_unique<LumivaneWindow>(nullptr, nullptr),
                                                   std::make_unique<LumivaneWindow>(nullptr, nullptr) };
    SimpleMediaItemsModel* models[2] = { nullptr, nullptr };
    int printed[2] = { 0, 0 };
};

struct Kind
{
    const char* identifier;
    // The key to press; empty: the command's own.
    QKeySequence key;
};

// One command of each kind registered outside the window's catalogue.
const Kind kKinds[] = {
    { "historyBack", {} },                                        // history
    { "toggleBasicPanel-Basic", {} },                             // a panel toggle
    { "nextBrush", {} },                                          // the brush tools
    { "primaryFullscreen", {} },                                  // full screen
    { "copyFiles", {} },                                          // the file clipboard
    { "print", {} },                                              // print
};

TEST_F(LumivaneWindowTwoWindows, EachWindowsCommandsActInItOnlyAndAsItsActionIsEnabled)
{
    for (const Kind& kind : kKinds) {
        SCOPED_TRACE(kind.identifier);
        const QString identifier = QLatin1String(kind.identifier);
        QAction* actions[2] = { own(identifier, 0), own(identifier, 1) };
        ASSERT_TRUE(actions[0] && actions[1]);
        EXPECT_NE(actions[0], actions[1]);
        EXPECT_TRUE(ownedBy(actions[0], windows[0].get()));
        EXPECT_TRUE(ownedBy(actions[1], windows[1].get()));
        // The first window holds the binding; a key bound anew shows in both.
        EXPECT_EQ(ShortcutManager::instance()->actionForIdentifier(identifier), actions[0]);
        if (!kind.key.isEmpty())
            actions[0]->setShortcuts({ kind.key });
        const QKeySequence key = actions[0]->shortcut();
        ASSERT_FALSE(key.isEmpty());
        EXPECT_EQ(actions[1]->shortcuts(), actions[0]->shortcuts());

        // Each window's key acts there, whatever the other's action shows.
        QSignalSpy first(actions[0], &QAction::triggered);
        QSignalSpy second(actions[1], &QAction::triggered);
        struct Step
        {
            int active;
            bool enabled[2];
            bool acts;
        };
        const Step steps[] = {
            { 1, { true, true }, true },   { 0, { true, true }, true },
            { 1, { false, true }, true },  { 1, { true, false }, false },
            { 0, { true, false }, true },  { 0, { false, true }, false },
        };
        for (const Step& step : steps) {
            actions[0]->setEnabled(step.enabled[0]);
            actions[1]->setEnabled(step.enabled[1]);
            ASSERT_TRUE(activate(step.active));
            first.clear();
            second.clear();
            press(step.active, key);
            QSignalSpy& acted = step.active == 0 ? first : second;
            QSignalSpy& other = step.active == 0 ? second : first;
            EXPECT_EQ(acted.count(), step.acts ? 1 : 0)
                << "window " << step.active << " enabled " << step.enabled[0] << step.enabled[1];
            EXPECT_EQ(other.count(), 0) << "window " << step.active;
        }
        // Full screen toggled twice a window: back as it was.
        for (auto& window : windows)
            if (window->isFullScreen())
                window->showNormal();
    }
}

// Buttons that show a command's action show their own window's: its enabled
// state and its effect.
TEST_F(LumivaneWindowTwoWindows, ButtonsOfACommandShowTheirOwnWindowsAction)
{
    for (int side = 0; side < 2; ++side) {
        SCOPED_TRACE(side);
        LumivaneWindow& shown = *windows[side];
        // The colour editor and the mask options are windows of their own.
        const auto panels = shown.findChildren<ColorPanel*>();
        ASSERT_FALSE(panels.isEmpty());
        for (ColorPanel* panel : panels) {
            ASSERT_NE(panel->colorEditor(), nullptr);
            auto* brush = panel->colorEditor()->findChild<QToolButton*>(QStringLiteral("brushToolButton"));
            ASSERT_NE(brush, nullptr);
            ASSERT_NE(brush->defaultAction(), nullptr);
            EXPECT_EQ(brush->defaultAction(), own(QStringLiteral("brushPanel"), side));
        }
        InPreviewBrushControl* control = shown.brushControl();
        ASSERT_TRUE(control && control->maskDisplayOptions());
        ActionCheckBox* box = control->maskDisplayOptions()->showMaskCheckBox();
        ASSERT_NE(box, nullptr);
        EXPECT_EQ(box->action(), own(QStringLiteral("showMask"), side));
    }
}

// A layer row is made before its panel places it; its mask menu still
// offers its own window's conversion to a polygon, once, as it opens too.
TEST_F(LumivaneWindowTwoWindows, ALayerRowsMaskMenuConvertsInItsOwnWindow)
{
    for (int side = 0; side < 2; ++side) {
        SCOPED_TRACE(side);
        LayersPanel* panel = windows[side]->layersPanel();
        ASSERT_NE(panel, nullptr);
        QTRY_VERIFY(!panel->rows().isEmpty());
        QAction* ownConversion = own(QStringLiteral("maskToPolygon"), side);
        QAction* otherConversion = own(QStringLiteral("maskToPolygon"), 1 - side);
        ASSERT_TRUE(ownConversion && otherConversion);
        ASSERT_NE(ownConversion, otherConversion);
        for (LayersComponent* row : panel->rows()) {
            QMenu* menu = row->maskMenu();
            EXPECT_TRUE(menu->actions().contains(ownConversion));
            EXPECT_FALSE(menu->actions().contains(otherConversion));
            ASSERT_TRUE(activate(side));
            menu->popup(row->mapToGlobal(QPoint(0, 0)));
            QTRY_VERIFY(menu->isVisible());
            EXPECT_TRUE(menu->actions().contains(ownConversion));
            EXPECT_EQ(menu->actions().count(ownConversion), 1);
            EXPECT_FALSE(menu->actions().contains(otherConversion));
            menu->close();
        }
    }
}

// The first window closes while the second lives on: the second's commands
// pass to its own actions as the first's go, and none of them is left on the
// closed window, or the second window's closing would crash on it.
TEST_F(LumivaneWindowTwoWindows, TheFirstWindowClosedBeforeTheSecondLeavesNoActionOnIt)
{
    // The model's commands (Rename among them) are each window's own.
    const QString rename = QStringLiteral("rename");
    ASSERT_TRUE(own(rename, 0) && own(rename, 1));
    EXPECT_NE(own(rename, 0), own(rename, 1));
    EXPECT_TRUE(ownedBy(own(rename, 1), windows[1].get()));

    const QWidget* first = windows[0].get();
    windows[0]->close();
    windows[0].reset();

    QList<QAction*> actions = windows[1]->findChildren<QAction*>();
    actions << models[1]->selectionModel()->findChildren<QAction*>();
    for (QAction* action : actions) {
        SCOPED_TRACE(action->property("identifier").toString().toStdString());
        EXPECT_FALSE(action->associatedWidgets().contains(const_cast<QWidget*>(first)));
    }
    for (const Kind& kind : kKinds) {
        SCOPED_TRACE(kind.identifier);
        QAction* action = own(QLatin1String(kind.identifier), 1);
        ASSERT_NE(action, nullptr);
        EXPECT_TRUE(ownedBy(action, windows[1].get()));
    }
    // The second window's Rename stays, and now holds the binding.
    QAction* renameAction = own(rename, 1);
    ASSERT_NE(renameAction, nullptr);
    EXPECT_TRUE(ownedBy(renameAction, windows[1].get()));
    EXPECT_EQ(ShortcutManager::instance()->actionForIdentifier(rename), renameAction);
    windows[1]->close();
    windows[1].reset();
}

} // namespace
