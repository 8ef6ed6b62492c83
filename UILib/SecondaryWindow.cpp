/*
 * Sets up the secondary display as a top-level window, even under a parent, with a dock master of
 * its own.
 */
#include "SecondaryWindow.h"

#include "DockMaster.h"

SecondaryWindow::SecondaryWindow(QWidget* parent) : QMainWindow(parent, Qt::Window)
{
    setObjectName(QStringLiteral("SecondaryWindow"));
    setWindowTitle(tr("Secondary Display"));
    dockMaster = new DockMaster(QStringLiteral("SecondaryWindow"), tr("Secondary Display"), this);
}

SecondaryWindow::~SecondaryWindow() = default;
