/*
 * Runs the event loop; exit code 0 comes back as 2.
 */
#include "LauncherUnKnown.h"

#include <QApplication>

int LauncherUnKnown::run(QApplication& application)
{
    return application.exec() + kOffset;
}
