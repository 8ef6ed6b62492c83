#pragma once

#include "TemporaryHome.h"

#include <QCoreApplication>

// The application object and the temporary home every scanner test runs in.
inline void ensureScannerTestApplication()
{
    static int argc = 1;
    static char name[] = "FrameworkScanners_tests";
    static char* argv[] = {name, nullptr};
    if (!QCoreApplication::instance())
        new QCoreApplication(argc, argv);
    static TemporaryHome home;
    qputenv("TZ", "UTC");
}
