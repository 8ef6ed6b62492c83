// The Folders panel in the editing window: it sits in the left dock, the
// folder the user clicks becomes the browser's paths filter as one undo
// step, a card copy's destination becomes the current folder, monitoring
// counts as a file operation of the window, and closing keeps the tree's
// place. Real folders, the window's own watcher and file operations.
#include "AbstractFolderScanner.h"
#include "ActionCatalogue.h"
#include "BaseGraphicsApplication.h"
#include "BookmarkFolder.h"
#include "Notification.h"
#include "CopyPaster.h"
#include "VirtualPaths.h"
#include "MediaItemPropertyID.h"
#include "DebugMenu.h"
#include "VolumeManager.h"
#include "DockMaster.h"
#include "EditWindowOverModel.h"
#include "FileCopyDialog.h"
#include "FileManager.h"
#include "FileOperationMinder.h"
#include "HeldFileOperation.h"
#include "FileReconcilerThread.h"
#include "FilterSortSettings.h"
#include "FolderItemsModel.h"
#include "FolderItemsProxyModel.h"
#include "FolderMonitor.h"
#include "FolderMonitorDialog.h"
#include "FolderView.h"
#include "GatedVolume.h"
#include "HeldThreadPool.h"
#include "IdleScannerService.h"
#include "Scanner.h"
#include "FoldersPanel.h"
#include "IngestProgress.h"
#include "ControlPanel.h"
#include "DockTypes.h"
#include "KeywordManager.h"
#include "CollectionManager.h"
#include "LumivaneWindow.h"
#include "MetadataExportPresetManager.h"
#include "KeywordsExtendedWidget.h"
#include "MetadataPanel.h"
#include "MetadataWidget.h"
#include "ScanningStatus.h"
#include "SettledImport.h"
#include "WindowPresets.h"
#include "PanelMaster.h"
#include "PanelGroup.h"
#include "PanelGroupSplitter.h"
#include "PanelMaster.h"
#include "ProgressNotification.h"
#include "ShortcutManager.h"
#include "SimpleMediaItemsModel.h"
#include "TestItems.h"
#include "ThumbnailControlMaster.h"
#include "ThumbnailGroupView.h"
#include "TestGraphicsApplication.h"
#include "UiGrab.h"
#include "UiInput.h"
#include "Undoer.h"
#include "WaitFor.h"
#include "WhenModal.h"
#include "WindowTestItems.h"

#include <QAction>
#include <QCheckBox>
#include <QCompleter>
#include <QDir>
#include <QDropEvent>
#include <QStackedWidget>
#include <QLabel>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QMessageBox>
#include <QMutex>
#include <QProcess>
#include <QThreadPool>
#include <QPushButton>
#include <QScrollArea>
#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QSplitterHandle>
#include <QTest>
#include <QThread>
#include <QTimer>

#include "CenterGrid.h"
#include "EarlierRunsForgotten.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

class LumivaneWindowFolders : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Each test starts without the bookmarks of the ones before: their
        // folders went with their temporary folders, the bookmarks stay.
        forgetFolders();
        ASSERT_TRUE(dir_.isValid());
        root_ = QDir::cleanPath(dir_.path());
        for (const char* folder : { "Trip/day1", "Trip/day2", "Card" })
            ASSERT_TRUE(QDir().mkpath(root_ + QLatin1Char('/') + QLatin1String(folder)));
        attachWindow(window_, model_, undoer_);
        window_.Init();
        window_.resize(1400, 900);
        window_.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window_));
        ASSERT_NE(window_.foldersPanel(), nullptr);
        view_ = window_.foldersPanel()->folderView();
        ASSERT_NE(view_, nullptr);
    }

    // A second window, made once the application holds a launch option, as
    // a start with that option makes it; null when the option was set already.
    struct LaunchedWindow
    {
        SimpleMediaItemsModel model;
        Undoer undoer;
        LumivaneWindow window { nullptr, nullptr };
        FolderItemsModel* tree() { return window.foldersPanel()->folderView()->folderModel(); }
    };
    std::unique_ptr<LaunchedWindow> launchedWith(int option)
    {
        BaseGraphicsApplication* application = BaseGraphicsApplication::app();
        if (!application || (application->launchOptions() & option))
            return nullptr;
        application->addLaunchOptions(option);
        auto launched = std::make_unique<LaunchedWindow>();
        attachWindow(launched->window, launched->model, launched->undoer);
        launched->window.Init();
        return launched->window.foldersPanel() ? std::move(launched) : nullptr;
    }

    // Starts monitoring a folder through the tree's menu, as the user does.
    FolderMonitorDialog* monitorThroughTheMenu(const QModelIndex& folder)
    {
        QMenu* menu = view_->contextMenuFor(folder);
        if (!menu)
            return nullptr;
        for (QAction* action : menu->actions())
            if (action->text() == QStringLiteral("Monitor Folder"))
                action->trigger();
        return window_.folderMonitor()->dialog();
    }

    void TearDown() override { forgetFolders(); }

    // The window's folder monitor over a scanner that is not running (the
    // files would wait, the folder needs no lock), and "Trip/day1"
    // bookmarked and shown to monitor.
    FolderMonitor* monitorOverIdleScanner(FileReconcilerThread& reconciler, QModelIndex& day1)
    {
        FolderMonitor* monitor = window_.folderMonitor();
        if (!monitor || !bookmarkFolder(*view_, root_ + QStringLiteral("/Trip")).isValid())
            return nullptr;
        monitor->setReconciler(&reconciler);
        day1 = rowOf(QStringLiteral("Trip/day1"));
        return monitor;
    }

    // "Trip/day1" monitored through the tree's menu, over an idle scanner.
    FolderMonitor* monitoringDay1(FileReconcilerThread& reconciler)
    {
        QModelIndex day1;
        FolderMonitor* monitor = monitorOverIdleScanner(reconciler, day1);
        return monitor && day1.isValid() && monitorThroughTheMenu(day1) ? monitor : nullptr;
    }

    static void forgetFolders()
    {
        forgetStoredBookmarks();
        forgetCollectionsAndKeywords();
    }

    // The tree's row of a folder, loaded, its parents expanded and on screen.
    // "a.jpg", made by ImageMagick in the folder, in the window's model.
    std::shared_ptr<ImageMediaItem> photographIn(const QString& folder)
    {
        if (QProcess::execute("convert", { "-size", "60x40", "xc:#804020", folder + "/a.jpg" }) != 0)
            return nullptr;
        auto item = scannedJpegItem(folder, QStringLiteral("a.jpg"), QSize(60, 40));
        model_.appendMediaItem(item);
        return item;
    }

    QModelIndex rowOf(const QString& relative)
    {
        const QString folder = root_ + QLatin1Char('/') + relative;
        QModelIndex found;
        waitFor([&] {
            const QModelIndex source = view_->folderModel()->indexForPath(folder, 0);
            if (source.isValid() && source.data(FolderItemsModel::FolderPathRole).toString() == folder)
                found = view_->proxyModel()->mapFromSource(source);
            else if (source.isValid())
                view_->folderModel()->fetchMore(source);
            return found.isValid();
        });
        for (QModelIndex up = found.parent(); up.isValid(); up = up.parent())
            view_->expand(up);
        QApplication::processEvents();
        if (found.isValid())
            view_->scrollTo(found);
        return found;
    }

    void click(const QModelIndex& row)
    {
        QTest::mouseClick(view_->viewport(), Qt::LeftButton, Qt::NoModifier, view_->visualRect(row).center());
    }

    VirtualPathSet filterOf(const QString& relative) const
    {
        return { VirtualPath::parseFolder(root_ + QLatin1Char('/') + relative + QLatin1Char('/')) };
    }

    QTemporaryDir dir_ { TestGraphicsApplication::testHome() + QStringLiteral("/window-folders-XXXXXX") };
    QString root_;
    SimpleMediaItemsModel model_;
    Undoer undoer_;
    LumivaneWindow window_ { nullptr, nullptr };
    FolderView* view_ = nullptr;
};

} // namespace

// In a window of 1280 x 800 the left dock's upper group (navigator,
// histogram, tree) takes a quarter of the dock while the presets and the
// history lie below, and scrolls; once the user drags the handle down to
// half the dock, the navigator's header and the tree's first rows show
// whole, neither scrolled away nor under the presets.
TEST_F(LumivaneWindowFolders, AtTwelveEightyByEightHundredTheLeftDocksUpperPanelsTakeAQuarterUntilTheHandleIsDragged)
{
    window_.resize(1280, 800);
    ASSERT_TRUE(bookmarkFolder(*view_, root_ + QStringLiteral("/Trip")).isValid());
    const QModelIndex day1 = rowOf(QStringLiteral("Trip/day1"));
    ASSERT_TRUE(day1.isValid());
    PanelGroup* upper = window_.panelMaster()->group(DockTopLeft);
    PanelGroupSplitter* split = window_.panelMaster()->groupSplitter(int(DockSide::DockLeft));
    ControlPanel* navigator = window_.panelMaster()->panel(QStringLiteral("Navigator"));
    ASSERT_TRUE(upper && split && navigator);
    EXPECT_EQ(split->topShare(), 0.25);
    EXPECT_TRUE(QTest::qWaitFor([&] { return upper->height() == int(split->height() * 0.25); }, 5000))
        << "upper panels " << upper->height() << " px high in a split of " << split->height();
    EXPECT_GT(upper->fitHeight(), upper->height());
    UiGrab::of(window_, "left-dock-quarter");

    QSplitterHandle* handle = split->handle(1);
    const QPoint grip(handle->width() / 2, handle->height() / 2);
    UiInput::drag(handle, grip, grip + QPoint(0, split->height() / 2 - handle->y()), 3);
    // As far as the panels need, at most.
    EXPECT_EQ(split->preferredPosition(), std::min(split->height() / 2, upper->fitHeight()));
    EXPECT_GT(upper->height(), int(split->height() * 0.25));
    QWidget* shown = upper->scrollArea()->viewport();
    const auto inside = [shown](QWidget* widget, const QRect& rect) {
        const QRect there(widget->mapTo(shown, rect.topLeft()), rect.size());
        return shown->rect().contains(there);
    };
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            return inside(navigator->fixedControlBar(), navigator->fixedControlBar()->rect())
                   && inside(view_->viewport(), view_->visualRect(day1.parent()))
                   && inside(view_->viewport(), view_->visualRect(day1))
                   && view_->viewport()->rect().contains(view_->visualRect(day1));
        },
        5000));
    UiGrab::of(window_, "left-dock-half");
}

// "-no-folder-scanner" on the command line: the window's tree runs no
// folder scanner; without it, the tree has one.
TEST_F(LumivaneWindowFolders, TheNoFolderScannerOptionLeavesTheTreeWithoutAScanner)
{
    EXPECT_NE(view_->folderModel()->findChild<AbstractFolderScanner*>(), nullptr);
    const std::unique_ptr<LaunchedWindow> launched = launchedWith(BaseGraphicsApplication::NoFolderScanner);
    ASSERT_TRUE(launched);
    EXPECT_EQ(launched->tree()->findChild<AbstractFolderScanner*>(), nullptr);
}

// "-show-db-folders": the window's tree lists the catalog's folders too.
TEST_F(LumivaneWindowFolders, TheShowDatabaseFoldersOptionHasTheTreeReadTheCatalog)
{
    EXPECT_FALSE(view_->folderModel()->launchFlags() & FolderItemsModel::CatalogInUse);
    const std::unique_ptr<LaunchedWindow> launched = launchedWith(BaseGraphicsApplication::ShowDatabaseFolders);
    ASSERT_TRUE(launched);
    EXPECT_TRUE(launched->tree()->launchFlags() & FolderItemsModel::CatalogInUse);
    EXPECT_FALSE(launched->tree()->launchFlags() & FolderItemsModel::ScanningOff);
}

TEST_F(LumivaneWindowFolders, AClickedFolderBecomesTheBrowsersFilterAndIsNoUndoStep)
{
    // The panel is the left dock's, and the dock is shown.
    EXPECT_EQ(window_.panelMaster()->panel(QStringLiteral("Folders")), window_.foldersPanel());
    EXPECT_TRUE(window_.panelMaster()->panelIdentifiers(DockTopLeft, false).contains(QStringLiteral("Folders")));
    EXPECT_TRUE(window_.foldersPanel()->isVisibleTo(&window_));
    // Open as made: placing the other panels leaves it expanded.
    EXPECT_TRUE(window_.foldersPanel()->isExpanded());
    EXPECT_GE(window_.dockMaster()->dockDimension(DockSide::DockLeft), 260);
    EXPECT_TRUE(view_->isVisibleTo(&window_));
    EXPECT_GT(view_->height(), 0);

    ASSERT_TRUE(bookmarkFolder(*view_, root_ + QStringLiteral("/Trip")).isValid());
    const QModelIndex day1 = rowOf(QStringLiteral("Trip/day1"));
    ASSERT_TRUE(day1.isValid());
    click(day1);
    EXPECT_EQ(model_.filterSortSettings()->pathsFilter(), filterOf(QStringLiteral("Trip/day1")));
    const int steps = undoer_.undoCount();
    const QModelIndex day2 = rowOf(QStringLiteral("Trip/day2"));
    click(day2);
    EXPECT_EQ(model_.filterSortSettings()->pathsFilter(), filterOf(QStringLiteral("Trip/day2")));
    // A folder change is no edit: Undo has nothing of it to take back.
    EXPECT_EQ(undoer_.undoCount(), steps);
    window_.Undo();
    QTest::qWait(100);
    EXPECT_EQ(model_.filterSortSettings()->pathsFilter(), filterOf(QStringLiteral("Trip/day2")));
    EXPECT_EQ(view_->pathOf(view_->currentIndex()), root_ + QStringLiteral("/Trip/day2"));
}

// Jump to Folder from an image shown outside its folder: the tree selects
// the folder, whose choice empties the grid, and the image is selected when
// the folder's listing, read late, brings it back.
TEST_F(LumivaneWindowFolders, JumpToFolderSelectsTheImageWhenTheFoldersListingComes)
{
    ASSERT_TRUE(bookmarkFolder(*view_, root_ + QStringLiteral("/Trip")).isValid());
    ASSERT_TRUE(rowOf(QStringLiteral("Trip/day2")).isValid());
    const QString day2 = root_ + QStringLiteral("/Trip/day2");
    ASSERT_EQ(QProcess::execute("convert", { "-size", "64x48", "xc:#808080", day2 + QStringLiteral("/shot.jpg") }), 0);
    const MediaItemPtr shot = scannedJpegItem(day2, QStringLiteral("shot.jpg"), QSize(64, 48));
    model_.appendMediaItem(shot);
    QObject listing;
    QObject::connect(model_.filterSortSettings(), &FilterSortSettings::pathsFilterChanged, &listing, [&] {
        model_.removeMediaItemAt(model_.indexForUuid(shot->id()));
        QTimer::singleShot(300, &listing, [&] { model_.appendMediaItem(shot); });
    });
    ASSERT_NE(window_.centerGrid(), nullptr);
    emit window_.centerGrid()->controlMaster()->jumpToFolder(model_.indexForUuid(shot->id()));
    EXPECT_EQ(view_->pathOf(view_->currentIndex()), day2);
    QItemSelectionModel* selection = model_.selectionModel();
    EXPECT_TRUE(waitFor([&] {
        const QModelIndex index = model_.indexForUuid(shot->id());
        return index.isValid() && selection->currentIndex() == index;
    }));
    EXPECT_EQ(selection->selectedIndexes(), QModelIndexList{ model_.indexForUuid(shot->id()) });
}

TEST_F(LumivaneWindowFolders, CtrlShiftBInTheWindowAsksToRemoveTheSelectedBookmark)
{
    ASSERT_TRUE(bookmarkFolder(*view_, root_ + QStringLiteral("/Trip")).isValid());
    const QModelIndex trip = rowOf(QStringLiteral("Trip"));
    ASSERT_TRUE(trip.isValid());
    click(trip);
    EXPECT_EQ(ShortcutManager::instance()->actionForIdentifier(QStringLiteral("removeBookmark")),
              view_->findChild<QAction*>(QStringLiteral("removeBookmark")));
    QString asked;
    QTimer::singleShot(0, [&asked] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            asked = box->text();
            box->reject();
        }
    });
    window_.activateWindow();
    QTest::keyClick(&window_, Qt::Key_B, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_FALSE(asked.isEmpty());
    // Refused, the bookmark stays.
    EXPECT_TRUE(rowOf(QStringLiteral("Trip")).isValid());

    // Include Subfolders has no key of its own; its action still toggles.
    FilterSortSettings* filters = model_.filterSortSettings();
    const bool before = filters->recursive();
    view_->includeSubfoldersAction()->trigger();
    EXPECT_EQ(filters->recursive(), !before);
    EXPECT_EQ(ShortcutManager::instance()->actionForIdentifier(QStringLiteral("includeSubfolders")),
              view_->includeSubfoldersAction());
}

// The tree's commands are sorted with the other file commands in the
// shortcut editor, and its notices show in the window.
TEST_F(LumivaneWindowFolders, TheTreesCommandsAreFileCommandsAndItsNoticesShowInTheWindow)
{
    const QStringList category { QStringLiteral("Organizing"), QStringLiteral("Files, Folders, and Collections") };
    for (QAction* action : view_->shortcutActions())
        EXPECT_EQ(action->property("category").toStringList(), category) << action->objectName().toStdString();

    ASSERT_NE(window_.notificationManager(), nullptr);
    ASSERT_TRUE(bookmarkFolder(*view_, root_ + QStringLiteral("/Trip")).isValid());
    view_->setFilterText(QStringLiteral("Trip"));
    ASSERT_TRUE(bookmarkFolder(*view_, root_ + QStringLiteral("/Card")).isValid());
    const QString text = QStringLiteral("Folders panel filter was cleared to show the new bookmark");
    const auto saysSo = [&] {
        for (Notification* notice : window_.notificationManager()->shownNotifications())
            for (const QLabel* label : notice->findChildren<QLabel*>())
                if (label->text() == text)
                    return true;
        return false;
    };
    EXPECT_TRUE(QTest::qWaitFor(saysSo, 30000));
}

TEST_F(LumivaneWindowFolders, ACardCopysDestinationBecomesTheCurrentFolder)
{
    ASSERT_TRUE(bookmarkFolder(*view_, root_ + QStringLiteral("/Trip")).isValid());
    ASSERT_NE(window_.ingestProgress(), nullptr);
    // Outside the bookmarks: bookmarked, then chosen.
    emit window_.ingestProgress()->DestinationWasSet(QFileInfo(root_ + QStringLiteral("/Card")));
    EXPECT_TRUE(waitFor([&] { return model_.filterSortSettings()->pathsFilter() == filterOf(QStringLiteral("Card")); }));
    EXPECT_EQ(view_->pathOf(view_->currentIndex()), root_ + QStringLiteral("/Card"));
}

TEST_F(LumivaneWindowFolders, MonitoringIsAFileOperationOfTheWindowUntilItsStopButtonIsClicked)
{
    FileReconcilerThread reconciler { QStringLiteral("1.0") };
    QModelIndex day1;
    FolderMonitor* monitor = monitorOverIdleScanner(reconciler, day1);
    ASSERT_TRUE(monitor && day1.isValid());

    FileOperationMinder* minder = window_.fileManager()->minder();
    QSignalSpy minded(minder, &FileOperationMinder::inProgressChanged);
    QMenu* menu = view_->contextMenuFor(day1);
    ASSERT_NE(menu, nullptr);
    QAction* start = nullptr;
    for (QAction* action : menu->actions())
        if (action->text() == QStringLiteral("Monitor Folder"))
            start = action;
    ASSERT_NE(start, nullptr);
    start->trigger();
    ASSERT_TRUE(monitor->isMonitoring());
    EXPECT_TRUE(minder->inProgress());
    ASSERT_FALSE(minded.isEmpty());
    EXPECT_EQ(minded.last(), (QVariantList { true, QStringLiteral("monitoring") }));
    QPointer<FolderMonitorDialog> dialog = monitor->dialog();
    ASSERT_TRUE(dialog);
    EXPECT_TRUE(dialog->isVisible());
    const QString shots = qEnvironmentVariable("LV_SCREENSHOT_DIR");
    if (!shots.isEmpty()) {
        dialog->renameFilesBox()->setChecked(true);
        dialog->applyMetadataBox()->setChecked(true);
        dialog->grab().save(shots + QStringLiteral("/folder-monitor-dialog-window.png"));
        window_.grab().save(shots + QStringLiteral("/window-folders-panel.png"));
    }

    // A copy from a card ends the monitoring; monitoring again, the stop
    // button ends it.
    emit window_.ingestProgress()->ingestBegan();
    EXPECT_FALSE(monitor->isMonitoring());
    EXPECT_FALSE(minder->inProgress());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(dialog.isNull());
    start->trigger();
    ASSERT_TRUE(monitor->isMonitoring());
    dialog = monitor->dialog();
    ASSERT_TRUE(dialog);

    QPushButton* stop = nullptr;
    for (QPushButton* button : dialog->findChildren<QPushButton*>())
        if (button->text().contains(QStringLiteral("Stop")))
            stop = button;
    ASSERT_NE(stop, nullptr);
    QTest::mouseClick(stop, Qt::LeftButton);
    EXPECT_FALSE(monitor->isMonitoring());
    EXPECT_FALSE(minder->inProgress());
    // The dialog of that monitoring goes with it.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(dialog.isNull());
}

// While a file operation runs (here a folder's monitoring) the commands that
// write files wait: Export and Quick Export come back only over a selection.
TEST_F(LumivaneWindowFolders, ExportAndCardCopyWaitWhileAFileOperationRuns)
{
    FileReconcilerThread reconciler { QStringLiteral("1.0") };
    QModelIndex day1;
    FolderMonitor* monitor = monitorOverIdleScanner(reconciler, day1);
    ASSERT_TRUE(monitor && day1.isValid());
    ActionCatalogue* actions = window_.actions();
    ASSERT_NE(actions, nullptr);
    QAction* exporting = actions->action(QStringLiteral("export"));
    QAction* quick = actions->action(QStringLiteral("quickExport"));
    QAction* card = actions->action(QStringLiteral("copyPhotosFromCard"));
    ASSERT_TRUE(exporting && quick && card);
    const auto stopMonitoring = [&] {
        QPointer<FolderMonitorDialog> dialog = monitor->dialog();
        for (QPushButton* button : dialog ? dialog->findChildren<QPushButton*>() : QList<QPushButton*>())
            if (button->text().contains(QStringLiteral("Stop")))
                QTest::mouseClick(button, Qt::LeftButton);
    };

    for (const bool selected : { false, true }) {
        SCOPED_TRACE(selected);
        if (selected) {
            model_.appendMediaItem(makeItem(root_ + QStringLiteral("/Trip/day1/"), QStringLiteral("a.jpg")));
            model_.selectionModel()->setCurrentIndex(model_.index(0, 0), QItemSelectionModel::ClearAndSelect);
        }
        ASSERT_NE(monitorThroughTheMenu(day1), nullptr);
        ASSERT_TRUE(window_.isFileOperationInProgress());
        EXPECT_FALSE(exporting->isEnabled());
        EXPECT_FALSE(quick->isEnabled());
        EXPECT_FALSE(card->isEnabled());
        stopMonitoring();
        ASSERT_FALSE(monitor->isMonitoring());
        EXPECT_FALSE(window_.isFileOperationInProgress());
        EXPECT_EQ(exporting->isEnabled(), selected);
        EXPECT_EQ(quick->isEnabled(), selected);
        EXPECT_TRUE(card->isEnabled());
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    // Nothing selected any more, then the image again.
    model_.selectionModel()->clearSelection();
    EXPECT_FALSE(exporting->isEnabled());
    model_.selectionModel()->select(model_.index(0, 0), QItemSelectionModel::Select);
    EXPECT_TRUE(exporting->isEnabled());
    EXPECT_TRUE(quick->isEnabled());
}

TEST_F(LumivaneWindowFolders, ClosingTheWindowKeepsTheTreesPlaceForTheNextRun)
{
    ASSERT_TRUE(bookmarkFolder(*view_, root_ + QStringLiteral("/Trip")).isValid());
    const QModelIndex day2 = rowOf(QStringLiteral("Trip/day2"));
    ASSERT_TRUE(day2.isValid());
    click(day2);
    // The close waits for the process's background work, which earlier
    // windows of this program may have left running.
    window_.close();
    ASSERT_TRUE(waitFor([&] { return !window_.isVisible(); }, 30000))
        << "still busy: " << window_.busyWork().join(", ").toStdString();
    QSettings settings;
    settings.beginGroup(QStringLiteral("FolderView"));
    EXPECT_EQ(settings.value(QStringLiteral("FolderTreeSelection")).toString(), root_ + QStringLiteral("/Trip/day2"));
    EXPECT_TRUE(settings.value(QStringLiteral("ExpandedPaths")).toStringList().contains(root_ + QStringLiteral("/Trip")))
        << settings.value(QStringLiteral("ExpandedPaths")).toStringList().join(' ').toStdString();
}

// A start out of safe mode brings the tree back as the last run left it:
// the bookmark open, its folder chosen, the filter typed. (A start in safe
// mode does not: LumivaneWindowFoldersInSafeMode.)
TEST_F(LumivaneWindowFolders, AStartOutOfSafeModeBringsBackTheTreesSavedPlace)
{
    BaseGraphicsApplication* application = BaseGraphicsApplication::app();
    ASSERT_TRUE(application && !application->isSafeModeRequested());
    ASSERT_TRUE(bookmarkFolder(*view_, root_ + QStringLiteral("/Trip")).isValid());
    QSettings settings;
    settings.setValue(QStringLiteral("FolderView/ExpandedPaths"), QStringList{ root_ + QStringLiteral("/Trip") });
    settings.setValue(QStringLiteral("FolderView/FolderTreeSelection"), root_ + QStringLiteral("/Trip/day2"));
    settings.setValue(QStringLiteral("FolderView/filter"), QStringLiteral("day"));

    SimpleMediaItemsModel model;
    Undoer undoer;
    LumivaneWindow next(nullptr, nullptr);
    attachWindow(next, model, undoer);
    next.Init();
    ASSERT_NE(next.foldersPanel(), nullptr);
    FolderView* tree = next.foldersPanel()->folderView();
    ASSERT_TRUE(waitFor([&] { return tree->currentIndex().isValid(); }, 10000));
    EXPECT_EQ(tree->pathOf(tree->currentIndex()), root_ + QStringLiteral("/Trip/day2"));
    EXPECT_TRUE(tree->isExpanded(tree->currentIndex().parent()));
    EXPECT_EQ(tree->filterText(), QStringLiteral("day"));
}

TEST_F(LumivaneWindowFolders, TheTreePastesThroughTheWindowsCopyPasterAndKnowsItsKeywords)
{
    CopyPaster* paster = window_.copyPaster();
    ASSERT_NE(paster, nullptr);
    ASSERT_NE(window_.keywordManager(), nullptr);
    EXPECT_EQ(view_->keywordManager(), window_.keywordManager());
    // The export dialogs' metadata section offers the library's sets.
    window_.keywordManager()->addKeywordSet(QStringLiteral("Harbour Birds"));
    ASSERT_TRUE(waitFor(
        [&] { return window_.keywordManager()->keywordSetNames().contains(QStringLiteral("Harbour Birds")); }));
    auto* exports = window_.presets()->managerOf<MetadataExportPresetManager>();
    ASSERT_NE(exports, nullptr);
    EXPECT_TRUE(exports->keywordSetNames().contains(QStringLiteral("Harbour Birds")));
    ASSERT_TRUE(bookmarkFolder(*view_, root_ + QStringLiteral("/Trip")).isValid());
    const QModelIndex day1 = rowOf(QStringLiteral("Trip/day1"));
    ASSERT_TRUE(day1.isValid());
    // A folder's menu offers pasting into it, through the grid's own paster.
    QMenu* menu = view_->contextMenuFor(day1);
    ASSERT_NE(menu, nullptr);
    EXPECT_TRUE(menu->actions().contains(paster->pasteToAction()));
}

// Images copied with Ctrl+C in a folder's grid go into a collection with
// Ctrl+V while the collection is the browser's place; a cut from a
// collection takes them out of it.
TEST_F(LumivaneWindowFolders, ImagesCopiedInTheGridArePastedIntoTheCurrentCollection)
{
    const QString folder = root_ + QStringLiteral("/Trip/day1");
    const auto item = photographIn(folder);
    ASSERT_NE(item, nullptr);
    CopyPaster* paster = window_.copyPaster();
    ThumbnailGroupView* grid = window_.gridView();
    ASSERT_TRUE(paster && grid);
    const auto collectionsOf = [&] {
        return item->property(MPR_VirtualPaths).value<VirtualPaths>().toSet();
    };
    const VirtualPath trip(VirtualPath::CollectionScheme, QStringList { "Trip" });
    const VirtualPath best(VirtualPath::CollectionScheme, QStringList { "Best" });
    const struct
    {
        VirtualPath from;
        Qt::Key key;
        VirtualPath into;
        VirtualPathSet after;
    } steps[] = {
        { VirtualPath::parseFolder(folder + QLatin1Char('/')), Qt::Key_C, trip, { trip } },
        { trip, Qt::Key_X, best, { best } },
    };
    for (const auto& step : steps) {
        paster->setCurrentTarget(step.from);
        model_.selectionModel()->select(model_.index(0, 0), QItemSelectionModel::ClearAndSelect);
        grid->setFocus();
        QApplication::processEvents();
        QTest::keyClick(grid->viewport(), step.key, Qt::ControlModifier);
        ASSERT_TRUE(paster->isMarked(item->id())) << step.into.toString().toStdString();
        paster->setCurrentTarget(step.into);
        QApplication::processEvents();
        QTest::keyClick(grid->viewport(), Qt::Key_V, Qt::ControlModifier);
        EXPECT_EQ(collectionsOf(), step.after) << step.into.toString().toStdString();
    }
}

// "Add 'a.jpg'" on a collection's menu, opened with the right button, puts
// the copied image into that collection: not into the folder whose menu was
// opened before, nor into the tree's current folder.
TEST_F(LumivaneWindowFolders, AddOnACollectionsMenuPutsTheCopiedImagesIntoThatCollection)
{
    const QString folder = root_ + QStringLiteral("/Trip/day1");
    const auto item = photographIn(folder);
    ASSERT_NE(item, nullptr);
    CopyPaster* paster = window_.copyPaster();
    ThumbnailGroupView* grid = window_.gridView();
    ASSERT_TRUE(paster && grid);
    ASSERT_TRUE(bookmarkFolder(*view_, root_ + QStringLiteral("/Trip")).isValid());
    const QModelIndex day1 = rowOf(QStringLiteral("Trip/day1"));
    const QModelIndex day2 = rowOf(QStringLiteral("Trip/day2"));
    ASSERT_TRUE(day1.isValid() && day2.isValid());
    click(day1);
    const VirtualPath first(VirtualPath::CollectionScheme, QStringList { "First" });
    const VirtualPath second(VirtualPath::CollectionScheme, QStringList { "Second" });
    for (const VirtualPath& collection : { first, second })
        window_.collectionManager()->addCollection(collection);
    const auto collectionRow = [&](const VirtualPath& collection) {
        QModelIndex row;
        waitFor([&] {
            row = view_->proxyModel()->mapFromSource(view_->folderModel()->indexForCollection(collection));
            return row.isValid();
        });
        view_->scrollTo(row);
        return row;
    };
    // The right button on a row, through the window, as a user presses it.
    const auto menuOn = [&](const QModelIndex& row) -> QMenu* {
        // The tree lays its rows out late: the row is pressed where it shows,
        // once nothing of the window (a panel's header) lies over it there.
        // The left dock's upper panels scroll when the tree is taller than
        // their share of the dock: they are scrolled to the row as well.
        view_->scrollTo(row);
        QScrollArea* panels = window_.panelMaster()->group(DockTopLeft)->scrollArea();
        const bool shown = waitFor([&] {
            const QRect rect = view_->visualRect(row);
            const QPoint inPanels = view_->viewport()->mapTo(panels->widget(), rect.center());
            panels->ensureVisible(inPanels.x(), inPanels.y(), 0, rect.height());
            const QPoint at = view_->viewport()->mapToGlobal(view_->visualRect(row).center());
            return view_->indexAt(view_->visualRect(row).center()) == row
                && window_.childAt(window_.mapFromGlobal(at)) == view_->viewport();
        });
        if (!shown) {
            ADD_FAILURE() << "the row is not shown where it would be pressed";
            return nullptr;
        }
        const QPoint global = view_->viewport()->mapToGlobal(view_->visualRect(row).center());
        const QPointF local = window_.windowHandle()->mapFromGlobal(global);
        QMouseEvent press(QEvent::MouseButtonPress, local, local, QPointF(global), Qt::RightButton, Qt::RightButton,
                          Qt::NoModifier);
        UiInput::toWindow(&window_, &press);
        EXPECT_EQ(view_->contextIndex(), QPersistentModelIndex(row));
        return qobject_cast<QMenu*>(QApplication::activePopupWidget());
    };
    // A collection takes the clipboard once: the image is copied for each.
    const auto copyTheImage = [&] {
        model_.selectionModel()->select(model_.index(0, 0), QItemSelectionModel::ClearAndSelect);
        grid->setFocus();
        QApplication::processEvents();
        QTest::keyClick(grid->viewport(), Qt::Key_C, Qt::ControlModifier);
        ASSERT_TRUE(paster->isMarked(item->id()));
        QApplication::processEvents();
    };
    const struct
    {
        const char* name;
        QModelIndex before;
        VirtualPath into;
    } cases[] = {
        { "the first menu of the tree", QModelIndex(), first },
        { "after a folder's menu", day2, second },
    };
    VirtualPathSet expected;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        copyTheImage();
        if (c.before.isValid()) {
            QMenu* menu = menuOn(c.before);
            ASSERT_NE(menu, nullptr);
            QTest::keyClick(menu, Qt::Key_Escape);
            QApplication::processEvents();
        }
        QMenu* menu = menuOn(collectionRow(c.into));
        ASSERT_NE(menu, nullptr);
        QAction* add = paster->addToCollectionAction();
        ASSERT_TRUE(menu->actions().contains(add));
        EXPECT_EQ(add->text(), QStringLiteral("Add 'a.jpg'"));
        UiGrab::of(*menu, QLatin1String(c.name));
        QTest::mouseClick(menu, Qt::LeftButton, Qt::NoModifier, menu->actionGeometry(add).center());
        expected.insert(c.into);
        const auto collections = [&] { return item->property(MPR_VirtualPaths).value<VirtualPaths>().toSet(); };
        waitFor([&] { return collections() == expected; });
        QStringList names;
        for (const VirtualPath& path : collections())
            names << path.toString();
        EXPECT_EQ(collections(), expected) << names.join(' ').toStdString();
    }
    // Nothing went into a folder.
    EXPECT_FALSE(QFileInfo::exists(root_ + QStringLiteral("/Trip/day2/a.jpg")));
    EXPECT_EQ(QDir(folder).entryList(QDir::Files), QStringList { QStringLiteral("a.jpg") });
}

TEST_F(LumivaneWindowFolders, AKeywordTypedInTheMonitorDialogCompletesFromTheLibrary)
{
    FolderMonitor* monitor = window_.folderMonitor();
    FileReconcilerThread reconciler { QStringLiteral("1.0") };
    monitor->setReconciler(&reconciler);
    window_.keywordManager()->createKeywords({ kw("Harbour") });
    ASSERT_TRUE(bookmarkFolder(*view_, root_ + QStringLiteral("/Trip")).isValid());
    const QModelIndex day1 = rowOf(QStringLiteral("Trip/day1"));
    ASSERT_TRUE(day1.isValid());
    QPointer<FolderMonitorDialog> dialog = monitorThroughTheMenu(day1);
    ASSERT_TRUE(dialog);
    dialog->applyMetadataBox()->setChecked(true);
    auto* field = dialog->metadataWidget()->findChild<QLineEdit*>(QStringLiteral("keywordsLineEdit"));
    ASSERT_NE(field, nullptr);
    ASSERT_NE(field->completer(), nullptr);
    field->setFocus();
    QTest::keyClicks(field, QStringLiteral("harb"));
    QTRY_COMPARE(field->completer()->completionCount(), 1);
    EXPECT_EQ(field->completer()->currentCompletion(), QStringLiteral("Harbour"));
    monitor->stopMonitoring();
}

TEST_F(LumivaneWindowFolders, CancellingAllProcessingEndsTheMonitoring)
{
    FileReconcilerThread reconciler { QStringLiteral("1.0") };
    FolderMonitor* monitor = monitoringDay1(reconciler);
    ASSERT_TRUE(monitor && monitor->isMonitoring());
    // The quit's first step: nothing is taken over while the rest stops.
    window_.cancelAllProcessingNoWait();
    EXPECT_FALSE(monitor->isMonitoring());
    EXPECT_FALSE(window_.fileManager()->minder()->inProgress());
    EXPECT_FALSE(window_.busyWork().contains(QStringLiteral("folder monitoring")))
        << window_.busyWork().join(", ").toStdString();
    window_.resumeProcessing();
}

// A card offered while a folder is monitored ends the monitoring before its
// copy dialog shows.
TEST_F(LumivaneWindowFolders, ACardOfferedWhileAFolderIsMonitoredEndsTheMonitoring)
{
    FileReconcilerThread reconciler { QStringLiteral("1.0") };
    FolderMonitor* monitor = monitoringDay1(reconciler);
    ASSERT_TRUE(monitor && monitor->isMonitoring());
    bool monitoringWhileShown = true;
    bool shown = false;
    whenModal<FileCopyDialog>([&](FileCopyDialog* dialog) {
        shown = true;
        monitoringWhileShown = monitor->isMonitoring();
        dialog->findChild<QPushButton*>(QStringLiteral("cancelButton"))->click();
    });
    window_.copyPhotosFromCard({ root_ + QStringLiteral("/Trip/day1") });
    EXPECT_TRUE(shown);
    EXPECT_FALSE(monitoringWhileShown);
    EXPECT_FALSE(monitor->isMonitoring());
}

// A close refused for a running file operation still ends the monitoring,
// and the file operation goes on untouched.
TEST_F(LumivaneWindowFolders, AWindowThatWillNotCloseForAFileOperationStillEndsTheMonitoring)
{
    FileReconcilerThread reconciler { QStringLiteral("1.0") };
    FolderMonitor* monitor = monitoringDay1(reconciler);
    ASSERT_TRUE(monitor && monitor->isMonitoring());
    auto* operation = new HeldFileOperation;
    window_.fileManager()->startFileOp(operation);
    ASSERT_TRUE(waitFor([] { return FileManager::hasActiveOperations(); }, 20000));
    window_.close();
    EXPECT_TRUE(window_.isVisible());
    EXPECT_FALSE(monitor->isMonitoring());
    EXPECT_TRUE(FileManager::hasActiveOperations());
    operation->go = true;
    ASSERT_TRUE(waitFor([] { return !FileManager::hasActiveOperations(); }, 20000));
}

// The grid says it is scanning while the chosen folder is read and none of
// its images has arrived; the first arrival or the scan's end takes it away.
TEST_F(LumivaneWindowFolders, TheEmptyGridSaysItIsScanningUntilTheFirstImageOrTheScansEnd)
{
    CenterGrid* page = window_.centerGrid();
    ASSERT_NE(page, nullptr);
    // A bookmark: the grid takes the get-started page's place.
    ASSERT_TRUE(bookmarkFolder(*view_, root_ + QStringLiteral("/Trip")).isValid());
    ASSERT_TRUE(waitFor([&] { return page->isVisible(); }));
    ASSERT_EQ(model_.rowCount(), 0);
    // Nothing to show: the empty page, saying so.
    EXPECT_EQ(page->stack()->currentIndex(), 1);
    EXPECT_EQ(page->emptyMessage(), QStringLiteral("No images"));
    emit view_->startedScanning();
    EXPECT_EQ(page->emptyMessage(), QStringLiteral("Scanning..."));
    const QString shots = qEnvironmentVariable("LV_SCREENSHOT_DIR");
    if (!shots.isEmpty())
        window_.grab().save(shots + QStringLiteral("/window-grid-scanning.png"));
    emit view_->doneScanning();
    EXPECT_EQ(page->emptyMessage(), QStringLiteral("No images"));

    // The first image of a scan shows the grid itself.
    emit view_->startedScanning();
    model_.appendMediaItem(makeItem(root_ + QStringLiteral("/Trip/day1/"), QStringLiteral("a.jpg")));
    EXPECT_TRUE(waitFor([&] { return page->stack()->currentIndex() == 0; }));
    emit view_->doneScanning();
    EXPECT_EQ(page->stack()->currentIndex(), 0);
}

namespace {

QString writeCommand(const QString& path, const QJsonObject& object)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return QString();
    file.write(QJsonDocument(object).toJson());
    return path;
}

bool writeText(const QString& path, const QByteArray& text)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(text) == text.size();
}

} // namespace

// A migrate command from an earlier catalog: the existing folders become
// bookmarks, the collections of its sets are made and its keyword list is
// imported, once the report was accepted. The command file goes only then,
// and the keyword list, the user's own file, always stays.
TEST_F(LumivaneWindowFolders, AMigrationBookmarksItsFoldersAndMakesItsCollectionsOnceAccepted)
{
    ASSERT_NE(window_.collectionManager(), nullptr);
    ASSERT_NE(window_.keywordManager(), nullptr);
    QStringList reported;
    QSet<VirtualPath> reportedCollections;
    bool accept = false;
    window_.setMigrationConfirmer([&](const QStringList& folders, const QSet<VirtualPath>& collections) {
        reported = folders;
        reportedCollections = collections;
        return accept;
    });
    const QString keywords = root_ + QStringLiteral("/keywords.txt");
    const QJsonObject object{
        { "command", "migrate" },
        { "bookmarks", QJsonArray{ root_ + "/Trip", root_ + "/Gone", root_ + "/Card" } },
        { "collectionRoot",
          QJsonObject{ { "collections", QJsonArray{ "Archive" } },
                       { "collectionSets",
                         QJsonArray{ QJsonObject{ { "name", "Trips" }, { "collections", QJsonArray{ "Paris" } } },
                                     QJsonObject{ { "name", "" }, { "collections", QJsonArray{ "Lost" } } } } } } },
        { "keywordFilePath", keywords } };
    const VirtualPath archive(VirtualPath::CollectionScheme, QStringList{ "Archive" });
    const VirtualPath paris(VirtualPath::CollectionScheme, QStringList{ "Trips", "Paris" });

    // Refused: nothing is taken over and the command stays.
    ASSERT_TRUE(writeText(keywords, "Places\n\tRome\n"));
    const QString path = writeCommand(root_ + QStringLiteral("/Old.lumivaneCommand"), object);
    runCommandAndSettle(window_, path);
    EXPECT_EQ(reported, (QStringList{ root_ + "/Trip", root_ + "/Card" }));
    EXPECT_EQ(reportedCollections, (QSet<VirtualPath>{ archive, paris }));
    EXPECT_TRUE(QFileInfo::exists(path));
    EXPECT_TRUE(QFileInfo::exists(keywords));
    EXPECT_FALSE(view_->hasRootFolders());
    EXPECT_FALSE(window_.collectionManager()->containsCollection(paris));

    // Accepted, and handed over twice in one go: asked once, run once.
    accept = true;
    reported.clear();
    int asked = 0;
    window_.setMigrationConfirmer([&](const QStringList& folders, const QSet<VirtualPath>&) {
        reported = folders;
        ++asked;
        return accept;
    });
    EXPECT_TRUE(importAndSettle(window_, { path, path }));
    EXPECT_EQ(asked, 1);
    // Gone once the bookmarks have answered from the disk.
    EXPECT_TRUE(waitFor([&] { return !QFileInfo::exists(path); }));
    EXPECT_TRUE(rowOf(QStringLiteral("Trip")).isValid());
    EXPECT_TRUE(rowOf(QStringLiteral("Card")).isValid());
    EXPECT_TRUE(window_.collectionManager()->containsCollection(archive));
    EXPECT_TRUE(window_.collectionManager()->containsCollection(paris));
    QFile list(keywords);
    ASSERT_TRUE(list.open(QIODevice::ReadOnly));
    EXPECT_EQ(list.readAll(), QByteArray("Places\n\tRome\n"));
    EXPECT_FALSE(window_.keywordManager()->keywordsOfSet(QStringLiteral("Migrated Keywords")).isEmpty());
}

// A step that fails (here a keyword list the library refuses) keeps the
// command file, so the migration can be run again once mended.
TEST_F(LumivaneWindowFolders, AMigrationWithAFailedStepKeepsItsCommandFile)
{
    window_.setMigrationConfirmer([](const QStringList&, const QSet<VirtualPath>&) { return true; });
    const QString keywords = root_ + QStringLiteral("/keywords.txt");
    ASSERT_TRUE(writeText(keywords, "Pla\x01" "ces\n"));
    const QString path = writeCommand(root_ + QStringLiteral("/Old.lumivaneCommand"),
                                      { { "command", "migrate" },
                                        { "bookmarks", QJsonArray{ root_ + "/Trip" } },
                                        { "keywordFilePath", keywords } });
    runCommandAndSettle(window_, path);
    EXPECT_TRUE(rowOf(QStringLiteral("Trip")).isValid());
    EXPECT_TRUE(window_.keywordManager()->keywordsOfSet(QStringLiteral("Migrated Keywords")).isEmpty());
    EXPECT_TRUE(QFileInfo::exists(path));
    EXPECT_TRUE(QFileInfo::exists(keywords));
}

// The keyword list's path comes from outside, so only one left beside the
// command is read: a command naming a file elsewhere leaves it alone.
TEST_F(LumivaneWindowFolders, AMigrationNeverTouchesAKeywordFileOutsideItsOwnFolder)
{
    window_.setMigrationConfirmer([](const QStringList&, const QSet<VirtualPath>&) { return true; });
    QTemporaryDir elsewhere;
    const QString keywords = elsewhere.filePath(QStringLiteral("keywords.txt"));
    ASSERT_TRUE(writeText(keywords, "Places\n\tRome\n"));
    const QString path = writeCommand(root_ + QStringLiteral("/Old.lumivaneCommand"),
                                      { { "command", "migrate" },
                                        { "bookmarks", QJsonArray{ root_ + "/Trip", "/" } },
                                        { "keywordFilePath", keywords } });
    runCommandAndSettle(window_, path);
    EXPECT_TRUE(rowOf(QStringLiteral("Trip")).isValid());
    EXPECT_TRUE(QFileInfo::exists(keywords));
}

// The migration's disk work (a stat per bookmark, reading the keyword list)
// is done while its plan is made on the pool: the question comes only once
// the window takes the plan, and the accepted command is then spent.
TEST_F(LumivaneWindowFolders, AMigrationLooksAtItsFoldersOnThePoolAndAsksOnTheGuiThread)
{
    QStringList reported;
    bool askedOnGuiThread = false;
    window_.setMigrationConfirmer([&](const QStringList& folders, const QSet<VirtualPath>&) {
        reported = folders;
        askedOnGuiThread = QThread::currentThread() == qApp->thread();
        return true;
    });
    const QString path = writeCommand(root_ + QStringLiteral("/Old.lumivaneCommand"),
                                      { { "command", "migrate" },
                                        { "bookmarks", QJsonArray{ root_ + "/Trip", root_ + "/Gone" } } });
    ASSERT_FALSE(path.isEmpty());
    QSignalSpy settled(&window_, &FilterWindow::importSettled);
    {
        HeldThreadPool held;
        window_.processLumivaneCommand(path);
        bool turned = false;
        QTimer::singleShot(0, &window_, [&turned] { turned = true; });
        EXPECT_TRUE(waitFor([&turned] { return turned; }));
        EXPECT_TRUE(QFileInfo::exists(path));
        EXPECT_TRUE(reported.isEmpty());
    }
    EXPECT_TRUE(waitForImportSettled(settled));
    EXPECT_EQ(reported, QStringList{ root_ + "/Trip" });
    EXPECT_TRUE(askedOnGuiThread);
    EXPECT_TRUE(rowOf(QStringLiteral("Trip")).isValid());
    EXPECT_FALSE(QFileInfo::exists(path));
}

// A migrate command handed over again while its bookmarks still wait for a
// stuck disk is still there: it is asked once and its keywords come once,
// and the file goes when the disk answers.
TEST_F(LumivaneWindowFolders, AMigrationHandedOverAgainWhileItsBookmarksWaitRunsOnce)
{
    int asked = 0;
    window_.setMigrationConfirmer([&](const QStringList&, const QSet<VirtualPath>&) {
        ++asked;
        return true;
    });
    const QString keywords = root_ + QStringLiteral("/keywords.txt");
    ASSERT_TRUE(writeText(keywords, "Places\n\tRome\n"));
    const QString path = writeCommand(root_ + QStringLiteral("/Old.lumivaneCommand"),
                                      { { "command", "migrate" },
                                        { "bookmarks", QJsonArray{ root_ + "/Trip" } },
                                        { "keywordFilePath", keywords } });
    ASSERT_FALSE(path.isEmpty());
    // Every volume manager's probes share one thread: one stuck on its disk
    // holds the window's bookmark probes behind it.
    GatedVolume stuck(root_);
    VolumeManager holder(nullptr, &stuck);
    stuck.close();
    holder.updateVolumes();
    ASSERT_TRUE(waitFor([&] { return stuck.waiting() == 1; }));

    EXPECT_TRUE(importAndSettle(window_, { path }));
    EXPECT_EQ(asked, 1);
    EXPECT_TRUE(QFileInfo::exists(path));
    EXPECT_TRUE(importAndSettle(window_, { path }));
    EXPECT_EQ(asked, 1);
    const int imported = window_.keywordManager()->keywordsOfSet(QStringLiteral("Migrated Keywords")).size();

    stuck.open();
    EXPECT_TRUE(waitFor([&] { return !QFileInfo::exists(path); }));
    EXPECT_TRUE(rowOf(QStringLiteral("Trip")).isValid());
    EXPECT_GT(imported, 0);
    EXPECT_EQ(window_.keywordManager()->keywordsOfSet(QStringLiteral("Migrated Keywords")).size(), imported);
    EXPECT_TRUE(waitFor([&] { return !holder.isProbing(); }));
}

// The Debug menu's "Remove All Bookmarks": the folder tree loses every
// bookmarked folder, below whichever volume it sits, and the next run
// starts without them.
TEST_F(LumivaneWindowFolders, RemoveAllBookmarksEmptiesTheTreeAndTheStoredList)
{
    ASSERT_TRUE(bookmarkFolder(*view_, root_ + QStringLiteral("/Trip")).isValid());
    ASSERT_TRUE(bookmarkFolder(*view_, root_ + QStringLiteral("/Card")).isValid());
    ASSERT_TRUE(view_->hasRootFolders());
    FolderItemsModel* folders = view_->folderModel();
    const auto rootRows = [folders] {
        QStringList paths;
        for (int row = 0; row < folders->rowCount(); ++row) {
            const QModelIndex top = folders->index(row, 0);
            for (int child = 0; child < folders->rowCount(top); ++child)
                if (folders->isRootFolderIndex(folders->index(child, 0, top)))
                    paths << folders->index(child, 0, top).data(FolderItemsModel::FolderPathRole).toString();
        }
        return paths;
    };
    ASSERT_EQ(rootRows().size(), 2);
    QSignalSpy emptied(view_->volumeManager(), &VolumeManager::hasRootFoldersChanged);

    QMenuBar bar;
    DebugMenu* debug = DebugMenu::build(&bar, &window_, true);
    ASSERT_NE(debug, nullptr);
    QAction* remove = nullptr;
    for (QAction* action : debug->actionsMenu()->actions())
        if (action->text() == QStringLiteral("Remove All Bookmarks"))
            remove = action;
    ASSERT_NE(remove, nullptr);
    remove->trigger();
    EXPECT_TRUE(rootRows().isEmpty());
    EXPECT_FALSE(view_->hasRootFolders());
    ASSERT_EQ(emptied.count(), 1);
    EXPECT_FALSE(emptied.at(0).at(0).toBool());
    // The stored list is written by a thread of its own.
    EXPECT_TRUE(waitFor([] { return QSettings().value(QStringLiteral("VolumeManager/RootFolders")).toStringList().isEmpty(); }));

    // With none left it does nothing.
    remove->trigger();
    EXPECT_EQ(emptied.count(), 1);
}

namespace {

// The folders the catalog is told are no longer bookmarked; told from the
// file operation's thread.
class RemovedBookmarks : public IdleScannerService
{
public:
    void bookmarkRemoved(const QString& folder, const QStringList&) override
    {
        QMutexLocker lock(&mutex_);
        folders_ << folder;
    }
    QStringList folders()
    {
        QMutexLocker lock(&mutex_);
        return folders_;
    }

private:
    QMutex mutex_;
    QStringList folders_;
};

} // namespace

TEST_F(LumivaneWindowFolders, ABookmarkTheUserRemovesLeavesTheCatalogsBookmarks)
{
    auto removed = std::make_shared<RemovedBookmarks>();
    const std::shared_ptr<IScannerService> before = Scanner::installedService();
    Scanner::installService(removed);
    ASSERT_TRUE(bookmarkFolder(*view_, root_ + QStringLiteral("/Trip")).isValid());
    ASSERT_TRUE(bookmarkFolder(*view_, root_ + QStringLiteral("/Card")).isValid());
    const QModelIndex trip = rowOf(QStringLiteral("Trip"));
    ASSERT_TRUE(trip.isValid());
    click(trip);
    auto* remove = view_->findChild<QAction*>(QStringLiteral("removeBookmark"));
    ASSERT_NE(remove, nullptr);
    // The user confirms in the question the tree asks.
    QTimer::singleShot(0, [] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget()))
            for (QAbstractButton* button : box->buttons())
                if (button->text() == QStringLiteral("Remove"))
                    button->click();
    });
    remove->trigger();
    EXPECT_TRUE(waitFor([&] { return !removed->folders().isEmpty(); }, 5000));
    QTest::qWait(100);
    // Only the removed one; the other bookmark stays.
    EXPECT_EQ(removed->folders(), QStringList{ root_ + QStringLiteral("/Trip") });
    Scanner::installService(before);
}


// While the catalog's first scan fills the metadata cache, the Folders panel
// and the metadata panel's keyword library both say so.
TEST_F(LumivaneWindowFolders, TheFirstScansNoticeShowsInTheFoldersAndTheKeywordLibrary)
{
    ScanningStatus* status = window_.scanningStatus();
    ASSERT_NE(status, nullptr);
    MetadataPanel* metadata = window_.metadataPanel();
    ASSERT_NE(metadata, nullptr);
    ASSERT_NE(metadata->keywordLibrary(), nullptr);
    // Told the state at start.
    EXPECT_EQ(metadata->virginScan(), status->virginScan());
    for (bool filling : { true, false }) {
        SCOPED_TRACE(filling);
        emit status->virginScanChanged(filling);
        EXPECT_EQ(metadata->virginScan(), filling);
        EXPECT_EQ(!metadata->keywordLibrary()->virginScanLabel()->isHidden(), filling);
        EXPECT_EQ(!window_.foldersPanel()->metadataCacheNotice()->isHidden(), filling);
    }
}

// A folder renamed in the tree's own editor is renamed on disk, and the tree
// follows the file operation that did it.
TEST_F(LumivaneWindowFolders, AFolderRenamedInTheTreeShowsItsNewName)
{
    ASSERT_TRUE(bookmarkFolder(*view_, root_ + QStringLiteral("/Trip")).isValid());
    const QModelIndex day2 = rowOf(QStringLiteral("Trip/day2"));
    ASSERT_TRUE(day2.isValid());
    click(day2);
    view_->edit(day2);
    auto* editor = view_->viewport()->findChild<QLineEdit*>();
    ASSERT_NE(editor, nullptr);
    editor->selectAll();
    QTest::keyClicks(editor, QStringLiteral("Second Day"));
    QTest::keyClick(editor, Qt::Key_Return);
    const QString renamed = root_ + QStringLiteral("/Trip/Second Day");
    ASSERT_TRUE(waitFor([&] { return QFileInfo(renamed).isDir(); }, 10000));
    EXPECT_FALSE(QFileInfo::exists(root_ + QStringLiteral("/Trip/day2")));
    EXPECT_TRUE(waitFor([&] {
        const QModelIndex row = view_->folderModel()->indexForPath(renamed, 0);
        return row.isValid() && row.data(FolderItemsModel::FolderPathRole).toString() == renamed;
    }, 10000));
}

// Imports asked for once the close has begun (a named folder, a command)
// start nothing that the close's end would cut off; a close taken back
// carries them out.
TEST_F(LumivaneWindowFolders, ImportsAskedForDuringTheCloseWaitForItsEnd)
{
    ASSERT_EQ(QProcess::execute("convert", { "-size", "64x48", "xc:#406080", root_ + QStringLiteral("/Card/card.jpg") }),
              0);
    QSignalSpy settled(&window_, &FilterWindow::importSettled);
    window_.cancelAllProcessingNoWait();
    EXPECT_TRUE(window_.importNamedFolder(root_ + QStringLiteral("/Card")));
    window_.processLumivaneCommand(root_ + QStringLiteral("/none.lumivaneCommand"));
    // A plan started on the pool would have ended and been carried out here.
    QThreadPool::globalInstance()->waitForDone();
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    EXPECT_TRUE(settled.isEmpty());
    EXPECT_FALSE(view_->hasRootFolders());
    window_.resumeProcessing();
    EXPECT_TRUE(waitFor([&] { return settled.count() == 2; }, 30000));
    EXPECT_TRUE(rowOf(QStringLiteral("Card")).isValid());
}

// An import whose planning was under way when the close began is held with
// the others: nothing is copied or added under the close, and a close taken
// back carries it out.
TEST_F(LumivaneWindowFolders, AnImportPlannedWhileTheCloseBeginsIsHeldUntilItsEnd)
{
    ASSERT_EQ(QProcess::execute("convert", { "-size", "64x48", "xc:#406080", root_ + QStringLiteral("/Card/card.jpg") }),
              0);
    QSignalSpy settled(&window_, &FilterWindow::importSettled);
    {
        HeldThreadPool held;
        EXPECT_TRUE(window_.importNamedFolder(root_ + QStringLiteral("/Card")));
        window_.cancelAllProcessingNoWait();
    }
    QThreadPool::globalInstance()->waitForDone();
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    EXPECT_TRUE(settled.isEmpty());
    EXPECT_FALSE(view_->hasRootFolders());
    window_.resumeProcessing();
    EXPECT_TRUE(waitFor([&] { return settled.count() == 1; }, 30000));
    EXPECT_TRUE(rowOf(QStringLiteral("Card")).isValid());
}

// A folder of pictures dropped on the window while every pool thread is
// held: the drop is taken at once and the window keeps serving events; the
// folder reaches the tree once the pool has looked at it.
TEST_F(LumivaneWindowFolders, ADroppedFolderReachesTheTreeOnceThePoolHasLookedAtIt)
{
    ASSERT_EQ(QProcess::execute("convert", { "-size", "64x48", "xc:#406080", root_ + QStringLiteral("/Card/card.jpg") }),
              0);
    QSignalSpy settled(&window_, &FilterWindow::importSettled);
    QMimeData data;
    data.setUrls({ QUrl::fromLocalFile(root_ + QStringLiteral("/Card")) });
    {
        HeldThreadPool held;
        // As the window system delivers them: the drop goes where the drag
        // entered.
        QDragEnterEvent enter(QPoint(200, 200), Qt::CopyAction | Qt::LinkAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&window_, &enter);
        ASSERT_TRUE(enter.isAccepted());
        QDropEvent drop(QPointF(200, 200), Qt::CopyAction | Qt::LinkAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&window_, &drop);
        EXPECT_TRUE(drop.isAccepted());
        bool turned = false;
        QTimer::singleShot(0, &window_, [&turned] { turned = true; });
        EXPECT_TRUE(waitFor([&] { return turned; }));
        EXPECT_TRUE(settled.isEmpty());
        EXPECT_FALSE(view_->hasRootFolders());
    }
    EXPECT_TRUE(waitForImportSettled(settled));
    EXPECT_TRUE(rowOf(QStringLiteral("Card")).isValid());
}
