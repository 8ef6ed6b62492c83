/*
 * Answers the filter's queries by asking the application object afresh at each call; it keeps no
 * state, so a changed adapter or window is seen at once.
 */
#include "ApplicationFilterHost.h"

#include "BaseGraphicsApplication.h"
#include "IHostAdapter.h"
#include "LogToConsole.h"

#include <QMainWindow>
#include <QMetaObject>

int ApplicationFilterHost::launchMode() const
{
    BaseGraphicsApplication* application = BaseGraphicsApplication::app();
    IHostAdapter* adapter = application ? application->hostAdapter() : nullptr;
    return adapter ? adapter->launchMode() : Standalone;
}

std::shared_ptr<const MediaParams> ApplicationFilterHost::mainWindowParameters() const
{
    return nullptr;
}

bool ApplicationFilterHost::setMainWindowModified(bool modified)
{
    BaseGraphicsApplication* application = BaseGraphicsApplication::app();
    QMainWindow* window = application ? application->mainWindow() : nullptr;
    // The slot is looked up by its signature at run time, so this code needs no window class.
    if (!window || window->metaObject()->indexOfSlot("setModifiedFlag(bool)") < 0) {
        LogToConsole(QStringLiteral("The main window keeps no modified flag; it stays as it is"));
        return false;
    }
    // The slot has run by the time this returns; true means it was called, not that the flag
    // changed.
    return QMetaObject::invokeMethod(window, "setModifiedFlag", Qt::DirectConnection, Q_ARG(bool, modified));
}
