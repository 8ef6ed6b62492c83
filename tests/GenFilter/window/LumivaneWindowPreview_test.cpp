// The window's preview and thumbnail controls over a folder of real JPEGs:
// an image picked in the grid fills Single, then Quad with a pinned view
// that stays while the current image steps on; a rating clicked on a
// thumbnail's hover stars reaches the item; right clicks open the thumbnail
// menu in the grid and in the preview.
#include "EditParameterTable.h"
#include "EditWindowOverModel.h"
#include "ImageMediaItem.h"
#include "InPreviewBrushControl.h"
#include "LumivaneWindow.h"
#include "LvMessageBox.h"
#include "MainGraphicsView.h"
#include "MainScene.h"
#include "MainView.h"
#include "MainWidget.h"
#include "MediaFile.h"
#include "MediaItemsSelectionModel.h"
#include "MetadataEditBar.h"
#include "MultipleEditWarning.h"
#include "Notification.h"
#include "PicklistWidget.h"
#include "SharedSettings.h"
#include "BeforeAfterWidget.h"
#include "PreCacheSpeculator.h"
#include "ThumbnailViewSpeculation.h"
#include "PreviewItem.h"
#include "SimpleMediaItemsModel.h"
#include "StarRatingGraphicsWidget.h"
#include "TestParameters.h"
#include "UiGrab.h"
#include "UiInput.h"
#include "ThumbnailDragPayload.h"
#include "ThumbnailControlFrame.h"
#include "ThumbnailControlMaster.h"
#include "ThumbnailControlState.h"
#include "FilterSortSettings.h"
#include "FlagPicker.h"
#include "CollectionManager.h"
#include "KeywordManager.h"
#include "FileManager.h"
#include "FilterSortBar.h"
#include "FilterSortDock.h"
#include "Dock.h"
#include "DockMaster.h"
#include "DCPBrowser.h"
#include "ImportDCPs.h"
#include "CenterGrid.h"
#include "ControlPanel.h"
#include "FilmstripDock.h"
#include "SearchLineEdit.h"
#include "ShortcutManager.h"
#include "FolderItemsModel.h"
#include "FolderItemsProxyModel.h"
#include "FolderView.h"
#include "FoldersPanel.h"
#include "VirtualPath.h"
#include "FileOperationMinder.h"
#include "Preferences.h"
#include "RotatorButton.h"
#include "WhenModal.h"
#include "CustomSlider.h"
#include "ColorLabelPicker.h"
#include "ControlPanel.h"
#include "StarRatingWidget.h"
#include "MetadataRotatorWidget.h"
#include "ThumbnailGraphicsWidget.h"
#include "ThumbnailGroupView.h"
#include "ThumbnailWidget.h"
#include "ThumbnailModel.h"
#include "ThumbnailModelList.h"
#include "Undoer.h"
#include "VideoPlayer.h"
#include "WindowConfiguration.h"
#include "WindowTestItems.h"

#include <QDrag>
#include <QActionGroup>
#include <functional>
#include <QCoreApplication>
#include <QContextMenuEvent>
#include <QGraphicsRectItem>
#include <QMenu>
#include <QSignalSpy>
#include <QProcess>
#include <QTemporaryDir>
#include <QStackedWidget>
#include <QTest>
#include <QToolButton>

#include "EarlierRunsForgotten.h"

#include <gtest/gtest.h>

namespace {

bool waitFor(const std::function<bool()>& condition, int milliseconds = 20000)
{
    return waitForCondition(condition, milliseconds);
}

class LumivaneWindowPreview : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { registerEditParameters(); }

    void SetUp() override
    {
        ASSERT_TRUE(folder_.isValid());
        // Each test opens the preview in the first run's layout, not the one
        // the test before left.
        forgetStoredPreviewLayout();
        forgetCollectionsAndKeywords();
        const char* const colours[] = {"#202020", "#404040", "#606060", "#808080", "#a0a0a0", "#c0c0c0"};
        for (int i = 0; i < 6; ++i) {
            const QString name = QStringLiteral("IMG_%1.jpg").arg(i);
            ASSERT_EQ(QProcess::execute("convert", {"-size", "300x200", QStringLiteral("xc:%1").arg(QLatin1String(colours[i])),
                                                    folder_.filePath(name)}),
                      0);
            items_ << scannedJpegItem(folder_.path(), name, QSize(300, 200));
            model_.appendMediaItem(items_.last());
        }
        attachWindow(window_, model_, undoer_);
        window_.Init();
        window_.resize(1400, 900);
        window_.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window_));
        ASSERT_TRUE(waitFor([&] { return window_.gridView()->cellAt(0) && window_.gridView()->cellAt(5); }));
    }

    void TearDown() override
    {
        EXPECT_TRUE(waitForThumbnailRenders(window_.gridView(), items_.size()));
        QTest::qWait(50);
    }

    QPoint cellCentre(int position) const
    {
        ThumbnailGroupView* grid = window_.gridView();
        return grid->mapFromScene(grid->cellAt(position)->sceneBoundingRect().center());
    }
    int rowOf(MainView* view) const
    {
        return view->thumbnailModel() ? view->thumbnailModel()->persistentIndex().row() : -1;
    }
    QList<int> shown() const
    {
        QList<int> rows;
        MainWidget* area = window_.previewArea();
        for (int i = 0; i < MainWidget::viewCount(area->layout()); ++i)
            rows << rowOf(area->views().at(i));
        return rows;
    }

    // The page the preferences open at when the action is triggered; empty
    // when they do not open.
    static QString paneOpenedBy(QAction* action)
    {
        QString page;
        whenModal<Preferences>([&](Preferences* dialog) {
            page = dialog->currentPane();
            dialog->reject();
        });
        if (action)
            action->trigger();
        return page;
    }

    QTemporaryDir folder_;
    QList<std::shared_ptr<ImageMediaItem>> items_;
    SimpleMediaItemsModel model_;
    Undoer undoer_;
    LumivaneWindow window_{nullptr, nullptr};
};

} // namespace

TEST_F(LumivaneWindowPreview, APickedImageFillsSingleThenQuadKeepsAPinnedViewWhileStepping)
{
    ThumbnailGroupView* grid = window_.gridView();
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, Qt::NoModifier, cellCentre(1));
    QTest::keyClick(&window_, Qt::Key_Return);
    MainWidget* area = window_.previewArea();
    ASSERT_TRUE(area->isActive());
    ASSERT_TRUE(waitFor([&] {
        PreviewItem* preview = area->mainView()->scene()->previewItem();
        return preview && !preview->backgroundFittedPixmap().isNull();
    }));
    EXPECT_EQ(area->layout(), MainWidget::Single);
    EXPECT_EQ(shown(), QList<int>{1});

    area->setLayout(MainWidget::Quad);
    EXPECT_EQ(shown(), (QList<int>{1, 2, 3, 4}));
    auto* pin = area->views().at(0)->findChild<QToolButton*>(QStringLiteral("pinButton"));
    ASSERT_NE(pin, nullptr);
    QTest::mouseClick(pin, Qt::LeftButton);
    ASSERT_TRUE(area->views().at(0)->isPinned());
    // Stepping within the shown images moves no view.
    for (int step = 0; step < 2; ++step)
        grid->moveCurrent(Qt::Horizontal, true);
    EXPECT_EQ(model_.selectionModel()->currentIndex().row(), 3);
    EXPECT_EQ(shown(), (QList<int>{1, 2, 3, 4}));
    // Past them the free views follow; the pinned view keeps image 1.
    for (int step = 0; step < 2; ++step)
        grid->moveCurrent(Qt::Horizontal, true);
    EXPECT_EQ(model_.selectionModel()->currentIndex().row(), 5);
    const QList<int> rows = shown();
    EXPECT_EQ(rows.first(), 1);
    EXPECT_TRUE(rows.contains(5)) << rows.size();
    EXPECT_EQ(rows.count(1), 1);
    ASSERT_TRUE(waitFor([&] {
        PreviewItem* preview = area->views().at(1)->scene()->previewItem();
        return preview && !preview->backgroundFittedPixmap().isNull();
    }));
    area->grab().save(UiGrab::keptPath(QStringLiteral("preview-quad-pinned")));
    // The bar over the preview offers the split only in Single.
    auto* bar = window_.findChild<MetadataEditBar*>(QStringLiteral("metadataEditBar"));
    ASSERT_NE(bar, nullptr);
    EXPECT_TRUE(bar->beforeAfterWidget()->isVisibleTo(bar));
    EXPECT_FALSE(bar->beforeAfterWidget()->splitButton()->isVisibleTo(bar));
    area->parentWidget()->grab().save(UiGrab::keptPath(QStringLiteral("preview-page-with-bar")));
}

// An in-preview tool opening while every view of a compare layout is
// pinned to other images frees the last view for the current image.
TEST_F(LumivaneWindowPreview, AnOpeningToolFreesTheLastPinnedViewForTheCurrentImage)
{
    const struct {
        const char* name;
        std::function<void(bool)> open;
    } tools[] = {
        {"spot heal", [&](bool on) { window_.spotHealAction()->setChecked(on); }},
        {"crop and transform", [&](bool on) { window_.cropAndTransformAction()->setChecked(on); }},
        {"bokeh regions", [&](bool on) { window_.OnBokehRollUpToggled(on); }},
    };
    ThumbnailGroupView* grid = window_.gridView();
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, Qt::NoModifier, cellCentre(1));
    QTest::keyClick(&window_, Qt::Key_Return);
    MainWidget* area = window_.previewArea();
    ASSERT_TRUE(area->isActive());
    area->setLayout(MainWidget::Vertical);
    for (const auto& tool : tools) {
        SCOPED_TRACE(tool.name);
        model_.selectionModel()->setCurrentIndex(model_.index(1, 0), QItemSelectionModel::ClearAndSelect);
        QCoreApplication::processEvents();
        for (MainView* view : area->views().mid(0, 2))
            view->setPinned(true);
        const QList<int> pinned = shown();
        model_.selectionModel()->setCurrentIndex(model_.index(5, 0), QItemSelectionModel::ClearAndSelect);
        QCoreApplication::processEvents();
        ASSERT_EQ(shown(), pinned);
        ASSERT_FALSE(area->hasToolView());
        tool.open(true);
        QCoreApplication::processEvents();
        EXPECT_FALSE(area->views().at(1)->isPinned());
        EXPECT_TRUE(area->views().at(0)->isPinned());
        EXPECT_TRUE(waitFor([&] { return shown().contains(5); }, 5000)) << shown().size();
        tool.open(false);
        area->views().at(0)->setPinned(false);
        QCoreApplication::processEvents();
    }
}

// While a tool draws over the edited image the original is not shown; once
// it closes the original shows again.
TEST_F(LumivaneWindowPreview, TheOriginalIsNotShownWhileAToolDrawsOverThePreview)
{
    const struct {
        const char* name;
        std::function<void(bool)> open;
    } tools[] = {
        {"spot heal", [&](bool on) { window_.spotHealAction()->setChecked(on); }},
        {"crop and transform", [&](bool on) { window_.cropAndTransformAction()->setChecked(on); }},
        {"brush", [&](bool on) { window_.brushPanelAction()->setChecked(on); }},
    };
    ThumbnailGroupView* grid = window_.gridView();
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, Qt::NoModifier, cellCentre(1));
    QTest::keyClick(&window_, Qt::Key_Return);
    MainWidget* area = window_.previewArea();
    ASSERT_TRUE(area->isActive());
    for (const auto& tool : tools) {
        SCOPED_TRACE(tool.name);
        tool.open(true);
        QCoreApplication::processEvents();
        QSignalSpy changed(area, &MainWidget::showOriginalChanged);
        area->setShowOriginal(true);
        EXPECT_FALSE(area->showOriginal());
        EXPECT_EQ(changed.count(), 0);
        tool.open(false);
        QCoreApplication::processEvents();
        area->setShowOriginal(true);
        EXPECT_TRUE(area->showOriginal());
        area->setShowOriginal(false);
    }
}

// Space held in the preview shows the original there until it is let go.
TEST_F(LumivaneWindowPreview, SpaceHeldShowsTheOriginalInThePreview)
{
    ThumbnailGroupView* grid = window_.gridView();
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, Qt::NoModifier, cellCentre(1));
    QTest::keyClick(&window_, Qt::Key_Return);
    MainWidget* area = window_.previewArea();
    ASSERT_TRUE(area->isActive());
    QWidget* view = area->views().first();
    view->setFocus();
    QTest::keyPress(view, Qt::Key_Space);
    EXPECT_TRUE(area->showOriginal());
    QTest::keyRelease(view, Qt::Key_Space);
    EXPECT_FALSE(area->showOriginal());
}

// A double click beside the image goes back to the grid, the original no
// longer shown; not while the secondary display shows the preview.
TEST_F(LumivaneWindowPreview, ADoubleClickOnThePreviewGoesBackToTheGrid)
{
    const struct {
        bool secondaryDisplay;
        bool backToGrid;
    } rows[] = {{false, true}, {true, false}};
    ThumbnailGroupView* grid = window_.gridView();
    MainWidget* area = window_.previewArea();
    for (const auto& row : rows) {
        SCOPED_TRACE(row.secondaryDisplay);
        window_.windowConfiguration()->dualWindowsAction()->setChecked(row.secondaryDisplay);
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, Qt::NoModifier, cellCentre(1));
        QTest::keyClick(&window_, Qt::Key_Return);
        ASSERT_TRUE(area->isActive());
        area->setShowOriginal(true);
        QWidget* viewport = area->mainView()->graphicsView()->viewport();
        QTest::mouseDClick(viewport, Qt::LeftButton, Qt::NoModifier, QPoint(3, 3));
        QCoreApplication::processEvents();
        EXPECT_EQ(window_.gridAction()->isChecked(), row.backToGrid);
        EXPECT_EQ(area->isActive(), !row.backToGrid);
        EXPECT_EQ(area->showOriginal(), !row.backToGrid);
        area->setShowOriginal(false);
        window_.ZoomGrid();
    }
    window_.windowConfiguration()->dualWindowsAction()->setChecked(false);
}

TEST_F(LumivaneWindowPreview, ARatingClickedOnAThumbnailsHoverStarsReachesTheItem)
{
    ThumbnailControlMaster* master = window_.thumbnailControlMaster();
    ASSERT_NE(master, nullptr);
    ThumbnailGroupView* grid = window_.gridView();
    ThumbnailGraphicsWidget* cell = grid->cellAt(2);
    ThumbnailModel* thumbnail = cell->model();
    ASSERT_NE(thumbnail, nullptr);
    // The grid gave every thumbnail in view a frame of the master's pool.
    ThumbnailControlFrame* frame = cell->controlFrame();
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(frame->index(), thumbnail->persistentIndex());
    EXPECT_EQ(frame->size(), cell->size());
    for (int position = 0; position < 6; ++position)
        EXPECT_NE(grid->cellAt(position)->controlFrame(), nullptr) << position;
    // The stars are aimed where the user sees them: after the thumbnails'
    // renders have placed their images and the hover's new row is laid out
    // (a layout request waits in the event queue, later than the hover under
    // a slow build such as the sanitizers'). No wait bounds the speed.
    ASSERT_TRUE(waitForThumbnailRenders(grid, items_.size()));
    QTest::mouseMove(grid->viewport(), cellCentre(2));
    ASSERT_TRUE(waitFor([&] { return frame->isHovered(); }));
    QGraphicsWidget* stars = frame->ratingPicker();
    ASSERT_NE(stars, nullptr);
    // The hovered frame shows its stars once it is tall enough for them: a
    // grid still settling gives it its final size after the hover.
    ASSERT_TRUE(waitFor([&] {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        return stars->isVisible() && !stars->size().isEmpty() &&
               frame->sceneBoundingRect().contains(stars->sceneBoundingRect());
    })) << "hovered " << frame->isHovered() << ", frame " << frame->size().width() << "x" << frame->size().height()
        << " of a cell " << cell->size().height() << " high, stars shown " << stars->isVisible() << " at "
        << stars->sceneBoundingRect().y() << "+" << stars->size().height();
    const QPoint fourth =
        grid->mapFromScene(stars->mapToScene(QPointF(stars->size().width() * 0.7, stars->size().height() / 2)));
    QTest::mouseMove(grid->viewport(), fourth);
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, Qt::NoModifier, fourth);
    ASSERT_TRUE(waitFor([&] { return items_.at(2)->starRating() == 4; }));
    EXPECT_EQ(model_.index(2, 0).data(MediaItemsModel::StarRatingRole).toInt(), 4);
    EXPECT_EQ(items_.at(1)->starRating(), 0);
    grid->grab().save(UiGrab::keptPath(QStringLiteral("preview-frame-hover")));
}

TEST_F(LumivaneWindowPreview, RightClicksOpenTheThumbnailMenuInTheGridAndThePreview)
{
    ThumbnailControlMaster* master = window_.thumbnailControlMaster();
    ASSERT_NE(master, nullptr);
    QStringList texts;
    master->setMenuInspector([&](QMenu* menu) {
        texts = ThumbnailControlMaster::actionTexts(menu);
        menu->adjustSize();
        menu->grab().save(UiGrab::keptPath(QStringLiteral("preview-thumbnail-menu")));
    });
    ThumbnailGroupView* grid = window_.gridView();
    QContextMenuEvent onCell(QContextMenuEvent::Mouse, cellCentre(4), grid->viewport()->mapToGlobal(cellCentre(4)));
    QApplication::sendEvent(grid->viewport(), &onCell);
    ASSERT_FALSE(texts.isEmpty());
    EXPECT_EQ(texts.first(), QStringLiteral("IMG_4.jpg"));
    EXPECT_TRUE(texts.contains(QStringLiteral("Set Rating >")));

    texts.clear();
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, Qt::NoModifier, cellCentre(0));
    QTest::keyClick(&window_, Qt::Key_Return);
    MainWidget* area = window_.previewArea();
    ASSERT_TRUE(area->isActive());
    area->showViewContextMenu(QPoint(100, 100), area->mainView()->thumbnailModel()->persistentIndex(), QString());
    ASSERT_FALSE(texts.isEmpty());
    EXPECT_EQ(texts.first(), QStringLiteral("IMG_0.jpg"));
    master->setMenuInspector(nullptr);
}

TEST_F(LumivaneWindowPreview, TheWindowHasOnePlayerAndAPreCacheThatFollowsTheGrid)
{
    VideoPlayer* player = window_.videoPlayer();
    ASSERT_NE(player, nullptr);
    EXPECT_EQ(window_.previewArea()->videoPlayer(), player);
    PreCacheSpeculator* speculator = window_.preCacheSpeculator();
    ASSERT_NE(speculator, nullptr);
    QList<QUuid> planned;
    speculator->setHandOver([&](const QList<PreCacheEntry>& plan) {
        planned.clear();
        for (const PreCacheEntry& entry : plan)
            planned << entry.item->id();
    });
    // Picking an image plans it and its neighbours in the grid (a slow run
    // may still hand over the plan for the image current before).
    QTest::mouseClick(window_.gridView()->viewport(), Qt::LeftButton, Qt::NoModifier, cellCentre(2));
    ASSERT_TRUE(waitFor([&] { return !planned.isEmpty() && planned.first() == items_.at(2)->id(); }, 5000))
        << planned.size();
    EXPECT_TRUE(planned.contains(items_.at(3)->id()));
    speculator->setHandOver(nullptr);
    // The open Brush panel holds the pre-caching.
    window_.brushPanelAction()->setChecked(true);
    EXPECT_TRUE(speculator->isPaused());
    window_.brushPanelAction()->setChecked(false);
    EXPECT_FALSE(speculator->isPaused());
}

// On the single-image page with the filmstrip the pre-cache follows the
// strip the user steps through; back on the grid page, the grid.
TEST_F(LumivaneWindowPreview, ThePreCacheFollowsTheStripOnTheImagePageAndTheGridOnItsPage)
{
    PreCacheSpeculator* speculator = window_.preCacheSpeculator();
    ASSERT_NE(speculator, nullptr);
    FilmstripDock* dock = window_.filmstripDock();
    ASSERT_NE(dock, nullptr);
    const auto followed = [&]() -> ThumbnailGroupView* {
        auto* follower = dynamic_cast<ThumbnailViewSpeculation*>(speculator->followedView());
        return follower ? follower->view() : nullptr;
    };
    EXPECT_EQ(followed(), window_.gridView());
    // The strip shown over the preview page (as the layout with a strip does).
    dock->show();
    QCoreApplication::processEvents();
    EXPECT_EQ(followed(), window_.gridView()) << "the grid page is still in front";
    // Only plans made while the strip is followed.
    QList<QUuid> planned;
    speculator->setHandOver([&](const QList<PreCacheEntry>& plan) {
        if (followed() != dock->filmstrip() || plan.isEmpty())
            return;
        planned.clear();
        for (const PreCacheEntry& entry : plan)
            planned << entry.item->id();
    });
    QTest::mouseClick(window_.gridView()->viewport(), Qt::LeftButton, Qt::NoModifier, cellCentre(1));
    QTest::keyClick(&window_, Qt::Key_Return);
    ASSERT_TRUE(waitFor([&] { return window_.centralPage() == FilterWindow::PreviewPage; }, 5000));
    EXPECT_TRUE(waitFor([&] { return followed() == dock->filmstrip(); }, 5000));
    // The strip's plan starts at the current image and takes its neighbours.
    ASSERT_TRUE(waitFor([&] { return !planned.isEmpty(); }, 5000));
    EXPECT_EQ(planned.first(), items_.at(1)->id());
    EXPECT_TRUE(planned.contains(items_.at(2)->id()));
    window_.gridAction()->trigger();
    ASSERT_EQ(window_.centralPage(), FilterWindow::GridPage);
    EXPECT_EQ(followed(), window_.gridView());
    speculator->setHandOver(nullptr);
    dock->hide();
}

TEST_F(LumivaneWindowPreview, TheEditBarShowsWhatTheSelectionSharesAndTagsItAll)
{
    auto* bar = window_.findChild<MetadataEditBar*>(QStringLiteral("metadataEditBar"));
    ASSERT_NE(bar, nullptr);
    ThumbnailControlState* choices = model_.filterSortSettings()->editBarState();
    ASSERT_NE(choices, nullptr);
    for (QAction* control : choices->actions())
        control->setChecked(true);
    // Without a selection nothing of the tagging shows.
    model_.selectionModel()->clearSelection();
    ASSERT_TRUE(waitFor([&] { return !bar->starWidget()->isVisibleTo(bar); }, 2000));
    EXPECT_FALSE(bar->flagPicker()->isVisibleTo(bar));

    items_.at(0)->setStarRating(2);
    items_.at(1)->setStarRating(3);
    items_.at(2)->setStarRating(3);
    items_.at(5)->setStarRating(1);
    model_.selectionModel()->select(QItemSelection(model_.index(0, 0), model_.index(2, 0)),
                                    QItemSelectionModel::ClearAndSelect);
    // The preview opens on a current image only.
    model_.selectionModel()->setCurrentIndex(model_.index(0, 0), QItemSelectionModel::NoUpdate);
    ASSERT_TRUE(waitFor([&] { return bar->starWidget()->isVisibleTo(bar); }, 2000));
    EXPECT_TRUE(bar->colorLabelPicker()->isVisibleTo(bar));
    // The field of the current image shows with the preview.
    EXPECT_FALSE(bar->metadataField()->isVisibleTo(bar)) << "the grid page's bar has no field";
    window_.activatePreview();
    EXPECT_TRUE(waitFor([&] { return bar->metadataField()->isVisibleTo(bar); }, 2000))
        << "the preview mode's field of the current image";
    EXPECT_EQ(bar->starWidget()->starRating(), 0) << "2, 3 and 3 do not agree";
    EXPECT_EQ(bar->flagPicker()->flagState(), FlagPicker::FlagUnset);
    emit bar->starWidget()->clicked(4);
    for (int row = 0; row < 3; ++row)
        EXPECT_EQ(items_.at(row)->starRating(), 4) << row;
    EXPECT_EQ(items_.at(5)->starRating(), 1) << "not selected";
    ASSERT_TRUE(waitFor([&] { return bar->starWidget()->starRating() == 4; }, 2000));
    // On the preview page, for a look.
    QTest::keyClick(&window_, Qt::Key_Return);
    ASSERT_TRUE(waitFor([&] { return window_.previewArea()->isActive(); }, 5000));
    window_.previewArea()->parentWidget()->grab().save(UiGrab::keptPath(QStringLiteral("preview-editbar-tagging")));
    // The choices hide a control even with a selection (as the menu unticks it).
    choices->actions().at(3)->trigger();
    ASSERT_TRUE(waitFor([&] { return !bar->starWidget()->isVisibleTo(bar); }, 2000));
}

// Dropping what is rendered for an item also tells the preview, which takes
// the item's size afresh (as a crop set from outside the model's roles
// needs).
TEST_F(LumivaneWindowPreview, InvalidatingTheShownItemReloadsItsSizeInThePreview)
{
    ThumbnailGroupView* grid = window_.gridView();
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, Qt::NoModifier, cellCentre(2));
    QTest::keyClick(&window_, Qt::Key_Return);
    MainScene* scene = window_.previewArea()->mainView()->scene();
    ASSERT_TRUE(waitFor([&] { return scene->previewItem() && scene->mediaItem() == items_[2]; }));
    EXPECT_EQ(scene->previewItem()->originalSize(), QSize(300, 200));
    items_[2]->setCroppedSize(QSize(150, 100));
    EXPECT_EQ(scene->previewItem()->originalSize(), QSize(300, 200));
    window_.invalidateThisItem(items_[2]->id());
    EXPECT_EQ(scene->previewItem()->originalSize(), QSize(150, 100));
}

// A copy from a card holds the pre-caching from its begin to its own end,
// whatever other operation begins or ends meanwhile; others do not hold it.
TEST_F(LumivaneWindowPreview, ACardCopyHoldsThePreCacheUntilItEnds)
{
    PreCacheSpeculator* speculator = window_.preCacheSpeculator();
    ASSERT_NE(speculator, nullptr);
    ASSERT_TRUE(window_.fileManager());
    FileOperationMinder* minder = window_.fileManager()->minder();
    minder->operationBegan(QStringLiteral("FOCopy"));
    EXPECT_FALSE(speculator->isPaused());
    minder->operationEnded(QStringLiteral("FOCopy"));
    minder->operationBegan(QStringLiteral("FOIngest"));
    EXPECT_TRUE(speculator->isPaused());
    minder->operationBegan(QStringLiteral("export"));
    minder->operationEnded(QStringLiteral("export"));
    EXPECT_TRUE(speculator->isPaused());
    minder->operationEnded(QStringLiteral("FOIngest"));
    EXPECT_FALSE(speculator->isPaused());
    // An end without its begin releases nothing: the Brush panel's hold stays.
    window_.brushPanelAction()->setChecked(true);
    minder->operationBegan(QStringLiteral("FOIngest"));
    minder->operationEnded(QStringLiteral("FOIngest"));
    minder->operationEnded(QStringLiteral("FOIngest"));
    EXPECT_TRUE(speculator->isPaused());
    window_.brushPanelAction()->setChecked(false);
    EXPECT_FALSE(speculator->isPaused());
}

// The bar's right click offers "Customize Workspaces...", which opens the
// preferences at their workspaces page; Ctrl+Down and Ctrl+Up make the
// grid's thumbnails smaller and larger through the bar's column buttons.
TEST_F(LumivaneWindowPreview, TheEditBarCustomizesWorkspacesAndSizesTheThumbnails)
{
    auto* bar = window_.findChild<MetadataEditBar*>(QStringLiteral("metadataEditBar"));
    ASSERT_NE(bar, nullptr);
    QStringList offered;
    bar->setMenuInspector([&](QMenu* menu) {
        for (QAction* action : menu->actions())
            offered << action->text();
    });
    QContextMenuEvent click(QContextMenuEvent::Mouse, QPoint(5, 5), bar->mapToGlobal(QPoint(5, 5)));
    QApplication::sendEvent(bar, &click);
    EXPECT_EQ(offered, QStringList{QStringLiteral("Customize Workspaces...")});
    ASSERT_NE(bar->customizeAction(), nullptr);
    EXPECT_EQ(paneOpenedBy(bar->customizeAction()), QStringLiteral("Workspaces"));

    ThumbnailGroupView* grid = window_.gridView();
    const int columns = grid->numColumns();
    ASSERT_LT(columns, 20);
    auto* smaller = bar->findChild<QToolButton*>(QStringLiteral("increaseColumnsButton"));
    ASSERT_NE(smaller, nullptr);
    EXPECT_EQ(smaller->toolTip(), QStringLiteral("Make Thumbnails Smaller (Ctrl+Down)"));
    QApplication::setActiveWindow(&window_);
    QTest::keyClick(&window_, Qt::Key_Down, Qt::ControlModifier);
    EXPECT_EQ(grid->numColumns(), columns + 1);
    EXPECT_EQ(bar->columnSlider()->value(), columns + 1);
    QTest::keyClick(&window_, Qt::Key_Up, Qt::ControlModifier);
    QTest::keyClick(&window_, Qt::Key_Up, Qt::ControlModifier);
    EXPECT_EQ(grid->numColumns(), columns - 1);
}

// A mixed selection shows no flag; choosing "Unset" again still applies it
// to every selected image.
TEST_F(LumivaneWindowPreview, ReChoosingTheShownFlagAppliesItToAMixedSelection)
{
    auto* bar = window_.findChild<MetadataEditBar*>(QStringLiteral("metadataEditBar"));
    ASSERT_NE(bar, nullptr);
    items_.at(0)->setPickFlag(FlagPicker::FlagPick);
    items_.at(1)->setPickFlag(FlagPicker::FlagUnset);
    items_.at(3)->setPickFlag(FlagPicker::FlagReject);
    model_.selectionModel()->select(QItemSelection(model_.index(0, 0), model_.index(1, 0)),
                                    QItemSelectionModel::ClearAndSelect);
    ASSERT_TRUE(waitFor([&] { return bar->flagPicker()->flagState() == FlagPicker::FlagUnset; }, 2000));
    QTest::qWait(100);
    EXPECT_EQ(bar->flagPicker()->flagState(), FlagPicker::FlagUnset) << "Pick and Unset differ";
    bar->flagPicker()->rotator()->actions().at(0)->trigger();
    EXPECT_EQ(items_.at(0)->pickFlag(), FlagPicker::FlagUnset);
    EXPECT_EQ(items_.at(1)->pickFlag(), FlagPicker::FlagUnset);
    EXPECT_EQ(items_.at(3)->pickFlag(), FlagPicker::FlagReject) << "not selected";
}

// The thumbnail menu's "Add to Collection" lists the window's collections;
// choosing one puts the menu's image in it.
TEST_F(LumivaneWindowPreview, AddToCollectionFromTheThumbnailMenuReachesTheItem)
{
    ASSERT_TRUE(window_.foldersPanel());
    FolderItemsModel* folders = window_.foldersPanel()->folderView()->folderModel();
    ASSERT_TRUE(folders);
    const VirtualPath trip(VirtualPath::CollectionScheme, QStringLiteral("Trip"));
    ASSERT_TRUE(window_.collectionManager());
    window_.collectionManager()->addCollection(trip);
    ASSERT_TRUE(waitFor([&] { return folders->indexForCollection(trip).isValid(); }, 5000));
    ThumbnailControlMaster* master = window_.thumbnailControlMaster();
    QStringList offered;
    master->setMenuInspector([&](QMenu* menu) {
        for (QAction* a : menu->actions())
            if (a->menu() && a->text() == QStringLiteral("Add to Collection")) {
                emit a->menu()->aboutToShow();
                offered = ThumbnailControlMaster::actionTexts(a->menu());
                for (QAction* entry : a->menu()->actions())
                    if (entry->text() == QStringLiteral("Trip"))
                        entry->trigger();
            }
    });
    master->showContextMenu(window_.gridView(), QPoint(10, 10), model_.index(1, 0), nullptr, nullptr, nullptr,
                            QString());
    master->setMenuInspector(nullptr);
    EXPECT_EQ(offered, (QStringList{QStringLiteral("Trip"), QStringLiteral("-"), QStringLiteral("New Collection...")}));
    EXPECT_TRUE(items_.at(1)->virtualPaths().contains(trip));
    EXPECT_FALSE(items_.at(0)->virtualPaths().contains(trip));
}

// The Basic panel's "Browse" opens the window's camera-profile browser over
// the image, modal; closing it chooses nothing. Several profile files go to
// the window's import review.
TEST_F(LumivaneWindowPreview, TheWindowOpensTheProfileBrowserAndTheImportReviewForTheBasicPanel)
{
    ASSERT_TRUE(window_.dcpPresetManager());
    EXPECT_TRUE(window_.offersCameraProfileBrowser());
    QString title;
    whenModal<DCPBrowser>([&](DCPBrowser* browser) {
        title = browser->windowTitle();
        browser->reject();
    });
    QUuid chosen = QUuid::createUuid();
    bool importRequested = true;
    EXPECT_EQ(window_.browseCameraProfiles(*items_.at(1), nullptr, chosen, importRequested), int(QDialog::Rejected));
    EXPECT_FALSE(title.isEmpty());
    EXPECT_FALSE(importRequested);
    EXPECT_TRUE(chosen.isNull()) << "nothing current in the browser";

    // Several files to import are reviewed in the window's dialog; a
    // cancelled review imports nothing.
    EXPECT_TRUE(window_.offersProfileImportReview());
    bool reviewed = false;
    whenModal<ImportDCPs>([&](ImportDCPs* dialog) {
        reviewed = true;
        dialog->reject();
    });
    EditWindowServices::ProfileImportReview review;
    EXPECT_FALSE(window_.reviewProfileImports({QStringLiteral("Mine")},
                                              {folder_.filePath(QStringLiteral("a.dcp")),
                                               folder_.filePath(QStringLiteral("b.dcp"))},
                                              nullptr, review));
    EXPECT_TRUE(reviewed);
    EXPECT_TRUE(review.names.isEmpty());
}

// The bar's audition button over the shown preview starts auditioning
// and ends it; the button follows auditioning however it ends.
TEST_F(LumivaneWindowPreview, TheBarsAuditionButtonStartsAndEndsAuditioning)
{
    QTest::mouseClick(window_.gridView()->viewport(), Qt::LeftButton, Qt::NoModifier, cellCentre(2));
    QTest::keyClick(&window_, Qt::Key_Return);
    MainWidget* area = window_.previewArea();
    ASSERT_TRUE(waitFor([&] { return area->isActive(); }, 5000));
    auto* bar = window_.findChild<MetadataEditBar*>(QStringLiteral("metadataEditBar"));
    ASSERT_NE(bar, nullptr);
    QToolButton* audition = bar->beforeAfterWidget()->auditionButton();
    ASSERT_TRUE(waitFor([&] { return audition->isVisible(); }, 5000));
    EXPECT_TRUE(bar->beforeAfterWidget()->splitButton()->isVisible()) << "Single offers the split";
    UiGrab::of(*bar, QStringLiteral("single"));
    QTest::mouseClick(audition, Qt::LeftButton);
    EXPECT_TRUE(area->isAuditioning());
    EXPECT_TRUE(audition->isChecked());
    UiGrab::of(*bar, QStringLiteral("auditioning"));
    QTest::mouseClick(audition, Qt::LeftButton);
    EXPECT_FALSE(area->isAuditioning());
    EXPECT_FALSE(audition->isChecked());
    QTest::mouseClick(audition, Qt::LeftButton);
    ASSERT_TRUE(area->isAuditioning());
    area->endAuditioning();
    EXPECT_FALSE(audition->isChecked()) << "ended elsewhere";
}

// While presets are auditioned, choosing another node in the folder tree
// asks "Discard Presets" first: Cancel keeps both the audition and the
// folder, "Discard and Continue" ends the audition and the folder changes.
TEST_F(LumivaneWindowPreview, AFolderChangeWhileAuditioningAsksToDiscardThePresets)
{
    QTest::mouseClick(window_.gridView()->viewport(), Qt::LeftButton, Qt::NoModifier, cellCentre(2));
    QTest::keyClick(&window_, Qt::Key_Return);
    MainWidget* area = window_.previewArea();
    ASSERT_TRUE(waitFor([&] { return area->isActive(); }, 5000));
    auto* tree = window_.findChild<FolderView*>();
    ASSERT_NE(tree, nullptr);
    const QModelIndex collections = tree->proxyModel()->mapFromSource(tree->folderModel()->collectionsRootIndex());
    ASSERT_TRUE(collections.isValid());
    const QModelIndex folder = tree->currentIndex();
    ASSERT_NE(folder, collections);

    QStringList asked;
    const auto answer = [&asked](const char* choice) {
        LvMessageBox::setAnswerer([&asked, choice](LvMessageBox& box) {
            asked << box.windowTitle();
            for (QAbstractButton* button : box.buttons())
                if (button->text() == QLatin1String(choice))
                    button->click();
        });
    };
    area->auditionSetting(QStringLiteral("p1"), false);
    ASSERT_TRUE(window_.isAuditioningInPreview());
    answer("Cancel");
    tree->selectFolder(collections);
    EXPECT_EQ(asked, QStringList { QStringLiteral("Discard Presets") });
    EXPECT_EQ(tree->currentIndex(), folder);
    EXPECT_TRUE(window_.isAuditioningInPreview());

    asked.clear();
    answer("Discard and Continue");
    tree->selectFolder(collections);
    EXPECT_EQ(asked, QStringList { QStringLiteral("Discard Presets") });
    EXPECT_EQ(tree->currentIndex(), collections);
    EXPECT_FALSE(window_.isAuditioningInPreview());
    LvMessageBox::setAnswerer({});
}

// Browsing a collection or a keyword, a thumbnail's menu takes it off that
// image alone, the selection's menu off every selected image; "Add to Quick
// Collection" on an image outside the selection puts that image alone in
// the quick collection.
TEST_F(LumivaneWindowPreview, TheMenuTakesTheBrowsedCollectionOrKeywordOffItsImages)
{
    CollectionManager* collections = window_.collectionManager();
    KeywordManager* keywords = window_.keywordManager();
    ASSERT_TRUE(collections && keywords);
    collections->setConfirmer([](const QString&, const QString&) { return true; });
    const VirtualPath trip(VirtualPath::CollectionScheme, QStringLiteral("Trip"));
    const VirtualPath sea(VirtualPath::KeywordScheme, QStringLiteral("Sea"));
    collections->addCollection(trip);
    QModelIndexList all;
    for (int row = 0; row < 4; ++row)
        all << model_.index(row, 0);
    ASSERT_TRUE(collections->addCollectionToImages(trip, all));
    keywords->addKeywordToImages(sea, all);
    const auto holding = [&](const VirtualPath& path) {
        QList<int> rows;
        for (int row = 0; row < items_.size(); ++row)
            if (items_.at(row)->virtualPaths().contains(path))
                rows << row;
        return rows;
    };
    ASSERT_EQ(holding(trip), (QList<int>{0, 1, 2, 3}));
    ASSERT_EQ(holding(sea), (QList<int>{0, 1, 2, 3}));
    ThumbnailControlMaster* master = window_.thumbnailControlMaster();
    const auto choose = [&](int row, const QString& entry) {
        bool found = false;
        master->setMenuInspector([&](QMenu* menu) {
            for (QAction* a : menu->actions())
                if (a->text() == entry && a->isEnabled() && !found) {
                    found = true;
                    a->trigger();
                }
        });
        master->showContextMenu(window_.gridView(), QPoint(10, 10), model_.index(row, 0), nullptr, nullptr, nullptr,
                                QString());
        master->setMenuInspector(nullptr);
        return found;
    };
    model_.selectionModel()->setCurrentIndex(model_.index(0, 0), QItemSelectionModel::ClearAndSelect);
    model_.selectionModel()->select(model_.index(1, 0), QItemSelectionModel::Select);

    struct Case
    {
        VirtualPath browsed;
        QString entry;
    };
    for (const Case& c : {Case{trip, QStringLiteral("Remove from Collection")}, Case{sea, QStringLiteral("Remove Keyword")}}) {
        model_.filterSortSettings()->setPathsFilter(VirtualPathSet{c.browsed});
        ASSERT_TRUE(choose(3, c.entry)) << c.entry.toStdString();
        EXPECT_EQ(holding(c.browsed), (QList<int>{0, 1, 2})) << "the image outside the selection alone";
        ASSERT_TRUE(choose(1, c.entry)) << c.entry.toStdString();
        EXPECT_EQ(holding(c.browsed), (QList<int>{2})) << "the selection the image is in";
    }
    model_.filterSortSettings()->setPathsFilter(VirtualPathSet());
    EXPECT_FALSE(choose(2, QStringLiteral("Remove from Collection"))) << "not while browsing a folder";

    const VirtualPath quick = collections->quickCollection();
    ASSERT_TRUE(quick.isValid());
    ASSERT_TRUE(choose(4, QStringLiteral("Add to Quick Collection")));
    EXPECT_EQ(holding(quick), (QList<int>{4}));
    collections->setConfirmer(nullptr);
}

// A right click on a thumbnail opens its own menu, outlining it while it is
// not selected; one on the grid's empty area opens the current item's menu.
// Both close with "Customize Controls...", which opens the "Controls" page.
TEST_F(LumivaneWindowPreview, TheGridsEmptyAreaOffersTheCurrentItemsMenu)
{
    ThumbnailGroupView* grid = window_.gridView();
    ThumbnailControlMaster* master = window_.thumbnailControlMaster();
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, Qt::NoModifier, cellCentre(1));
    ASSERT_EQ(model_.selectionModel()->currentIndex().row(), 1);
    QStringList texts;
    int outlines = 0;
    const auto countOutlines = [&] {
        int n = 0;
        for (QGraphicsItem* item : grid->scene()->items())
            if (dynamic_cast<QGraphicsRectItem*>(item) && item->parentItem()
                && dynamic_cast<ThumbnailControlFrame*>(item->parentItem()))
                ++n;
        return n;
    };
    master->setMenuInspector([&](QMenu* menu) {
        texts = ThumbnailControlMaster::actionTexts(menu);
        outlines = countOutlines();
    });
    QContextMenuEvent onCell(QContextMenuEvent::Mouse, cellCentre(4), grid->viewport()->mapToGlobal(cellCentre(4)));
    QApplication::sendEvent(grid->viewport(), &onCell);
    ASSERT_FALSE(texts.isEmpty());
    EXPECT_EQ(texts.first(), QStringLiteral("IMG_4.jpg"));
    EXPECT_EQ(outlines, 1) << "an unselected thumbnail is outlined while its menu is open";
    EXPECT_EQ(countOutlines(), 0);

    texts.clear();
    const QPoint empty(grid->viewport()->width() - 4, grid->viewport()->height() - 4);
    ASSERT_FALSE(grid->itemAt(empty) && dynamic_cast<ThumbnailControlFrame*>(grid->itemAt(empty)));
    QContextMenuEvent onEmpty(QContextMenuEvent::Mouse, empty, grid->viewport()->mapToGlobal(empty));
    QApplication::sendEvent(grid->viewport(), &onEmpty);
    ASSERT_FALSE(texts.isEmpty());
    EXPECT_EQ(texts.first(), QStringLiteral("IMG_1.jpg"));
    EXPECT_EQ(texts.last(), QStringLiteral("Customize Controls..."));
    EXPECT_EQ(outlines, 0);
    master->setMenuInspector(nullptr);

    EXPECT_EQ(paneOpenedBy(master->customizeControlsAction()), QStringLiteral("Controls"));
}

// Ctrl+M takes the filter bar under the grid to its text filter; Ctrl+K is
// the keyword filter's key.
TEST_F(LumivaneWindowPreview, FilterByMetadataGoesToTheBarUnderTheGrid)
{
    ASSERT_TRUE(window_.filterSortDock());
    FilterSortBar* bar = window_.filterSortDock()->filterSortBar();
    QAction* keywords = ShortcutManager::instance()->actionForIdentifier(QStringLiteral("filterKeywords"));
    QAction* metadata = ShortcutManager::instance()->actionForIdentifier(QStringLiteral("filterMetadata"));
    ASSERT_TRUE(keywords && metadata);
    EXPECT_EQ(keywords->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_K));
    EXPECT_EQ(metadata->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_M));
    bar->searchText()->setText(QStringLiteral("beach"));
    QSignalSpy opened(bar, &FilterSortBar::dockOpen);
    // The bar's request latches the bottom dock open, and leaves it latched
    // when it already is.
    DockMaster* docks = window_.dockMaster();
    ASSERT_TRUE(docks && docks->isDockVisible(DockSide::DockBottom));
    if (docks->isLatched(DockSide::DockBottom))
        docks->toggleLatch(DockSide::DockBottom);
    ASSERT_FALSE(docks->isLatched(DockSide::DockBottom));
    metadata->trigger();
    EXPECT_EQ(opened.count(), 1);
    EXPECT_EQ(bar->searchText()->selectedText(), QStringLiteral("beach"));
    EXPECT_TRUE(docks->isLatched(DockSide::DockBottom));
    metadata->trigger();
    EXPECT_TRUE(docks->isLatched(DockSide::DockBottom)) << "a second request does not close it";
    opened.clear();
    // The filmstrip's bar asks the same.
    ASSERT_TRUE(window_.filmstripDock() && window_.filmstripDock()->filterSortBar());
    docks->toggleLatch(DockSide::DockBottom);
    ASSERT_FALSE(docks->isLatched(DockSide::DockBottom));
    emit window_.filmstripDock()->filterSortBar()->dockOpen();
    EXPECT_TRUE(docks->isLatched(DockSide::DockBottom));
    // On the preview page without the filmstrip, no bar is shown: nothing.
    QTest::mouseClick(window_.gridView()->viewport(), Qt::LeftButton, Qt::NoModifier, cellCentre(0));
    QTest::keyClick(&window_, Qt::Key_Return);
    ASSERT_TRUE(waitFor([&] { return window_.previewArea()->isActive(); }, 5000));
    if (!window_.filmstripDock() || !window_.filmstripDock()->isVisible()) {
        metadata->trigger();
        EXPECT_EQ(opened.count(), 0);
    }
}

// The bottom dock holds the filter bar under the grid and the filmstrip
// under the preview, open on both pages.
TEST_F(LumivaneWindowPreview, TheBottomDockHoldsTheFilmstripUnderThePreviewAndTheFilterBarUnderTheGrid)
{
    DockMaster* docks = window_.dockMaster();
    ASSERT_TRUE(docks && window_.filmstripDock() && window_.filterSortDock());
    Dock* bottom = docks->dock(DockSide::DockBottom);
    const auto holds = [&](QWidget* widget) { return bottom->isAncestorOf(widget) && widget->isVisible(); };
    EXPECT_TRUE(holds(window_.filterSortDock()));
    EXPECT_FALSE(window_.filmstripDock()->isVisible());
    QTest::mouseClick(window_.gridView()->viewport(), Qt::LeftButton, Qt::NoModifier, cellCentre(2));
    QTest::keyClick(&window_, Qt::Key_Return);
    ASSERT_TRUE(waitFor([&] { return window_.centralPage() == FilterWindow::PreviewPage; }, 5000));
    EXPECT_TRUE(waitFor([&] { return holds(window_.filmstripDock()); }, 5000));
    EXPECT_FALSE(window_.filterSortDock()->isVisible());
    EXPECT_TRUE(docks->isDockVisible(DockSide::DockBottom));
    UiGrab::of(window_, QStringLiteral("preview-with-filmstrip"));
    window_.gridAction()->trigger();
    ASSERT_EQ(window_.centralPage(), FilterWindow::GridPage);
    EXPECT_TRUE(holds(window_.filterSortDock()));
    EXPECT_FALSE(window_.filmstripDock()->isVisible());
}

// Moving the navigator's box centres the zoomed preview on that image point.
TEST_F(LumivaneWindowPreview, TheNavigatorRecentresThePreview)
{
    ThumbnailWidget* navigator = window_.navigator();
    ASSERT_TRUE(navigator);
    QTest::mouseClick(window_.gridView()->viewport(), Qt::LeftButton, Qt::NoModifier, cellCentre(2));
    // Fitted, as it was left (Return would open it at 1:1).
    window_.ensurePreview();
    MainWidget* area = window_.previewArea();
    MainScene* scene = area->mainView()->scene();
    ASSERT_TRUE(waitFor([&] { return scene->previewItem() && scene->mediaItem() == items_[2]; }));
    area->zoomBy(false, 8.0);
    ASSERT_TRUE(waitFor([&] { return !area->isCurrentZoomFit(); }, 3000));
    // Queued: the preview moves once the navigator's event is through.
    emit navigator->viewRecentered(100, 80);
    EXPECT_TRUE(waitFor([&] {
        const QPointF centre = area->currentViewCenter();
        return qAbs(centre.x() - 100) <= 1.5 && qAbs(centre.y() - 80) <= 1.5;
    }, 30000)) << area->currentViewCenter().x() << ", " << area->currentViewCenter().y();
}

// The preview's menu ends with its own "Customize Preview...", which opens
// the window's preferences at the Preview page; the grid's keeps its own.
TEST_F(LumivaneWindowPreview, ThePreviewsMenuEndsWithCustomizePreviewWhichOpensItsPage)
{
    ThumbnailControlMaster* master = window_.thumbnailControlMaster();
    ThumbnailGroupView* grid = window_.gridView();
    QStringList texts;
    master->setMenuInspector([&](QMenu* menu) { texts = ThumbnailControlMaster::actionTexts(menu); });
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, Qt::NoModifier, cellCentre(3));
    QTest::keyClick(&window_, Qt::Key_Return);
    MainWidget* area = window_.previewArea();
    ASSERT_TRUE(waitFor([&] { return area->isActive() && area->mainView()->thumbnailModel(); }, 5000));
    area->showViewContextMenu(QPoint(100, 100), area->mainView()->thumbnailModel()->persistentIndex(), QString());
    master->setMenuInspector(nullptr);
    ASSERT_FALSE(texts.isEmpty());
    EXPECT_EQ(texts.first(), QStringLiteral("IMG_3.jpg"));
    EXPECT_EQ(texts.last(), QStringLiteral("Customize Preview..."));
    EXPECT_FALSE(texts.contains(QStringLiteral("Customize Controls...")));
    EXPECT_EQ(paneOpenedBy(area->customizeAction()), QStringLiteral("Preview"));
}

// The preview follows the filmstrip under it: its views show the strip's
// thumbnails. Its menu offers the full-screen entry of the arrangement in
// force (the preview's own full screen while that is on, the secondary
// display's while it shows, else the window's) just before "Customize
// Preview...".
TEST_F(LumivaneWindowPreview, ThePreviewFollowsTheFilmstripAndItsMenuOffersFullScreen)
{
    ThumbnailControlMaster* master = window_.thumbnailControlMaster();
    QStringList texts;
    master->setMenuInspector([&](QMenu* menu) {
        texts = ThumbnailControlMaster::actionTexts(menu);
        menu->adjustSize();
        UiGrab::of(*menu, QStringLiteral("menu"));
    });
    QTest::mouseClick(window_.gridView()->viewport(), Qt::LeftButton, Qt::NoModifier, cellCentre(2));
    QTest::keyClick(&window_, Qt::Key_Return);
    MainWidget* area = window_.previewArea();
    ASSERT_TRUE(waitFor([&] { return area->isActive() && area->mainView()->thumbnailModel(); }, 5000));
    // The image the strip's thumbnail stands for is drawn.
    EXPECT_TRUE(waitFor([&] {
        PreviewItem* preview = area->mainView()->scene()->previewItem();
        return preview && !preview->backgroundFittedPixmap().isNull();
    }));
    UiGrab::of(window_, QStringLiteral("window"));
    ASSERT_NE(window_.filmstripDock(), nullptr);
    ThumbnailGroupView* strip = window_.filmstripDock()->filmstrip();
    EXPECT_EQ(area->filmstripView(), strip);
    EXPECT_EQ(area->mainView()->thumbnailModel(), strip->modelList()->at(2));
    // Stepping on in the preview moves the strip's current image.
    QTest::keyClick(&window_, Qt::Key_Right);
    ASSERT_TRUE(waitFor([&] { return rowOf(area->mainView()) == 3; }, 5000));
    EXPECT_EQ(area->mainView()->thumbnailModel(), strip->modelList()->at(3));

    WindowConfiguration* configuration = area->windowConfiguration();
    ASSERT_NE(configuration, nullptr);
    const auto fullScreenEntry = [&] {
        texts.clear();
        area->showViewContextMenu(QPoint(100, 100), area->mainView()->thumbnailModel()->persistentIndex(), QString());
        return texts.size() >= 4 ? texts.mid(texts.size() - 4) : texts;
    };
    // The states are set without their work: only the entry is looked at.
    const auto setQuietly = [](QAction* action, bool checked) {
        const QSignalBlocker quiet(action);
        action->setChecked(checked);
    };
    EXPECT_EQ(fullScreenEntry(), QStringList({ "-", "Full Screen", "-", "Customize Preview..." }));
    setQuietly(configuration->dualWindowsAction(), true);
    EXPECT_EQ(fullScreenEntry().value(1), QStringLiteral("Full Screen Secondary Display"));
    setQuietly(configuration->fullScreenPreviewAction(), true);
    EXPECT_EQ(fullScreenEntry().value(1), QStringLiteral("Full Screen Preview"));
    setQuietly(configuration->fullScreenPreviewAction(), false);
    setQuietly(configuration->dualWindowsAction(), false);
    master->setMenuInspector(nullptr);
}

// Dragging a view's bar drags that view's image, as from its thumbnail in
// the strip.
TEST_F(LumivaneWindowPreview, DraggingAViewsBarDragsItsImage)
{
    QTest::mouseClick(window_.gridView()->viewport(), Qt::LeftButton, Qt::NoModifier, cellCentre(2));
    QTest::keyClick(&window_, Qt::Key_Return);
    MainWidget* area = window_.previewArea();
    ASSERT_TRUE(waitFor([&] { return area->isActive() && area->mainView()->thumbnailModel(); }, 5000));
    area->setLayout(MainWidget::Vertical);
    MainView* second = area->views().at(1);
    ASSERT_TRUE(second->thumbnailModel());
    ThumbnailGroupView* strip = window_.filmstripDock()->filmstrip();
    QList<QList<QUuid>> dragged;
    strip->setDragRunner([&](QDrag* drag) { dragged << ThumbnailDragPayload::readFrom(*drag->mimeData(), strip).ids; });
    QWidget* bar = second->controls();
    ASSERT_TRUE(bar->isVisible());
    UiInput::drag(bar, QPoint(10, bar->height() / 2), QPoint(60, bar->height() / 2));
    strip->setDragRunner(nullptr);
    ASSERT_EQ(dragged.size(), 1);
    EXPECT_TRUE(dragged.first().contains(second->thumbnailModel()->id()));
}

// The zoom bar's Grid, Fit and 1:1 are one exclusive choice: over the grid
// only Grid shows checked; Fit and 1:1 open the preview in their zoom, a
// second click keeps the mode checked, and Grid goes back to the grid.
TEST_F(LumivaneWindowPreview, TheZoomBarsGridFitAndOneToOneAreOneChoice)
{
    ASSERT_NE(window_.navigatorPanel(), nullptr);
    QWidget* bar = window_.navigatorPanel()->controlBarWidget();
    ASSERT_NE(bar, nullptr);
    QActionGroup* modes = window_.fitAction()->actionGroup();
    ASSERT_NE(modes, nullptr);
    EXPECT_EQ(modes->checkedAction(), window_.gridAction());
    EXPECT_FALSE(window_.isFit());
    QTest::mouseClick(window_.gridView()->viewport(), Qt::LeftButton, Qt::NoModifier, cellCentre(1));
    const struct
    {
        const char* button;
        QAction* checked;
        int page;
    } clicks[] = {
        { "fitButton", window_.fitAction(), FilterWindow::PreviewPage },
        { "fitButton", window_.fitAction(), FilterWindow::PreviewPage },
        { "oneToOneButton", window_.oneToOneAction(), FilterWindow::PreviewPage },
        { "oneToOneButton", window_.oneToOneAction(), FilterWindow::PreviewPage },
        { "gridButton", window_.gridAction(), FilterWindow::GridPage },
        { "gridButton", window_.gridAction(), FilterWindow::GridPage },
    };
    for (const auto& click : clicks) {
        SCOPED_TRACE(click.button);
        auto* button = bar->findChild<QToolButton*>(QLatin1String(click.button));
        ASSERT_NE(button, nullptr);
        QTest::mouseClick(button, Qt::LeftButton);
        EXPECT_TRUE(waitFor([&] { return modes->checkedAction() == click.checked; }, 5000))
            << (modes->checkedAction() ? modes->checkedAction()->objectName().toStdString() : "none");
        EXPECT_EQ(window_.centralPage(), click.page);
    }
}

// The grid's and the filmstrip's menus open the window's preferences at
// the Controls page: both pages got the window's preferences with their
// other services.
TEST_F(LumivaneWindowPreview, TheGridsAndTheStripsCustomizeControlsOpenTheControlsPage)
{
    ASSERT_NE(window_.centerGrid(), nullptr);
    ASSERT_NE(window_.filmstripDock(), nullptr);
    for (ThumbnailControlMaster* master :
         { window_.centerGrid()->controlMaster(), window_.filmstripDock()->controlMaster() }) {
        ASSERT_NE(master, nullptr);
        SCOPED_TRACE(master->name().toStdString());
        EXPECT_EQ(paneOpenedBy(master->customizeControlsAction()), QStringLiteral("Controls"));
    }
}

// Opening the preview over several selected images warns, on the next
// turn, in a notice over the window, as often as the chosen policy says:
// once per session, every time, briefly (closing itself) or never. Going
// back to one image takes an open warning away; the notice's own picklist
// changes the policy.
TEST_F(LumivaneWindowPreview, SeveralSelectedImagesInThePreviewWarnAsOftenAsThePolicySays)
{
    MainWidget* area = window_.previewArea();
    ThumbnailGroupView* grid = window_.gridView();
    QSignalSpy progress(area, &MainWidget::multipleSelectionWarningInProgressChanged);
    const auto selectOne = [&] {
        model_.selectionModel()->setCurrentIndex(model_.index(0, 0), QItemSelectionModel::ClearAndSelect);
    };
    const auto selectThree = [&] {
        model_.selectionModel()->select(QItemSelection(model_.index(0, 0), model_.index(2, 0)),
                                        QItemSelectionModel::Select);
    };
    // Three picked in the grid by real clicks, then the preview.
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, Qt::NoModifier, cellCentre(0));
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, Qt::ShiftModifier, cellCentre(2));
    ASSERT_EQ(model_.selectionModel()->selectedIndexes().size(), 3);
    area->setMultipleSelectionWarn(1);
    QTest::keyClick(&window_, Qt::Key_Return);
    ASSERT_TRUE(waitFor([&] { return area->isActive(); }, 5000));
    EXPECT_FALSE(area->isMultipleSelectionWarningInProgress()) << "not before the next turn";
    ASSERT_TRUE(waitFor([&] { return area->isMultipleSelectionWarningInProgress(); }, 2000));
    Notification* notice = area->multipleSelectionWarning();
    ASSERT_NE(notice, nullptr);
    EXPECT_TRUE(notice->isVisible());
    EXPECT_EQ(notice->parentWidget(), &window_);
    auto* warning = qobject_cast<MultipleEditWarning*>(notice->widget());
    ASSERT_NE(warning, nullptr);
    auto* picklist = warning->findChild<PicklistWidget*>(QStringLiteral("editMultiplePicklist"));
    ASSERT_NE(picklist, nullptr);
    EXPECT_EQ(picklist->currentText(), QStringLiteral("Once Per Session"));
    EXPECT_FALSE(notice->autoClose());
    const QString shots = qEnvironmentVariable("LV_SCREENSHOT_DIR");
    if (!shots.isEmpty())
        notice->grab().save(shots + QStringLiteral("/preview-multiple-selection-warning.png"));
    // Its Close button, clicked.
    QTest::mouseClick(warning->findChild<QToolButton*>(QStringLiteral("closeButton")), Qt::LeftButton);
    ASSERT_TRUE(waitFor([&] { return !area->isMultipleSelectionWarningInProgress() && !area->multipleSelectionWarning(); }, 2000));
    EXPECT_EQ(progress.size(), 2);
    EXPECT_EQ(progress.at(0).at(0).toBool(), true);
    EXPECT_EQ(progress.at(1).at(0).toBool(), false);

    struct Case
    {
        int policy;
        bool shown;
        bool closesItself;
    };
    // In this order: once per session has warned already.
    const Case cases[] = {{1, false, false}, {0, true, false}, {2, true, true}, {3, false, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.policy);
        area->setMultipleSelectionWarn(c.policy);
        selectOne();
        selectThree();
        ASSERT_EQ(model_.selectionModel()->selectedIndexes().size(), 3);
        QTest::qWait(50);
        EXPECT_EQ(area->isMultipleSelectionWarningInProgress(), c.shown);
        if (!c.shown)
            continue;
        ASSERT_NE(area->multipleSelectionWarning(), nullptr);
        EXPECT_EQ(area->multipleSelectionWarning()->autoClose(), c.closesItself);
        // Back to one image: the open warning goes.
        selectOne();
        EXPECT_TRUE(waitFor([&] { return !area->isMultipleSelectionWarningInProgress(); }, 2000));
    }

    // The notice's picklist, chosen by the user, changes the policy at once.
    area->setMultipleSelectionWarn(0);
    selectOne();
    selectThree();
    ASSERT_TRUE(waitFor([&] { return area->multipleSelectionWarning() != nullptr; }, 2000));
    picklist = area->multipleSelectionWarning()->widget()->findChild<PicklistWidget*>(
        QStringLiteral("editMultiplePicklist"));
    ASSERT_NE(picklist, nullptr);
    picklist->editCurrentIndex(picklist->findData(3));
    EXPECT_EQ(area->multipleSelectionWarn(), 3);
    EXPECT_EQ(SharedSettings().value(QStringLiteral("MainWidget/multipleSelectionWarn")).toInt(), 3);
    // Leaving the preview takes the warning away too.
    window_.gridAction()->trigger();
    ASSERT_TRUE(waitFor([&] { return !area->isActive(); }, 5000));
    EXPECT_TRUE(waitFor([&] { return !area->isMultipleSelectionWarningInProgress(); }, 2000));
    area->setMultipleSelectionWarn(0);
}

// Over the get-started page Grid is the checked zoom mode, and a click on it
// keeps it so, as on the grid page; from the preview it goes back to the
// grid.
TEST_F(LumivaneWindowPreview, ClickingTheCheckedGridKeepsItCheckedOnTheGetStartedPage)
{
    ASSERT_NE(window_.navigatorPanel(), nullptr);
    QWidget* bar = window_.navigatorPanel()->controlBarWidget();
    ASSERT_NE(bar, nullptr);
    auto* gridButton = bar->findChild<QToolButton*>(QStringLiteral("gridButton"));
    auto* fitButton = bar->findChild<QToolButton*>(QStringLiteral("fitButton"));
    auto* pages = window_.findChild<QStackedWidget*>(QStringLiteral("centralPages"));
    ASSERT_TRUE(gridButton && fitButton && pages);
    QAction* grid = window_.gridAction();

    // As an empty library leaves the window.
    pages->setCurrentIndex(FilterWindow::GetStartedPage);
    grid->setChecked(true);
    for (int click = 1; click <= 2; ++click) {
        SCOPED_TRACE(click);
        QTest::mouseClick(gridButton, Qt::LeftButton);
        EXPECT_TRUE(grid->isChecked());
        EXPECT_EQ(window_.centralPage(), int(FilterWindow::GetStartedPage));
    }
    UiGrab::of(*bar, QStringLiteral("getStartedZoomBar"));

    pages->setCurrentIndex(FilterWindow::GridPage);
    QTest::mouseClick(gridButton, Qt::LeftButton);
    EXPECT_TRUE(grid->isChecked());
    EXPECT_EQ(window_.centralPage(), int(FilterWindow::GridPage));

    QTest::mouseClick(window_.gridView()->viewport(), Qt::LeftButton, Qt::NoModifier, cellCentre(1));
    QTest::mouseClick(fitButton, Qt::LeftButton);
    ASSERT_TRUE(waitFor([&] { return window_.centralPage() == FilterWindow::PreviewPage; }, 5000));
    EXPECT_FALSE(grid->isChecked());
    QTest::mouseClick(gridButton, Qt::LeftButton);
    EXPECT_TRUE(waitFor([&] { return window_.centralPage() == FilterWindow::GridPage; }, 5000));
    EXPECT_TRUE(grid->isChecked());
}
