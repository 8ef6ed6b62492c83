#pragma once

// The program's real main window, made by its user interface session with
// the session's stops of the scanner, catalog, thread pools and event loop
// left out, so that a test can end it and start another.
#include "LumivaneWindow.h"
#include "UserInterfaceSession.h"
#include "XMPLibInitContainer.h"

#include <QPointer>

#include <gtest/gtest.h>

class StartedWindowSession : public ::testing::Test
{
protected:
    void startSession()
    {
        // As the program sets the metadata library up before its window:
        // exports carry the item's values under the program's namespaces.
        static XMPLibInitContainer xmp;
        UserInterfaceSession::Services s = UserInterfaceSession::defaultServices();
        s.stopFolderScanner = [] {};
        s.stopCatalogDatabase = [] {};
        s.stopThreadPools = [] {};
        s.quitEventLoop = [] {};
        s.showCritical = [](const QString&, const QString&) {};
        session.setServices(s);
        session.RunUI();
        window = qobject_cast<LumivaneWindow*>(session.mainWindow());
    }

    void endSession()
    {
        if (window)
            window->close();
        session.releaseMainWindow();
    }

    void SetUp() override { startSession(); }
    void TearDown() override { endSession(); }

    UserInterfaceSession session;
    QPointer<LumivaneWindow> window;
};
