#include "LumivaneWindow.h"

#include "LogToConsole.h"
#include "PanelMaster.h"

void LumivaneWindow::deployLayout()
{
    if (!m_panelMaster) {
        LogToConsole(QStringLiteral("FilterWindow: no panel master; the panels are not laid out"));
        return;
    }
    // Every panel is registered by now: they go where the user left them.
    m_panelMaster->deployPanels();
    connect(this, &FilterWindow::mainWindowClosed, m_panelMaster, &PanelMaster::aboutToClose);
}

void LumivaneWindow::showSecondaryDisplay(bool shown)
{
    Q_UNUSED(shown);
}
