// The editing window over the real catalog, scanner and browser model: a
// folder bookmarked in its Folders panel and clicked shows its images as
// thumbnails in the grid, and a file arriving in a folder monitored from
// the panel is selected while monitoring counts as a file operation. A
// program of its own, since a process makes its pool once.
#include "BookmarkFolder.h"
#include "DBManager.h"
#include "FileManager.h"
#include "FileOperationMinder.h"
#include "FileReconcilerThread.h"
#include "FileSystemWatcher.h"
#include "FolderItemsModel.h"
#include "FolderItemsProxyModel.h"
#include "FolderMonitor.h"
#include "FolderMonitorDialog.h"
#include "FolderView.h"
#include "FoldersPanel.h"
#include "GroupedMediaItemsModel.h"
#include "LumivaneWindow.h"
#include "MediaItemsModel.h"
#include "Scanner.h"
#include "ScanningService.h"
#include "SharedSettings.h"
#include "TestGraphicsApplication.h"
#include "ThumbnailGroupView.h"
#include "ThumbnailModelList.h"
#include "Undoer.h"
#include "WaitFor.h"
#include "WindowOverTheCatalog.h"

#include <QAction>
#include <QDir>
#include <QImage>
#include <QItemSelectionModel>
#include <QMenu>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// The caller asserts the result, since a picture that was never written would otherwise show up
// only as a long wait running out.
bool writeJpeg(const QString& path, const QColor& colour)
{
    QImage image(64, 48, QImage::Format_RGB32);
    image.fill(colour);
    return image.save(path, "JPEG");
}

// Walks both levels of the model, groups at the top and images as their children, so the answer
// covers every group. Sorting makes it independent of grouping and grid order: b.jpg in one group
// and a.jpg in the next still give "a.jpg", "b.jpg".
QStringList shownNames(const MediaItemsModel& model)
{
    QStringList names;
    for (int group = 0; group < model.rowCount(); ++group) {
        const QModelIndex parent = model.index(group, 0);
        for (int row = 0; row < model.rowCount(parent); ++row)
            names << model.index(row, 0, parent).data(MediaItemsModel::FileNameRole).toString();
    }
    names.sort();
    return names;
}

} // namespace

TEST(LumivaneWindowFoldersOverTheCatalog, AClickedFolderFillsTheGridAndAMonitoredArrivalIsSelected)
{
    SharedSettings::updateFilePath();
    QSettings().setValue(QStringLiteral("Background Reconciling Speed"), 0);
    ASSERT_TRUE(DBManager::initialize(DBManager::WaitForThreads));
    auto service = std::make_shared<ScanningService>(false, std::make_unique<FileReconcilerThread>("7.0.test"));
    Scanner::installService(service);

    // Declared outside the window's block, so the folder is removed only after the window is gone
    // and the scanner and catalog have been shut down.
    QTemporaryDir dir(TestGraphicsApplication::testHome() + QStringLiteral("/window-catalog-XXXXXX"));
    const QString root = QDir::cleanPath(dir.path());
    const QString day1 = root + QStringLiteral("/trip/day1");
    ASSERT_TRUE(QDir().mkpath(day1));
    ASSERT_TRUE(writeJpeg(day1 + QStringLiteral("/a.jpg"), Qt::red));
    ASSERT_TRUE(writeJpeg(day1 + QStringLiteral("/b.jpg"), Qt::green));

    {
        // The block ends the window's life before the services it works over are shut down below.
        WindowOverTheCatalog catalogWindow;
        ASSERT_TRUE(catalogWindow.open());
        LumivaneWindow& window = catalogWindow.window;
        GroupedMediaItemsModel& model = catalogWindow.model;
        ASSERT_NE(window.foldersPanel(), nullptr);
        FolderView* view = window.foldersPanel()->folderView();

        ASSERT_TRUE(bookmarkFolder(*view, root + QStringLiteral("/trip")).isValid());
        QModelIndex node;
        // The lookup can answer with a valid node that is not day1, so its path is compared before
        // it is taken. If it differs, its children are fetched and the next poll looks again:
        // reaching trip first loads the level that holds day1. The proxy index must be valid too,
        // because the view works with that one.
        ASSERT_TRUE(waitFor([&] {
            const QModelIndex source = view->folderModel()->indexForPath(day1, 0);
            if (source.isValid() && source.data(FolderItemsModel::FolderPathRole).toString() == day1)
                node = view->proxyModel()->mapFromSource(source);
            else if (source.isValid())
                view->folderModel()->fetchMore(source);
            return node.isValid();
        }));
        // An item below a collapsed parent has no visual rectangle to click, so every ancestor is
        // opened, from the parent up to the invalid root index.
        for (QModelIndex up = node.parent(); up.isValid(); up = up.parent())
            view->expand(up);
        ASSERT_TRUE(waitFor([&] { return window.foldersPanel()->isExpanded(); }));
        // Lets pending layout work run before the click position is taken from the view.
        QApplication::processEvents();
        view->scrollTo(node);
        QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, view->visualRect(node).center());
        ASSERT_TRUE(waitFor([&] { return shownNames(model) == QStringList { "a.jpg", "b.jpg" }; }, 60000))
            << shownNames(model).join(' ').toStdString();
        ThumbnailGroupView* grid = window.gridView();
        ASSERT_NE(grid, nullptr);
        // Rows in the model do not prove that anything is laid out, so the grid itself must have
        // cells for both images.
        EXPECT_TRUE(waitFor([&] { return grid->cellAt(0) && grid->cellAt(1); }, 20000))
            << "page " << window.centralPage() << " visible " << grid->isVisible() << " size " << grid->width() << "x"
            << grid->height() << " models " << grid->modelList()->count();

        // Monitoring from the folder's menu: the window counts it, the new
        // file is scanned in and selected.
        QMenu* menu = view->contextMenuFor(node);
        ASSERT_NE(menu, nullptr);
        QAction* monitorAction = nullptr;
        for (QAction* action : menu->actions())
            if (action->text() == QStringLiteral("Monitor Folder"))
                monitorAction = action;
        ASSERT_NE(monitorAction, nullptr);
        // Triggered directly, without opening the menu, so no popup loop blocks the test.
        monitorAction->trigger();
        // The scanner gives the folder up in its own time; the options open
        // once it has.
        ASSERT_TRUE(waitFor([&] { return window.folderMonitor()->isMonitoring(); }, 20000))
            << window.folderMonitor()->lastProblem().toStdString();
        ASSERT_NE(window.folderMonitor()->dialog(), nullptr);
        EXPECT_TRUE(window.folderMonitor()->dialog()->isVisible());
        EXPECT_TRUE(window.fileManager()->minder()->inProgress());
        // Written only once monitoring is on, which makes it an arrival rather than part of the
        // folder's starting contents.
        ASSERT_TRUE(writeJpeg(day1 + QStringLiteral("/IMG_7.JPG"), Qt::blue));
        EXPECT_TRUE(waitFor([&] {
            const QModelIndex current = model.selectionModel()->currentIndex();
            return current.isValid() && current.data(MediaItemsModel::FileNameRole).toString() == QStringLiteral("IMG_7.JPG");
        }, 60000)) << shownNames(model).join(' ').toStdString();
        // The count is checked straight afterwards without waiting, so stopping has to end the
        // file operation before it returns.
        window.folderMonitor()->stopMonitoring();
        EXPECT_FALSE(window.fileManager()->minder()->inProgress());
        window.close();
    }
    // Reverse of the start: the scanner stops and its service is released while the catalog is
    // still open.
    Scanner::shutdown();
    Scanner::installService(nullptr);
    DBManager::shutdown();
}
