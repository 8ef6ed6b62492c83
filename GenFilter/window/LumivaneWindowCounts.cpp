// The commands that need a selection follow the number of selected items:
// export (while no file operation runs), print, virtual copies, the resets
// and their main button, preset auditions, the layout toggle, standalone
// OK, undo and redo of the per-item undo; the bottom dock's latch is active
// from two selected items.
#include "LumivaneWindow.h"

#include "ActionCatalogue.h"
#include "DockMaster.h"
#include "DockTypes.h"
#include "IHostAdapter.h"
#include "MainButtonBar.h"
#include "PrintManager.h"

#include <QAction>
#include <QPushButton>

void LumivaneWindow::onCountChanged(int numSelected, int numFiltered, int numTotal, bool activeFilter)
{
    FilterWindow::onCountChanged(numSelected, numFiltered, numTotal, activeFilter);
    const bool some = numSelected > 0;
    if (m_actions) {
        for (const char* command : { "export", "quickExport" })
            if (QAction* action = m_actions->action(QLatin1String(command)))
                action->setEnabled(some && !m_fileOperationInProgress);
        for (const char* command : { "createVirtualCopy", "reset", "resetRenderingOnly", "auditionPresets", "toggleLayout" })
            if (QAction* action = m_actions->action(QLatin1String(command)))
                action->setEnabled(some);
        // The catalogue's own undo keeps its history across selections; the
        // per-item undo model steps only what is selected.
        if (undoRedoModel())
            for (const char* command : { "undo", "redo" })
                if (QAction* action = m_actions->action(QLatin1String(command)))
                    action->setEnabled(some);
    }
    if (m_printManager)
        if (QAction* print = m_printManager->printAction())
            print->setEnabled(some);
    if (m_mainButtons) {
        if (QPushButton* reset = m_mainButtons->resetButton())
            reset->setEnabled(some);
        if (launchMode() == IHostAdapter::Standalone)
            if (QPushButton* ok = m_mainButtons->okButton())
                ok->setEnabled(some);
    }
    if (m_dockMaster)
        m_dockMaster->setDockActive(DockSide::DockBottom, numSelected >= 2);
}
