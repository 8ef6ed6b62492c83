/*
 * Runs the event loop; exit code 0 comes back as 4.
 */
#include "LauncherPlugin.h"

#include <QApplication>

int LauncherPlugin::run(QApplication& application)
{
    return application.exec() + kOffset;
}
