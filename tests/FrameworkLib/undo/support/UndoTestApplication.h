#pragma once

#include <QCoreApplication>

// The application object that queued calls need; made once per test run.
inline void ensureUndoTestApplication()
{
    static int argc = 1;
    static char name[] = "FrameworkVirtualPaths_tests";
    static char* argv[] = { name, nullptr };
    if (!QCoreApplication::instance())
        new QCoreApplication(argc, argv);
}
