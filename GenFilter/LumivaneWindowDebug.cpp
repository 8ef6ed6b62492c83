// The Debug menu's commands over the window's own components.
#include "LumivaneWindow.h"

#include "LogToConsole.h"
#include "PreCacheSpeculator.h"

// Flips the speculator and logs the state read back from it, not the one asked for; without a
// speculator the base class takes the command.
void LumivaneWindow::TogglePreCacheSpeculation()
{
    if (!m_preCacheSpeculator) {
        FilterWindow::TogglePreCacheSpeculation();
        return;
    }
    m_preCacheSpeculator->setEnabled(!m_preCacheSpeculator->isEnabled());
    LogToConsole(QStringLiteral("FilterWindow: pre-cache speculation %1")
                     .arg(m_preCacheSpeculator->isEnabled() ? QStringLiteral("on") : QStringLiteral("off")));
}
