// The window's own events: every show, move, resize and change of screens
// looks at the display profile again; a show also times the start-up when
// speed timing is on.
#include "FilterWindow.h"

#include "BaseGraphicsApplication.h"
#include "DiskArrivalHelper.h"
#include "DisplayColourService.h"
#include "LogToConsole.h"
#include "MainWidget.h"
#include "ProcessLifecycle.h"

#include <QGuiApplication>
#include <QMoveEvent>
#include <QResizeEvent>
#include <QScreen>
#include <QShowEvent>
#include <QWindow>

void FilterWindow::showEvent(QShowEvent* event)
{
    // The preview follows the screen the window shows on.
    if (m_mainWidget)
        m_mainWidget->updateWindow();
    QMainWindow::showEvent(event);
    const QElapsedTimer& startup = startupElapsedTimer();
    LogSpeedTiming(QStringLiteral("UI_is_shown"), startup.isValid() ? int(startup.elapsed()) : 0);
    if (!m_followsScreen && windowHandle()) {
        m_followsScreen = true;
        connect(windowHandle(), &QWindow::screenChanged, this, [this] { m_displayColour->update(this); });
        connect(qApp, &QGuiApplication::screenAdded, this, [this] { m_displayColour->update(this); });
        connect(qApp, &QGuiApplication::screenRemoved, this, [this] { m_displayColour->update(this); });
    }
    m_displayColour->update(this);
}

// The window may have reached a screen of another pixel ratio; interface
// pictures load for the new one.
void FilterWindow::updateApplicationPixelRatio()
{
    if (auto* application = qobject_cast<BaseGraphicsApplication*>(QCoreApplication::instance()))
        application->updateDevicePixelRatio();
}

void FilterWindow::moveEvent(QMoveEvent* event)
{
    QMainWindow::moveEvent(event);
    noteNormalPlace();
    updateApplicationPixelRatio();
    m_displayColour->updateIfScreenChanged(this);
}

void FilterWindow::resizeEvent(QResizeEvent* event)
{
    QMainWindow::resizeEvent(event);
    noteNormalPlace();
    updateApplicationPixelRatio();
    m_displayColour->updateIfScreenChanged(this);
}

bool FilterWindow::nativeEvent(const QByteArray& eventType, void* message, long* result)
{
    if (m_diskArrival && m_diskArrival->handleNativeEvent(eventType, message, result))
        return true;
    return QMainWindow::nativeEvent(eventType, message, result);
}
