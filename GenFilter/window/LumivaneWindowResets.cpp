// What the editing window does around a reset of the selection's edit, and
// the alignment grid the Transform panel asks for.

#include "LumivaneWindow.h"

#include "ControlPanel.h"
#include "CropAndRotateControl.h"
#include "MainWidget.h"
#include "MetadataPanel.h"
#include "PreCacheSpeculator.h"
#include "ThumbnailGraphicsWidget.h"
#include "TransformPanel.h"

bool LumivaneWindow::isTransformPanelExpanded() const
{
    const TransformPanel* panel = m_legacyTransformPanel;
    return panel && (panel->isShown() || panel->isAvailable()) && panel->isExpanded();
}

void LumivaneWindow::followAlignmentGrid()
{
    // The preview asks for the panel's gridlines as it paints
    // (followStraightenGridlines); the current thumbnail shows its grid
    // whenever the panel is open.
    if (!m_legacyTransformPanel)
        return;
    auto follow = [this] {
        ThumbnailGraphicsWidget::setAlignmentGridShown(isTransformPanelExpanded());
        if (MainWidget* area = previewArea())
            area->refreshViews();
    };
    connect(m_legacyTransformPanel, &ControlPanel::expandedChanged, &m_geometryToolsGuard, follow);
    connect(m_legacyTransformPanel, &ControlPanel::shownChanged, &m_geometryToolsGuard, follow);
    connect(m_legacyTransformPanel, &ControlPanel::availableChanged, &m_geometryToolsGuard, follow);
    ThumbnailGraphicsWidget::setAlignmentGridShown(isTransformPanelExpanded());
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
