#pragma once

#include "NotificationWindows.h"

#include <QObject>
#include <QPointer>

class MainWidget;
class QAction;
class QMainWindow;

// The window arrangement as checkable actions: whether the secondary display
// is shown and which docks appear on it. The main window and the secondary
// window carry the choices out by following the actions' toggled signals.
//
// This form holds the five secondary-display actions and the windows; the
// full-screen actions, the full-screen preview and keeping the choices
// between runs come with the secondary display itself.
class WindowConfiguration : public QObject, public NotificationWindows
{
    Q_OBJECT

public:
    explicit WindowConfiguration(QObject* parent = nullptr);
    ~WindowConfiguration() override;

    QMainWindow* primaryWindow() const;
    void setPrimaryWindow(QMainWindow* window);
    // The secondary-display window while it exists, or null.
    QMainWindow* secondaryWindow() const;
    void setSecondaryWindow(QMainWindow* window);
    MainWidget* mainWidget() const;
    void setMainWidget(MainWidget* widget);

    QAction* dualWindowsAction() const { return m_dualWindowsAction; }
    QAction* topDockAction() const { return m_topDockAction; }
    QAction* bottomDockAction() const { return m_bottomDockAction; }
    QAction* leftDockAction() const { return m_leftDockAction; }
    QAction* rightDockAction() const { return m_rightDockAction; }

    QWidget* notificationPrimaryWindow() const override;
    QWidget* notificationSecondaryWindow() const override;
    bool showsSecondaryDisplay() const override;

private:
    QAction* makeAction(const QString& text, const QString& toolTip);

    QPointer<QMainWindow> m_primaryWindow;
    QPointer<QMainWindow> m_secondaryWindow;
    QPointer<QObject> m_mainWidget;
    QAction* m_dualWindowsAction;
    QAction* m_topDockAction;
    QAction* m_bottomDockAction;
    QAction* m_leftDockAction;
    QAction* m_rightDockAction;
};
