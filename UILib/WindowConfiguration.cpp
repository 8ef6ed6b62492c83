/*
 * Creates the checkable actions for the secondary display and hands out the windows they concern.
 * The checked state of an action is the only record of its choice, so showsSecondaryDisplay()
 * reads the action and no separate flag can disagree with it. The windows and the main widget are
 * held weakly: each getter returns null before its setter has run and again once the object is
 * destroyed.
 */
#include "WindowConfiguration.h"

#include "MainWidget.h"

#include <QMainWindow>

#include <QAction>

WindowConfiguration::WindowConfiguration(QObject* parent)
    : QObject(parent)
    , m_dualWindowsAction(makeAction(tr("Show Secondary Display"), tr("Show/hide secondary display")))
    , m_topDockAction(makeAction(tr("Top Dock"), tr("Show/hide top dock on secondary display")))
    , m_bottomDockAction(makeAction(tr("Bottom Dock"), tr("Show/hide bottom dock on secondary display")))
    , m_leftDockAction(makeAction(tr("Left Dock"), tr("Place left dock on secondary display")))
    , m_rightDockAction(makeAction(tr("Right Dock"), tr("Place right dock on secondary display")))
{
    setObjectName(QStringLiteral("WindowConfiguration"));
}

WindowConfiguration::~WindowConfiguration() = default;

QAction* WindowConfiguration::makeAction(const QString& text, const QString& toolTip)
{
    auto* action = new QAction(text, this);
    // A checkable action starts unchecked, so a new configuration shows no secondary display.
    action->setCheckable(true);
    action->setToolTip(toolTip);
    return action;
}

QMainWindow* WindowConfiguration::primaryWindow() const
{
    return m_primaryWindow;
}

void WindowConfiguration::setPrimaryWindow(QMainWindow* window)
{
    m_primaryWindow = window;
}

QMainWindow* WindowConfiguration::secondaryWindow() const
{
    return m_secondaryWindow;
}

void WindowConfiguration::setSecondaryWindow(QMainWindow* window)
{
    m_secondaryWindow = window;
}

MainWidget* WindowConfiguration::mainWidget() const
{
    // The pointer is stored as a plain QObject, so the type is recovered here; null passes through
    // the cast.
    return qobject_cast<MainWidget*>(m_mainWidget.data());
}

void WindowConfiguration::setMainWidget(MainWidget* widget)
{
    m_mainWidget = widget;
}

QWidget* WindowConfiguration::notificationPrimaryWindow() const
{
    return primaryWindow();
}

QWidget* WindowConfiguration::notificationSecondaryWindow() const
{
    return secondaryWindow();
}

bool WindowConfiguration::showsSecondaryDisplay() const
{
    return m_dualWindowsAction->isChecked();
}
