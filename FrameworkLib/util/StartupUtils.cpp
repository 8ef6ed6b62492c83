/*
 * Reads the version from QCoreApplication at each call, caching nothing.
 */
#include "StartupUtils.h"

#include <QCoreApplication>

QString bundleShortVersionString()
{
    return QCoreApplication::applicationVersion();
}
