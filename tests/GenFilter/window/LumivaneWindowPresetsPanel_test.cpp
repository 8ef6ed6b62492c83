// The presets panel of the assembled window: the preset browser follows the
// solo mode of the panel group the panel joined, and a preset chosen out of
// sight is scrolled into the panel group's view; the panel sits low in the
// left dock, shows the browser's tools while open and has no key of its own.
#include "CategoryObject.h"
#include "ControlPanel.h"
#include "DockTypes.h"
#include "LvPushButton.h"
#include "PanelMaster.h"
#include "EditParameterTable.h"
#include "FourCharCode.h"
#include "LumivaneWindow.h"
#include "MediaParams.h"
#include "PanelGroup.h"
#include "SettingsManager.h"
#include "SettingThumbnail.h"
#include "SettingsScene.h"
#include "SettingsView.h"
#include "PresetStyleRotator.h"
#include "SettingsWidget.h"
#include "SharedSettings.h"
#include "ShortcutManager.h"
#include "SimpleMediaItemsModel.h"
#include "UiGrab.h"
#include "WindowPresets.h"
#include "WindowTestItems.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QScrollArea>
#include <QScrollBar>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// Thirty presets of the user's in two categories: more than the panel
// shows at once.
class LumivaneWindowPresetsPanel : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { prepareForWindows(); }

    void SetUp() override
    {
        registerEditParameters();
        ASSERT_TRUE(QDir().mkpath(SettingsManager::defaultUserSettingsFolder()));
        for (const QString& file : presetFiles()) {
            const QString base = QFileInfo(file).completeBaseName();
            MediaParams look;
            look.setValue(fourCharCode("EXva"), 10);
            look.setSettingInfo(base.section(QStringLiteral("__"), 1), base.section(QStringLiteral("__"), 0, 0),
                                QString());
            ASSERT_TRUE(look.saveToFile(file, QStringLiteral("Lumivane")));
        }
        ASSERT_TRUE(folder.isValid());
        ASSERT_EQ(QProcess::execute("convert", { "-size", "120x80", "xc:#707070", folder.filePath("dock.jpg") }), 0);
        model.appendMediaItem(scannedJpegItem(folder.path(), "dock.jpg", QSize(120, 80)));
        // A place in the lower left group kept from an earlier window.
        SharedSettings().setValue(QStringLiteral("PanelGroup-MainWindowLeftBottom/scrollPosition"), 1);
        window.setMediaItemsModel(&model);
        window.setBackgroundWork({});
        window.Init();
        window.resize(1200, 700);
        window.show();
        QApplication::setActiveWindow(&window);
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
        model.selectionModel()->setCurrentIndex(model.index(0, 0), QItemSelectionModel::ClearAndSelect);
    }

    void TearDown() override
    {
        window.close();
        for (const QString& file : presetFiles())
            QFile::remove(file);
    }

    static QStringList presetFiles()
    {
        const QString user = SettingsManager::defaultUserSettingsFolder();
        QStringList files;
        for (int i = 0; i < 15; ++i) {
            files << user + QStringLiteral("/Coast__Coast %1.r1o").arg(i, 2, 10, QLatin1Char('0'));
            files << user + QStringLiteral("/Dunes__Dunes %1.r1o").arg(i, 2, 10, QLatin1Char('0'));
        }
        return files;
    }

    // Where a preset's tile lies in the view of its panel group.
    QRect placeInGroup(SettingThumbnail* thumb) const
    {
        SettingsView* view = window.presetBrowser()->view();
        QWidget* shown = window.presetBrowserPanel()->panelGroup()->scrollArea()->viewport();
        const QRect inView = view->mapFromScene(thumb->sceneBoundingRect()).boundingRect();
        return QRect(view->viewport()->mapTo(shown, inView.topLeft()), inView.size());
    }
    // The group's contents may grow to hold the tile a few layout passes
    // after it was chosen.
    ::testing::AssertionResult comesIntoView(SettingThumbnail* thumb) const
    {
        QScrollArea* area = window.presetBrowserPanel()->panelGroup()->scrollArea();
        const int shown = area->viewport()->height();
        if (QTest::qWaitFor([&] { return placeInGroup(thumb).bottom() <= shown; }, 5000) && placeInGroup(thumb).top() >= 0)
            return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << "the tile lies at " << placeInGroup(thumb).top() << ".."
                                             << placeInGroup(thumb).bottom() << " of a view " << shown
                                             << " high, the range ends at " << area->verticalScrollBar()->maximum();
    }

    QTemporaryDir folder;
    SimpleMediaItemsModel model;
    LumivaneWindow window{ nullptr, nullptr };
};

TEST_F(LumivaneWindowPresetsPanel, TheBrowserGoesSoloWithItsPanelGroupAndAChosenPresetIsScrolledIntoView)
{
    ControlPanel* panel = window.presetBrowserPanel();
    SettingsWidget* browser = window.presetBrowser();
    ASSERT_TRUE(panel && browser);
    PanelGroup* group = panel->panelGroup();
    ASSERT_NE(group, nullptr);
    SettingsScene* scene = browser->scene();
    // The panel joined its group at the layout: the scene follows the
    // group's own checkable action.
    EXPECT_EQ(scene->soloModeAction(), group->groupAction());

    SettingsManager* library = window.presets()->settingsLibrary();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !library->isVerifying(); }, 20000));
    ASSERT_TRUE(QTest::qWaitFor([&] { return scene->settingKeys().size() >= 30; }, 10000));
    CategoryObject* coast = scene->category(QStringLiteral("Coast"));
    CategoryObject* dunes = scene->category(QStringLiteral("Dunes"));
    ASSERT_TRUE(coast && dunes);
    coast->setExpanded(true);
    dunes->setExpanded(true);
    // Solo mode switched on from the group: only the first open category
    // stays open.
    group->groupAction()->trigger();
    ASSERT_TRUE(group->groupAction()->isChecked());
    EXPECT_NE(coast->isExpanded(), dunes->isExpanded());
    group->groupAction()->trigger();
    coast->setExpanded(true);
    dunes->setExpanded(true);

    panel->setExpanded(true, false);
    QScrollBar* bar = group->scrollArea()->verticalScrollBar();
    ASSERT_TRUE(QTest::qWaitFor([&] { return bar->maximum() > 0; }, 5000)) << "the browser fits its group";
    bar->setValue(0);
    QCoreApplication::processEvents();

    // "," from no choice goes to the last preset, far below the view.
    QTest::keyClick(&window, Qt::Key_Comma);
    const QString last = scene->selectedKey();
    ASSERT_FALSE(last.isEmpty());
    SettingThumbnail* thumb = scene->thumbnail(last);
    ASSERT_NE(thumb, nullptr);
    ASSERT_TRUE(QTest::qWaitFor([&] { return bar->value() > 0; }, 3000)) << "the group did not scroll";
    // The chosen preset comes to lie within the group's view, and stays
    // there: not even the position stored by an earlier window moves it.
    EXPECT_TRUE(comesIntoView(thumb));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !group->isRestoringScroll(); }, 3000));
    QCoreApplication::processEvents();
    EXPECT_GE(placeInGroup(thumb).top(), 0);
    EXPECT_LE(placeInGroup(thumb).bottom(), group->scrollArea()->viewport()->height());
    UiGrab::of(*group, "scrolled");
}

// The category of a preset chosen from the keyboard opens, and the group's
// contents grow to hold it only a few layout passes later: the group still
// scrolls as far as the preset.
TEST_F(LumivaneWindowPresetsPanel, APresetChosenInAClosedCategoryIsScrolledIntoViewAsTheGroupGrows)
{
    SettingsWidget* browser = window.presetBrowser();
    ASSERT_TRUE(browser);
    PanelGroup* group = window.presetBrowserPanel()->panelGroup();
    ASSERT_NE(group, nullptr);
    SettingsScene* scene = browser->scene();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !window.presets()->settingsLibrary()->isVerifying(); }, 20000));
    ASSERT_TRUE(QTest::qWaitFor([&] { return scene->settingKeys().size() >= 30; }, 10000));
    // Only the first category open.
    const QStringList categories = scene->categoryNames();
    ASSERT_GE(categories.size(), 2);
    for (const QString& name : categories)
        scene->category(name)->setExpanded(name == categories.first());
    window.presetBrowserPanel()->setExpanded(true, false);
    QScrollBar* bar = group->scrollArea()->verticalScrollBar();
    ASSERT_TRUE(QTest::qWaitFor([&] { return bar->maximum() > 0 && !group->isRestoringScroll(); }, 5000));
    bar->setValue(0);

    // "," from no choice: the last preset, in a closed category, which opens.
    QTest::keyClick(&window, Qt::Key_Comma);
    SettingThumbnail* thumb = scene->thumbnail(scene->selectedKey());
    ASSERT_NE(thumb, nullptr);
    EXPECT_TRUE(thumb->isVisible());
    EXPECT_TRUE(comesIntoView(thumb));
}

// In the left dock's lower group. A click on the header closes the panel and
// its header's tools go with the contents; another opens both. The panel's
// command is listed with the others and holds no key, not even an empty one.
TEST_F(LumivaneWindowPresetsPanel, ThePanelSitsLowInTheLeftDockShowsItsToolsWhileOpenAndHasNoKey)
{
    ControlPanel* panel = window.presetBrowserPanel();
    SettingsWidget* browser = window.presetBrowser();
    ASSERT_TRUE(panel && browser);
    QWidget* lowerLeft = window.panelMaster()->panelContainer(DockBottomLeft);
    ASSERT_TRUE(lowerLeft);
    EXPECT_TRUE(lowerLeft->isAncestorOf(panel));

    panel->setExpanded(true, false);
    QWidget* tools = browser->toolbarWidget();
    ASSERT_EQ(panel->controlBarWidget(), tools);
    ASSERT_TRUE(QTest::qWaitFor([&] { return panel->isVisible(); }, 3000));
    EXPECT_TRUE(tools->isVisible());
    // The style button sits in the bar, beside the other tools.
    EXPECT_TRUE(tools->isAncestorOf(browser->styleRotator()));
    EXPECT_TRUE(browser->styleRotator()->isVisible());
    UiGrab::of(*panel, "bar");
    QTest::mouseClick(panel->expanderButton(), Qt::LeftButton);
    EXPECT_FALSE(panel->isExpanded());
    EXPECT_FALSE(tools->isVisibleTo(panel));
    QTest::mouseClick(panel->expanderButton(), Qt::LeftButton);
    EXPECT_TRUE(panel->isExpanded());
    EXPECT_TRUE(tools->isVisibleTo(panel));

    QAction* go = panel->shortcutAction();
    ASSERT_TRUE(go);
    const QString identifier = go->property("identifier").toString();
    EXPECT_EQ(ShortcutManager::instance()->actionForIdentifier(identifier), go);
    EXPECT_TRUE(go->shortcuts().isEmpty());
    EXPECT_TRUE(ShortcutManager::instance()->defaultShortcuts(identifier).isEmpty());
}

// The window's save step stores the browser's open categories with the rest
// of its state.
TEST_F(LumivaneWindowPresetsPanel, TheWindowsSaveStoresTheBrowsersOpenCategories)
{
    SettingsScene* scene = window.presetBrowser() ? window.presetBrowser()->scene() : nullptr;
    ASSERT_TRUE(scene);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !window.presets()->settingsLibrary()->isVerifying(); }, 20000));
    ASSERT_TRUE(QTest::qWaitFor([&] { return scene->category(QStringLiteral("Dunes")); }, 10000));
    ASSERT_TRUE(scene->category(QStringLiteral("Coast")));
    scene->category(QStringLiteral("Coast"))->setExpanded(false);
    scene->category(QStringLiteral("Dunes"))->setExpanded(true);
    // Whatever was stored before, another window's for one.
    const QString key = QStringLiteral("SettingsScene/expandedCategories");
    SharedSettings().setValue(key, QStringList{ QStringLiteral("Coast") });
    window.SaveSettings(false);
    const QStringList stored = SharedSettings().value(key).toStringList();
    EXPECT_TRUE(stored.contains(QStringLiteral("Dunes")));
    EXPECT_FALSE(stored.contains(QStringLiteral("Coast")));
}

} // namespace
