// The developers' panel of the editing window, last of its panels.
#include "LumivaneWindow.h"

#include "TestPanel.h"

ControlPanel* LumivaneWindow::createTestPanel()
{
    auto* panel = new TestPanel(this, panelParent(false));
    placePanel(panel, false);
    return panel;
}
