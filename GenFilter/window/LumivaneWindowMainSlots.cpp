// Window slots that assembly connects: while a file operation runs, Export,
// Quick Export and Copy Photos From Card wait for it; an automatic selection
// (an import's files, a folder's pick) is brought into the grid's view; the
// selection commands reach the brush's polygon tool while it runs; the
// in-preview tools say when they are in the middle of a drag.
#include "LumivaneWindow.h"

#include "ActionCatalogue.h"
#include "AutoSelector.h"
#include "CropAndRotateControl.h"
#include "FileManager.h"
#include "FileOperationMinder.h"
#include "FolderView.h"
#include "FoldersPanel.h"
#include "IHostAdapter.h"
#include "InPreviewBrushControl.h"
#include "MediaItemsModel.h"
#include "PolygonPreviewControl.h"
#include "SpotFixControl.h"
#include "ThumbnailGroupView.h"
#include "TransformParameterControl.h"
#include "TransformPreviewControl.h"

#include <QAction>
#include <QItemSelectionModel>

void LumivaneWindow::connectWindowSlots()
{
    if (FileManager* files = fileManager())
        if (FileOperationMinder* minder = files->minder())
            connect(minder, &FileOperationMinder::inProgressChanged, this,
                    [this](bool inProgress) { onFileOperationInProgressChanged(inProgress); });
    // The rule above leaves Export off once a file operation ended over an
    // empty selection; a selection made afterwards brings it back.
    if (QItemSelectionModel* selection = mediaItemsModel() ? mediaItemsModel()->selectionModel() : nullptr)
        connect(selection, &QItemSelectionModel::selectionChanged, this,
                [this] { onFileOperationInProgressChanged(m_fileOperationInProgress); });
    if (AutoSelector* selector = autoSelector())
        connect(selector, &AutoSelector::autoSelected, this, &LumivaneWindow::onAutoSelected);
    if (FolderView* folders = m_foldersPanel ? m_foldersPanel->folderView() : nullptr)
        connect(folders, &FolderView::autoSelected, this, &LumivaneWindow::onAutoSelected);
}

void LumivaneWindow::onFileOperationInProgressChanged(bool inProgress)
{
    m_fileOperationInProgress = inProgress;
    if (!m_actions)
        return;
    const QItemSelectionModel* selection = mediaItemsModel() ? mediaItemsModel()->selectionModel() : nullptr;
    const bool selected = selection && !selection->selection().isEmpty();
    for (const char* command : {"export", "quickExport"})
        if (QAction* action = m_actions->action(QLatin1String(command)))
            action->setEnabled(!inProgress && selected);
    if (QAction* card = m_actions->action(QStringLiteral("copyPhotosFromCard")))
        card->setEnabled(!inProgress);
}

void LumivaneWindow::onAutoSelected()
{
    QAction* grid = gridAction();
    if (grid && launchMode() != IHostAdapter::PluginServer && grid->isChecked() && gridView())
        gridView()->ensureCurrentVisible();
}

PolygonPreviewControl* LumivaneWindow::runningPolygonTool() const
{
    if (!m_brushControl || !InPreviewBrushControl::isBrushPanelActive())
        return nullptr;
    PolygonPreviewControl* polygons = m_brushControl->polygonControl();
    // Shown over the preview while the Selection tools are in use.
    return polygons && polygons->QGraphicsItem::isVisible() ? polygons : nullptr;
}

bool LumivaneWindow::isBrushStrokeRunning() const
{
    return m_brushControl && m_brushControl->isStrokeInProgress();
}

bool LumivaneWindow::isTransformDragRunning() const
{
    const TransformPreviewControl* overlay = m_transformControl ? m_transformControl->previewControl() : nullptr;
    return overlay && overlay->isDragging();
}

bool LumivaneWindow::isInPreviewToolActive() const
{
    if (m_cropAndRotateControl && m_cropAndRotateControl->isCropping())
        return true;
    if (m_brushControl && m_brushControl->isActive())
        return true;
    if (m_spotFixControl && m_spotFixControl->isToolActive())
        return true;
    const TransformPreviewControl* overlay = m_transformControl ? m_transformControl->previewControl() : nullptr;
    return overlay && overlay->isToolActive();
}

bool LumivaneWindow::isInPreviewToolBusy() const
{
    if (const CropAndRotateControl* crop = CropAndRotateControl::instance())
        if (crop->isDragging())
            return true;
    if (isBrushStrokeRunning() || isTransformDragRunning())
        return true;
    const PolygonPreviewControl* polygons = m_brushControl ? m_brushControl->polygonControl() : nullptr;
    return polygons && polygons->isGestureRunning();
}
