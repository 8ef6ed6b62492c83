// The last touches of assembly: a brush left open is closed, and a launch
// without a catalog shows no thumbnail grid.
#include "LumivaneWindow.h"

#include "IHostAdapter.h"
#include "InPreviewBrushControl.h"
#include "ThumbnailGroupView.h"

#include <QAction>

void LumivaneWindow::collapseActiveBrush()
{
    // The collapse action toggles the brush: triggered on a closed brush it
    // would open it.
    if (m_brushControl && m_brushControl->isActive())
        if (QAction* collapse = m_brushControl->collapseAction())
            collapse->trigger();
}

void LumivaneWindow::hideGridOutsideStandalone()
{
    if (launchMode() == IHostAdapter::Standalone)
        return;
    // A host hands the images; there is no library to browse.
    if (ThumbnailGroupView* grid = gridView())
        grid->hide();
}
