// The window's background services: the cache purger and printing in every
// launch, the file-operation flag as it stands when the window is built, and
// the connections that let the services follow the window, the preview and
// the views (a stroke or slide holds the renders, a conversion greys the file
// commands, an ingest's end drops the precopied files).
#include "LumivaneWindow.h"

#include "BaseGraphicsApplication.h"
#include "CachePurger.h"
#include "CollectionManager.h"
#include "CopyPaster.h"
#include "DNGConversionManager.h"
#include "DestinationPresetManager.h"
#include "DockMaster.h"
#include "FileManager.h"
#include "FileNamingPresetManager.h"
#include "FileOperationMinder.h"
#include "FilePrecopier.h"
#include "FilmstripDock.h"
#include "IHostAdapter.h"
#include "ImageMediaItem.h"
#include "InPreviewBrushControl.h"
#include "KeywordManager.h"
#include "LogToConsole.h"
#include "MainWidget.h"
#include "MediaItemsModel.h"
#include "MediaItemsSelectionModel.h"
#include "MetadataPanel.h"
#include "NotificationManager.h"
#include "PixelPickHandler.h"
#include "PreCacheSpeculator.h"
#include "RenderManager.h"
#include "SettingsWidget.h"
#include "ThumbnailGroupView.h"
#include "ThumbnailViewSpeculation.h"
#include "ThumbnailWidget.h"
#include "TransformParameterControl.h"
#include "TransformPreviewControl.h"
#include "WindowConfiguration.h"
#include "WindowPresets.h"

#include <QAction>
#include <QApplication>
#include <QCoreApplication>
#include <QItemSelectionModel>
#include <QMenu>
#include <QPointer>

void LumivaneWindow::readFileOperationFlag()
{
    // A file operation may already run when the window is built (a copy
    // begun by an earlier window); its commands start greyed then.
    FileManager* files = fileManager();
    if (!files || !files->minder()) {
        passOver(QStringLiteral("file operation flag"), QStringLiteral("the file manager"));
        return;
    }
    m_fileOperationInProgress = files->minder()->inProgress();
}

void LumivaneWindow::handModelItsNamingPresets()
{
    MediaItemsModel* model = mediaItemsModel();
    if (!model || !m_presets) {
        passOver(QStringLiteral("model naming presets"), QStringLiteral("the model and its preset managers"));
        return;
    }
    model->setFileNamingPresetManager(m_presets->managerOf<FileNamingPresetManager>());
    model->setDestinationPresetManager(m_presets->managerOf<DestinationPresetManager>());
}

void LumivaneWindow::createCachePurger()
{
    // Kept for the window's life: the preferences show and purge through it.
    // (Printing is made before the menus, in LumivaneWindowMenus.cpp.)
    if (!m_cachePurger)
        m_cachePurger = CachePurger::forThisUser(this);
}

void LumivaneWindow::connectServices()
{
    // The latch key (Tab) acts on this window's docks as on the secondary's.
    if (m_dockMaster)
        connect(this, &FilterWindow::toggleLatches, m_dockMaster, &DockMaster::toggleLatches);
    else
        passOver(QStringLiteral("toggleLatches"), QStringLiteral("the dock master"));
    if (m_windowConfiguration)
        connect(m_windowConfiguration->topDockAction(), &QAction::toggled, this,
                &LumivaneWindow::onSecondaryTopDockChanged);
    if (MainWidget* area = previewArea()) {
        connect(area, &MainWidget::presentRenderingNotification, this, &LumivaneWindow::presentRenderingNotification);
        connect(area, &MainWidget::closeRenderingNotification, this, &LumivaneWindow::closeRenderingNotification);
    }
    // A changed item's pending renders are asked for again.
    if (m_renderManager)
        connect(this, &FilterWindow::itemInvalidated, m_renderManager, &RenderManager::onItemInvalidated);
    // No colour picking while the original shows in place of the edit.
    auto* app = BaseGraphicsApplication::app();
    if (m_pixelPickHandler && app)
        connect(app, &BaseGraphicsApplication::ShowOriginalActivatedChanged, m_pixelPickHandler,
                &PixelPickHandler::setPickingPaused);
    else
        passOver(QStringLiteral("PixelPickHandler pause"), QStringLiteral("the pixel picker and application"));
    // Space or Backslash held shows the original in the preview.
    if (MainWidget* area = previewArea(); area && app)
        connect(app, &BaseGraphicsApplication::ShowOriginalActivatedChanged, area, &MainWidget::setShowOriginal);
    else
        passOver(QStringLiteral("the preview's original"), QStringLiteral("the preview and application"));

    FileManager* files = fileManager();
    FileOperationMinder* minder = files ? files->minder() : nullptr;
    if (minder)
        connect(minder, &FileOperationMinder::runningChanged, this,
                [this](const QString& operation, bool running) { onFileOperationForServices(running, operation); });
    else
        passOver(QStringLiteral("precopier discard"), QStringLiteral("the file manager"));

    // A conversion is a file operation: the file commands wait for it.
    if (m_dngConversion && minder) {
        connect(m_dngConversion, &DNGConversionManager::operationBegan, minder, &FileOperationMinder::operationBegan);
        connect(m_dngConversion, &DNGConversionManager::operationEnded, minder, &FileOperationMinder::operationEnded);
        if (auto* selection = mediaItemsModel()
                                  ? qobject_cast<MediaItemsSelectionModel*>(mediaItemsModel()->selectionModel())
                                  : nullptr)
            connect(selection, &MediaItemsSelectionModel::convertToDNG, m_dngConversion, &DNGConversionManager::convert);
    }
    connectPreviewPauses();
    connectPreCacheViews();
    connectLibraryServices();
}

void LumivaneWindow::connectPreviewPauses()
{
    // While a stroke is painted or a transform slider dragged, the renders
    // and the navigator wait, so the stroke keeps pace with the pointer;
    // both catch up when it ends.
    if (m_brushControl) {
        if (m_renderManager)
            connect(m_brushControl, &InPreviewBrushControl::strokeInProgressChanged, m_renderManager,
                    &RenderManager::setPaused);
        if (m_navigator)
            connect(m_brushControl, &InPreviewBrushControl::strokeInProgressChanged, m_navigator,
                    &ThumbnailWidget::setPaused);
    } else {
        passOver(QStringLiteral("brush stroke pauses"), QStringLiteral("the in-preview brush"));
    }
    if (m_transformControl && m_navigator)
        connect(m_transformControl, &TransformParameterControl::slideInProgressChanged, m_navigator,
                &ThumbnailWidget::setPaused);
    else
        passOver(QStringLiteral("transform slide pauses the navigator"), QStringLiteral("the transform control"));
}

void LumivaneWindow::connectPreCacheViews()
{
    if (!m_preCacheSpeculator)
        return;
    // The pre-cache plans again for the preview's new geometry, and a little
    // later after each step of an animated zoom.
    if (MainWidget* area = previewArea()) {
        connect(area, &MainWidget::currentGeometryUpdated, m_preCacheSpeculator, &PreCacheSpeculator::batchAdjustQueue);
        connect(area, &MainWidget::currentAnimationStepHappened, m_preCacheSpeculator,
                &PreCacheSpeculator::delayAdjustQueue);
    }
    // The grid's view is joined with the speculator where it is made; the
    // strip's renders wait and refine in the same way.
    ThumbnailGroupView* strip = m_filmstripDock ? m_filmstripDock->filmstrip() : nullptr;
    if (!strip) {
        passOver(QStringLiteral("PreCacheSpeculator filmstrip"), QStringLiteral("the filmstrip"));
        return;
    }
    // The plans follow the view the user steps through: the grid on its
    // page, the strip on the single-image page that shows it.
    auto* stripFollower =
        new ThumbnailViewSpeculation(strip, m_preCacheSpeculator, ThumbnailViewSpeculation::Filmstrip);
    QPointer<ThumbnailViewSpeculation> gridFollower =
        gridView() ? gridView()->findChild<ThumbnailViewSpeculation*>(QString(), Qt::FindDirectChildrenOnly) : nullptr;
    QPointer<FilmstripDock> dock = m_filmstripDock;
    const auto stripWanted = [this, dock] { return centralPage() == PreviewPage && dock && dock->isVisible(); };
    stripFollower->setFollowWhenReady(stripWanted);
    connect(this, &FilterWindow::isGridChanged, stripFollower, [stripFollower, gridFollower, stripWanted](bool isGrid) {
        if (isGrid && gridFollower)
            gridFollower->follow();
        else if (!isGrid && stripWanted())
            stripFollower->follow();
    });
}

void LumivaneWindow::connectLibraryServices()
{
    if (launchMode() != IHostAdapter::Standalone)
        return;
    if (m_collections) {
        connect(m_collections, &CollectionManager::notificationRequested, this,
                [this](const QString& message) { showUIActionNotification(message, 2000); });
        // A smart collection that names a keyword follows it when it moves.
        if (m_keywords)
            connect(m_keywords, &KeywordManager::keywordMoved, m_collections, &CollectionManager::onKeywordMoved);
        else
            passOver(QStringLiteral("keyword moves"), QStringLiteral("the keyword manager"));
    } else {
        passOver(QStringLiteral("CollectionManager notices"), QStringLiteral("the collection manager"));
    }
    FileManager* files = fileManager();
    FileOperationMinder* minder = files ? files->minder() : nullptr;
    if (!minder)
        return;
    // Pasting files and renaming or converting the selection wait for a
    // running file operation.
    if (m_copyPaster) {
        connect(minder, &FileOperationMinder::inProgressChanged, m_copyPaster,
                [paster = m_copyPaster](bool inProgress) { paster->setFileOperationInProgress(inProgress); });
        m_copyPaster->setFileOperationInProgress(minder->inProgress());
    } else {
        passOver(QStringLiteral("CopyPaster file operations"), QStringLiteral("the copy-paster"));
    }
    if (auto* selection = mediaItemsModel()
                              ? qobject_cast<MediaItemsSelectionModel*>(mediaItemsModel()->selectionModel())
                              : nullptr) {
        connect(minder, &FileOperationMinder::inProgressChanged, selection,
                [selection](bool inProgress) { selection->setFileOperationInProgress(inProgress); });
        selection->setFileOperationInProgress(minder->inProgress());
    }
}

void LumivaneWindow::onFileOperationForServices(bool inProgress, const QString& operation)
{
    // An ended import has taken the copies it could use; the precopier
    // lets the rest go unless a copy dialog is open again.
    if (!inProgress && operation == QLatin1String("FOIngest") && m_precopier)
        m_precopier->importEnded();
}

void LumivaneWindow::presentRenderingNotification()
{
    if (!m_notificationManager || QApplication::activeModalWidget())
        return;
    m_notificationManager->showBusyNotification(QStringLiteral("rendering"), tr("Rendering"));
}

void LumivaneWindow::closeRenderingNotification()
{
    if (m_notificationManager)
        m_notificationManager->close(QStringLiteral("rendering"));
}

void LumivaneWindow::onSecondaryTopDockChanged(bool)
{
    updateEditBarMode();
}

void LumivaneWindow::replanPreCache()
{
    if (m_preCacheSpeculator)
        m_preCacheSpeculator->batchAdjustQueue();
}

void LumivaneWindow::cropChanged()
{
    if (m_metadataPanel)
        m_metadataPanel->updateDimensions();
}

void LumivaneWindow::refreshViewsOfCurrentItem()
{
    FilterWindow::refreshViewsOfCurrentItem();
    if (m_presetBrowser)
        m_presetBrowser->refreshThumbnails();
    // A transform being dragged over the preview takes the new picture too.
    if (m_transformControl && isTransformDragRunning())
        m_transformControl->invalidate();
}
