// The automatic adjustments: "Auto Enhance" and "Apply All Auto
// Enhancements" on the selected images, run by the Basic panel's Auto
// button, the Edit menu and Ctrl+J / Ctrl+Shift+J.
#include "LumivaneWindow.h"

#include "AutoManager.h"
#include "LogToConsole.h"

#include <QAction>

void LumivaneWindow::createAutoManager()
{
    MediaItemsModel* model = mediaItemsModel();
    if (!model || !m_renderManager) {
        passOver(QStringLiteral("AutoManager"), QStringLiteral("the automatic adjustments (no model or renders)"));
        return;
    }
    m_autoManager = new AutoManager(model, m_renderManager, this);
    // A key reaches only an action some widget carries.
    for (QAction* action : { m_autoManager->autoEnhanceAction(), m_autoManager->autoEnhanceAllAction() })
        if (action)
            addAction(action);
}
