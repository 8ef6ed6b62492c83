#include "LumivaneWindow.h"
#include "OwnFile.h"

#include "AboutBox.h"
#include "ActionCatalogue.h"
#include "Analytics.h"
#include "AnalyticsBanner.h"
#include "BFRollUpMonitor.h"
#include "BannerWidget.h"
#include "BaseGraphicsApplication.h"
#include "BrowserServices.h"
#include "GPUBanner.h"
#include "CollectionManager.h"
#include "CopyPaster.h"
#include "MediaItemsClipboardModel.h"
#include "DebugMenu.h"
#include "DestinationPresetManager.h"
#include "DockMaster.h"
#include "EditValue.h"
#include "FilterSortSettings.h"
#include "FileBatchController.h"
#include "FileCopyDialog.h"
#include "FileManager.h"
#include "FileNamingPresetManager.h"
#include "FileRenameUndoable.h"
#include "FourCharCode.h"
#include "GroupedMediaItemsModel.h"
#include "AutoSelector.h"
#include "MediaItemsSelectionModel.h"
#include "IHostAdapter.h"
#include "IngestProgress.h"
#include "KeywordManager.h"
#include "MetadataExportPresetManager.h"
#include "PerformanceBanner.h"
#include "PerformanceReporter.h"
#include "ProgressNotification.h"
#include "LiteMediaItemsModel.h"
#include "MainWidget.h"
#include "MediaCache.h"
#include "LogToConsole.h"
#include "MainButtonBar.h"
#include "MediaItem.h"
#include "MediaItemsModel.h"
#include "NotificationManager.h"
#include "PanelDock.h"
#include "PanelGroup.h"
#include "PixelPickHandler.h"
#include "PanelMaster.h"
#include "ParameterRegistry.h"
#include "PreferencePanes.h"
#include "RenderManager.h"
#include "ProcessLifecycle.h"
#include "ProductFolders.h"
#include "ProgressNotificationProxy.h"
#include "ScanningStatus.h"
#include "SharedSettings.h"
#include "ThumbnailControlState.h"
#include "ThumbnailGroupView.h"
#include "ThumbnailModel.h"
#include "ThumbnailModelList.h"
#include "ThumbnailRenderer.h"
#include "TipManager.h"
#include "Undoer.h"
#include "UnreadableFiles.h"
#include "UpdateBanner.h"
#include "VideoPlayer.h"
#include "WhatsNewBanner.h"
#include "WhatsNewDialog.h"
#include "WindowConfiguration.h"
#include "WindowExportServices.h"
#include "WindowMenus.h"
#include "WindowPresets.h"
#include "WindowPreferences.h"
#include "SettingsScene.h"
#include "SettingsWidget.h"
#include "ShortcutManager.h"
#include "WorkspacePresetManager.h"

#include <QAction>
#include <QDragEnterEvent>
#include <QCoreApplication>
#include <QDesktopServices>
#include <QFileInfo>
#include <QItemSelectionModel>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QSettings>
#include <QStatusBar>
#include <QTimer>
#include <QUrl>
#include <QVBoxLayout>

namespace {

// A step of the assembly with the start-up timing marks written before and
// after it (none where null); the marks are read by whoever times a start.
struct Step
{
    const char* before;
    void (LumivaneWindow::*run)();
    const char* after;
};

} // namespace

LumivaneWindow::LumivaneWindow(QWidget* parent, std::shared_ptr<QObject> shared)
    : FilterWindow(parent, std::move(shared))
    , m_filterMode(EditValue::toInt(ParameterRegistry::instance().defaultValue(fourCharCode("FiMO"))))
{
    // Before any panel: every roll-up registers with it as it is built.
    m_rollUpMonitor = BFRollUpMonitor::create(this);
    setWindowTitle(titleText());
    // Every registered action rides on the window, so its keys work anywhere.
    ShortcutManager::setMainWidget(this);
    connectCameraPresets();
}

LumivaneWindow::~LumivaneWindow()
{
    // A window torn down without a close (its event loop ended) keeps what
    // its open tools hold, as a close does, while its panels still follow.
    finishGeometryTools();
    OwnFile::setListener(nullptr);
    ShortcutManager::save();
    ShortcutManager::releaseMainWidget(this);
    // The program's services stop reaching into the window before its
    // children go.
    delete m_browserServices;
    delete m_exportServices;
    if (m_presets)
        m_presets->uninstallSettingsLibrary();
    // Before the panels and their roll-ups go.
    if (m_rollUpMonitor && BFRollUpMonitor::instance() == m_rollUpMonitor)
        BFRollUpMonitor::destroy();
    m_rollUpMonitor = nullptr;
    // The grid goes while the whole window is still there: letting its
    // thumbnails go clears the current one, which the preview, its tools
    // and the panels follow into the window. The preview follows the
    // filmstrip, which goes later with the docks: it lets go of it now.
    if (MainWidget* preview = previewArea())
        preview->deactivate();
    delete gridView();
    // The tools, panels and views go with the children, when only the
    // widget is left of the window: none of their signals may reach it then
    // (a view torn down releases its tools, and a tool told so reports it).
    for (QObject* child : findChildren<QObject*>())
        disconnect(child, nullptr, this, nullptr);
}

void LumivaneWindow::InitControls()
{
    logStartupTiming("FilterWindow::InitControls Begin ");
    static const Step steps[] = {
        { nullptr, &LumivaneWindow::createPreferencesManager, nullptr },
        { nullptr, &LumivaneWindow::createPresets, nullptr },
        { "FilterWindow::InitControls Before new CachePurger", &LumivaneWindow::createCachePurger, nullptr },
        { "FilterWindow::InitControls Before CreateActions()", &LumivaneWindow::createNotifications, nullptr },
        { nullptr, &LumivaneWindow::createWorkspaces, nullptr },
        { "FilterWindow::InitControls before  UndoRedoModel", &LumivaneWindow::createUndo, nullptr },
        { "FilterWindow::InitControls before _miModel", &LumivaneWindow::createModel,
          "FilterWindow::InitControls after  _miModel" },
        { nullptr, &LumivaneWindow::connectUndoRedoModel, nullptr },
        { nullptr, &LumivaneWindow::connectFilterSortSettings, nullptr },
        { nullptr, &LumivaneWindow::readFileOperationFlag, nullptr },
        { "FilterWindow::InitControls Before setFileNamingPresetManager", &LumivaneWindow::handModelItsNamingPresets,
          nullptr },
        { nullptr, &LumivaneWindow::createLibraryManagers, nullptr },
        { nullptr, &LumivaneWindow::createBrowserViews, nullptr },
        { "FilterWindow::InitControls Before  HistogramRenderer", &LumivaneWindow::createHistogramRenderer, nullptr },
        { nullptr, &LumivaneWindow::createAutoManager, nullptr },
        { nullptr, &LumivaneWindow::createPreferenceObjects, nullptr },
        { nullptr, &LumivaneWindow::createFoldersPanel, "FilterWindow::InitControls After Folders Panel" },
        { nullptr, &LumivaneWindow::createGridCommands, nullptr },
        { "FilterWindow::InitControls Before  navigatorPanel", &LumivaneWindow::createNavigatorPanel, nullptr },
        { "FilterWindow::InitControls Before histogramPanel", &LumivaneWindow::createHistogramPanel, nullptr },
        { nullptr, &LumivaneWindow::createActions, nullptr },
        { nullptr, &LumivaneWindow::createMainButtons, "FilterWindow::InitControls After laying out main buttons" },
        { "FilterWindow::InitControls Before  InitParameterControls", &LumivaneWindow::InitParameterControls,
          "FilterWindow::InitControls After  InitParameterControls" },
        { nullptr, &LumivaneWindow::installServices, nullptr },
        { "FilterWindow::InitControls Before Settings Preview ", &LumivaneWindow::createPresetBrowser,
          "FilterWindow::InitControls After Settings Preview " },
        { nullptr, &LumivaneWindow::connectPresetsPanel, "FilterWindow::InitControls After Presets Panel" },
        { nullptr, &LumivaneWindow::handSettingsLibraryTheModels, nullptr },
        { nullptr, &LumivaneWindow::createHistoryPanel, "FilterWindow::InitControls After History Panel" },
        { "FilterWindow::InitControls Before PrintManager", &LumivaneWindow::createPrintManager, nullptr },
        { nullptr, &LumivaneWindow::createMenuParts, nullptr },
        { "FilterWindow::InitControls After setCentralWidget", &LumivaneWindow::createMenus, nullptr },
        { nullptr, &LumivaneWindow::connectMenuCommands, nullptr },
        { nullptr, &LumivaneWindow::followFirstScan, nullptr },
        { nullptr, &LumivaneWindow::followCatalogDamage, nullptr },
        { nullptr, &LumivaneWindow::createBanners, nullptr },
        { nullptr, &LumivaneWindow::createCardCopy, nullptr },
        { nullptr, &LumivaneWindow::createExportCommands, nullptr },
        { nullptr, &LumivaneWindow::createThumbnailControls, nullptr },
        { "FilterWindow::InitControls Before  MetadataPanel", &LumivaneWindow::createMetadata,
          "FilterWindow::InitControls After  MetadataPanel" },
        { nullptr, &LumivaneWindow::createWatermarkEditorHosts, nullptr },
        { nullptr, &LumivaneWindow::pausePreCacheForOtherWork, nullptr },
        { nullptr, &LumivaneWindow::handFoldersTheirServices, nullptr },
        { nullptr, &LumivaneWindow::handThumbnailsTheirServices, nullptr },
        { nullptr, &LumivaneWindow::createFilterCommands, nullptr },
        { nullptr, &LumivaneWindow::createDeleteCommand, nullptr },
        { nullptr, &LumivaneWindow::connectWindowSlots, nullptr },
        { nullptr, &LumivaneWindow::createScanPrioritizer, nullptr },
        { nullptr, &LumivaneWindow::collapseActiveBrush, nullptr },
        { nullptr, &LumivaneWindow::hideGridOutsideStandalone, nullptr },
        { nullptr, &LumivaneWindow::connectServices, nullptr },
        { nullptr, &LumivaneWindow::connectGridAndDocks, nullptr },
        { nullptr, &LumivaneWindow::followLibraryFailures, nullptr },
        { nullptr, &LumivaneWindow::tellCatalogUnavailable, nullptr },
        { nullptr, &LumivaneWindow::tellCatalogReadOnly, nullptr },
        { nullptr, &LumivaneWindow::tellDamagedSettings, nullptr },
        { nullptr, &LumivaneWindow::tellSetAsideOwnFiles, nullptr },
        { "FilterWindow::InitControls before deployPanels", &LumivaneWindow::deployLayout, nullptr },
    };
    for (const Step& step : steps) {
        if (step.before)
            logStartupTiming(step.before);
        (this->*step.run)();
        if (step.after)
            logStartupTiming(step.after);
    }
    m_preferences->addCommand();
    handPreferencesToTheBars();
    // Two actions on one key: Qt fires neither. Said once the window is
    // built, with the panels it makes once up when they are there.
    if (!hasPendingPanels())
        ShortcutManager::instance()->logConflicts();
    // The tips and the first push of the current item's edit.
    FilterWindow::InitControls();
    LogToConsole(QStringLiteral("FilterWindow: assembled for launch mode %1: menus %2; buttons %3")
                     .arg(launchMode())
                     .arg(WindowMenus::menuTitles(menuBar()).join(QStringLiteral(", ")),
                          m_mainButtons->laidOutTexts().join(QStringLiteral(", "))));
    QTimer::singleShot(200, this, &FilterWindow::CheckStartupItems);
    logStartupTiming("FilterWindow::InitControls End ");
}

void LumivaneWindow::createPreferencesManager()
{
    m_preferences = new WindowPreferences(this, launchMode(), launchMode() == IHostAdapter::Standalone);
}

void LumivaneWindow::createPresets()
{
    m_presets = new WindowPresets(this);
    m_presets->create(userProductFolder(), BaseGraphicsApplication::applicationSupportProductFolder());
}

void LumivaneWindow::createNotifications()
{
    m_windowConfiguration = new WindowConfiguration(this);
    logStartupTiming("FilterWindow::InitControls Before  setPrimaryWindow");
    m_windowConfiguration->setPrimaryWindow(this);
    connect(m_windowConfiguration->dualWindowsAction(), &QAction::toggled, this, [this](bool shown) {
        if (shown)
            passOver(QStringLiteral("SecondaryWindow show"), QStringLiteral("the secondary display"));
    });
    m_notificationManager = new NotificationManager(m_windowConfiguration, this);
    setNotificationManager(m_notificationManager);
    m_tipManager = new TipManager(m_notificationManager);
    setTipManager(m_tipManager);
    m_ingestProgress = new IngestProgress(m_notificationManager, this);
    connect(m_ingestProgress, &IngestProgress::ingestEnded, this, &LumivaneWindow::resumeAfterCardCopy);
    // Installed with the other services; its export progress is handed to
    // the thumbnail pages before that.
    m_exportServices = new WindowExportServices(this, m_presets, m_notificationManager, fileManager());
    if (FileManager* files = fileManager()) {
        NotificationManager* notifications = m_notificationManager;
        files->setProgressNotifier([notifications](FileOp* operation) {
            return ProgressNotificationProxy::followOperation(notifications, operation);
        });
    }
}

void LumivaneWindow::createWorkspaces()
{
    // The preferences open their Workspaces page from it.
    m_customizeWorkspaces = new QAction(tr("Customize Workspaces..."), this);

    // The docks take the window's middle; its pages move to their centre.
    logStartupTiming("FilterWindow::InitControls Before create centralWidget");
    QWidget* pages = takeCentralWidget();
    m_dockMaster = new DockMaster(QStringLiteral("MainWindow"), tr("Main Window"), this);
    // The docks of unlatched sides open and close as the pointer hovers.
    setAttribute(Qt::WA_Hover);
    // The banners sit under the pages, in the docks' centre.
    auto* column = new QWidget(this);
    column->setObjectName(QStringLiteral("centralColumn"));
    auto* columnLayout = new QVBoxLayout(column);
    columnLayout->setContentsMargins(0, 0, 0, 0);
    columnLayout->setSpacing(0);
    columnLayout->addWidget(pages, 1);
    setBannerWidget(new BannerWidget(column));
    columnLayout->addWidget(bannerWidget());
    logStartupTiming("FilterWindow::InitControls Before setCenterWidget");
    m_dockMaster->setCenterWidget(column);
    m_panelMaster = new PanelMaster(m_dockMaster, m_customizeWorkspaces, this);

    m_workspaces = new WorkspacePresetManager(m_panelMaster, m_windowConfiguration, this);
    m_presets->add(m_workspaces, true, userProductFolder(), BaseGraphicsApplication::applicationSupportProductFolder(),
                   true);
    connect(m_workspaces, &WorkspacePresetManager::workspaceShortcutTriggered, this, [this](const QString& workspace) {
        // The workspace's name for two seconds.
        showUIActionNotification(workspace, 2000);
    });
}

void LumivaneWindow::createBanners()
{
    BannerWidget* banners = bannerWidget();
    if (!banners)
        return;
    banners->addBanner(new AnalyticsBanner);
    banners->addBanner(new WhatsNewBanner(QStringLiteral("Lumivane X7")));
    banners->addBanner(new UpdateBanner);
    QSettings debug;
    debug.beginGroup(QStringLiteral("Debug"));
    if (debug.value(QStringLiteral("GPUBanner"), false).toBool())
        banners->addBanner(new GPUBanner(gpuManager(), debugSubmenu(true)));
    if (debug.value(QStringLiteral("PerformanceBanner"), false).toBool())
        banners->addBanner(new PerformanceBanner(launchMode() == IHostAdapter::Standalone, debugSubmenu(false)));
    // The introduction's pages, once for the process.
    static const bool registered = [] {
        WhatsNewDialog::registerPanes();
        return true;
    }();
    Q_UNUSED(registered);
}

void LumivaneWindow::createUndo()
{
    if (undoer())
        return;
    // The catalog-wide undo, unless switched off for debugging.
    if (!QSettings().value(QStringLiteral("Debug/DeluxeUndoRedo"), true).toBool()) {
        createUndoRedoModel();
        return;
    }
    auto* undo = new Undoer(this);
    setUndoer(undo);
    // File operations that cannot be undone end the history.
    if (fileManager())
        connect(fileManager(), &FileManager::clearUndoStack, undo, &Undoer::clearStack);
    // A rename of a file is a step; undone, the file is renamed back the way
    // the user renames one, through the item when the browser shows it.
    m_renameUndo = new FileRenameUndoable(this);
    m_renameUndo->setRenamer([this](const QUuid& id, const QString& from, const QString& to) {
        const QString name = QFileInfo(to).fileName();
        MediaItemsModel* model = mediaItemsModel();
        const QModelIndex index = model ? model->indexForUuid(id) : QModelIndex();
        const bool renamed =
            index.isValid() && model->mediaItem(index) && model->mediaItem(index)->filePath().toString() == from
                ? model->renameItemFile(index, name)
                : FileBatchController::renameFile(QFileInfo(from), name, true);
        // The selection's steps forgot the photograph when its path changed:
        // renamed back, it stays the one shown rather than none.
        if (renamed)
            QTimer::singleShot(0, this, [this, id] {
                MediaItemsModel* items = mediaItemsModel();
                QItemSelectionModel* selection = items ? items->selectionModel() : nullptr;
                const QModelIndex shown = items ? items->indexForUuid(id) : QModelIndex();
                if (selection && !selection->currentIndex().isValid() && shown.isValid())
                    selection->setCurrentIndex(shown, QItemSelectionModel::ClearAndSelect);
            });
        return renamed;
    });
    undo->registerUndoable(m_renameUndo);
    connect(m_renameUndo, &FileRenameUndoable::undoableChanged, undo, &Undoer::commit);
}

void LumivaneWindow::createModel()
{
    if (mediaItemsModel())
        return;
    MediaItemsModel* model = launchMode() == IHostAdapter::Standalone
                                 ? static_cast<MediaItemsModel*>(new GroupedMediaItemsModel(this))
                                 : static_cast<MediaItemsModel*>(new LiteMediaItemsModel(this));
    model->setObjectName(QStringLiteral("browserModel"));
    setMediaItemsModel(model);
    model->setHistoryMaxLines(historyMaxLinesPreference());
    if (launchMode() == IHostAdapter::Standalone) {
        auto* selector = new AutoSelector(this);
        selector->setModel(model);
        setAutoSelector(selector);
    }
    // A host's handed images are shown at once, the first one selected.
    setSelectFirstPending(launchMode() != IHostAdapter::Standalone);
    // Every change of the items and of the selection is a step of the
    // window's undo: first the model's part, then the selection's.
    if (Undoer* undo = undoer()) {
        undo->registerUndoable(model->undoable());
        connect(model, &MediaItemsModel::undoableChanged, undo, &Undoer::commit);
        if (auto* selection = qobject_cast<MediaItemsSelectionModel*>(model->selectionModel())) {
            undo->registerUndoable(selection->undoable());
            connect(selection, &MediaItemsSelectionModel::undoableChanged, undo, &Undoer::commit);
        }
    }
}

void LumivaneWindow::createBrowserViews()
{
    MediaItemsModel* model = mediaItemsModel();
    if (!model)
        return;
    // Thumbnails and the preview come from the program's media cache.
    m_renderManager = new RenderManager(model, MediaCache::instance(), this);
    // The preview's renders, originals included, take the display mode the
    // model holds for its current item.
    MediaCache::instance()->setDisplayParamsSource([model = QPointer<MediaItemsModel>(model)](const ImageMediaItemPtr& item) {
        return model ? model->displayParamsFor(item) : DisplayParams();
    });
    connectMediaCacheToBrowser(model);
    logStartupTiming("FilterWindow::InitControls Before new ThumbnailRenderer");
    m_thumbnailRenderer = new ThumbnailRenderer(m_renderManager, this);
    setPerformanceReporter(new PerformanceReporter(m_thumbnailRenderer, this));
    FilterSortSettings* filters = model->filterSortSettings();
    m_gridControlState = filters ? filters->centerGridState() : nullptr;
    if (!m_gridControlState)
        m_gridControlState = new ThumbnailControlState(QStringLiteral("CenterGrid"), true, this);

    createCenterGrid();
    // One player follows the current item; the preview plays it inline and
    // the thumbnail menus offer it.
    m_videoPlayer = new VideoPlayer(model, model->selectionModel(), this);

    auto* area = new MainWidget(m_preferences->manager(), m_notificationManager,
                                launchMode() != IHostAdapter::PluginServer, nullptr);
    area->setObjectName(QStringLiteral("mainWidget"));
    area->init(model);
    area->setVideoPlayer(m_videoPlayer);
    area->setDropHandoff([this](QDropEvent* event) {
        if (event->type() == QEvent::DragEnter)
            dragEnterEvent(static_cast<QDragEnterEvent*>(event));
        else if (event->type() == QEvent::DragMove)
            dragMoveEvent(static_cast<QDragMoveEvent*>(event));
        else if (event->type() == QEvent::Drop)
            dropEvent(event);
    });
    logStartupTiming("FilterWindow::InitControls Before addWidget pMainWidget");
    setPreviewArea(area);
    // The arrangement's full-screen entries go into the preview's menu.
    m_windowConfiguration->setMainWidget(area);
    connectAuditionTitle(area);
    logStartupTiming("FilterWindow::InitControls Before PixelPickHandler");
    m_pixelPickHandler = new PixelPickHandler(MediaCache::instance(), model->selectionModel(), area, this);
    connect(this, &FilterWindow::itemInvalidated, m_pixelPickHandler, &PixelPickHandler::onItemInvalidated);
    m_pixelPickHandler->setRenderManager(m_renderManager);
    // The pick's rendering waits for a running file operation.
    m_pixelPickHandler->setFileOperationInProgress([this] { return isFileOperationInProgress(); });
    // Thumbnails follow the edits and the renders of the current image.
    connect(this, &FilterWindow::itemInvalidated, m_thumbnailRenderer, [this, model](QUuid id) {
        const QModelIndex index = model->indexForUuid(id);
        if (index.isValid() && gridView())
            if (ThumbnailModel* thumbnail = gridView()->modelList()->at(gridView()->positionForIndex(index)))
                thumbnail->refresh();
    });
}

void LumivaneWindow::createLibraryManagers()
{
    // Only the catalog program keeps collections and keywords and moves files about.
    MediaItemsModel* model = mediaItemsModel();
    if (launchMode() != IHostAdapter::Standalone || !model)
        return;
    // The collections' commands are the window's: a key acts on the
    // selection of the window it was pressed in. The model is the keywords'
    // parent.
    m_collections = new CollectionManager(userProductFolder(), model, this);
    m_keywords = new KeywordManager(userProductFolder(), model);
    logStartupTiming("FilterWindow::InitControls After  KeywordManager");
    // Their changes are steps of the catalog's undo.
    if (Undoer* undo = undoer()) {
        undo->registerUndoable(m_collections);
        connect(m_collections, &CollectionManager::undoableChanged, undo, &Undoer::commit);
        undo->registerUndoable(m_keywords);
        connect(m_keywords, &KeywordManager::undoableChanged, undo, &Undoer::commit);
    }
    // The export dialogs' metadata section lists the library's keyword sets.
    if (auto* exports = m_presets ? m_presets->managerOf<MetadataExportPresetManager>() : nullptr)
        exports->setKeywordManager(m_keywords);
    else
        passOver(QStringLiteral("MetadataExportPresetManager keywords"), QStringLiteral("the metadata export presets"));
    logStartupTiming("FilterWindow::InitControls After  setKeywordManager");
    m_copyPaster = new CopyPaster(model, this);
    // Images cut or copied go on the tree's clipboard too, from which a
    // paste puts them into a collection.
    m_copyPaster->setClipboard(new MediaItemsClipboardModel(m_copyPaster));
}

void LumivaneWindow::createActions()
{
    ActionCatalogue::Context context;
    context.window = this;
    context.docks = m_dockMaster;
    context.secondaryLatch = [this](DockSide side) { return toggleSecondaryLatch(int(side)); };
    context.runningPolygonTool = [this] { return runningPolygonTool(); };
    context.openUrl = [this](const QString& address) { openAddress(address); };
    m_actions = new ActionCatalogue(context, this);
    m_actions->registerActions(launchMode());
    applyZoomToolTips();
}

void LumivaneWindow::applyZoomToolTips()
{
    if (QAction* oneToOne = oneToOneAction())
        oneToOne->setToolTip(tr("Zoom to the actual pixels"));
    if (QAction* fit = fitAction())
        fit->setToolTip(tr("Fit entire image in the preview area"));
    // The shortcut manager adds the current key to these.
    ShortcutManager* shortcuts = ShortcutManager::instance();
    shortcuts->setToolTip(QStringLiteral("zoomIn"), tr("Zoom into the image by one zoom step"));
    shortcuts->setToolTip(QStringLiteral("zoomOut"), tr("Zoom out by one zoom step"));
}

void LumivaneWindow::leaveEvent(QEvent* event)
{
    if (m_presetBrowser && m_presetBrowser->scene())
        m_presetBrowser->endHoverPreview();
    FilterWindow::leaveEvent(event);
}

// A grid about to move the current item ends a preset's hover preview:
// the preview would show the preset on the next image. (Joined with the
// group views' other rows in LumivaneWindowGrid.cpp.)
void LumivaneWindow::onAboutToMove()
{
    SettingsScene* scene = m_presetBrowser ? m_presetBrowser->scene() : nullptr;
    if (scene && scene->isHoverPreviewing())
        m_presetBrowser->endHoverPreview();
}

void LumivaneWindow::toggleGridFit()
{
    // The grid is a zoom mode of its own: Fit is not checked over it.
    if (isFit()) {
        QAction* grid = gridAction();
        if (grid && grid->isEnabled())
            grid->activate(QAction::Trigger);
        return;
    }
    fitAction()->activate(QAction::Trigger);
}

void LumivaneWindow::createMainButtons()
{
    const int mode = launchMode();
    m_mainButtons = new MainButtonBar(mode == IHostAdapter::Standalone, mode == IHostAdapter::PluginServer);
    connect(m_mainButtons, &MainButtonBar::previousClicked, this, [this] {
        pastePreviousSetting();
        Analytics::track(QStringLiteral("UI"), QStringLiteral("Previous Button"));
    });
    connect(m_mainButtons, &MainButtonBar::resetClicked, this, [this] {
        if (QAction* reset = m_actions->action(QStringLiteral("reset")))
            reset->trigger();
    });
    connect(m_mainButtons, &MainButtonBar::okClicked, this, &FilterWindow::OnOk);
    connect(m_mainButtons, &MainButtonBar::cancelClicked, this, &FilterWindow::OnCancel);
    connect(m_mainButtons, &MainButtonBar::workspaceMenuAboutToShow, this, &LumivaneWindow::fillWorkspaceMenu);
    m_mainButtons->followResetAction(m_actions->action(QStringLiteral("reset")));
    m_mainButtons->followPreviousAction(m_actions->action(QStringLiteral("pasteSettingsFromPrevious")));

    // Under the right dock's upper panels, in its panel group's footer.
    PanelGroup* group = m_panelMaster ? m_panelMaster->group(DockTopRight) : nullptr;
    if (group) {
        group->addFooterWidget(m_mainButtons);
        m_dockMaster->setDockVisible(DockSide::DockRight, true);
    } else {
        passOver(QStringLiteral("main buttons"), QStringLiteral("the right dock's panel group"));
    }
}

void LumivaneWindow::fillWorkspaceMenu(QMenu* menu)
{
    m_workspaces->addActionsTo(*menu);
    menu->addSeparator();
    menu->addAction(m_workspaces->previousAction());
    menu->addAction(m_workspaces->nextAction());
    menu->addSeparator();
    menu->addAction(m_customizeWorkspaces);
}

void LumivaneWindow::installServices()
{
    m_presets->installSettingsLibrary();
    if (!m_exportServices->install())
        LogToConsole(QStringLiteral("InitControls: the application has no exporter; exports are not offered"));
    m_browserServices = new BrowserServices(
        this,
        [this](const QString& identifier) {
            if (m_tipManager)
                m_tipManager->showTip(identifier);
        },
        // A bulk rename would otherwise meet its own files as new arrivals.
        [this] { stopFolderMonitoring(); });
    if (m_renameUndo)
        m_browserServices->setRenameRecorder(
            [undo = QPointer<FileRenameUndoable>(m_renameUndo)](const QUuid& id, const QString& from,
                                                                const QString& to) {
                if (undo)
                    undo->recordRename(id, from, to);
            });
    m_browserServices->install();
    m_workspaces->recordDefaultPanelStates();
}

void LumivaneWindow::createMenus()
{
    WindowMenus::Extras extras;
    extras.fillWorkspaces = [this](QMenu* menu) { fillWorkspaceMenu(menu); };
    extras.openHelpPage = [this](const QString& page, const QString& event) {
        Analytics::track(QStringLiteral("Help"), event);
        const QString address = ActionCatalogue::helpAddress(page);
        if (page == QLatin1String("keyboardShortcuts"))
            openAddress(address, [this](const QString& why) { showOwnShortcutList(why); });
        else
            openAddress(address);
    };
    extras.showAbout = [this] { showAbout(); };
    extras.showCrashHistory = [this] { showCrashHistory(); };
    extras.showWhatsNew = [this] { ShowWhatsNew(); };
    extras.nameUndoSteps = [this] {
        for (bool back : { true, false })
            if (QAction* action = m_actions->action(QLatin1String(back ? "undo" : "redo")))
                action->setText(undoCommandText(back));
    };
    // Always offered: without an update service the check says so.
    extras.checkForUpdates = [this] { OnHelpMenuCheckUpdates(); };
    const int mode = launchMode();
    WindowMenus::build(menuBar(), *m_actions, extras, mode, this);
    // Last, at the end of the bar.
    DebugMenu::build(menuBar(), this);
    QAction* exportAction = m_actions->action(QStringLiteral("export"));
    const bool hasSelection = mediaItemsModel() && mediaItemsModel()->selectionModel()
                              && mediaItemsModel()->selectionModel()->hasSelection();
    m_mainButtons->applyLaunchTexts(mode, hasSelection,
                                    exportAction ? exportAction->shortcut().toString(QKeySequence::NativeText)
                                                 : QString());
}

void LumivaneWindow::showAbout()
{
    Analytics::track(QStringLiteral("Help"), QStringLiteral("About"));
    AboutBoxFacts facts;
    // "7.2.0.25 Release", with a pre-release's tag before "Release".
    facts.productVersion = QCoreApplication::applicationVersion();
    if (auto* app = BaseGraphicsApplication::app(); app && !app->versionSuffix().isEmpty())
        facts.productVersion += QLatin1Char(' ') + app->versionSuffix();
    facts.productVersion += tr(" Release");
    if (auto* app = BaseGraphicsApplication::app())
        facts.copyrightNotice = app->legalNotice();
    facts.acknowledgementsFile = BaseGraphicsApplication::applicationSupportProductFolder()
                                 + QStringLiteral("/ThirdPartyLicenseAcknowledgements.html");
    // Its own window, application modal: no parent.
    AboutBox box(facts, nullptr);
    box.exec();
}

void LumivaneWindow::followFirstScan()
{
    ScanningStatus* status = scanningStatus();
    if (!status)
        return;
    m_scanningLabel = new QLabel(this);
    m_scanningLabel->setObjectName(QStringLiteral("scanningLabel"));
    statusBar()->addPermanentWidget(m_scanningLabel);
    connect(status, &ScanningStatus::virginScanChanged, this, &LumivaneWindow::onVirginScanChanged);
    onVirginScanChanged(status->virginScan());
    // The shown cells render during the first scan; the rest once it ended.
    if (m_thumbnailRenderer) {
        connect(status, &ScanningStatus::virginScanChanged, m_thumbnailRenderer, &ThumbnailRenderer::setPrefetchHeld);
        m_thumbnailRenderer->setPrefetchHeld(status->virginScan());
    }
}

void LumivaneWindow::onVirginScanChanged(bool virginScan)
{
    if (virginScan || !scanningText().isEmpty())
        LogToConsole(QStringLiteral("FilterWindow: the first scan into the new catalog %1")
                         .arg(virginScan ? QStringLiteral("begins") : QStringLiteral("has ended")));
    if (!virginScan)
        UnreadableFiles::summarise();
    if (m_scanningLabel)
        m_scanningLabel->setText(virginScan ? tr("Reading your folders into the new catalog") : QString());
}

QString LumivaneWindow::scanningText() const
{
    return m_scanningLabel ? m_scanningLabel->text() : QString();
}

std::shared_ptr<ExportProgress> LumivaneWindow::exportProgress()
{
    return m_exportServices ? m_exportServices->exportProgress() : nullptr;
}

void LumivaneWindow::setUrlOpener(std::function<void(const QString&)> opener)
{
    m_urlOpener = std::move(opener);
}

