/*
 * Sets up the services around the preview and the centre grid: video player, render-ahead
 * speculator, thumbnail controls, and the bar above the preview. createThumbnailControls runs
 * createPreviewServices first, because the control master is given the player made there. Both
 * work with whatever the window has: a part whose model, grid or exporter is absent is reported
 * through passOver, and the rest still goes ahead where it can. pausePreCacheForOtherWork links
 * the speculator to printing and brush strokes, so it has an effect only once those objects exist.
 */
#include "LumivaneWindow.h"

#include "BaseGraphicsApplication.h"
#include "FilterSortSettings.h"
#include "IHostAdapter.h"
#include "LogToConsole.h"
#include "InPreviewBrushControl.h"
#include "MainWidget.h"
#include "MediaCache.h"
#include "PreCacheSpeculator.h"
#include "PrintManager.h"
#include "MediaItemsModel.h"
#include "MetadataEditBar.h"
#include "ThumbnailControlMaster.h"
#include "ThumbnailGraphicsWidget.h"
#include "ThumbnailGroupView.h"
#include "ThumbnailModel.h"
#include "ThumbnailViewSpeculation.h"
#include "VideoPlayer.h"
#include "WindowPreferences.h"
#include "WindowPresets.h"

#include <QAction>
#include <QContextMenuEvent>
#include <QGraphicsItem>
#include <QPointer>
#include <QVBoxLayout>

namespace {

// The grid's right clicks open the thumbnail menu of the thumbnail under
// the pointer, or of the current item over the empty area.
class GridMenuFilter : public QObject
{
public:
    // The grid is the QObject parent, so the filter is deleted with it and grid_ stays valid for
    // the filter's whole life. The master is only borrowed.
    GridMenuFilter(ThumbnailGroupView* grid, ThumbnailControlMaster* master)
        : QObject(grid)
        , grid_(grid)
        , master_(master)
    {
    }

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        // Other events go on to the grid untouched.
        if (event->type() != QEvent::ContextMenu)
            return false;
        auto* menuEvent = static_cast<QContextMenuEvent*>(event);
        QModelIndex index;
        // The event comes from the viewport, so its position is already in the coordinates itemAt
        // expects. The hit item may be a child drawn inside a thumbnail, so the walk climbs the
        // parents until it meets the thumbnail itself.
        for (QGraphicsItem* item = grid_->itemAt(menuEvent->pos()); item; item = item->parentItem())
            if (auto* cell = dynamic_cast<ThumbnailGraphicsWidget*>(item)) {
                // A thumbnail without a model leaves the index invalid, and the click is then
                // treated like one over the empty area.
                if (cell->model())
                    index = cell->model()->persistentIndex();
                break;
            }
        // Only the empty-area menu gets the action for customizing the controls. If the grid has
        // no model either, there is no current item to fall back on, and the second call runs with
        // an invalid index.
        if (!index.isValid() && grid_->model())
            master_->showContextMenu(grid_, menuEvent->globalPos(), grid_->model()->selectionModel()->currentIndex(),
                                     master_->customizeControlsAction(), nullptr, nullptr, QString());
        else
            master_->showContextMenu(grid_, menuEvent->globalPos(), index, nullptr, nullptr, nullptr, QString());
        // Returning true consumes the event, so the view's own context menu handling does not run
        // after this menu.
        return true;
    }

private:
    ThumbnailGroupView* grid_;
    ThumbnailControlMaster* master_;
};

} // namespace

void LumivaneWindow::createPreviewServices()
{
    MediaItemsModel* model = mediaItemsModel();
    // The player and the speculator both need the model, so neither is made without it.
    if (!model) {
        passOver(QStringLiteral("VideoPlayer"), QStringLiteral("the browser model"));
        return;
    }
    // One player follows the current item; the preview plays it inline.
    m_videoPlayer = new VideoPlayer(model, model->selectionModel(), this);
    MainWidget* area = previewArea();
    if (area)
        area->setVideoPlayer(m_videoPlayer);
    // The images likely to be opened next are rendered ahead, at the
    // geometry the preview asks for first.
    m_preCacheSpeculator = new PreCacheSpeculator(MediaCache::instance(), model, model->selectionModel(), this);
    if (area) {
        m_preCacheSpeculator->setPreviewArea(area);
        connect(area, &MainWidget::userPannedOrZoomed, m_preCacheSpeculator,
                &PreCacheSpeculator::longDelayAdjustQueue);
    }
    // Connected outside the check for the preview area, so invalidated items reach the speculator
    // in a window without a preview too.
    connect(this, &FilterWindow::itemInvalidated, m_preCacheSpeculator, &PreCacheSpeculator::onItemInvalidated);
    if (ThumbnailGroupView* grid = gridView()) {
        new ThumbnailViewSpeculation(grid, m_preCacheSpeculator);
        // The grid's detailed renders wait while the preview's pre-cache renders.
        connect(m_preCacheSpeculator, &PreCacheSpeculator::renderingChanged, grid,
                &ThumbnailGroupView::onSpeculatorRenderingChanged);
    } else
        passOver(QStringLiteral("PreCacheSpeculator view"), QStringLiteral("the grid"));
}

// Call this after createPreviewServices and after the print manager and brush control are made:
// whichever is null at the time of the call is skipped and not linked later.
void LumivaneWindow::pausePreCacheForOtherWork()
{
    if (!m_preCacheSpeculator)
        return;
    // The print manager keeps the callback and may call it after the speculator is gone. The
    // QPointer turns null at that moment, so the late call does nothing; a plain pointer would
    // dangle. The stroke connection below needs no such guard, since Qt drops it when either end
    // is destroyed.
    QPointer<PreCacheSpeculator> speculator = m_preCacheSpeculator;
    if (m_printManager)
        m_printManager->setPausePrecache([speculator](bool paused) {
            if (speculator)
                speculator->setPaused(paused);
        });
    if (m_brushControl)
        connect(m_brushControl, &InPreviewBrushControl::strokeInProgressChanged, m_preCacheSpeculator,
                &PreCacheSpeculator::setPaused);
}

void LumivaneWindow::createThumbnailControls()
{
    // Has to come first: m_videoPlayer is handed to the control master's constructor below.
    createPreviewServices();
    MediaItemsModel* model = mediaItemsModel();
    // Without a grid the player and the speculator made above remain; only the thumbnail controls
    // and the bar are left out.
    if (!model || !gridView()) {
        passOver(QStringLiteral("ThumbnailControlMaster"), QStringLiteral("the grid"));
        return;
    }
    m_thumbnailControlMaster = new ThumbnailControlMaster(QStringLiteral("CenterGrid"), m_videoPlayer, this);
    ThumbnailControlMaster* master = m_thumbnailControlMaster;
    master->setStandalone(launchMode() == IHostAdapter::Standalone);
    master->setModel(model);
    if (m_presets)
        master->setExternalEditorModel(m_presets->externalEditors());
    // m_preferences is looked up when the opener is called, not now, so preferences made later
    // still open. The string argument is not used.
    master->setPreferencesOpener([this](const QString&) {
        if (m_preferences && m_preferences->command())
            m_preferences->command()->trigger();
    });
    // Asked at the time of the key press: the key counts as taken while the application reports a
    // grabber for "Delete".
    master->setDeleteKeyTakenCheck([] {
        const BaseGraphicsApplication* app = BaseGraphicsApplication::app();
        return app && app->contextGrabber(QStringLiteral("Delete"));
    });
    master->setAuditioningCheck([this] { return previewArea() && previewArea()->isAuditioning(); });
    // "Edit Copy in" renders through the program's exporter.
    const BaseGraphicsApplication* app = BaseGraphicsApplication::app();
    // The master gets a bare pointer and no share in the ownership, so the application has to keep
    // the exporter alive while the master uses it.
    if (app && app->exporter())
        master->setExporter(app->exporter().get());
    else
        passOver(QStringLiteral("ThumbnailControlMaster copy export"), QStringLiteral("the exporter for Edit Copy in"));
    // The thumbnails in view carry the master's control frames.
    gridView()->setFramePool(master, master);
    // Installed on the viewport, not the view, because a scroll area's context menu events are
    // delivered there first.
    gridView()->viewport()->installEventFilter(new GridMenuFilter(gridView(), master));
    if (previewArea())
        previewArea()->setControlMaster(master, master->customizeControlsAction());
    // The bar over the preview: before/after, split and audition, and the
    // video transport when the window has a player.
    if (MainWidget* area = previewArea())
        if (auto* page = area->parentWidget())
            if (auto* column = qobject_cast<QVBoxLayout*>(page->layout())) {
                // Reached only when the preview's parent page has a vertical box layout; otherwise
                // the window has no bar, and nothing is logged.
                auto* bar = new MetadataEditBar(page);
                bar->setObjectName(QStringLiteral("metadataEditBar"));
                bar->setMainWidget(area);
                if (VideoPlayer* player = area->videoPlayer())
                    bar->initialize(player, model->selectionModel());
                // The selection's flag, rating and label, and its turns.
                FilterSortSettings* filters = model->filterSortSettings();
                // Without filter settings the bar gets a null state and still follows the
                // selection.
                bar->initializeTagging(model->selectionModel(), filters ? filters->editBarState() : nullptr);
                bar->setGridView(gridView());
                ThumbnailGroupView* grid = gridView();
                // The bar only announces the turns and flips; the grid carries them out on its
                // selection.
                connect(bar, &MetadataEditBar::rotateSelectedLeft, grid, &ThumbnailGroupView::onRotateSelectedLeft);
                connect(bar, &MetadataEditBar::rotateSelectedRight, grid, &ThumbnailGroupView::onRotateSelectedRight);
                connect(bar, &MetadataEditBar::flipSelectedHorizontal, grid,
                        &ThumbnailGroupView::onFlipSelectedHorizontal);
                connect(bar, &MetadataEditBar::flipSelectedVertical, grid, &ThumbnailGroupView::onFlipSelectedVertical);
                bar->setMode(1);
                // Index 0 puts the bar above everything already in the column, the preview
                // included.
                column->insertWidget(0, bar);
            }
    // Connected outside the bar's conditions, so refused renames are logged in a window without a
    // preview as well.
    connect(master, &ThumbnailControlMaster::renameRefused, this,
            [](const QString& reason) { LogToConsole(QStringLiteral("Rename refused: %1").arg(reason)); });
}
