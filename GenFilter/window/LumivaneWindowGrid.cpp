// The centre grid's own settings and commands: its column count kept as it
// changes, and copy, cut and paste of its files, pasted into the folder the
// grid shows.
#include "LumivaneWindow.h"

#include "BaseGraphicsApplication.h"
#include "CenterGrid.h"
#include "CopyPaster.h"
#include "TipManager.h"
#include "DNGConversionManager.h"
#include "ExportPresetManager.h"
#include "Exporter.h"
#include "FileManager.h"
#include "FileOperationMinder.h"
#include "FolderView.h"
#include "FoldersPanel.h"
#include "MediaItem.h"
#include "MetadataEditBar.h"
#include "ProcessLifecycle.h"
#include "SettingsWidget.h"
#include "ThumbnailControlMaster.h"
#include "Undoer.h"
#include "WindowPresets.h"
#include "DockMaster.h"
#include "FilmstripDock.h"
#include "FilterSortBar.h"
#include "FilterSortDock.h"
#include "FilterSortSettings.h"
#include "IHostAdapter.h"
#include "ListedItemSelector.h"
#include "LogToConsole.h"
#include "MainWidget.h"
#include "MediaCache.h"
#include "MediaItemsModel.h"
#include "ThumbnailGroupView.h"
#include "ThumbnailPageServices.h"
#include "ThumbnailRenderer.h"
#include "RenderManager.h"
#include "ThumbnailWidget.h"
#include "VideoPlayer.h"
#include "WindowPreferences.h"

#include <QAction>
#include <QItemSelectionModel>
#include <QPointer>

void LumivaneWindow::createGridCommands()
{
    ThumbnailGroupView* grid = gridView();
    MediaItemsModel* model = mediaItemsModel();
    if (!grid || !model) {
        passOver(QStringLiteral("ThumbnailGroupView commands"), QStringLiteral("the thumbnail grid"));
        return;
    }
    // The navigator follows the current image and what the preview shows.
    m_navigator = new ThumbnailWidget(model, 240, MediaCache::instance(), this);
    m_navigator->hide();
    // Renders wait until a panel shows it.
    m_navigator->setExpanded(false);
    m_navigator->setToolTip(tr("Movable box shows how much of your image is visible in the preview window"));
    if (MainWidget* preview = previewArea()) {
        connect(preview, &MainWidget::currentRectangleChanged, m_navigator, &ThumbnailWidget::setCurrentRectangle);
        m_navigator->setFallbackProfile([preview] { return preview->colorProfile(); });
        // Dragging the navigator's box recentres the preview on that point.
        connect(
            m_navigator, &ThumbnailWidget::viewRecentered, preview,
            [preview](double x, double y) { preview->recenterViews(x, y); }, Qt::QueuedConnection);
        // While a view hosts the in-preview tool, its box is what that view shows.
        m_navigator->setFootprintRequester([preview] {
            if (!preview->hasToolView())
                return false;
            preview->sendCurrentRectangle();
            return true;
        });
    }
    if (QItemSelectionModel* selection = model->selectionModel())
        connect(selection, &QItemSelectionModel::currentChanged, m_navigator, [this, model](const QModelIndex& current) {
            // With rendering switched off the navigator keeps what it shows.
            if (m_renderManager && !m_renderManager->isEnabled())
                return;
            m_navigator->currentImageChanged(current.isValid() ? model->mediaItem(current) : MediaItemPtr(), QPixmap());
        });

    // Only the catalog program has a copy-paster: it moves files about.
    connectCopyPaster(model);
    createDocks(model);
    initializeThumbnailPages(model);
    // Embedded thumbnails first, then detailed renders; those wait while the
    // preview's pre-cache renders (the speculator says so once it exists).
    grid->onSpeculatorRenderingChanged(false);
    if (m_copyPaster)
        LogToConsole(QStringLiteral("Grid: %1 columns; copy and paste of files on %2, %3, %4")
                         .arg(grid->numColumns())
                         .arg(m_copyPaster->copyAction()->shortcut().toString(QKeySequence::PortableText),
                              m_copyPaster->cutAction()->shortcut().toString(QKeySequence::PortableText),
                              m_copyPaster->pasteAction()->shortcut().toString(QKeySequence::PortableText)));
}

ThumbnailPageServices LumivaneWindow::thumbnailPageServices(MediaItemsModel* model)
{
    ThumbnailPageServices services;
    services.model = model;
    services.renderer = m_thumbnailRenderer;
    const BaseGraphicsApplication* app = BaseGraphicsApplication::app();
    services.exporter = app ? app->exporter() : nullptr;
    services.exportPresets = m_presets ? m_presets->managerOf<ExportPresetManager>() : nullptr;
    services.copyPaster = m_copyPaster;
    services.collections = m_collections;
    services.keywords = m_keywords;
    FolderView* folderView = m_foldersPanel ? m_foldersPanel->folderView() : nullptr;
    services.folders = folderView ? folderView->folderModel() : nullptr;
    services.preferences = m_preferences ? m_preferences->manager() : nullptr;
    services.videoPlayer = m_videoPlayer;
    services.standalone = launchMode() == IHostAdapter::Standalone;
    services.externalEditors = m_presets ? m_presets->externalEditors() : nullptr;
    QPointer<LumivaneWindow> window(this);
    services.beforeExport = [window] {
        if (window)
            window->prepareForExport();
    };
    services.afterExport = [window] {
        if (window)
            window->resumeFolderMonitoring();
    };
    return services;
}

void LumivaneWindow::initializeThumbnailPages(MediaItemsModel* model)
{
    // Both pages get the same services, once the folders panel, the
    // copy-paster, the preferences and the player are there.
    const ThumbnailPageServices services = thumbnailPageServices(model);
    logStartupTiming("FilterWindow::InitControls Before m_centerGrid->initialize");
    m_centerGrid->initialize(services);
    // A model without filter settings has no "CenterGrid" controls of its own.
    if (!m_centerGrid->controlMaster()->controlState())
        m_centerGrid->grid()->setControlState(m_gridControlState);
    logStartupTiming("FilterWindow::InitControls Before m_filmstripDock->initialize");
    m_filmstripDock->initialize(services);
    // The preview shows the strip's current image and pages through it.
    if (MainWidget* area = previewArea())
        area->setFilmstripView(m_filmstripDock->filmstrip());
    // The bars' keyword filter picks from the library, where there is one.
    for (FilterSortBar* bar : filterSortBars()) {
        if (m_keywords)
            bar->setKeywordManager(m_keywords);
        bar->setPreferencesManager(services.preferences);
    }
}

void LumivaneWindow::connectCopyPaster(MediaItemsModel* model)
{
    ThumbnailGroupView* grid = gridView();
    if (!m_copyPaster)
        return;
    grid->setCopyPaster(m_copyPaster);
    connect(m_copyPaster, &CopyPaster::tipRequested, this, [this](const QString& identifier) {
        if (m_tipManager)
            m_tipManager->showTip(identifier);
    });
    for (QAction* action : { m_copyPaster->copyAction(), m_copyPaster->cutAction(), m_copyPaster->pasteAction() }) {
        action->setShortcutContext(Qt::WindowShortcut);
        addAction(action);
    }
    // Paste goes into the folder or collection the grid shows.
    if (FilterSortSettings* settings = model->filterSortSettings()) {
        auto follow = [this](const VirtualPathSet& paths) {
            m_copyPaster->setCurrentTarget(paths.size() == 1 ? *paths.begin() : VirtualPath());
        };
        follow(settings->pathsFilter());
        connect(settings, &FilterSortSettings::pathsFilterChanged, m_copyPaster, follow);
    }
}

void LumivaneWindow::createDocks(MediaItemsModel* model)
{
    // The filter and sort bar sits in the bottom dock, under the grid.
    if (m_dockMaster) {
        logStartupTiming("FilterWindow::InitControls Before FilterSortDock");
        m_filterSortDock = new FilterSortDock;
        m_filterSortDock->filterSortBar()->setMediaItemsModel(model);
        m_dockMaster->setDockWidget(DockSide::DockBottom, m_filterSortDock);
        m_dockMaster->setExtensionAvailable(DockSide::DockBottom, false);
        // A host's plug-in window keeps its bottom dock closed.
        if (launchMode() != IHostAdapter::PluginServer)
            m_dockMaster->deployDock(DockSide::DockBottom, true);
        connect(m_filterSortDock->filterSortBar(), &FilterSortBar::dockOpen, this,
                &LumivaneWindow::latchBottomDockOpen);
        logStartupTiming("FilterWindow::InitControls After FilterSortDock");
    } else {
        passOver(QStringLiteral("FilterSortDock"), QStringLiteral("the panel docks"));
    }
    // The strip shares the grid's renderer; the window's layout shows it.
    logStartupTiming("FilterWindow::InitControls Before new FilmstripDock");
    m_filmstripDock = new FilmstripDock(this);
    m_filmstripDock->hide();
    if (m_dockMaster && m_filmstripDock->filterSortBar())
        connect(m_filmstripDock->filterSortBar(), &FilterSortBar::dockOpen, this, &LumivaneWindow::latchBottomDockOpen);
    // The strip's thumbnails ask the renderer to the end: they go first.
    connect(m_thumbnailRenderer, &QObject::destroyed, this, [this] {
        delete m_filmstripDock;
        m_filmstripDock = nullptr;
    });
}

void LumivaneWindow::createFilterCommands()
{
    if (launchMode() != IHostAdapter::Standalone)
        return;
    // The bar of what is shown: under the grid, or above the filmstrip.
    const auto shownBar = [this]() -> FilterSortBar* {
        if (centralPage() == GridPage)
            return m_filterSortDock ? m_filterSortDock->filterSortBar() : nullptr;
        if (centralPage() == PreviewPage && m_filmstripDock && m_filmstripDock->isVisible())
            return m_filmstripDock->filterSortBar();
        return nullptr;
    };
    const QStringList navigating{tr("Navigating")};
    if (QAction* keywords = registerWindowShortcut(this, QStringLiteral("filterKeywords"), tr("Filter by Keywords"),
                                                   {QKeySequence(Qt::CTRL | Qt::Key_K)}, navigating, false))
        connect(keywords, &QAction::triggered, this, [shownBar] {
            if (FilterSortBar* bar = shownBar())
                bar->focusKeywords();
        });
    if (QAction* metadata = registerWindowShortcut(this, QStringLiteral("filterMetadata"), tr("Filter by Metadata"),
                                                   {QKeySequence(Qt::CTRL | Qt::Key_M)}, navigating, false))
        connect(metadata, &QAction::triggered, this, [shownBar] {
            if (FilterSortBar* bar = shownBar())
                bar->focusFilter();
        });
}

void LumivaneWindow::latchBottomDockOpen()
{
    // A bar's popup opens the bottom dock; one already latched stays open.
    if (m_dockMaster && !m_dockMaster->isLatched(DockSide::DockBottom))
        m_dockMaster->toggleLatch(DockSide::DockBottom);
}

ThumbnailGroupView* LumivaneWindow::createCenterGrid()
{
    logStartupTiming("FilterWindow::InitControls Before new CenterGrid");
    m_centerGrid = new CenterGrid;
    ThumbnailGroupView* grid = m_centerGrid->grid();
    // Initialised with the filmstrip, once their services are all there.
    setGridView(grid, m_centerGrid);
    return grid;
}

void LumivaneWindow::connectGridAndDocks()
{
    if (!m_centerGrid) {
        passOver(QStringLiteral("CenterGrid wiring"), QStringLiteral("the centre grid"));
        return;
    }
    FileOperationMinder* minder = fileManager() ? fileManager()->minder() : nullptr;
    if (minder) {
        const auto follow = [](auto* receiver) {
            return [receiver](bool inProgress, const QString&) { emit receiver->fileOperationInProgressChanged(inProgress); };
        };
        connect(minder, &FileOperationMinder::inProgressChanged, m_centerGrid, follow(m_centerGrid));
        if (m_filmstripDock)
            connect(minder, &FileOperationMinder::inProgressChanged, m_filmstripDock, follow(m_filmstripDock));
        // An operation already under way greys them from the start.
        if (minder->inProgress()) {
            emit m_centerGrid->fileOperationInProgressChanged(true);
            if (m_filmstripDock)
                emit m_filmstripDock->fileOperationInProgressChanged(true);
        }
    } else {
        passOver(QStringLiteral("CenterGrid fileOperationInProgressChanged"), QStringLiteral("the file manager"));
    }

    // The folder tree's scans show on the grid's empty page.
    if (FolderView* folders = m_foldersPanel ? m_foldersPanel->folderView() : nullptr) {
        connect(folders, &FolderView::startedScanning, m_centerGrid, &CenterGrid::onStartedScanning);
        connect(folders, &FolderView::doneScanning, m_centerGrid, &CenterGrid::onDoneScanning);
    } else if (launchMode() == IHostAdapter::Standalone) {
        // Outside the catalog program there is no folder tree to scan.
        passOver(QStringLiteral("CenterGrid onStartedScanning"), QStringLiteral("the folder view"));
    }

    connectGroupView(m_centerGrid->grid(), m_centerGrid->controlMaster());
    if (m_filmstripDock)
        connectGroupView(m_filmstripDock->filmstrip(), m_filmstripDock->controlMaster());
    // One undo step for a change the grid's master bundles.
    if (Undoer* undo = undoer()) {
        connect(m_centerGrid->controlMaster(), &ThumbnailControlMaster::beginUndoBundling, undo, &Undoer::beginBundling);
        connect(m_centerGrid->controlMaster(), &ThumbnailControlMaster::endUndoBundling, undo, &Undoer::endBundling);
    }
    connect(m_centerGrid->grid(), &ThumbnailGroupView::activated, this, &LumivaneWindow::onGridThumbnailActivated);
    placeEditBarInTopDock();

    // A host hands the images; there is no library to browse.
    if (launchMode() != IHostAdapter::Standalone)
        m_centerGrid->hide();
}

void LumivaneWindow::connectGroupView(ThumbnailGroupView* view, ThumbnailControlMaster* master)
{
    if (!view || !master)
        return;
    connect(view, &ThumbnailGroupView::aboutToMove, this, &LumivaneWindow::onAboutToMove);
    connect(master, &ThumbnailControlMaster::jumpToFolder, this, &LumivaneWindow::onJumpToFolder);
    connect(master, &ThumbnailControlMaster::jumpToMaster, this, &LumivaneWindow::onJumpToMaster);
    connect(master, &ThumbnailControlMaster::audition, this, &LumivaneWindow::onAudition);
    connect(master, &ThumbnailControlMaster::cancelAudition, this, [this] {
        if (MainWidget* area = previewArea())
            area->endAuditioning();
    });
    connect(master, &ThumbnailControlMaster::createVirtualCopy, this, &LumivaneWindow::onCreateVirtualCopy);
    connect(master, &ThumbnailControlMaster::convertToDNG, this, &LumivaneWindow::onConvertToDNG);
    connect(this, &FilterWindow::itemInvalidated, view, &ThumbnailGroupView::onItemInvalidated);
}

void LumivaneWindow::placeEditBarInTopDock()
{
    auto* bar = findChild<MetadataEditBar*>(QStringLiteral("metadataEditBar"));
    if (!bar || !m_dockMaster) {
        passOver(QStringLiteral("MetadataEditBar top dock"), QStringLiteral("the edit bar or the docks"));
        return;
    }
    // Above the grid and the preview alike, not on the preview page only.
    m_dockMaster->setDockWidget(DockSide::DockTop, bar);
    m_dockMaster->setExtensionAvailable(DockSide::DockTop, false);
    m_dockMaster->setDockVisible(DockSide::DockTop, true);
    bar->show();
    // Its controls for the page shown at start.
    updateEditBarMode();
    LogToConsole(QStringLiteral("DockMaster: the docks have no extension button to hide over the edit bar"));
    // Its turns and flips go to the window, which turns the shown view's selection.
    disconnect(bar, &MetadataEditBar::flipSelectedHorizontal, nullptr, nullptr);
    disconnect(bar, &MetadataEditBar::flipSelectedVertical, nullptr, nullptr);
    connect(bar, &MetadataEditBar::flipSelectedHorizontal, this, &LumivaneWindow::onFlipSelectedHorizontal);
    connect(bar, &MetadataEditBar::flipSelectedVertical, this, &LumivaneWindow::onFlipSelectedVertical);
}

void LumivaneWindow::selectAloneWhenListed(const QUuid& id)
{
    MediaItemsModel* model = mediaItemsModel();
    if (!model)
        return;
    // A later jump replaces one whose listing has not come yet.
    delete m_pendingJump;
    m_pendingJump = new ListedItemSelector(model, id, ListedItemSelector::kGiveUpMs, this);
    connect(m_pendingJump, &ListedItemSelector::selected, this, [this] {
        if (gridView())
            gridView()->ensureCurrentVisible();
    });
    m_pendingJump->start();
}

void LumivaneWindow::onJumpToFolder(const QModelIndex& modelIndex)
{
    MediaItemsModel* model = mediaItemsModel();
    const MediaItemPtr item = model && modelIndex.isValid() ? model->mediaItem(modelIndex) : MediaItemPtr();
    if (!item)
        return;
    if (FolderView* folders = m_foldersPanel ? m_foldersPanel->folderView() : nullptr)
        folders->selectPath(item->filePath().folder());
    else
        passOver(QStringLiteral("FolderView selectPath"), QStringLiteral("the folder view"));
    selectAloneWhenListed(item->id());
}

void LumivaneWindow::onJumpToMaster(const QModelIndex& modelIndex)
{
    MediaItemsModel* model = mediaItemsModel();
    const MediaItemPtr item = model && modelIndex.isValid() ? model->mediaItem(modelIndex) : MediaItemPtr();
    if (!item || !item->isVirtualCopy())
        return;
    const QUuid masterId = item->masterId();
    // The master may lie outside the folder shown.
    if (!model->indexForUuid(masterId).isValid()) {
        if (FolderView* folders = m_foldersPanel ? m_foldersPanel->folderView() : nullptr)
            folders->selectPath(item->filePath().folder());
    }
    selectAloneWhenListed(masterId);
}

void LumivaneWindow::onAudition(const QModelIndex& modelIndex)
{
    MainWidget* area = previewArea();
    MediaItemsModel* model = mediaItemsModel();
    if (!area || !model || !modelIndex.isValid())
        return;
    QItemSelectionModel* selection = model->selectionModel();
    if (area->isActive() && area->isAuditioning() && modelIndex == selection->currentIndex())
        return;
    if (!selection->isSelected(modelIndex)) {
        selection->select(modelIndex, QItemSelectionModel::ClearAndSelect);
        selection->setCurrentIndex(modelIndex, QItemSelectionModel::Select);
    }
    if (!area->isActive())
        activatePreview();
    if (!area->isAuditioning())
        area->auditionSetting(QString(), false);
}

void LumivaneWindow::onCreateVirtualCopy(const QModelIndex& modelIndex, const QString& settingId)
{
    onSelectSetting({ modelIndex }, { settingId }, true, true);
}

void LumivaneWindow::onConvertToDNG(const QModelIndex& modelIndex)
{
    MediaItemsModel* model = mediaItemsModel();
    const MediaItemPtr item = model && modelIndex.isValid() ? model->mediaItem(modelIndex) : MediaItemPtr();
    if (!item)
        return;
    if (!m_dngConversion) {
        passOver(QStringLiteral("DNGConversionManager convert"), QStringLiteral("the DNG converter"));
        return;
    }
    m_dngConversion->convert({ item->filePath().folder() + item->filePath().fileName() });
}

void LumivaneWindow::onGridThumbnailActivated()
{
    ZoomFit(true);
    if (!isSecondaryDisplayOn())
        return;
    if (QWidget* secondary = secondaryDisplay()) {
        if (secondary->isMinimized())
            secondary->showNormal();
        secondary->activateWindow();
        secondary->raise();
    }
}
