#include "LumivaneWindow.h"

#include "BaseGraphicsApplication.h"
#include "CollectionManager.h"
#include "CopyPaster.h"
#include "ExportPresetManager.h"
#include "FileManager.h"
#include "CenterGrid.h"
#include "FilmstripDock.h"
#include "FilterSortBar.h"
#include "FilterSortDock.h"
#include "FolderView.h"
#include "FoldersPanel.h"
#include "FileOperationMinder.h"
#include "FilterSortSettings.h"
#include "IHostAdapter.h"
#include "LogToConsole.h"
#include "ProcessLifecycle.h"
#include "InPreviewBrushControl.h"
#include "MainWidget.h"
#include "MediaCache.h"
#include "PreCacheSpeculator.h"
#include "ScanningStatus.h"
#include "PreferencesManager.h"
#include "PrintManager.h"
#include "MediaItemsModel.h"
#include "MetadataEditBar.h"
#include "ThumbnailControlMaster.h"
#include "ThumbnailGroupView.h"
#include "ThumbnailViewSpeculation.h"
#include "VideoPlayer.h"
#include "WindowPreferences.h"
#include "WindowPresets.h"

#include <QAction>
#include <QPointer>
#include <QVBoxLayout>

void LumivaneWindow::createPreviewServices()
{
    MediaItemsModel* model = mediaItemsModel();
    if (!model) {
        passOver(QStringLiteral("PreCacheSpeculator"), QStringLiteral("the browser model"));
        return;
    }
    MainWidget* area = previewArea();
    // The images likely to be opened next are rendered ahead, at the
    // geometry the preview asks for first.
    logStartupTiming("FilterWindow::InitControls before new PreCacheSpeculator");
    m_preCacheSpeculator = new PreCacheSpeculator(MediaCache::instance(), model, model->selectionModel(), this);
    if (area) {
        m_preCacheSpeculator->setPreviewArea(area);
        connect(area, &MainWidget::userPannedOrZoomed, m_preCacheSpeculator,
                &PreCacheSpeculator::longDelayAdjustQueue);
    }
    connect(this, &FilterWindow::itemInvalidated, m_preCacheSpeculator, &PreCacheSpeculator::onItemInvalidated);
    // The follower also holds the grid's detailed renders back while the
    // preview's pre-cache renders.
    if (ThumbnailGroupView* grid = gridView())
        new ThumbnailViewSpeculation(grid, m_preCacheSpeculator);
    else
        passOver(QStringLiteral("PreCacheSpeculator view"), QStringLiteral("the grid"));
}

void LumivaneWindow::pausePreCacheForOtherWork()
{
    if (!m_preCacheSpeculator)
        return;
    QPointer<PreCacheSpeculator> speculator = m_preCacheSpeculator;
    if (m_printManager)
        m_printManager->setPausePrecache([speculator](bool paused) {
            if (speculator)
                speculator->setPaused(paused);
        });
    // While the Brush panel is open its strokes have the processors.
    if (m_brushPanelAction)
        connect(m_brushPanelAction, &QAction::toggled, m_preCacheSpeculator, &PreCacheSpeculator::setPaused);
    // So does the first scan into a new catalog, which wants the processors;
    // the phase begins and ends once each.
    if (ScanningStatus* status = scanningStatus()) {
        connect(status, &ScanningStatus::virginScanChanged, m_preCacheSpeculator, &PreCacheSpeculator::setPaused);
        if (status->virginScan())
            m_preCacheSpeculator->setPaused(true);
    }
    // A copy from a card holds it too, from its begin to its own end,
    // whatever else runs meanwhile.
    FileManager* files = fileManager();
    if (!files || !files->minder()) {
        passOver(QStringLiteral("PreCacheSpeculator ingest pause"), QStringLiteral("the file manager"));
        return;
    }
    connect(files->minder(), &FileOperationMinder::runningChanged, m_preCacheSpeculator,
            [speculator](const QString& operation, bool running) {
                if (speculator && operation == QLatin1String("FOIngest"))
                    speculator->setPaused(running);
            });
}

void LumivaneWindow::giveThumbnailMasterItsServices(ThumbnailControlMaster* master)
{
    // The pages handed their masters the window's services; these two
    // questions are the window's own.
    master->setDeleteKeyTakenCheck([] {
        const BaseGraphicsApplication* app = BaseGraphicsApplication::app();
        return app && app->contextGrabber(QStringLiteral("Delete"));
    });
    master->setAuditioningCheck([this] { return isAuditioningInPreview(); });
}

QList<FilterSortBar*> LumivaneWindow::filterSortBars() const
{
    QList<FilterSortBar*> bars;
    if (m_filterSortDock)
        bars << m_filterSortDock->filterSortBar();
    if (m_filmstripDock)
        bars << m_filmstripDock->filterSortBar();
    return bars;
}

void LumivaneWindow::handThumbnailsTheirServices()
{
    // The strip's own master answers the window's questions too.
    if (ThumbnailControlMaster* strip = m_filmstripDock ? m_filmstripDock->controlMaster() : nullptr)
        giveThumbnailMasterItsServices(strip);
    FolderItemsModel* folders = m_foldersPanel ? m_foldersPanel->folderView()->folderModel() : nullptr;
    // Only the catalog program has collections, keywords and folders.
    if (launchMode() == IHostAdapter::Standalone && (!m_collections || !m_keywords || !folders))
        passOver(QStringLiteral("ThumbnailControlMaster collections"),
                 QStringLiteral("the collection and keyword managers and the folder model"));
    const BaseGraphicsApplication* app = BaseGraphicsApplication::app();
    if (!app || !app->exporter())
        passOver(QStringLiteral("ThumbnailControlMaster copy export"), QStringLiteral("the exporter for Edit Copy in"));
    if (!app || !app->exporter() || !m_presets || !m_presets->managerOf<ExportPresetManager>())
        passOver(QStringLiteral("ThumbnailControlMaster Quick Export"), QStringLiteral("the export profiles"));
}

void LumivaneWindow::handPreferencesToTheBars()
{
    if (!m_preferences)
        return;
    if (auto* bar = findChild<MetadataEditBar*>(QStringLiteral("metadataEditBar")))
        bar->setPreferencesManager(m_preferences->manager());
}

ThumbnailControlMaster* LumivaneWindow::activeControlMaster() const
{
    // The grid's on the library page, the filmstrip's over the preview; the
    // get-started page has none.
    ThumbnailGroupView* view = activeView();
    if (!view)
        return nullptr;
    if (view == gridView())
        return m_centerGrid ? m_centerGrid->controlMaster() : nullptr;
    return m_filmstripDock ? m_filmstripDock->controlMaster() : nullptr;
}

void LumivaneWindow::createThumbnailControls()
{
    createPreviewServices();
    MediaItemsModel* model = mediaItemsModel();
    if (!model || !gridView() || !m_centerGrid || !m_centerGrid->controlMaster()) {
        passOver(QStringLiteral("ThumbnailControlMaster"), QStringLiteral("the grid"));
        return;
    }
    // The centre grid's own master, made with the page's services.
    m_thumbnailControlMaster = m_centerGrid->controlMaster();
    ThumbnailControlMaster* master = m_thumbnailControlMaster;
    giveThumbnailMasterItsServices(master);
    // Ctrl+F10 and Ctrl+Shift+F10: the selection in the favourite editor.
    if (launchMode() == IHostAdapter::Standalone) {
        const QStringList navigating{tr("Navigating")};
        if (QAction* edit = registerWindowShortcut(this, QStringLiteral("editExternalEditor"),
                                                   tr("Edit in External Editor"), {QKeySequence(Qt::CTRL | Qt::Key_F10)},
                                                   navigating, false))
            connect(edit, &QAction::triggered, this, [this] {
                if (ThumbnailControlMaster* active = activeControlMaster())
                    active->editSelectedOriginals();
            });
        if (QAction* copy = registerWindowShortcut(this, QStringLiteral("editCopyExternalEditor"),
                                                   tr("Edit Copy in External Editor"),
                                                   {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_F10)}, navigating, false))
            connect(copy, &QAction::triggered, this, [this] {
                if (ThumbnailControlMaster* active = activeControlMaster())
                    active->editSelectedCopies();
            });
    }
    // The thumbnails in view carry the master's control frames.
    master->serveView(gridView());
    if (previewArea())
        previewArea()->setControlMaster(master);
    // The bar over the preview: before/after, split and audition, and the
    // video transport when the window has a player.
    if (MainWidget* area = previewArea())
        if (auto* page = area->parentWidget())
            if (auto* column = qobject_cast<QVBoxLayout*>(page->layout())) {
                auto* bar = new MetadataEditBar(page);
                bar->setObjectName(QStringLiteral("metadataEditBar"));
                bar->setMainWidget(area);
                if (VideoPlayer* player = area->videoPlayer())
                    bar->initialize(player, model->selectionModel());
                // The selection's flag, rating and label, and its turns.
                FilterSortSettings* filters = model->filterSortSettings();
                bar->initializeTagging(model->selectionModel(), filters ? filters->editBarState() : nullptr);
                bar->setGridView(gridView());
                ThumbnailGroupView* grid = gridView();
                // A click turns the grid's or the filmstrip's selection,
                // whatever text field has the focus.
                connect(bar, &MetadataEditBar::rotateSelectedLeft, this, [this] { rotateSelected(true); });
                connect(bar, &MetadataEditBar::rotateSelectedRight, this, [this] { rotateSelected(false); });
                connect(bar, &MetadataEditBar::flipSelectedHorizontal, grid,
                        &ThumbnailGroupView::onFlipSelectedHorizontal);
                connect(bar, &MetadataEditBar::flipSelectedVertical, grid, &ThumbnailGroupView::onFlipSelectedVertical);
                // Ctrl+Down and Ctrl+Up step the grid's columns through the
                // bar; its buttons' tool tips name the keys as rebound.
                const QStringList organizing{tr("Organizing")};
                bar->setColumnActions(registerWindowShortcut(this, QStringLiteral("thumbnailsSmaller"),
                                                             tr("Make Thumbnails Smaller"),
                                                             {QKeySequence(Qt::CTRL | Qt::Key_Down)}, organizing, true),
                                      registerWindowShortcut(this, QStringLiteral("thumbnailsLarger"),
                                                             tr("Make Thumbnails Larger"),
                                                             {QKeySequence(Qt::CTRL | Qt::Key_Up)}, organizing, true));
                bar->setMode(1);
                column->insertWidget(0, bar);
            }
    // A refused name is said in the window, as the metadata panel's are.
    connect(master, &ThumbnailControlMaster::renameRefused, this, [this](const QString& reason) {
        LogToConsole(QStringLiteral("Rename refused: %1").arg(reason));
        showUIActionNotification(reason, 3000);
    });
}
