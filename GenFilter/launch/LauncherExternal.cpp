/*
 * Runs the event loop; exit code 0 comes back as 3.
 */
#include "LauncherExternal.h"

#include <QApplication>

int LauncherExternal::run(QApplication& application)
{
    return application.exec() + kOffset;
}
