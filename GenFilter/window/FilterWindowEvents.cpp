// The window's own events: every show, move, resize and change of screens
// looks at the display profile again.
#include "FilterWindow.h"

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
