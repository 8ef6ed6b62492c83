// What the editing window does around a reset of the selection's edit, and
// the alignment grid the Transform panel asks for.

#include "LumivaneWindow.h"

#include "ControlPanel.h"
#include "CropAndRotateControl.h"
#include "MainWidget.h"
#include "MetadataPanel.h"
#include "PreCacheSpeculator.h"
#include "ThumbnailGraphicsWidget.h"
#include "ThumbnailGroupView.h"
#include "TransformPanel.h"

bool LumivaneWindow::alignmentGridVisible() const
{
    // Expanded, and the gridlines box on or a slider Alt-dragged.
    return m_legacyTransformPanel && m_legacyTransformPanel->gridlinesShown();
}

void LumivaneWindow::followAlignmentGrid()
{
    // The preview asks as it paints (followStraightenGridlines); the current
    // thumbnail reads a flag, set here whenever the answer may change.
    if (!m_legacyTransformPanel)
        return;
    auto follow = [this] {
        ThumbnailGraphicsWidget::setAlignmentGridShown(alignmentGridVisible());
        for (ThumbnailGroupView* view : { gridView(), filmstripView() })
            if (view)
                view->viewport()->update();
    };
    connect(m_legacyTransformPanel, &TransformPanel::gridlinesChanged, &m_geometryToolsGuard, follow);
    connect(m_legacyTransformPanel, &ControlPanel::shownChanged, &m_geometryToolsGuard, follow);
    connect(m_legacyTransformPanel, &ControlPanel::availableChanged, &m_geometryToolsGuard, follow);
    ThumbnailGraphicsWidget::setAlignmentGridShown(alignmentGridVisible());
    // The thumbnails' flag is shared by every window.
    connect(m_legacyTransformPanel, &QObject::destroyed, [] { ThumbnailGraphicsWidget::setAlignmentGridShown(false); });
}

void LumivaneWindow::afterParametersReset()
{
    if (m_cropAndRotateControl)
        m_cropAndRotateControl->resetForSelection();
    if (m_legacyTransformPanel)
        m_legacyTransformPanel->hideGrid();
}

void LumivaneWindow::afterReset()
{
    // The reset may have taken a crop away: the size shown follows.
    if (m_metadataPanel)
        m_metadataPanel->updateDimensions();
    afterParametersReset();
}

void LumivaneWindow::afterRenderingReset()
{
    // The selection's renders changed: what is precached next is planned again.
    if (m_preCacheSpeculator)
        m_preCacheSpeculator->batchAdjustQueue();
}

void LumivaneWindow::LoadNeutralSettings(bool addUndo)
{
    // In crop mode the tool stays open and starts again from the reset values
    // (afterParametersReset); closing it first would write back the crop it holds.
    const bool cropping = m_cropAndRotateControl && m_cropAndRotateControl->isCropping();
    if (!cropping)
        if (ControlPanel* toolbar = panel(QStringLiteral("Toolbar")))
            toolbar->setExpanded(false, true);
    FilterWindow::LoadNeutralSettings(addUndo);
}
