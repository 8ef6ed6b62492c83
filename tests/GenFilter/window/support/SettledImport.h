#pragma once

#include "FilterWindow.h"
#include "WaitFor.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

// The window looks at handed-over files on the pool: these hand them over
// and wait until it has carried them out.
inline bool waitForImportSettled(QSignalSpy& settled)
{
    if (!waitFor([&] { return !settled.isEmpty(); }, 30000)) {
        ADD_FAILURE() << "the handed-over files were never carried out";
        return false;
    }
    return settled.first().first().toBool();
}

// Answers whether the files were taken.
inline bool importAndSettle(FilterWindow& window, const QStringList& files)
{
    QSignalSpy settled(&window, &FilterWindow::importSettled);
    return window.importFiles(files) && waitForImportSettled(settled);
}

inline void runCommandAndSettle(FilterWindow& window, const QString& file)
{
    QSignalSpy settled(&window, &FilterWindow::importSettled);
    window.processLumivaneCommand(file);
    waitForImportSettled(settled);
}
