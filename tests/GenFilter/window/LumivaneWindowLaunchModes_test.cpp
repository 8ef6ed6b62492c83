// The assembled window in each launch: its menus, commands and main
// buttons, and the commands driven by their keys.
#include "ActionCatalogue.h"
#include "AutoManager.h"
#include "Banner.h"
#include "BannerWidget.h"
#include "ControlPanel.h"
#include "DockTypes.h"
#include "FoldersPanel.h"
#include "BaseGraphicsApplication.h"
#include "LvMessageBox.h"
#include "EditParameterTable.h"
#include "CenterGrid.h"
#include "ConsoleLines.h"
#include "Dock.h"
#include "DockMaster.h"
#include "FilmstripDock.h"
#include "FilterSortDock.h"
#include "IHostAdapter.h"
#include "MetadataEditBar.h"
#include "LaunchModeHost.h"
#include "LumivaneWindow.h"
#include "MetadataPanel.h"
#include "PanelGroup.h"
#include "PanelMaster.h"
#include "LiteMediaItemsModel.h"
#include "MainButtonBar.h"
#include "MainWidget.h"
#include "ThumbnailControlMaster.h"
#include "PreferencePanes.h"
#include "Preferences.h"
#include "UiGrab.h"
#include "WhenModal.h"
#include "MediaItemsModel.h"
#include "SharedSettings.h"
#include "PrintManager.h"
#include "ShortcutManager.h"
#include "SimpleMediaItemsModel.h"
#include "TestItems.h"
#include "ThumbnailGroupView.h"
#include "WindowMenus.h"
#include "WorkspacePresetManager.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QMimeData>
#include <QDragEnterEvent>
#include <QMenuBar>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <gtest/gtest.h>

#include <memory>

namespace {

std::unique_ptr<LaunchModeHost> hostFor(int mode)
{
    // No host at all is a standalone launch too; a host makes it explicit.
    return std::make_unique<LaunchModeHost>(mode);
}

QStringList laidOutButtons(MainButtonBar* bar)
{
    QStringList names;
    for (QObject* child : bar->children())
        if (auto* widget = qobject_cast<QWidget*>(child))
            names << widget->objectName();
    return names;
}

// The window configuration's entries around the workspaces and the
// application's tracker where it has one, in every launch; the dock
// toggles are keys, not entries.
QStringList windowMenuFor(int)
{
    QStringList entries = { "Full Screen", "Show Secondary Display", "Full Screen Secondary Display", "Workspace >",
                            "-", "Full Screen Preview" };
    if (BaseGraphicsApplication::app() && BaseGraphicsApplication::app()->backgroundActivityAction())
        entries << BaseGraphicsApplication::app()->backgroundActivityAction()->text();
    return entries;
}

struct ModeCase
{
    int mode;
    QStringList menus;
    QStringList file;
    QStringList edit;
    QStringList buttons;
    QString okText;
    QString okToolTip;
    QString cancelToolTip;
    bool okDefault;
    bool metadataAvailable;
    bool foldersAvailable;
};

// The tables of the window's Parts, narrowed to the commands whose
// components exist.
const QStringList kEditCommon = { "Undo", "Redo", "-", "Reset", "Reset Rendering Only", "Save Current Preset..." };
const QStringList kPresetEntries = { "Audition Presets", "Toggle Layout" };
const QStringList kSelection = { "Select All", "Deselect All", "Deselect All Others", "Invert Selection" };
const QStringList kPaste = { "Copy All Settings", "Paste Settings", "Paste Settings from Previous" };
const QString kLongCancel = "Cancels the filter and closes the preview window. All previous work will be lost.";
// "Preferences..." ends the Edit menu in every launch.
const QStringList kPreferences = { "Preferences..." };
// The automatic adjustments' two entries, right after the transforms, in
// every launch.
const QStringList kAuto = { "Auto Enhance", "Apply All Auto Enhancements" };

// The File menu's Open Folder where the catalog program opens folders, its
// quick export by profile; the folder view's entries where
// the catalog program has its Folders panel; Print over the selection.
const QStringList kQuickExport = { "Export", "Quick Export...", "Quick Export >" };
const QStringList kFolderEntries = { "Bookmark a Folder/Drive", "New Collection...", "New Smart Collection...",
                                     "New Smart Collection From File List..." };
const QStringList kPrintAndQuit = { "-", "Print...", "Quit" };
// The catalog program's capture times; the export parts' editors of every
// launch with files.
const QStringList kCaptureTimes = { "Adjust Capture Time...", "Revert Capture Time to Original" };
const QStringList kEditors = { "Watermarks...", "Sequence..." };

const ModeCase kModes[] = {
    { IHostAdapter::Standalone,
      { "File", "Edit", "Window", "Help" },
      QStringList{ "Open Folder...", "-" } + kQuickExport + QStringList{ "Copy Photos From Card", "-" } + kFolderEntries
          + kPrintAndQuit,
      kEditCommon + QStringList{ "-" } + kSelection
          + QStringList{ "Select Matching >", "Add to Quick Collection", "-", "Copy Files", "Cut Files", "Paste Files",
                         "Create Virtual Copy" }
          + kPresetEntries + QStringList{ "-", "Copy Settings..." } + kPaste + QStringList{ "-", "Transform >" } + kAuto
          + kCaptureTimes + kEditors + kPreferences,
      { "previousButton", "resetButton", "workspaceButton" },
      "Export",
      "Export changes (Ctrl+E)",
      kLongCancel,
      false,
      true,
      true },
    { IHostAdapter::ExternalEditor,
      { "File", "Edit", "Window", "Help" },
      kQuickExport + kPrintAndQuit,
      kEditCommon + QStringList{ "-" } + kSelection + kPresetEntries + QStringList{ "-", "Copy Settings..." } + kPaste
          + QStringList{ "-", "Transform >" } + kAuto + kEditors + kPreferences,
      { "resetButton", "cancelButton", "okButton", "workspaceButton" },
      "Save",
      "Apply the filter with the current setting",
      kLongCancel,
      false,
      true,
      false },
    { IHostAdapter::PluginServer,
      { "Edit", "Window", "Help" },
      {},
      kEditCommon + kPresetEntries + kAuto + kPreferences,
      { "resetButton", "cancelButton", "okButton", "workspaceButton" },
      "Apply",
      "Applies the filter with the current setting (Enter)",
      "Cancels the filter and closes the preview window (Esc)",
      true,
      false,
      false },
};

// Readable in a failure.
std::string lines(const QStringList& texts)
{
    return texts.join(" | ").toStdString();
}

TEST(LumivaneWindowLaunchModes, EachLaunchHasItsMenusCommandsAndMainButtons)
{
    for (const ModeCase& c : kModes) {
        SCOPED_TRACE(c.mode);
        auto host = hostFor(c.mode);
        LumivaneWindow window(nullptr, nullptr);
        window.Init();

        EXPECT_EQ(lines(WindowMenus::menuTitles(window.menuBar())), lines(c.menus));
        EXPECT_EQ(lines(WindowMenus::entries(window.menuBar(), "File")), lines(c.file));
        EXPECT_EQ(lines(WindowMenus::entries(window.menuBar(), "Edit")), lines(c.edit));
        EXPECT_EQ(lines(WindowMenus::entries(window.menuBar(), "Window")), lines(windowMenuFor(c.mode)));
        // In the window, whatever global menu the desktop offers.
        EXPECT_FALSE(window.menuBar()->isNativeMenuBar());
        // Titles carry no mnemonic: Alt with a letter stays the commands'.
        for (QAction* menu : window.menuBar()->actions())
            EXPECT_FALSE(menu->text().contains('&')) << menu->text().toStdString();

        // The tagging commands exist only with the catalog, the grid only
        // where there is a library.
        ActionCatalogue* actions = window.actions();
        ASSERT_NE(actions, nullptr);
        EXPECT_EQ(actions->action("togglePickFlag") != nullptr, c.mode == IHostAdapter::Standalone);
        EXPECT_EQ(actions->action("toggleLeftDock") != nullptr, c.mode == IHostAdapter::Standalone);
        EXPECT_EQ(actions->action("toggleGridFit") != nullptr, c.mode != IHostAdapter::PluginServer);
        EXPECT_EQ(actions->action("quit") != nullptr, c.mode != IHostAdapter::PluginServer);
        EXPECT_NE(actions->action("undo"), nullptr);
        // Preferences is listed with the navigating commands.
        QAction* preferences = ShortcutManager::instance()->actionForWindow(QStringLiteral("preferences"), &window);
        ASSERT_NE(preferences, nullptr);
        EXPECT_EQ(preferences->property("category").toStringList(), QStringList("Navigating"));
        // The selection keys reach a plug-in's polygon tool too.
        for (const char* id : { "selectAll", "deselectAll", "deselectAllOthers", "invertSelection" })
            EXPECT_NE(actions->action(id), nullptr) << id;
        // Only the catalog program browses thumbnails; a host hands its images.
        ASSERT_NE(window.gridView(), nullptr);
        EXPECT_EQ(window.gridView()->isHidden(), c.mode != IHostAdapter::Standalone);
        // The library page and its docks exist in every launch; the page is
        // hidden where a host hands the images.
        ASSERT_NE(window.centerGrid(), nullptr);
        EXPECT_EQ(window.centerGrid()->grid(), window.gridView());
        EXPECT_EQ(window.centerGrid()->isHidden(), c.mode != IHostAdapter::Standalone);
        ASSERT_NE(window.filterSortDock(), nullptr);
        EXPECT_TRUE(window.dockMaster()->dock(DockSide::DockBottom)->isAncestorOf(window.filterSortDock()));
        // A host's plug-in window keeps the bottom dock closed; the filter
        // bar has no extension button.
        EXPECT_EQ(window.dockMaster()->isDockVisible(DockSide::DockBottom), c.mode != IHostAdapter::PluginServer);
        EXPECT_FALSE(window.dockMaster()->dock(DockSide::DockBottom)->isExtensionAvailable());
        ASSERT_NE(window.filmstripDock(), nullptr);
        // Both thumbnail pages got the same services: the launch's flag, the
        // file clipboard only with the catalog, the window's preferences for
        // "Customize Controls...". The preview follows the strip and offers
        // the arrangement's full screen.
        for (ThumbnailControlMaster* master :
             { window.centerGrid()->controlMaster(), window.filmstripDock()->controlMaster() }) {
            ASSERT_NE(master, nullptr);
            SCOPED_TRACE(master->name().toStdString());
            EXPECT_EQ(master->model(), window.mediaItemsModel());
            EXPECT_EQ(master->isStandalone(), c.mode == IHostAdapter::Standalone);
            EXPECT_EQ(master->copyPaster() != nullptr, c.mode == IHostAdapter::Standalone);
            EXPECT_NE(master->customizeControlsAction(), nullptr);
        }
        ASSERT_NE(window.previewArea(), nullptr);
        EXPECT_EQ(window.previewArea()->filmstripView(), window.filmstripDock()->filmstrip());
        ASSERT_NE(window.previewArea()->windowConfiguration(), nullptr);
        EXPECT_EQ(window.previewArea()->fullScreenMenuAction()->text(), QStringLiteral("Full Screen"));
        auto* editBar = window.findChild<MetadataEditBar*>(QStringLiteral("metadataEditBar"));
        ASSERT_NE(editBar, nullptr);
        EXPECT_TRUE(window.dockMaster()->dock(DockSide::DockTop)->isAncestorOf(editBar));
        // Every launch can enhance automatically, from the Basic panel too.
        ASSERT_NE(window.autoManager(), nullptr);
        EXPECT_NE(window.autoManager()->autoEnhanceAction(), nullptr);
        // The menus' keys work while another window of the program has focus.
        EXPECT_EQ(actions->action("undo")->shortcutContext(), Qt::ApplicationShortcut);

        // Printing and the cache purger in every launch; raw files convert
        // to DNG only in the catalog program, through its file operations.
        EXPECT_NE(window.printManager(), nullptr);
        EXPECT_NE(window.cachePurger(), nullptr);
        EXPECT_EQ(window.dngConversionManager() != nullptr, c.mode == IHostAdapter::Standalone);
        if (window.printManager()) {
            EXPECT_TRUE(window.QWidget::actions().contains(window.printManager()->printAction()));
        }

        // The metadata panel in every launch, at the foot of the right dock;
        // the plug-in's is never available. The catalog program's alone has
        // the keywords and collections.
        ASSERT_NE(window.metadataPanel(), nullptr);
        EXPECT_EQ(window.metadataPanel()->isAvailable(), c.metadataAvailable);
        EXPECT_EQ(window.metadataPanel()->isStandalone(), c.mode == IHostAdapter::Standalone);
        EXPECT_EQ(window.keywordManager() != nullptr, c.mode == IHostAdapter::Standalone);
        EXPECT_EQ(window.panelMaster()->panel(QStringLiteral("MetadataPanel")), window.metadataPanel());
        EXPECT_TRUE(window.panelMaster()->panelIdentifiers(DockBottomRight, true).contains("MetadataPanel"));
        EXPECT_FALSE(window.panelMaster()->panelIdentifiers(DockTopLeft, true).contains("MetadataPanel"));
        // The Folders panel holds its place at the top of the left dock in
        // every launch; only the catalog program's is available.
        ControlPanel* folders = window.panelMaster()->panel(QStringLiteral("Folders"));
        ASSERT_NE(folders, nullptr);
        EXPECT_EQ(folders->isAvailable(), c.foldersAvailable);
        EXPECT_TRUE(window.panelMaster()->panelIdentifiers(DockTopLeft, true).contains("Folders"));
        EXPECT_EQ(static_cast<ControlPanel*>(window.foldersPanel()) == folders, c.foldersAvailable);
        // The menus' own commands: their keys, the launches they exist in,
        // and the roles that keep them in the Edit menu.
        const bool files = c.mode != IHostAdapter::PluginServer;
        const bool standalone = c.mode == IHostAdapter::Standalone;
        ASSERT_EQ(actions->action("copySettings") != nullptr, files);
        EXPECT_EQ(actions->action("adjustCaptureTime") != nullptr, standalone);
        EXPECT_EQ(actions->action("revertCaptureTime") != nullptr, standalone);
        if (files) {
            EXPECT_EQ(actions->action("copySettings")->shortcut(), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_C));
            EXPECT_EQ(actions->action("copySettings")->menuRole(), QAction::NoRole);
            EXPECT_EQ(actions->action("pasteSettings")->menuRole(), QAction::NoRole);
            // No image is current: nothing to copy from or paste onto.
            for (const char* name : { "copySettings", "copyAllSettings", "pasteSettings", "pasteSettingsFromPrevious" })
                EXPECT_FALSE(actions->action(name)->isEnabled()) << name;
        }
        if (standalone) {
            EXPECT_EQ(actions->action("adjustCaptureTime")->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_T));
            EXPECT_TRUE(actions->action("revertCaptureTime")->shortcut().isEmpty());
            ASSERT_NE(window.selectMatchingMenu(), nullptr);
            EXPECT_EQ(window.selectMatchingMenu()->menuAction()->menuRole(), QAction::NoRole);
        }

        MainButtonBar* buttons = window.mainButtons();
        ASSERT_NE(buttons, nullptr);
        EXPECT_EQ(buttons->objectName(), "bottomRightWidget");
        // In the footer of the right dock's upper panel group.
        PanelGroup* rightTop = window.panelMaster()->group(DockTopRight);
        ASSERT_NE(rightTop, nullptr);
        EXPECT_EQ(buttons->parentWidget(), rightTop->footer());
        EXPECT_EQ(laidOutButtons(buttons), c.buttons);
        EXPECT_EQ(buttons->okButton()->text(), c.okText);
        EXPECT_EQ(buttons->okButton()->toolTip(), c.okToolTip);
        EXPECT_EQ(buttons->cancelButton()->toolTip(), c.cancelToolTip);
        EXPECT_EQ(buttons->okButton()->isDefault(), c.okDefault);
        // Wide enough for the widest push button (plus 4) once per push
        // button laid out, plus 58.
        const int pushButtons = c.buttons.size() - 1;
        int widest = 0;
        for (QPushButton* button : buttons->findChildren<QPushButton*>())
            widest = std::max(widest, button->sizeHint().width());
        EXPECT_EQ((buttons->minimumWidth() - 58) % pushButtons, 0);
        EXPECT_GE((buttons->minimumWidth() - 58) / pushButtons, widest);
    }
}

TEST(LumivaneWindowLaunchModes, TheExternalEditorsOkTellsOfTheBatchWhenItemsAreSelected)
{
    auto host = hostFor(IHostAdapter::ExternalEditor);
    SimpleMediaItemsModel model;
    model.appendMediaItem(makeItem("/ee/", "a.jpg"));
    model.selectionModel()->setCurrentIndex(model.index(0, 0), QItemSelectionModel::ClearAndSelect);
    LumivaneWindow window(nullptr, nullptr);
    window.setMediaItemsModel(&model);
    window.Init();
    EXPECT_EQ(window.mediaItemsModel(), &model);
    EXPECT_EQ(window.mainButtons()->okButton()->toolTip(),
              "Finish the batch session. The current setting will be applied to any unmodified images in the batch "
              "list.");
}

// A host's images: the first one is selected, alone and current, once it
// can be (an item still being read cannot), and shown in the preview; later
// arrivals leave the choice alone. The catalog program selects nothing so.
TEST(LumivaneWindowLaunchModes, TheFirstHandedImageIsSelectedOnceItCanBeAndShown)
{
    {
        auto host = hostFor(IHostAdapter::Standalone);
        LumivaneWindow window(nullptr, nullptr);
        window.Init();
        EXPECT_FALSE(window.selectFirstPending());
    }
    for (int mode : { int(IHostAdapter::ExternalEditor), int(IHostAdapter::PluginServer) }) {
        SCOPED_TRACE(mode);
        auto host = hostFor(mode);
        LumivaneWindow window(nullptr, nullptr);
        window.Init();
        auto* model = qobject_cast<LiteMediaItemsModel*>(window.mediaItemsModel());
        ASSERT_NE(model, nullptr);
        QItemSelectionModel* selection = model->selectionModel();

        auto first = makeItem("/host/", "first.jpg");
        first->setFilled(false);
        model->appendMediaItem(first);
        QCoreApplication::processEvents();
        EXPECT_FALSE(selection->currentIndex().isValid());

        first->setFilled(true);
        const QModelIndex row = model->index(0, 0);
        emit model->dataChanged(row, row, { MediaItemsModel::ItemFilledRole });
        auto second = makeItem("/host/", "second.jpg");
        second->setFilled(true);
        model->appendMediaItem(second);
        QCoreApplication::processEvents();
        EXPECT_EQ(selection->currentIndex(), row);
        EXPECT_EQ(selection->selectedIndexes(), QModelIndexList{ row });
        EXPECT_EQ(window.centralPage(), int(FilterWindow::PreviewPage));
        EXPECT_FALSE(window.selectFirstPending());

        // Chosen once: the user's choice stays when more arrive.
        selection->setCurrentIndex(model->index(1, 0), QItemSelectionModel::ClearAndSelect);
        auto third = makeItem("/host/", "third.jpg");
        third->setFilled(true);
        model->appendMediaItem(third);
        QCoreApplication::processEvents();
        EXPECT_EQ(selection->currentIndex(), model->index(1, 0));
    }
}

TEST(LumivaneWindowLaunchModes, TheButtonsToolTipsFollowARebindingOfTheirCommands)
{
    LumivaneWindow window(nullptr, nullptr);
    window.Init();
    MainButtonBar* buttons = window.mainButtons();
    EXPECT_EQ(buttons->resetButton()->toolTip(), "Reset controls to their default values (Ctrl+R)");
    EXPECT_EQ(buttons->previousButton()->toolTip(), "Paste Settings from Previous (/)");
    window.actions()->action("reset")->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_B));
    window.actions()->action("pasteSettingsFromPrevious")->setShortcut(QKeySequence(Qt::Key_Backslash));
    EXPECT_EQ(buttons->resetButton()->toolTip(), "Reset controls to their default values (Ctrl+B)");
    EXPECT_EQ(buttons->previousButton()->toolTip(), "Paste Settings from Previous (\\)");
    // A command without a key is named without empty brackets.
    window.actions()->action("pasteSettingsFromPrevious")->setShortcut(QKeySequence());
    EXPECT_EQ(buttons->previousButton()->toolTip(), "Paste Settings from Previous");
    EXPECT_EQ(MainButtonBar::okToolTip(IHostAdapter::Standalone, false, QString()), "Export changes");
    // The edit bar's thumbnail-size buttons name their keys, as rebound.
    auto* bar = window.findChild<MetadataEditBar*>(QStringLiteral("metadataEditBar"));
    ASSERT_NE(bar, nullptr);
    auto* smaller = bar->findChild<QToolButton*>(QStringLiteral("increaseColumnsButton"));
    auto* larger = bar->findChild<QToolButton*>(QStringLiteral("decreaseColumnsButton"));
    ASSERT_TRUE(smaller && larger);
    EXPECT_EQ(smaller->toolTip(), "Make Thumbnails Smaller (Ctrl+Down)");
    EXPECT_EQ(larger->toolTip(), "Make Thumbnails Larger (Ctrl+Up)");
    ShortcutManager::instance()->actionForWindow(QStringLiteral("thumbnailsLarger"), &window)->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_L));
    EXPECT_EQ(larger->toolTip(), "Make Thumbnails Larger (Ctrl+L)");
}

TEST(LumivaneWindowLaunchModes, TheWorkspaceMenuListsEachWorkspaceOnceHoweverOftenItOpens)
{
    LumivaneWindow window(nullptr, nullptr);
    window.Init();
    QMenu* menu = window.mainButtons()->workspaceMenu();
    QStringList first;
    for (int opening = 0; opening < 2; ++opening) {
        emit menu->aboutToShow();
        QStringList texts;
        for (QAction* action : menu->actions())
            texts << (action->isSeparator() ? QStringLiteral("-") : action->text());
        if (opening == 0)
            first = texts;
        else
            EXPECT_EQ(texts, first);
    }
    EXPECT_TRUE(first.endsWith("Customize Workspaces...")) << first.join(", ").toStdString();
    EXPECT_TRUE(first.contains(window.workspacePresetManager()->previousAction()->text()));
}

// Keys pressed in the window reach the tagging commands of the selection.
class LumivaneWindowTagging : public ::testing::Test
{
protected:
    void SetUp() override
    {
        for (const char* name : { "1.jpg", "2.jpg", "3.jpg" }) {
            auto item = makeItem("/tag/", QLatin1String(name));
            item->setFilled(true);
            model.appendMediaItem(item);
        }
        window.setMediaItemsModel(&model);
        window.setBackgroundWork({});
        window.Init();
        window.show();
        QApplication::setActiveWindow(&window);
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
        model.selectionModel()->setCurrentIndex(model.index(0, 0), QItemSelectionModel::ClearAndSelect);
        model.selectionModel()->select(model.index(1, 0), QItemSelectionModel::Select);
    }

    int rating(int row) const { return model.data(model.index(row, 0), MediaItemsModel::StarRatingRole).toInt(); }
    int flag(int row) const { return model.data(model.index(row, 0), MediaItemsModel::PickFlagRole).toInt(); }

    SimpleMediaItemsModel model;
    LumivaneWindow window{ nullptr, nullptr };
};

TEST_F(LumivaneWindowTagging, RatingKeysAndStepsKeepRatingsWithinZeroToFive)
{
    // "3" rates the whole selection.
    QTest::keyClick(&window, Qt::Key_3);
    EXPECT_EQ(rating(0), 3);
    EXPECT_EQ(rating(1), 3);
    EXPECT_EQ(rating(2), 0);
    // A step starts from the current item's rating: 2 + 1 for everyone.
    model.selectionModel()->setCurrentIndex(model.index(0, 0), QItemSelectionModel::Current);
    QTest::keyClick(&window, Qt::Key_2);
    window.actions()->action("increaseRating")->trigger();
    EXPECT_EQ(rating(0), 3);
    EXPECT_EQ(rating(1), 3);
    // At 5 an increase, at 0 a decrease changes nothing.
    QTest::keyClick(&window, Qt::Key_5);
    window.actions()->action("increaseRating")->trigger();
    EXPECT_EQ(rating(0), 5);
    QTest::keyClick(&window, Qt::Key_0);
    window.actions()->action("decreaseRating")->trigger();
    EXPECT_EQ(rating(0), 0);
    EXPECT_EQ(rating(1), 0);
}

TEST_F(LumivaneWindowTagging, FlagAndNextFlagsTheSelectionThenStepsOn)
{
    // Plus flags a pick and makes the next item current.
    QTest::keyClick(&window, Qt::Key_Plus);
    EXPECT_EQ(flag(0), 1);
    EXPECT_EQ(flag(1), 1);
    EXPECT_EQ(model.selectionModel()->currentIndex().row(), 1);
    // Its second key carries the keypad modifier.
    EXPECT_TRUE(window.actions()->action("flagRejectAndNext")->shortcuts().contains(
        QKeySequence(Qt::SHIFT | Qt::KeypadModifier | Qt::Key_Minus)));
    EXPECT_EQ(window.actions()->action("togglePickFlag")->shortcuts(),
              (QList<QKeySequence>{ QKeySequence(Qt::Key_Equal), QKeySequence(Qt::KeypadModifier | Qt::Key_Plus),
                                    QKeySequence(Qt::KeypadModifier | Qt::Key_Equal) }));
}

// Over the preview the step goes through the filmstrip: within a selection
// of several, which stays as it was.
TEST_F(LumivaneWindowTagging, AndNextOverThePreviewMovesWithinTheSelection)
{
    window.activatePreview();
    ASSERT_EQ(window.centralPage(), FilterWindow::PreviewPage);
    ASSERT_NE(window.filmstripDock(), nullptr);
    ASSERT_EQ(model.selectionModel()->selectedIndexes().size(), 2);
    QTest::keyClick(&window, Qt::Key_Plus);
    EXPECT_EQ(flag(0), 1);
    EXPECT_EQ(flag(1), 1);
    EXPECT_EQ(model.selectionModel()->currentIndex().row(), 1);
    EXPECT_EQ(model.selectionModel()->selectedIndexes().size(), 2);
    // The third item is not selected: the step never lands on it.
    QTest::keyClick(&window, Qt::Key_6, Qt::ShiftModifier);
    EXPECT_NE(model.selectionModel()->currentIndex().row(), 2);
    EXPECT_EQ(model.selectionModel()->selectedIndexes().size(), 2);
}

// Without a current image there is nothing to show: the preview stays shut.
TEST(LumivaneWindowPages, ThePreviewOpensOnlyOnACurrentImage)
{
    SimpleMediaItemsModel model;
    auto item = makeItem("/pages/", QStringLiteral("1.jpg"));
    item->setFilled(true);
    model.appendMediaItem(item);
    LumivaneWindow window(nullptr, nullptr);
    window.setMediaItemsModel(&model);
    window.setBackgroundWork({});
    window.Init();
    const int page = window.centralPage();
    ASSERT_NE(page, int(FilterWindow::PreviewPage));
    window.actions()->action("auditionPresets")->trigger();
    EXPECT_EQ(window.centralPage(), page);
    EXPECT_FALSE(window.previewArea()->isAuditioning());
    model.selectionModel()->setCurrentIndex(model.index(0, 0), QItemSelectionModel::ClearAndSelect);
    window.actions()->action("auditionPresets")->trigger();
    EXPECT_EQ(window.centralPage(), int(FilterWindow::PreviewPage));
    EXPECT_TRUE(window.previewArea()->isAuditioning());
    window.previewArea()->endAuditioning();
}

TEST(LumivaneWindowCommands, HelpPagesOpenOnlyWebAddressesFromTheSettings)
{
    LumivaneWindow window(nullptr, nullptr);
    QStringList opened;
    window.setUrlOpener([&opened](const QString& address) { opened << address; });
    window.Init();
    struct Case
    {
        QString stored;
        QString opened;
    };
    const QString tutorials = "https://www.lumivanesoftware.com/tutorials";
    const Case cases[] = {
        { QString(), tutorials },
        { "https://help.example.org/tutorials", "https://help.example.org/tutorials" },
        // A setting never opens a local file or runs a program.
        { "file:///etc/passwd", tutorials },
        { "/usr/bin/xterm", tutorials },
        { "javascript:alert(1)", tutorials },
    };
    for (const Case& c : cases) {
        SharedSettings().setValue("Help/tutorials", c.stored);
        opened.clear();
        window.actions()->action("tutorials")->trigger();
        EXPECT_EQ(opened, QStringList{ c.opened }) << c.stored.toStdString();
    }
    SharedSettings().remove("Help/tutorials");
}

// "What's New..." answers the banner's invitation and opens the pages.
// "Check for Updates" is there only with an update service to ask, or in a
// pre-release, whose tester it sends to the download page.
TEST(LumivaneWindowCommands, TheHelpMenuShowsWhatsNewAndChecksForUpdatesSayingWhenNobodyAnswers)
{
    auto helpEntry = [](LumivaneWindow& window, const QString& text) -> QAction* {
        for (QAction* menu : window.menuBar()->actions())
            if (menu->menu() && menu->text() == "Help")
                for (QAction* action : menu->menu()->actions())
                    if (action->text() == text)
                        return action;
        return nullptr;
    };
    QStringList opened;
    SharedSettings().remove("Updater/host");
    {
        LumivaneWindow window(nullptr, nullptr);
        window.setUrlOpener([&opened](const QString& address) { opened << address; });
        window.Init();
        EXPECT_EQ(WindowMenus::entries(window.menuBar(), "Help"),
                  QStringList({ "What's New...", "Tutorials", "Manual", "Keyboard Shortcuts", "Support >",
                                "Check for Updates", "About Lumivane..." }));
        Banner* invitation = window.bannerWidget()->banner("whatsNewBanner");
        ASSERT_NE(invitation, nullptr);
        invitation->setBannerShown(true);
        QString dialogShown;
        QTimer::singleShot(0, [&] {
            if (!QTest::qWaitFor([] { return QApplication::activeModalWidget() != nullptr; }, 5000))
                return;
            if (QWidget* modal = QApplication::activeModalWidget()) {
                dialogShown = QString::fromLatin1(modal->metaObject()->className());
                // The start-up checks may run while the dialog is open.
                window.CheckStartupItems();
                modal->close();
            }
        });
        helpEntry(window, "What's New...")->trigger();
        EXPECT_EQ(dialogShown, "WhatsNewDialog");
        EXPECT_FALSE(invitation->bannerShown());
    }

    QStringList told;
    LvMessageBox::setAnswerer([&](LvMessageBox& box) {
        told << box.text();
        box.done(QMessageBox::Ok);
    });
    // Checks in a window of its own, made for the settings of the moment.
    auto checkForUpdates = [&] {
        LumivaneWindow window(nullptr, nullptr);
        window.setUrlOpener([&opened](const QString& address) { opened << address; });
        window.Init();
        QAction* check = helpEntry(window, "Check for Updates");
        if (!check)
            return false;
        check->trigger();
        return QTest::qWaitFor([&] { return !told.isEmpty() || !opened.isEmpty(); }, 10000);
    };
    // No service set up: the check the user asked for says so.
    EXPECT_TRUE(checkForUpdates());
    EXPECT_EQ(told, QStringList("No update service is set up."));
    told.clear();
    // A service that does not answer: said too.
    SharedSettings().setValue("Updater/host", "127.0.0.1:1");
    EXPECT_TRUE(checkForUpdates());
    EXPECT_EQ(told.size(), 1);
    EXPECT_TRUE(opened.isEmpty());
    SharedSettings().remove("Updater/host");

    BaseGraphicsApplication::app()->setVersionSuffix("b2");
    EXPECT_TRUE(checkForUpdates());
    BaseGraphicsApplication::app()->setVersionSuffix(QString());
    LvMessageBox::setAnswerer({});
    EXPECT_EQ(opened, QStringList{ "https://www.lumivane.com/safelinks/lumivane-x7/download/" });
    EXPECT_EQ(told.size(), 1);
}

// With no web browser (the desktop's opener says so and fails), Help >
// Keyboard Shortcuts says why and shows Preferences > Shortcuts, and another
// page's failure is told with the opener's reason.
TEST(LumivaneWindowCommands, AHelpPageThatCannotBeOpenedIsToldAndKeyboardShortcutsShowTheProgramsOwnList)
{
    QTemporaryDir tools;
    {
        QFile opener(tools.filePath(QStringLiteral("xdg-open")));
        ASSERT_TRUE(opener.open(QIODevice::WriteOnly));
        opener.write("#!/bin/sh\necho \"xdg-open: no method available for opening '$1'\" >&2\nexit 3\n");
        opener.close();
        opener.setPermissions(opener.permissions() | QFileDevice::ExeOwner);
    }
    const QByteArray path = qgetenv("PATH");
    qputenv("PATH", QFile::encodeName(tools.path()) + ':' + path);
    LumivaneWindow window(nullptr, nullptr);
    window.Init();
    QAction* help = nullptr;
    for (QAction* menu : window.menuBar()->actions())
        if (menu->menu() && menu->text() == "Help")
            help = menu;
    ASSERT_NE(help, nullptr);
    auto entry = [help](const QString& text) -> QAction* {
        for (QAction* action : help->menu()->actions())
            if (action->text() == text)
                return action;
        return nullptr;
    };
    QStringList told;
    LvMessageBox::setAnswerer([&](LvMessageBox& box) {
        told << box.text();
        box.done(QMessageBox::Ok);
    });
    QString pane;
    whenModal<Preferences>([&pane](Preferences* preferences) {
        pane = preferences->currentPane();
        UiGrab::of(*preferences, QStringLiteral("shortcuts"));
        preferences->reject();
    });
    entry("Keyboard Shortcuts")->trigger();
    EXPECT_TRUE(QTest::qWaitFor([&] { return !pane.isEmpty(); }, 30000));
    EXPECT_EQ(pane, "Shortcuts");
    ASSERT_EQ(told.size(), 1);
    EXPECT_TRUE(told.first().contains("no method available")) << told.first().toStdString();
    EXPECT_TRUE(told.first().contains("Preferences > Shortcuts")) << told.first().toStdString();

    entry("Manual")->trigger();
    EXPECT_TRUE(QTest::qWaitFor([&] { return told.size() == 2; }, 30000));
    ASSERT_EQ(told.size(), 2);
    EXPECT_TRUE(told.last().contains("could not be opened")) << told.last().toStdString();
    EXPECT_TRUE(told.last().contains("no method available")) << told.last().toStdString();
    LvMessageBox::setAnswerer({});
    qputenv("PATH", path);
}

TEST(LumivaneWindowCommands, ACommandWhoseIdentifierIsTakenHasNoActionAndTheOthersStay)
{
    QObject owner;
    QAction* taken = ShortcutManager::instance()->addAction("undo", "Someone else's undo", QList<QKeySequence>(),
                                                                new QAction(&owner));
    ASSERT_NE(taken, nullptr);
    QObject parent;
    ActionCatalogue catalogue(ActionCatalogue::Context(), &parent);
    ConsoleLines console;
    catalogue.registerActions(IHostAdapter::Standalone);
    // Said once, so a clash between two components is found.
    EXPECT_EQ(console.count("the command \"undo\" has no action: its identifier is taken"), 1)
        << console.text().toStdString();
    EXPECT_EQ(catalogue.action("undo"), nullptr);
    EXPECT_NE(catalogue.action("redo"), nullptr);
    EXPECT_FALSE(catalogue.identifiers().contains("undo"));
    EXPECT_EQ(ShortcutManager::instance()->actionForIdentifier("undo"), taken);
}

// Drags onto the window: local files of a standalone launch are taken (as
// links), remote addresses, the program's own item drags and other launches
// are not.
TEST(LumivaneWindowDrops, OnlyLocalFilesOfTheCatalogProgramAreTakenAsAFileDrop)
{
    struct Case
    {
        int mode;
        QList<QUrl> urls;
        QByteArray ownType;
        bool taken;
    };
    const QUrl local = QUrl::fromLocalFile("/photos/a.jpg");
    const Case cases[] = {
        { IHostAdapter::Standalone, { local }, {}, true },
        { IHostAdapter::Standalone, { QUrl("https://example.org/a.jpg") }, {}, false },
        { IHostAdapter::Standalone, { local }, "selectedImages", false },
        // Whoever sends the type, the drag is not taken for files.
        { IHostAdapter::Standalone, { local }, "anything", false },
        { IHostAdapter::ExternalEditor, { local }, {}, false },
        { IHostAdapter::PluginServer, { local }, {}, false },
    };
    for (const Case& c : cases) {
        auto host = hostFor(c.mode);
        LumivaneWindow window(nullptr, nullptr);
        QMimeData data;
        data.setUrls(c.urls);
        if (!c.ownType.isEmpty())
            data.setData("x-lumivane/type", c.ownType);
        QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction | Qt::LinkAction, &data, Qt::LeftButton, Qt::NoModifier);
        enter.ignore();
        QApplication::sendEvent(&window, &enter);
        EXPECT_EQ(enter.isAccepted(), c.taken) << c.mode << " " << c.ownType.constData();
        if (c.taken) {
            EXPECT_EQ(enter.dropAction(), Qt::LinkAction);
        }
        QDragMoveEvent move(QPoint(12, 12), Qt::CopyAction | Qt::LinkAction, &data, Qt::LeftButton, Qt::NoModifier);
        move.ignore();
        QApplication::sendEvent(&window, &move);
        EXPECT_EQ(move.isAccepted(), c.taken) << c.mode;
    }
}

TEST(LumivaneWindowLaunchModes, EachLaunchRegistersItsPreferencePanes)
{
    const QStringList all = { "General", "Performance",    "Workspaces",     "Controls",
                              "External Editors", "Export", "Shortcuts",     "Video",
                              "Paste Previous", "Camera Presets", "GPU", "DNG", "Preview" };
    EXPECT_EQ(PreferencePanes::identifiers(IHostAdapter::Standalone, true), all);
    QStringList external = all;
    external.removeOne("DNG");
    EXPECT_EQ(PreferencePanes::identifiers(IHostAdapter::ExternalEditor, false), external);
    EXPECT_EQ(PreferencePanes::identifiers(IHostAdapter::PluginServer, false),
              QStringList({ "General", "Performance", "Workspaces", "Shortcuts", "Camera Presets", "GPU", "Preview" }));
    // The DNG pane follows the host's word on standalone, not the mode.
    EXPECT_TRUE(PreferencePanes::identifiers(IHostAdapter::ExternalEditor, true).contains("DNG"));
    QList<int> numbers;
    for (const PreferencePanes::Pane& pane : PreferencePanes::forLaunch(IHostAdapter::Standalone, true))
        numbers << pane.number;
    EXPECT_EQ(numbers, (QList<int>{ 0, 1, 3, 4, 8, 7, 5, 9, 10, 11, 12, 13, 6 }));
}

} // namespace

// What a launch lacks by design is not a missing part: no launch says the
// catalog's collections, its DNG conversion, its folder scans or the tip's
// dismissal are not built.
TEST(LumivaneWindowLaunchModes, NoLaunchCallsWhatItLacksByDesignMissing)
{
    const QStringList designed = { "ThumbnailControlMaster collections", "DNGConversionManager",
                                   "CenterGrid onStartedScanning", "LayerPresetParameterControl tip" };
    for (int mode : { int(IHostAdapter::Standalone), int(IHostAdapter::ExternalEditor),
                      int(IHostAdapter::PluginServer) }) {
        SCOPED_TRACE(mode);
        auto host = hostFor(mode);
        LumivaneWindow window(nullptr, nullptr);
        window.Init();
        for (const QString& step : designed)
            EXPECT_FALSE(window.passedOverSteps().contains(step)) << step.toStdString();
        EXPECT_EQ(window.dngConversionManager() != nullptr, mode == IHostAdapter::Standalone);
        EXPECT_EQ(window.collectionManager() != nullptr, mode == IHostAdapter::Standalone);
    }
}
