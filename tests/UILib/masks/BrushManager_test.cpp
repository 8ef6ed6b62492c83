// The brush values, their two modes and the brush presets' cycle.
#include "BrushManager.h"

#include "BrushPresetManager.h"
#include "SharedSettings.h"

#include <QAction>
#include <QActionGroup>
#include <QMenu>
#include <QSignalSpy>

#include <gtest/gtest.h>

namespace {

// Drives a BrushManager without any window: first alone, for its brush and eraser values and their
// storage, then with a BrushPresetManager, for walking the presets and building the menu. The
// managers share the BrushManager group in SharedSettings, so what one writes as it is destroyed
// is read by the next one constructed. The fixture therefore empties that group around each test,
// and addPreset supplies the presets.
class BrushManagerTest : public ::testing::Test
{
protected:
    void SetUp() override { SharedSettings().remove(QStringLiteral("BrushManager")); }
    // Runs after the test body's local managers are destroyed, so the values they store on their
    // way out are removed too.
    void TearDown() override { SharedSettings().remove(QStringLiteral("BrushManager")); }

    // Sets name, category, width and erase flag inside one beginUpdate and endUpdate pair, so the
    // preset is complete when the update closes. An empty category puts it at the top level. The
    // tests use the returned pointer for comparing and for its uuid, and never delete it.
    BrushPreset* addPreset(BrushPresetManager& manager, const QString& name, double width, bool erase,
                           const QString& category = QString())
    {
        manager.beginUpdate();
        auto* preset = qobject_cast<BrushPreset*>(manager.createPreset(true));
        preset->setPresetName(name);
        preset->setPresetCategory(category);
        preset->setWidth(width);
        preset->setErase(erase);
        manager.endUpdate();
        return preset;
    }
};

} // namespace

TEST_F(BrushManagerTest, EachModeBringsBackItsOwnValuesAndTheEraserAlwaysErases)
{
    // No stored values and no eraser preset: the latest eraser still erases.
    BrushManager manager(nullptr, nullptr);
    EXPECT_FALSE(manager.eraser());
    EXPECT_TRUE(manager.latestEraser().erase());
    QSignalSpy eraser(&manager, &BrushManager::eraserChanged);
    manager.forceBrush();
    // The manager starts in brush mode, so forcing the brush changes nothing and must not signal.
    EXPECT_EQ(eraser.count(), 0);
    manager.forceEraser();
    ASSERT_EQ(eraser.count(), 1);
    EXPECT_TRUE(manager.eraser());
    // Set while erasing, so 40 belongs to the eraser; the width of 33 below is set while painting
    // and belongs to the brush. Each must survive a trip through the other mode.
    manager.setFeathering(40);
    manager.toggleEraser();
    EXPECT_FALSE(manager.eraser());
    manager.setWidth(33);
    manager.toggleEraser();
    EXPECT_TRUE(manager.eraser());
    EXPECT_EQ(manager.feathering(), 40);
    manager.toggleEraser();
    EXPECT_EQ(manager.width(), 33);

    // An equal value says nothing.
    QSignalSpy width(&manager, &BrushManager::widthChanged);
    manager.setWidth(33);
    EXPECT_EQ(width.count(), 0);
}

TEST_F(BrushManagerTest, StoredValuesComeBackAndAStoredEraserThatPaintsIsMended)
{
    {
        SharedSettings settings;
        // Both stored erase flags contradict the slot they are stored in. The slot has to win:
        // latestBrush paints and latestEraser erases, while the other numbers are kept. The stored
        // flow of 60 is read back through pressure().
        settings.setValue(QStringLiteral("BrushManager/latestBrush"),
                          QStringLiteral("{\"erase\":true,\"feather\":30,\"flow\":60,\"width\":22}"));
        settings.setValue(QStringLiteral("BrushManager/latestEraser"),
                          QStringLiteral("{\"erase\":false,\"feather\":5,\"flow\":100,\"width\":44}"));
    }
    {
        BrushManager manager(nullptr, nullptr);
        EXPECT_EQ(manager.width(), 22);
        EXPECT_EQ(manager.pressure(), 60);
        EXPECT_FALSE(manager.eraser());
        manager.toggleEraser();
        EXPECT_TRUE(manager.eraser());
        EXPECT_EQ(manager.width(), 44);
        // Changes the eraser's width from 44 to 50 just before the block ends. The block matters:
        // the manager must be destroyed, and so have stored its values, before the next one is
        // constructed.
        manager.setWidth(50);
    }
    // Written back when it goes; unreadable text gives the defaults.
    BrushManager again(nullptr, nullptr);
    again.forceEraser();
    EXPECT_EQ(again.width(), 50);
    // Written while the earlier manager is still alive, so its own store on destruction can't
    // replace the damaged text before the next manager reads it.
    SharedSettings().setValue(QStringLiteral("BrushManager/latestBrush"), QStringLiteral("{not json"));
    BrushManager damaged(nullptr, nullptr);
    EXPECT_EQ(damaged.width(), BrushPreset().width());
}

TEST_F(BrushManagerTest, NextAndPreviousWalkTheBrushesThenTheErasers)
{
    BrushPresetManager presets;
    BrushManager manager(nullptr, &presets);
    // Nothing to walk: nothing happens.
    QSignalSpy selected(&manager, &BrushManager::brushSelected);
    manager.nextBrush();
    manager.previousBrush();
    EXPECT_EQ(selected.count(), 0);

    BrushPreset* a = addPreset(presets, QStringLiteral("A"), 10, false);
    BrushPreset* b = addPreset(presets, QStringLiteral("B"), 20, false);
    BrushPreset* e = addPreset(presets, QStringLiteral("E"), 30, true);
    // A preset inside a category is left out of the cycle, so its width of 40 must never turn up
    // below.
    addPreset(presets, QStringLiteral("In a category"), 40, false, QStringLiteral("Soft"));
    ASSERT_EQ(manager.cycleList(), (QList<BrushPreset*> { a, b, e }));

    // No selection: next starts at the first, previous at the last.
    manager.nextBrush();
    EXPECT_EQ(manager.width(), 10);
    // Selects A explicitly, so the next step has a known start and goes on to B.
    presets.selectPreset(a->uuid());
    manager.nextBrush();
    EXPECT_EQ(manager.width(), 20);
    // No selectPreset call comes before this one: nextBrush itself has moved the position on to B,
    // so this step reaches E. As E erases, the manager changes to eraser mode and remembers E as
    // the recent eraser.
    manager.nextBrush();
    EXPECT_EQ(manager.width(), 30);
    EXPECT_TRUE(manager.eraser());
    EXPECT_EQ(manager.recentEraserId(), e->uuid());
    // E is the last of the three, so the walk wraps round to A; previousBrush from A wraps the
    // other way, to E.
    manager.nextBrush();
    EXPECT_EQ(manager.width(), 10);
    presets.selectPreset(a->uuid());
    manager.previousBrush();
    EXPECT_EQ(manager.width(), 30);
}

// The brush menu: brushes, then erasers, each kind with only its own
// category sub-menus, then the preset manager's commands; opening it again
// builds it afresh without keeping the earlier opening's menus.
TEST_F(BrushManagerTest, TheMenuSplitsBrushesFromErasersAndIsBuiltAfreshAtEachOpening)
{
    BrushPresetManager presets;
    BrushManager manager(nullptr, &presets);
    addPreset(presets, QStringLiteral("A"), 10, false);
    addPreset(presets, QStringLiteral("E"), 30, true);
    addPreset(presets, QStringLiteral("Soft eraser"), 40, true, QStringLiteral("Erasers only"));
    QMenu* menu = manager.menu();
    // Separators are written as a bar, so one list of strings can check both the texts and where
    // the groups divide.
    const auto texts = [menu] {
        QStringList out;
        for (QAction* action : menu->actions())
            out << (action->isSeparator() ? QStringLiteral("|") : action->text());
        return out;
    };
    // The menu is filled in answer to this signal, so emitting it stands for an opening without a
    // popup on the screen.
    emit menu->aboutToShow();
    const QStringList first = texts();
    // Stops here if the list is too short, since the checks below read positions up to 6.
    ASSERT_GE(first.size(), 7);
    // The one category holds an eraser, so its sub-menu stands after E and nothing stands between
    // A and the separator.
    EXPECT_EQ(first.mid(0, 6), (QStringList { "Brushes", "A", "|", "Erasers", "E", "Erasers only" }));
    // Entries 0 and 3 are the headings Brushes and Erasers, which can't be chosen.
    EXPECT_FALSE(menu->actions().at(0)->isEnabled());
    EXPECT_FALSE(menu->actions().at(3)->isEnabled());
    EXPECT_EQ(first.at(6), QStringLiteral("|"));
    EXPECT_TRUE(first.mid(7).contains(QStringLiteral("Save as New Preset"))) << first.join(", ").toStdString();
    // A sub-menu left over from an earlier opening could remain a child of the menu without
    // showing among its actions, so the children are counted as well as the texts.
    const int childMenus = menu->findChildren<QMenu*>().size();
    for (int i = 0; i < 5; ++i)
        emit menu->aboutToShow();
    EXPECT_EQ(texts(), first);
    EXPECT_EQ(menu->findChildren<QMenu*>().size(), childMenus);
}
