// The live comparison of the preview's first two views, one window for the
// main window's life.
#include "FilterWindow.h"

#include "Comparitron.h"
#include "LogToConsole.h"

void FilterWindow::showComparitron()
{
    if (!m_comparitron) {
        if (!m_mainWidget) {
            LogToConsole(QStringLiteral("FilterWindow: no preview area to compare in; Comparitron not shown"));
            return;
        }
        m_comparitron = new Comparitron(m_mainWidget, this);
    }
    m_comparitron->show();
    m_comparitron->activateWindow();
    m_comparitron->raise();
}
