// The grid of the editing window over a folder of 1,000 real JPEGs: the
// thumbnails fill in, the grid scrolls to its end, a Shift-selected range is
// flagged from the grid, copied and pasted into another folder, and the
// column count chosen with Ctrl and the wheel is remembered.
#include "CenterGrid.h"
#include "TestGraphicsApplication.h"
#include "BeforeAfterWidget.h"
#include "CopyPaster.h"
#include "Dock.h"
#include "DockMaster.h"
#include "DockTypes.h"
#include "FileOperationMinder.h"
#include "FilmstripDock.h"
#include "MainScene.h"
#include "MainWidget.h"
#include "MetadataEditBar.h"
#include "NotificationManager.h"
#include "Notification.h"
#include "ThumbnailControlMaster.h"
#include "EditParameterTable.h"
#include "EditWindowOverModel.h"
#include "FileManager.h"
#include "FilterSortBar.h"
#include "FilterSortDock.h"
#include "PanelGroupSplitter.h"
#include "PanelMaster.h"
#include "ImageMediaItem.h"
#include "InPreviewBrushControl.h"
#include "LumivaneWindow.h"
#include "FilePathString.h"
#include "MediaFile.h"
#include "NextRunStep.h"
#include "SharedSettings.h"
#include "ThumbnailGraphicsWidget.h"
#include "ThumbnailGroupView.h"
#include "ThumbnailModel.h"
#include "ThumbnailRenderer.h"
#include "ThumbnailWidget.h"
#include "UiGrab.h"
#include "Undoable.h"
#include "Undoer.h"
#include "VirtualPath.h"
#include "WindowConfiguration.h"
#include "WindowTestItems.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QGraphicsPixmapItem>
#include <QGraphicsScene>
#include <QLabel>
#include <QProcess>
#include <QScopeGuard>
#include <QSettings>
#include <QTemporaryDir>
#include <QStackedWidget>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QToolButton>

namespace {

constexpr int Photos = 1000;

bool waitUntil(const std::function<bool()>& condition, int milliseconds = 60000)
{
    QElapsedTimer clock;
    clock.start();
    while (!condition()) {
        if (clock.elapsed() > milliseconds)
            return false;
        QTest::qWait(20);
    }
    return true;
}

QString photoName(int i)
{
    return QStringLiteral("IMG_%1.JPG").arg(i, 4, 10, QLatin1Char('0'));
}

// No render in flight when the window goes.
bool rendersSettle(ThumbnailGroupView* grid)
{
    return waitUntil([&] {
        for (const auto& thumbnails : { grid->revealedThumbnails(), grid->nearThumbnails() })
            for (ThumbnailModel* thumbnail : thumbnails)
                if (thumbnail->isRenderPending())
                    return false;
        return true;
    });
}

class LumivaneWindowGrid : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { registerEditParameters(); }

    void SetUp() override
    {
        ASSERT_TRUE(source_.isValid() && target_.isValid());
        // One photograph made by ImageMagick, copied under a thousand names.
        const QString first = source_.filePath(photoName(0));
        ASSERT_EQ(QProcess::execute("convert", { "-size", "300x200", "gradient:#c04040-#4040c0", first }), 0);
        for (int i = 0; i < Photos; ++i) {
            if (i > 0) {
                ASSERT_TRUE(QFile::copy(first, source_.filePath(photoName(i))));
            }
            model_.appendMediaItem(scannedJpegItem(source_.path(), photoName(i), QSize(300, 200)));
        }
        attachWindow(window_, model_, undoer_);
        window_.Init();
        window_.resize(1400, 900);
        window_.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window_));
    }

    void TearDown() override
    {
        EXPECT_TRUE(rendersSettle(window_.gridView()));
        QTest::qWait(50);
    }

    void click(ThumbnailGroupView* grid, int position, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        ThumbnailGraphicsWidget* cell = grid->cellAt(position);
        ASSERT_NE(cell, nullptr) << position;
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, modifiers,
                          grid->mapFromScene(cell->sceneBoundingRect().center()));
    }

    QTemporaryDir source_;
    QTemporaryDir target_;
    SimpleMediaItemsModel model_;
    Undoer undoer_;
    LumivaneWindow window_ { nullptr, nullptr };
};

TEST_F(LumivaneWindowGrid, AThousandPhotosScrollToTheEndAndARangeIsFlaggedCopiedAndPasted)
{
    ThumbnailGroupView* grid = window_.gridView();
    ASSERT_NE(grid, nullptr);
    ASSERT_EQ(grid->numThumbnails(), Photos);
    // Detailed thumbnails follow the embedded ones, once the preview's
    // pre-caching of the images around the current one is through.
    ASSERT_NE(grid->renderer(), nullptr);
    EXPECT_TRUE(waitUntil([&] { return grid->renderer()->isDetailedThumbnailsPermitted(); }, 20000));
    ASSERT_TRUE(waitUntil([&] { return grid->cellAt(0) && grid->cellAt(0)->model()->hasRenderedImage(); }));
    // Cells only for what is on screen, of a thousand.
    EXPECT_LT(grid->revealedThumbnails().size(), 100);
    // The bar under the grid counts them.
    ASSERT_NE(window_.filterSortDock(), nullptr);
    EXPECT_TRUE(waitUntil([&] {
        return window_.filterSortDock()->filterSortBar()->countLabel()->text().endsWith(QStringLiteral("1000 Total"));
    }, 5000)) << window_.filterSortDock()->filterSortBar()->countLabel()->text().toStdString();
    waitUntil([&] {
        for (ThumbnailModel* thumbnail : grid->revealedThumbnails())
            if (!thumbnail->hasRenderedImage())
                return false;
        return true;
    }, 20000);
    window_.grab().save(UiGrab::keptPath(QStringLiteral("grid-window")));

    grid->scrollLastPage();
    ASSERT_TRUE(waitUntil([&] {
        return grid->cellAt(Photos - 1) && grid->cellAt(Photos - 1)->model()->hasRenderedImage();
    }));
    EXPECT_EQ(grid->cellAt(0), nullptr);

    click(grid, Photos - 5);
    // The navigator shows the current image.
    ASSERT_NE(window_.navigator(), nullptr);
    EXPECT_TRUE(window_.navigator()->imageRect().isValid());
    click(grid, Photos - 2, Qt::ShiftModifier);
    QItemSelectionModel* selection = model_.selectionModel();
    ASSERT_EQ(selection->selectedIndexes().size(), 4);
    grid->onSetFlag(1);
    for (int i = Photos - 5; i < Photos - 1; ++i)
        EXPECT_EQ(model_.indexForFlatRow(i).data(MediaItemsModel::PickFlagRole).toInt(), 1) << i;
    EXPECT_EQ(model_.indexForFlatRow(Photos - 1).data(MediaItemsModel::PickFlagRole).toInt(), 0);

    CopyPaster* paster = window_.copyPaster();
    ASSERT_NE(paster, nullptr);
    // Ctrl+C and Ctrl+V typed into the grid.
    grid->setFocus();
    QApplication::processEvents();
    QTest::keyClick(grid->viewport(), Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(paster->markedIds().size(), 4);
    paster->setCurrentTarget(VirtualPath::parseFolder(toFolderPath(target_.path())));
    QApplication::processEvents();
    ASSERT_TRUE(paster->pasteAction()->isEnabled());
    QTest::keyClick(grid->viewport(), Qt::Key_V, Qt::ControlModifier);
    ASSERT_TRUE(waitUntil([&] {
        return QDir(target_.path()).entryList(QDir::Files).size() == 4 && !FileManager::hasActiveOperations();
    }));
    for (int i = Photos - 5; i < Photos - 1; ++i) {
        QFile copied(target_.filePath(photoName(i)));
        QFile original(source_.filePath(photoName(i)));
        ASSERT_TRUE(copied.open(QIODevice::ReadOnly) && original.open(QIODevice::ReadOnly)) << i;
        EXPECT_EQ(copied.readAll(), original.readAll()) << i;
    }
    // A copy leaves its source where it was.
    EXPECT_EQ(QDir(source_.path()).entryList(QDir::Files).size(), Photos);
}

TEST_F(LumivaneWindowGrid, TheColumnsChosenWithCtrlAndTheWheelAreKept)
{
    ThumbnailGroupView* grid = window_.gridView();
    const int before = grid->numColumns();
    QApplication::setWheelScrollLines(3);
    QWheelEvent wheel(QPointF(50, 50), grid->viewport()->mapToGlobal(QPoint(50, 50)), QPoint(), QPoint(0, 120),
                      Qt::NoButton, Qt::ControlModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(grid->viewport(), &wheel);
    ASSERT_TRUE(waitUntil([&] { return grid->numColumns() == before + 1; }, 2000));
    // The library page keeps its count under its own name.
    EXPECT_EQ(SharedSettings().value(QStringLiteral("CenterGrid/numColumns")).toInt(), before + 1);
}

}  // namespace

namespace {

// What the settings hold for the column count: clamped, or ignored when it
// is no number.
TEST(LumivaneWindowGridColumns, AStoredCountIsClampedAndANonNumberIgnored)
{
    registerEditParameters();
    const struct
    {
        QVariant stored;
        int shown;
    } cases[] = { { 9, 9 }, { 1, 2 }, { 40, 20 }, { QStringLiteral("many"), 6 } };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored.toString().toStdString());
        SharedSettings().setValue(QStringLiteral("CenterGrid/numColumns"), c.stored);
        SimpleMediaItemsModel model;
        Undoer undoer;
        LumivaneWindow window(nullptr, nullptr);
        attachWindow(window, model, undoer);
        window.Init();
        ASSERT_NE(window.gridView(), nullptr);
        EXPECT_EQ(window.gridView()->numColumns(), c.shown);
    }
    SharedSettings().remove(QStringLiteral("CenterGrid/numColumns"));
}

}  // namespace

namespace {

// A window over six real JPEGs of one folder: the library page, its docks
// and what reaches them.
class LumivaneWindowLibraryPage : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { registerEditParameters(); }

    void SetUp() override
    {
        ASSERT_TRUE(folder_.isValid());
        for (int i = 0; i < 6; ++i) {
            const QString name = photoName(i);
            ASSERT_EQ(QProcess::execute("convert", { "-size", "240x160", QStringLiteral("xc:gray%1").arg(20 + 10 * i),
                                                     folder_.filePath(name) }),
                      0);
            model_.appendMediaItem(scannedJpegItem(folder_.path(), name, QSize(240, 160)));
        }
        attachWindow(window_, model_, undoer_);
        window_.Init();
        window_.resize(1200, 800);
        window_.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window_));
        grid_ = window_.centerGrid();
        ASSERT_NE(grid_, nullptr);
        ASSERT_TRUE(waitUntil([&] { return grid_->grid()->cellAt(5) != nullptr; }, 10000));
    }

    void TearDown() override
    {
        EXPECT_TRUE(rendersSettle(window_.gridView()));
        QTest::qWait(50);
    }

    QPoint centreOf(int position) const
    {
        ThumbnailGroupView* grid = grid_->grid();
        return grid->mapFromScene(grid->cellAt(position)->sceneBoundingRect().center());
    }

    int flagOf(int row) const { return model_.indexForFlatRow(row).data(MediaItemsModel::PickFlagRole).toInt(); }

    // A virtual copy of the master, appended to the grid; its index.
    QModelIndex appendCopyOf(const MediaItemPtr& master, const QString& name)
    {
        auto copy = scannedJpegItem(folder_.path(), name, QSize(240, 160));
        copy->setMasterId(master->id());
        model_.appendMediaItem(copy);
        return model_.indexForUuid(copy->id());
    }

    QTemporaryDir folder_;
    SimpleMediaItemsModel model_;
    Undoer undoer_;
    LumivaneWindow window_ { nullptr, nullptr };
    CenterGrid* grid_ = nullptr;
};

TEST_F(LumivaneWindowLibraryPage, TheGridPageIsTheCentreGridWithItsOwnMasterAndDocks)
{
    EXPECT_EQ(window_.gridView(), grid_->grid());
    // One master for the grid: the page's, which the window's menus use too.
    EXPECT_EQ(window_.thumbnailControlMaster(), grid_->controlMaster());
    EXPECT_EQ(grid_->stack()->currentIndex(), 0);
    EXPECT_TRUE(grid_->isVisible());
    // The edit bar sits in the top dock, over the grid and the preview alike.
    auto* bar = window_.findChild<MetadataEditBar*>(QStringLiteral("metadataEditBar"));
    ASSERT_NE(bar, nullptr);
    ASSERT_NE(window_.dockMaster(), nullptr);
    EXPECT_TRUE(window_.dockMaster()->dock(DockSide::DockTop)->isAncestorOf(bar));
    EXPECT_TRUE(bar->isVisible());
    ASSERT_NE(window_.filterSortDock(), nullptr);
    EXPECT_TRUE(window_.dockMaster()->dock(DockSide::DockBottom)->isAncestorOf(window_.filterSortDock()));
    const QString shots = qEnvironmentVariable("LV_SCREENSHOT_DIR");
    if (!shots.isEmpty() && waitUntil([&] { return grid_->grid()->cellAt(5)->model()->hasRenderedImage(); }, 20000))
        window_.grab().save(shots + QStringLiteral("/window-library-page.png"));
}

TEST_F(LumivaneWindowLibraryPage, ARenameTheThumbnailsRefuseIsSaidInTheWindow)
{
    ASSERT_NE(window_.notificationManager(), nullptr);
    const QString reason = QStringLiteral("\"IMG_0001.jpg\" already exists.");
    emit grid_->controlMaster()->renameRefused(reason);
    const auto saysSo = [&] {
        for (Notification* notice : window_.notificationManager()->shownNotifications())
            for (const QLabel* label : notice->findChildren<QLabel*>())
                if (label->text() == reason)
                    return true;
        return false;
    };
    EXPECT_TRUE(QTest::qWaitFor(saysSo, 30000));
}

TEST_F(LumivaneWindowLibraryPage, AFileOperationGreysTheFileCommandsOfTheGridAndTheFilmstrip)
{
    ASSERT_NE(window_.fileManager(), nullptr);
    FileOperationMinder* minder = window_.fileManager()->minder();
    ASSERT_NE(minder, nullptr);
    ASSERT_NE(window_.filmstripDock(), nullptr);
    ThumbnailControlMaster* strip = window_.filmstripDock()->controlMaster();
    ThumbnailControlMaster* grid = grid_->controlMaster();
    ASSERT_TRUE(strip && grid);
    // The commands that touch files; the others stay.
    const QStringList fileCommands { "trash", "rename", "duplicate", "convert" };
    for (ThumbnailControlMaster* master : { grid, strip })
        for (const QString& command : fileCommands)
            ASSERT_TRUE(master->action(command)->isEnabled()) << command.toStdString();

    minder->operationBegan(QStringLiteral("copy"));
    for (ThumbnailControlMaster* master : { grid, strip }) {
        for (const QString& command : fileCommands)
            EXPECT_FALSE(master->action(command)->isEnabled()) << command.toStdString();
        EXPECT_TRUE(master->action(QStringLiteral("rotateLeft"))->isEnabled());
    }
    minder->operationEnded(QStringLiteral("copy"));
    for (ThumbnailControlMaster* master : { grid, strip })
        for (const QString& command : fileCommands)
            EXPECT_TRUE(master->action(command)->isEnabled()) << command.toStdString();
}

TEST_F(LumivaneWindowLibraryPage, ABundledChangeOfTheGridsMasterIsOneCtrlZ)
{
    ThumbnailControlMaster* master = grid_->controlMaster();
    ThumbnailGroupView* grid = grid_->grid();
    const QUuid bundle = model_.undoable()->id();
    emit master->beginUndoBundling(bundle);
    for (int position : { 1, 3 }) {
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, Qt::NoModifier, centreOf(position));
        grid->onSetFlag(1);
    }
    emit master->endUndoBundling(bundle, QStringLiteral("Flag"), true);
    ASSERT_EQ(flagOf(1), 1);
    ASSERT_EQ(flagOf(3), 1);

    window_.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window_));
    grid->setFocus();
    QTest::keyClick(grid->viewport(), Qt::Key_Z, Qt::ControlModifier);
    // Both flags go at once, not only the last one.
    EXPECT_TRUE(waitUntil([&] { return flagOf(1) == 0 && flagOf(3) == 0; }, 3000)) << flagOf(1) << flagOf(3);
}

TEST_F(LumivaneWindowLibraryPage, ADoubleClickOnAThumbnailOpensItInThePreview)
{
    ASSERT_EQ(window_.centralPage(), FilterWindow::GridPage);
    ThumbnailGroupView* grid = grid_->grid();
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, Qt::NoModifier, centreOf(2));
    QSignalSpy activated(grid, &ThumbnailGroupView::activated);
    // A double click ends with the button's release, which QTest leaves out.
    QTest::mouseDClick(grid->viewport(), Qt::LeftButton, Qt::NoModifier, centreOf(2));
    QTest::mouseRelease(grid->viewport(), Qt::LeftButton, Qt::NoModifier, centreOf(2));
    EXPECT_EQ(activated.count(), 1);
    EXPECT_TRUE(waitUntil([&] { return window_.centralPage() == FilterWindow::PreviewPage; }, 3000));
    EXPECT_EQ(model_.selectionModel()->currentIndex(), model_.indexForFlatRow(2));
}

TEST_F(LumivaneWindowLibraryPage, TheBottomDockOffersItsExtensionUnderThePreviewAndThePreviewFadesIntoTheGrid)
{
    DockMaster* docks = window_.dockMaster();
    ASSERT_NE(docks, nullptr);
    Dock* bottom = docks->dock(DockSide::DockBottom);
    ThumbnailGroupView* grid = grid_->grid();
    auto transitionPictures = [grid] {
        QList<QGraphicsPixmapItem*> pictures;
        for (QGraphicsItem* item : grid->scene()->items())
            if (auto* picture = qgraphicsitem_cast<QGraphicsPixmapItem*>(item))
                if (picture->zValue() >= 100)
                    pictures << picture;
        return pictures;
    };
    EXPECT_FALSE(bottom->isExtensionAvailable());
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, Qt::NoModifier, centreOf(1));
    QTest::mouseDClick(grid->viewport(), Qt::LeftButton, Qt::NoModifier, centreOf(1));
    QTest::mouseRelease(grid->viewport(), Qt::LeftButton, Qt::NoModifier, centreOf(1));
    ASSERT_TRUE(waitUntil([&] { return window_.centralPage() == FilterWindow::PreviewPage; }, 20000));
    EXPECT_TRUE(bottom->isAncestorOf(window_.filmstripDock()));
    EXPECT_TRUE(bottom->isExtensionAvailable());
    UiGrab::of(window_, QStringLiteral("preview"));
    EXPECT_TRUE(transitionPictures().isEmpty());

    window_.ZoomGrid();
    ASSERT_EQ(window_.centralPage(), FilterWindow::GridPage);
    EXPECT_TRUE(bottom->isAncestorOf(window_.filterSortDock()));
    EXPECT_FALSE(bottom->isExtensionAvailable());
    EXPECT_TRUE(docks->isDockVisible(DockSide::DockBottom));
    const QList<QGraphicsPixmapItem*> pictures = transitionPictures();
    ASSERT_EQ(pictures.size(), 1);
    const QPixmap picture = pictures.first()->pixmap();
    EXPECT_EQ(picture.size() / picture.devicePixelRatio(), window_.previewArea()->size());
    // The picture is gone once the grid has faded in.
    EXPECT_TRUE(waitUntil([&] { return transitionPictures().isEmpty(); }, 20000));
}

TEST_F(LumivaneWindowLibraryPage, TheEditBarsFlipMirrorsTheSelectedImageThroughTheWindow)
{
    ThumbnailGroupView* grid = grid_->grid();
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, Qt::NoModifier, centreOf(4));
    auto* bar = window_.findChild<MetadataEditBar*>(QStringLiteral("metadataEditBar"));
    ASSERT_NE(bar, nullptr);
    const QModelIndex item = model_.indexForFlatRow(4);
    ASSERT_EQ(item.data(MediaItemsModel::OrientationRole).toInt(), 1);
    auto* flip = bar->findChild<QToolButton*>(QStringLiteral("flipHorizontal"));
    ASSERT_NE(flip, nullptr);
    // The test model has no tagging controls to show, so the bar keeps the
    // button hidden; its click is the same.
    flip->click();
    // Orientation 1 mirrored left to right is 2.
    EXPECT_EQ(item.data(MediaItemsModel::OrientationRole).toInt(), 2);
}

TEST_F(LumivaneWindowLibraryPage, AThumbnailsAuditionOpensItAloneInThePreviewAndItsCancelEndsIt)
{
    ThumbnailControlMaster* master = grid_->controlMaster();
    QTest::mouseClick(grid_->grid()->viewport(), Qt::LeftButton, Qt::NoModifier, centreOf(0));
    const QModelIndex third = model_.indexForFlatRow(3);
    emit master->audition(third);
    QItemSelectionModel* selection = model_.selectionModel();
    EXPECT_EQ(selection->selectedIndexes(), QModelIndexList{ third });
    EXPECT_EQ(selection->currentIndex(), third);
    EXPECT_EQ(window_.centralPage(), FilterWindow::PreviewPage);
    ASSERT_TRUE(window_.previewArea()->isAuditioning());
    master->action(QStringLiteral("cancelAudition"))->trigger();
    EXPECT_FALSE(window_.previewArea()->isAuditioning());
}

// A model reset (another folder) takes the window from the preview back to
// the grid at once, and closes an open brush: the rows they showed are gone.
TEST_F(LumivaneWindowLibraryPage, AResetOfTheModelLeavesThePreviewForTheGrid)
{
    QTest::mouseClick(grid_->grid()->viewport(), Qt::LeftButton, Qt::NoModifier, centreOf(0));
    window_.activatePreview();
    ASSERT_EQ(window_.centralPage(), FilterWindow::PreviewPage);
    // An open brush closes with the images it painted on.
    QAction* brush = window_.brushPanelAction();
    ASSERT_NE(brush, nullptr);
    brush->trigger();
    ASSERT_TRUE(brush->isChecked());
    ASSERT_TRUE(QTest::qWaitFor([&] { return window_.brushControl()->isActive(); }, 2000));
    model_.resetModel();
    EXPECT_FALSE(brush->isChecked());
    EXPECT_FALSE(window_.brushControl()->isActive());
    // The grid, or the get-started page when the reset left nothing to show.
    EXPECT_NE(window_.centralPage(), FilterWindow::PreviewPage);
    EXPECT_TRUE(window_.gridAction()->isChecked());
}

// Escape first leaves the innermost state of the preview, one per press;
// only then does it go back to the grid.
TEST_F(LumivaneWindowLibraryPage, EscapeLeavesFullScreenThenTheAuditionThenThePreview)
{
    ThumbnailControlMaster* master = grid_->controlMaster();
    QTest::mouseClick(grid_->grid()->viewport(), Qt::LeftButton, Qt::NoModifier, centreOf(0));
    emit master->audition(model_.indexForFlatRow(2));
    ASSERT_EQ(window_.centralPage(), FilterWindow::PreviewPage);
    ASSERT_TRUE(window_.previewArea()->isAuditioning());
    WindowConfiguration* configuration = window_.secondaryDisplayConfiguration();
    ASSERT_NE(configuration, nullptr);
    QAction* fullScreen = configuration->fullScreenPreviewAction();
    ASSERT_TRUE(fullScreen->isEnabled());
    fullScreen->trigger();
    ASSERT_TRUE(fullScreen->isChecked());

    QApplication::setActiveWindow(&window_);
    const struct
    {
        bool fullScreen;
        bool auditioning;
        int page;
    } presses[] = { { false, true, FilterWindow::PreviewPage },
                    { false, false, FilterWindow::PreviewPage },
                    { false, false, FilterWindow::GridPage } };
    for (const auto& after : presses) {
        QTest::keyClick(&window_, Qt::Key_Escape);
        QCoreApplication::processEvents();
        EXPECT_EQ(fullScreen->isChecked(), after.fullScreen);
        EXPECT_EQ(window_.previewArea()->isAuditioning(), after.auditioning);
        EXPECT_EQ(window_.centralPage(), after.page);
    }
}

// A run that ended in the preview with a split view starts again there:
// the restored selection's image opens in the preview, split as it was.
TEST(LumivaneWindowNextRun, ThePreviewAndItsSplitComeBackWithTheRestoredSelection)
{
    registerEditParameters();
    const auto forget = qScopeGuard([] {
        QSettings settings;
        for (const char* group : { "FilterWindow/PreviewMode", "MediaItemsSelectionModel" })
            settings.remove(QLatin1String(group));
        SharedSettings shared;
        for (const QString& key : shared.allKeys())
            if (key.endsWith(QLatin1String("split mode")))
                shared.remove(key);
    });
    QTemporaryDir folder;
    MediaList items;
    for (int i = 0; i < 3; ++i) {
        ASSERT_EQ(QProcess::execute("convert", { "-size", "240x160", QStringLiteral("xc:gray%1").arg(30 + 20 * i),
                                                 folder.filePath(photoName(i)) }),
                  0);
        items << scannedJpegItem(folder.path(), photoName(i), QSize(240, 160));
    }
    {
        SimpleMediaItemsModel model;
        for (const MediaItemPtr& item : items)
            model.appendMediaItem(item);
        Undoer undoer;
        LumivaneWindow window{ nullptr, nullptr };
        attachWindow(window, model, undoer);
        window.Init();
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        model.selectionModel()->setCurrentIndex(model.index(1, 0), QItemSelectionModel::ClearAndSelect);
        window.activatePreview();
        ASSERT_EQ(window.centralPage(), FilterWindow::PreviewPage);
        window.previewArea()->setSplitMode(MainScene::OriginalBottom);
        EXPECT_TRUE(rendersSettle(window.gridView()));
        // The close waits for the background work to stop.
        QSignalSpy closed(&window, &FilterWindow::mainWindowClosed);
        window.close();
        ASSERT_TRUE(closed.count() == 1 || closed.wait(20000));
    }
    // The next run: the same images arrive after the window is up.
    SimpleMediaItemsModel model;
    Undoer undoer;
    LumivaneWindow window{ nullptr, nullptr };
    attachWindow(window, model, undoer);
    window.Init();
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    EXPECT_EQ(window.previewArea()->splitMode(), MainScene::OriginalBottom);
    ASSERT_NE(window.centralPage(), FilterWindow::PreviewPage);
    for (const MediaItemPtr& item : items)
        model.appendMediaItem(item);
    ASSERT_TRUE(QTest::qWaitFor([&] { return model.selectionModel()->currentIndex() == model.index(1, 0); }, 5000));
    EXPECT_TRUE(QTest::qWaitFor([&] { return window.centralPage() == FilterWindow::PreviewPage; }, 2000));
    EXPECT_TRUE(rendersSettle(window.gridView()));
}

// The photographs of the next-run test, with the ids the catalog would give
// them in either process.
MediaList nextRunItems(const QString& folder)
{
    const QUuid space(QStringLiteral("{6b7a1c52-0f43-4e1e-9d55-3a8f2c0d9e11}"));
    MediaList items;
    for (int i = 0; i < 3; ++i)
        items << scannedJpegItem(folder, photoName(i), QSize(240, 160), QUuid::createUuidV5(space, photoName(i)));
    return items;
}

// The first run: the second photograph clicked and opened with Return, the
// split chosen from the bar's split menu, then the window closed.
void endARunInTheSplitPreview(const QString& folder)
{
    SimpleMediaItemsModel model;
    for (const MediaItemPtr& item : nextRunItems(folder))
        model.appendMediaItem(item);
    Undoer undoer;
    LumivaneWindow window{ nullptr, nullptr };
    attachWindow(window, model, undoer);
    window.Init();
    window.resize(1400, 900);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    ThumbnailGroupView* grid = window.gridView();
    ASSERT_TRUE(waitUntil([&] { return grid->cellAt(1) != nullptr; }, 10000));
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, Qt::NoModifier,
                      grid->mapFromScene(grid->cellAt(1)->sceneBoundingRect().center()));
    QTest::keyClick(&window, Qt::Key_Return);
    ASSERT_TRUE(waitUntil([&] { return window.centralPage() == FilterWindow::PreviewPage; }, 10000));
    auto* bar = window.findChild<MetadataEditBar*>(QStringLiteral("metadataEditBar"));
    ASSERT_NE(bar, nullptr);
    QAction* bottom = nullptr;
    for (QAction* action : bar->beforeAfterWidget()->splitActions())
        if (action->data().toInt() == MainScene::OriginalBottom)
            bottom = action;
    ASSERT_NE(bottom, nullptr);
    bottom->trigger();
    ASSERT_EQ(window.previewArea()->splitMode(), MainScene::OriginalBottom);
    EXPECT_TRUE(rendersSettle(grid));
    // The right dock's upper panels collapsed by the window, with no
    // position the user chose: they are stored open, at half the dock.
    PanelGroupSplitter* split = window.panelMaster()->groupSplitter(int(DockSide::DockRight));
    ASSERT_NE(split, nullptr);
    ASSERT_EQ(split->preferredPosition(), -1);
    split->collapseTopGroup();
    ASSERT_EQ(split->sizes().value(0), 0);
    QSignalSpy closed(&window, &FilterWindow::mainWindowClosed);
    window.close();
    ASSERT_TRUE(closed.count() == 1 || closed.wait(20000));
}

// The next run: split as before from the start, and back in the preview
// once the photograph that was current arrives.
void startTheNextRun(const QString& folder)
{
    SimpleMediaItemsModel model;
    Undoer undoer;
    LumivaneWindow window{ nullptr, nullptr };
    attachWindow(window, model, undoer);
    window.Init();
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    EXPECT_EQ(window.previewArea()->splitMode(), MainScene::OriginalBottom);
    ASSERT_NE(window.centralPage(), FilterWindow::PreviewPage);
    for (const MediaItemPtr& item : nextRunItems(folder))
        model.appendMediaItem(item);
    ASSERT_TRUE(waitUntil([&] { return model.selectionModel()->currentIndex() == model.index(1, 0); }, 5000));
    EXPECT_TRUE(waitUntil([&] { return window.centralPage() == FilterWindow::PreviewPage; }, 5000));
    EXPECT_TRUE(rendersSettle(window.gridView()));
    // The upper panels open where the last run stored them, and that is now
    // the position they are held to.
    PanelGroupSplitter* split = window.panelMaster()->groupSplitter(int(DockSide::DockRight));
    ASSERT_NE(split, nullptr);
    EXPECT_GT(split->preferredPosition(), 0);
    EXPECT_LE(split->preferredPosition(), split->height() / 2 + 1);
    EXPECT_GT(split->sizes().value(0), 0);
}

// Two runs of the window in two processes on one home: what the first
// stores on its close, the second finds on its start.
TEST(LumivaneWindowNextRun, ThePreviewAndItsSplitComeBackInTheNextProcess)
{
    registerEditParameters();
    const QByteArray step = qgetenv("LV_NEXT_RUN_STEP");
    const QString folder = qEnvironmentVariable("LV_NEXT_RUN_PHOTOS");
    if (step == "end")
        return endARunInTheSplitPreview(folder);
    if (step == "start")
        return startTheNextRun(folder);

    QTemporaryDir home(TestGraphicsApplication::testHome() + QStringLiteral("/next-run-XXXXXX"));
    const QString photos = home.filePath(QStringLiteral("photos"));
    ASSERT_TRUE(QDir().mkpath(photos));
    for (int i = 0; i < 3; ++i)
        ASSERT_EQ(QProcess::execute("convert", { "-size", "240x160", QStringLiteral("xc:gray%1").arg(30 + 20 * i),
                                                 QDir(photos).filePath(photoName(i)) }),
                  0);
    for (const char* run : { "end", "start" }) {
        SCOPED_TRACE(run);
        ASSERT_TRUE(nextRunStepPasses(home.path(), photos, run,
                                      QStringLiteral("LumivaneWindowNextRun.ThePreviewAndItsSplitComeBackInTheNextProcess"), 120000));
    }
}

TEST_F(LumivaneWindowLibraryPage, JumpToMasterSelectsTheCopysMasterAloneAndAMasterStays)
{
    // A virtual copy of the second photograph, at the end of the grid.
    const MediaItemPtr second = model_.mediaItem(model_.indexForFlatRow(1));
    const QModelIndex copyIndex = appendCopyOf(second, photoName(1));
    ASSERT_TRUE(copyIndex.isValid());
    QItemSelectionModel* selection = model_.selectionModel();
    selection->select(model_.indexForFlatRow(4), QItemSelectionModel::ClearAndSelect);

    // A master has no master to jump to: nothing moves.
    emit grid_->controlMaster()->jumpToMaster(model_.indexForFlatRow(4));
    QTest::qWait(120);
    EXPECT_EQ(selection->selectedIndexes(), QModelIndexList{ model_.indexForFlatRow(4) });

    emit grid_->controlMaster()->jumpToMaster(copyIndex);
    const QModelIndex master = model_.indexForUuid(second->id());
    EXPECT_TRUE(waitUntil([&] { return selection->currentIndex() == master; }, 2000));
    EXPECT_EQ(selection->selectedIndexes(), QModelIndexList{ master });
}

// The master is not listed yet when the jump is asked, as when its folder
// is still being read: it is selected when its listing comes.
TEST_F(LumivaneWindowLibraryPage, JumpToMasterSelectsAMasterListedLate)
{
    ASSERT_TRUE(QFile::copy(folder_.filePath(photoName(0)), folder_.filePath(photoName(6))));
    const MediaItemPtr master = scannedJpegItem(folder_.path(), photoName(6), QSize(240, 160));
    const QModelIndex copyIndex = appendCopyOf(master, photoName(6));
    ASSERT_TRUE(copyIndex.isValid());
    QItemSelectionModel* selection = model_.selectionModel();
    selection->select(copyIndex, QItemSelectionModel::ClearAndSelect);

    emit grid_->controlMaster()->jumpToMaster(copyIndex);
    QTimer::singleShot(300, &model_, [&] { model_.appendMediaItem(master); });
    EXPECT_TRUE(waitUntil([&] {
        const QModelIndex index = model_.indexForUuid(master->id());
        return index.isValid() && selection->currentIndex() == index;
    }, 10000));
    EXPECT_EQ(selection->selectedIndexes(), QModelIndexList{ model_.indexForUuid(master->id()) });
}

} // namespace
