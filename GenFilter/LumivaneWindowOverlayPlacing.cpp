// While an overlay texture is moved or turned on the preview, the panels that
// would draw over it fold away and the single image is fitted to the view.
#include "LumivaneWindow.h"

#include "ControlPanel.h"
#include "LogToConsole.h"
#include "WindowConfiguration.h"

#include <QAction>

void LumivaneWindow::onOverlayInPreviewChanged(bool inPreview)
{
    // The transform minder would hide the crop while the overlay is placed;
    // the window has none yet, so the transformed image stays as it is.
    static bool said = false;
    if (!said) {
        said = true;
        LogToConsole(QStringLiteral("[Warning] - LumivaneWindow: no transform minder: the overlay is placed on the "
                                    "transformed image"));
    }
    if (!inPreview)
        return;
    for (const char* name : { "Bokeh", "Toolbar" })
        if (ControlPanel* folded = panel(QLatin1String(name)))
            folded->setExpanded(false, true);
    const bool secondary = m_windowConfiguration && m_windowConfiguration->dualWindowsAction()
                           && m_windowConfiguration->dualWindowsAction()->isChecked();
    if (!secondary && centralPage() != PreviewPage)
        ZoomFit(false);
}
