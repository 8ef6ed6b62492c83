// The Folders panel over the real catalog, scanner, file-system watcher and
// browser model: a bookmarked temporary folder's subfolder fills the grid
// model with its images, a file dropped from outside is copied in, and a
// file arriving in a monitored folder is renamed by the template, tagged and
// selected. A program of its own, since a process makes its pool once.
#include "BookmarkFolder.h"
#include "CollectionManager.h"
#include "DBManager.h"
#include "DBQuery.h"
#include "DBQueryWatcher.h"
#include "FileReconcilerThread.h"
#include "FileSystemWatcher.h"
#include "FilterSortSettings.h"
#include "FolderItemsModel.h"
#include "FolderItemsProxyModel.h"
#include "FolderMonitor.h"
#include "FolderView.h"
#include "GroupedMediaItemsModel.h"
#include "MediaItem.h"
#include "MediaItemPropertyID.h"
#include "MediaItemsPoolPrivate.h"
#include "Scanner.h"
#include "ScanningService.h"
#include "SharedSettings.h"
#include "OneVolume.h"
#include "UiTestApplication.h"
#include "WaitFor.h"

#include <QDir>
#include <QElapsedTimer>
#include <QDropEvent>
#include <QImage>
#include <QItemSelectionModel>
#include <QMimeData>
#include <QSettings>
#include <QSignalSpy>
#include <QStorageInfo>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <cstdio>

namespace {

// Writes a small image of one colour and returns false when it can't be saved. The format is given
// explicitly, so the suffix of the path, such as .JPG, plays no part in choosing it.
bool writeJpeg(const QString& path, const QColor& colour)
{
    QImage image(32, 24, QImage::Format_RGB32);
    image.fill(colour);
    return image.save(path, "JPEG");
}

// The file names the model shows, sorted.
QStringList shownNames(const MediaItemsModel& model)
{
    // The model has two levels: groups at the top and the images as their children. Sorting the
    // names at the end makes comparisons independent of the grid's grouping and sort order.
    QStringList names;
    for (int group = 0; group < model.rowCount(); ++group) {
        const QModelIndex parent = model.index(group, 0);
        for (int row = 0; row < model.rowCount(parent); ++row)
            names << model.index(row, 0, parent).data(MediaItemsModel::FileNameRole).toString();
    }
    names.sort();
    return names;
}

// How many files of that name the catalog file holds.
int filesInCatalog(const QString& name)
{
    DBQuery query(QStringLiteral("SELECT COUNT(*) FROM MediaFiles WHERE FileName = '%1'").arg(name));
    DBQueryWatcher watcher(query);
    // Stays -1 when the query fails or no row arrives in time, which keeps a failed lookup apart
    // from a true count of 0.
    int count = -1;
    bool done = false;
    QObject::connect(&watcher, &DBQueryWatcher::resultsAvailable, [&](const QVector<QList<QVariant>>& rows) {
        if (!rows.isEmpty() && !rows.first().isEmpty())
            count = rows.first().first().toInt();
    });
    // Success and failure both end the wait. The handlers are connected before the query is
    // started, so an early answer is not missed.
    QObject::connect(&watcher, &DBQueryWatcher::resultsFetched, [&] { done = true; });
    QObject::connect(&watcher, &DBQueryWatcher::failed, [&] { done = true; });
    DBManager::execQuery(query);
    waitFor([&] { return done; }, 10000);
    return count;
}

// Returns the first image of that name across the groups, or an invalid index when there is none.
// The index is not persistent: look the row up again after the model has changed.
QModelIndex rowNamed(const MediaItemsModel& model, const QString& name)
{
    for (int group = 0; group < model.rowCount(); ++group) {
        const QModelIndex parent = model.index(group, 0);
        for (int row = 0; row < model.rowCount(parent); ++row) {
            const QModelIndex index = model.index(row, 0, parent);
            if (index.data(MediaItemsModel::FileNameRole).toString() == name)
                return index;
        }
    }
    return QModelIndex();
}

} // namespace

// The stages build on each other and can't be reordered: the click sets the grid's folder, the
// drop and the monitored file land in that folder, and the collection at the end takes an image
// from the grid it filled.
TEST(FoldersPanelOverTheCatalog, ABookmarkedSubfolderFillsTheGridDropsAreCopiedInAndMonitoredFilesAreHandled)
{
    SharedSettings::updateFilePath();
    QSettings().setValue(QStringLiteral("Background Reconciling Speed"), 0);
    ASSERT_TRUE(DBManager::initialize(DBManager::WaitForThreads));
    // The service is installed and given its watcher before the scanner starts. The same watcher
    // object later goes to the monitor and the view, so all three work from one source of file
    // events.
    auto service = std::make_shared<ScanningService>(false, std::make_unique<FileReconcilerThread>("7.0.test"));
    Scanner::installService(service);
    auto watcher = std::make_shared<Brackenfold::FileSystemWatcher>();
    service->setFileSystemWatcher(watcher);
    Scanner::start();

    QTemporaryDir dir(UiTestApplication::testHome() + QStringLiteral("/catalog-folders-XXXXXX"));
    // Cleaned because paths built from it are compared as strings further down.
    const QString root = QDir::cleanPath(dir.path());
    const QString day1 = root + QStringLiteral("/lib/trip/day1");
    ASSERT_TRUE(QDir().mkpath(day1));
    ASSERT_TRUE(QDir().mkpath(root + QStringLiteral("/outside")));
    ASSERT_TRUE(writeJpeg(day1 + QStringLiteral("/a.jpg"), Qt::red));
    ASSERT_TRUE(writeJpeg(day1 + QStringLiteral("/b.jpg"), Qt::green));
    // This folder lies beside lib, not below the bookmarked lib/trip, so its image can reach the
    // grid only by being copied in.
    ASSERT_TRUE(writeJpeg(root + QStringLiteral("/outside/dropped.jpg"), Qt::blue));

    GroupedMediaItemsModel grid;
    FolderMonitor monitor;
    monitor.setFileSystemWatcher(watcher);
    monitor.setMediaModel(&grid);
    // Passed to the view by address, so it is declared before the view: locals are destroyed in
    // reverse order and the view goes first.
    OneVolume volumes(root);
    FolderView::Services services;
    services.volumeSource = &volumes;
    QStringList warnings;
    // Collects warnings as text instead of opening a box that would wait for a user; the list must
    // still be empty after the monitoring stage.
    services.warn = [&](const QString& title, const QString& text) { warnings << title + QLatin1String(": ") + text; };
    services.prompts.warn = services.warn;
    services.prompts.confirmDelete = [](const FolderPrompts::DeleteQuestion&) { return FolderPrompts::Cancel; };
    QTemporaryDir store;
    CollectionManager collections(store.path(), &grid);
    FolderView view(nullptr, &collections, nullptr, nullptr, services);
    view.initialize(&grid, nullptr, nullptr, &monitor, watcher, nullptr);
    view.resize(320, 600);
    // The view has to be shown and sized, since the clicks below aim at row rectangles.
    view.show();

    // Bookmark, then pick the subfolder as the user does.
    ASSERT_TRUE(bookmarkFolder(view, root + QStringLiteral("/lib/trip")).isValid());
    QModelIndex node;
    // The condition also drives the loading. As long as the model answers with an index for
    // another path, that index is asked to fetch its children, and a later poll tries again until
    // the node for day1 itself exists. The result is mapped to the proxy, because the view works
    // with proxy indexes.
    ASSERT_TRUE(waitFor([&] {
        const QModelIndex source = view.folderModel()->indexForPath(day1, 0);
        if (source.isValid() && source.data(FolderItemsModel::FolderPathRole).toString() == day1)
            node = view.proxyModel()->mapFromSource(source);
        else if (source.isValid())
            view.folderModel()->fetchMore(source);
        return node.isValid();
    }));
    // A row below a collapsed parent has an empty rectangle, so the parent is expanded and pending
    // events are handled before the click position is taken.
    view.expand(node.parent());
    QApplication::processEvents();
    QTest::mouseClick(view.viewport(), Qt::LeftButton, Qt::NoModifier, view.visualRect(node).center());
    // The filter holds the folder with a closing slash. It is checked without waiting: the click
    // must have set it by the time it returns.
    ASSERT_EQ(grid.filterSortSettings()->pathsFilter(), VirtualPathSet { VirtualPath::parseFolder(day1 + QLatin1Char('/')) });
    ASSERT_TRUE(waitFor([&] { return shownNames(grid) == QStringList { "a.jpg", "b.jpg" }; }, 60000))
        << shownNames(grid).join(' ').toStdString();

    // A file from the file manager is copied in and shows up.
    {
        QMimeData data;
        data.setUrls({ QUrl::fromLocalFile(root + QStringLiteral("/outside/dropped.jpg")) });
        const QPoint at = view.visualRect(node).center();
        // Shift normally asks for a move, and both actions are offered, yet the drop must end as a
        // copy. The enter event goes first, as in a real drag.
        QDragEnterEvent enter(at, Qt::CopyAction | Qt::MoveAction, &data, Qt::LeftButton, Qt::ShiftModifier);
        QApplication::sendEvent(view.viewport(), &enter);
        QDropEvent drop(at, Qt::CopyAction | Qt::MoveAction, &data, Qt::LeftButton, Qt::ShiftModifier);
        QApplication::sendEvent(view.viewport(), &drop);
        EXPECT_TRUE(drop.isAccepted());
        EXPECT_EQ(drop.dropAction(), Qt::CopyAction);
    }
    // The copy may finish after the drop event has returned, hence the wait. The source must still
    // exist afterwards, which shows that the file was not moved.
    ASSERT_TRUE(waitFor([&] { return QFileInfo(day1 + QStringLiteral("/dropped.jpg")).isFile(); }, 20000));
    EXPECT_TRUE(QFileInfo(root + QStringLiteral("/outside/dropped.jpg")).isFile());
    EXPECT_TRUE(waitFor([&] { return shownNames(grid).contains(QStringLiteral("dropped.jpg")); }, 60000))
        << shownNames(grid).join(' ').toStdString();

    // Monitoring: the new file is renamed, tagged and selected.
    FolderMonitor::Options options;
    options.renameFiles = true;
    // The components are joined in the order they are appended: "Trip-" and then the original name
    // turn IMG_9.JPG into Trip-IMG_9.jpg, with the suffix in lower case.
    options.naming.appendComponent(FileNamingSettings::customTextComponent(QStringLiteral("Trip-")));
    options.naming.appendComponent(FileNamingSettings::originalNameComponent());
    options.applyMetadata = true;
    options.metadata.alterMetadata = true;
    const VirtualPath studio(VirtualPath::KeywordScheme, QStringList { "Studio" });
    options.metadata.keywords = { studio };
    monitor.setOptions(options);
    ASSERT_TRUE(monitor.startMonitoring(day1));
    // The reconciler's own passes keep out of the monitored folder.
    FileReconcilerThread* reconciler = Scanner().reconciler();
    // The lock is refused while the folder is monitored. The same call must succeed after
    // stopMonitoring further down, and is then paired with an unlock.
    EXPECT_FALSE(reconciler->callBlockingReconcileLock(FolderString(day1 + QLatin1Char('/')), FolderString(), false, false));
    QSignalSpy handled(&monitor, &FolderMonitor::fileHandled);
    QElapsedTimer arrival;
    // -1 in the printed line means that the signal did not come before the file was handled.
    qint64 reported = -1;
    qint64 scanned = -1;
    // Direct, so the time is taken at the moment the signal is emitted, not when an event loop
    // gets to it. The signal also passes a bool by reference, which suits a direct call.
    QObject::connect(watcher.get(), &Brackenfold::FileSystemWatcher::monitorFileAdded, &monitor,
                     [&](const FilePathString&, bool&) { reported = arrival.elapsed(); }, Qt::DirectConnection);
    // Queued to the monitor's thread, so this time includes any wait in that thread's event loop.
    QObject::connect(Scanner().reconciler(), &FileReconcilerThread::ondemandScanFinished, &monitor,
                     [&] { scanned = arrival.elapsed(); }, Qt::QueuedConnection);
    // Names of files reported by fillFinished. The queued connection adds them in the thread the
    // monitor lives in, the same one that reads the list below.
    QStringList readAgain;
    QObject::connect(Scanner().reconciler(), &FileReconcilerThread::fillFinished, &monitor,
                     [&](const MediaFile& file) { readAgain << file.path().fileName(); }, Qt::QueuedConnection);
    // Started before the file is written, because the handlers above read this timer as soon as
    // events arrive. The measured time therefore includes writing the image.
    arrival.start();
    ASSERT_TRUE(writeJpeg(day1 + QStringLiteral("/IMG_9.JPG"), Qt::yellow));
    ASSERT_TRUE(waitFor([&] { return !handled.isEmpty(); }, 60000))
        << shownNames(grid).join(' ').toStdString() << " pending " << monitor.pendingFiles().size();
    // The arrival-to-selected time, for the record (goal below 2 s).
    ::testing::Test::RecordProperty("arrivalToSelectedMs", int(arrival.elapsed()));
    std::printf("arrival to selected: %lld ms (reported by the watcher at %lld, scanned at %lld)\n",
                static_cast<long long>(arrival.elapsed()), static_cast<long long>(reported),
                static_cast<long long>(scanned));
    EXPECT_TRUE(QFileInfo(day1 + QStringLiteral("/Trip-IMG_9.jpg")).isFile());
    EXPECT_FALSE(QFileInfo::exists(day1 + QStringLiteral("/IMG_9.JPG")));
    const QModelIndex arrived = rowNamed(grid, QStringLiteral("Trip-IMG_9.jpg"));
    ASSERT_TRUE(arrived.isValid()) << shownNames(grid).join(' ').toStdString();
    const MediaItemPtr item = arrived.data(MediaItemsModel::MediaItemRole).value<MediaItemPtr>();
    ASSERT_TRUE(item);
    EXPECT_TRUE(item->property(MPR_Keywords).value<KeywordPaths>().contains(studio));
    // The catalog files what the monitor's scan read: the renamed file is
    // not read a second time.
    QTest::qWait(1500);
    // A second read would come late, if at all, so the absence is checked only after the pause,
    // which also lets queued signals arrive.
    EXPECT_FALSE(readAgain.contains(QStringLiteral("Trip-IMG_9.jpg"))) << readAgain.join(' ').toStdString();
    // Filed in the catalog under its new name, once, and not under the old.
    EXPECT_TRUE(waitFor([&] { return filesInCatalog(QStringLiteral("Trip-IMG_9.jpg")) == 1; }, 20000))
        << filesInCatalog(QStringLiteral("Trip-IMG_9.jpg"));
    // Exactly 0 and not -1, so this also shows that the query itself worked.
    EXPECT_EQ(filesInCatalog(QStringLiteral("IMG_9.JPG")), 0);
    EXPECT_EQ(grid.selectionModel()->currentIndex(), arrived);
    // The rename makes a new name appear in the monitored folder, but it must not count as another
    // arrival.
    EXPECT_EQ(handled.size(), 1);
    // The older images were left alone.
    const MediaItemPtr older = rowNamed(grid, QStringLiteral("a.jpg")).data(MediaItemsModel::MediaItemRole).value<MediaItemPtr>();
    ASSERT_TRUE(older);
    // a.jpg was in the folder before monitoring began, so it must not receive the keyword.
    EXPECT_FALSE(older->property(MPR_Keywords).value<KeywordPaths>().contains(studio));
    EXPECT_TRUE(warnings.isEmpty()) << warnings.join('\n').toStdString();

    monitor.stopMonitoring();
    ASSERT_TRUE(reconciler->callBlockingReconcileLock(FolderString(day1 + QLatin1Char('/')), FolderString(), false, false));
    EXPECT_TRUE(reconciler->callBlockingReconcileUnlock());

    // A collection of one image: the grid shows it, and the folder holding
    // it is announced to the watcher.
    const VirtualPath best(VirtualPath::CollectionScheme, QStringList { "Best" });
    collections.addCollection(best);
    // The new collection's node is awaited before use, since the click further down needs its
    // index.
    ASSERT_TRUE(waitFor([&] { return view.folderModel()->indexForCollection(best).isValid(); }));
    ASSERT_TRUE(collections.addCollectionToImages(best, { rowNamed(grid, QStringLiteral("b.jpg")) }));
    QSignalSpy watched(&view, &FolderView::currentWatchedPathsChanged);
    const QModelIndex bestNode = view.proxyModel()->mapFromSource(view.folderModel()->indexForCollection(best));
    view.expand(bestNode.parent());
    QApplication::processEvents();
    QTest::mouseClick(view.viewport(), Qt::LeftButton, Qt::NoModifier, view.visualRect(bestNode).center());
    EXPECT_EQ(grid.filterSortSettings()->pathsFilter(), VirtualPathSet { best });
    EXPECT_TRUE(waitFor([&] { return shownNames(grid) == QStringList { "b.jpg" }; }, 30000))
        << shownNames(grid).join(' ').toStdString();
    // b.jpg lies in day1, so the set to watch is that one folder, written with its closing slash.
    EXPECT_TRUE(waitFor([&] { return view.currentWatchedFolders() == FolderStringSet { day1 + QLatin1Char('/') }; }, 30000))
        << view.currentWatchedFolders().values().join(' ').toStdString();

    // The scanner stops before the database, as its work is filed in the catalog. The installed
    // service is released in between, while the local pointer keeps the object alive until the
    // test ends.
    Scanner::shutdown();
    Scanner::installService(nullptr);
    DBManager::shutdown();
}
