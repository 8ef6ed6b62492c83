// The window's own events: every show, move, resize and change of screens
// looks at the display profile again; a show also times the start-up when
// speed timing is on.
#include "FilterWindow.h"

#include "DisplayColourService.h"
#include "LogToConsole.h"
#include "ProcessLifecycle.h"

#include <QGuiApplication>
#include <QMoveEvent>
#include <QResizeEvent>
#include <QScreen>
#include <QShowEvent>
#include <QWindow>

void FilterWindow::showEvent(QShowEvent* event)
{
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

void FilterWindow::moveEvent(QMoveEvent* event)
{
    QMainWindow::moveEvent(event);
    m_displayColour->updateIfScreenChanged(this);
}

void FilterWindow::resizeEvent(QResizeEvent* event)
{
    QMainWindow::resizeEvent(event);
    m_displayColour->updateIfScreenChanged(this);
}
