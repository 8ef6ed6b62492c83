// The window's own events: every show, move, resize and change of screens
// looks at the display profile again.
#include "FilterWindow.h"

#include "BaseGraphicsApplication.h"
#include "DisplayColourService.h"

#include <QGuiApplication>
#include <QMoveEvent>
#include <QResizeEvent>
#include <QScreen>
#include <QShowEvent>
#include <QWindow>

void FilterWindow::showEvent(QShowEvent* event)
{
    QMainWindow::showEvent(event);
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
    updateApplicationPixelRatio();
    m_displayColour->updateIfScreenChanged(this);
}

void FilterWindow::resizeEvent(QResizeEvent* event)
{
    QMainWindow::resizeEvent(event);
    updateApplicationPixelRatio();
    m_displayColour->updateIfScreenChanged(this);
}
