/*
 * Runs the event loop; exit code 0 comes back as 1.
 */
#include "LauncherStandAlone.h"

#include <QApplication>

int LauncherStandAlone::run(QApplication& application)
{
    return application.exec() + kOffset;
}
