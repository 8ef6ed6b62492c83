// The parts of the window that close with it: the panels and the secondary
// display.
#include "LumivaneWindow.h"

#include "PanelMaster.h"
#include "SecondaryWindow.h"

void LumivaneWindow::closePanels()
{
    // Panels never laid out have no order of the user's to keep.
    if (m_panelMaster && m_panelMaster->isDeployed())
        m_panelMaster->aboutToClose();
}

void LumivaneWindow::closeSecondaryWindow()
{
    if (m_secondaryWindow)
        m_secondaryWindow->closeForShutdown();
}
