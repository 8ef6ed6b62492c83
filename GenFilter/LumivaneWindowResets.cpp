// What the editing window does around a reset of the selection's edit, and
// the alignment grid the Transform panel asks for.

#include "LumivaneWindow.h"

#include "ControlPanel.h"
#include "CropAndRotateControl.h"
#include "MainWidget.h"
#include "ThumbnailGraphicsWidget.h"
#include "TransformPanel.h"

bool LumivaneWindow::alignmentGridVisible() const
{
    return m_legacyTransformPanel && m_legacyTransformPanel->gridlinesShown();
}

void LumivaneWindow::followAlignmentGrid()
{
    // The preview draws the panel's gridlines as a scene item of its own
    // (followStraightenGridlines); the single-image thumbnail asks here.
    if (!m_legacyTransformPanel)
        return;
    connect(m_legacyTransformPanel, &TransformPanel::gridlinesChanged, &m_geometryToolsGuard, [this] {
        ThumbnailGraphicsWidget::setAlignmentGridShown(alignmentGridVisible());
        if (MainWidget* area = previewArea())
            area->refreshViews();
    });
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
    afterParametersReset();
}

void LumivaneWindow::LoadNeutralSettings(bool addUndo)
{
    // In crop mode the tool stays open and starts again from the reset values
    // (afterParametersReset); closing it first would write back the crop it holds.
    const bool cropping = m_cropAndRotateControl && m_cropAndRotateControl->isCropping();
    if (!cropping)
        if (ControlPanel* toolbar = panel(QStringLiteral("Toolbar")))
            toolbar->setExpanded(false, false);
    FilterWindow::LoadNeutralSettings(addUndo);
}
