#pragma once

#include "NotificationWindows.h"

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QRect>

#include <functional>

class MainWidget;
class QAction;
class QMainWindow;

// The window arrangement as checkable actions: whether the secondary display
// is shown, which docks appear on it, whether either window is full screen
// and whether the full-screen preview is on. The main window and the
// secondary window carry out the display and dock choices by following the
// actions' toggled signals; full screen and the full-screen preview are
// switched here. The display and dock choices are kept between runs
// (group "WindowConfiguration" of the native settings).
class WindowConfiguration : public QObject, public NotificationWindows
{
    Q_OBJECT

public:
    explicit WindowConfiguration(QObject* parent = nullptr);
    ~WindowConfiguration() override;

    QMainWindow* primaryWindow() const;
    // Binds the "Full Screen" action to the window.
    void setPrimaryWindow(QMainWindow* window);
    // The secondary-display window while it exists, or null. Binds the
    // secondary "Full Screen" action to it.
    QMainWindow* secondaryWindow() const;
    void setSecondaryWindow(QMainWindow* window);
    MainWidget* mainWidget() const;
    void setMainWidget(MainWidget* widget);

    QAction* dualWindowsAction() const { return m_dualWindowsAction; }
    QAction* primaryFullScreenAction() const { return m_primaryFullScreenAction; }
    QAction* secondaryFullScreenAction() const { return m_secondaryFullScreenAction; }
    QAction* topDockAction() const { return m_topDockAction; }
    QAction* bottomDockAction() const { return m_bottomDockAction; }
    QAction* leftDockAction() const { return m_leftDockAction; }
    QAction* rightDockAction() const { return m_rightDockAction; }
    QAction* fullScreenPreviewAction() const { return m_fullScreenPreviewAction; }

    // Connects the full-screen actions and the full-screen preview to their
    // work; once, after both windows are bound or the secondary one is to be
    // made on demand.
    void connectActions();

    QWidget* notificationPrimaryWindow() const override;
    QWidget* notificationSecondaryWindow() const override;
    bool showsSecondaryDisplay() const override;

signals:
    void wasReset();

public slots:
    // Every choice back to its start: full screen left, docks taken off the
    // secondary display, the display closed, each through its normal path.
    void reset();

protected slots:
    void toggleFullscreen();
    void setFullScreenPreview(bool fullScreenPreview);
    void updateEnabled();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QAction* makeAction(const QString& text, const QString& toolTip);
    QAction* registerAction(const QString& identifier, const QString& text, const QKeySequence& key,
                            const QString& toolTip);
    void bindFullScreenAction(QAction* action, QMainWindow* window);
    void setFitMargin(int margin);
    void restoreState();
    void saveState() const;

    QPointer<QMainWindow> m_primaryWindow;
    QPointer<QMainWindow> m_secondaryWindow;
    QPointer<QObject> m_mainWidget;
    QAction* m_dualWindowsAction;
    QAction* m_primaryFullScreenAction;
    QAction* m_secondaryFullScreenAction;
    QAction* m_topDockAction;
    QAction* m_bottomDockAction;
    QAction* m_leftDockAction;
    QAction* m_rightDockAction;
    QAction* m_fullScreenPreviewAction;
    QHash<QMainWindow*, QAction*> m_fullScreenActions;
    bool m_connected = false;

    // What the full-screen preview changed, undone exactly when it ends.
    bool m_previewTurnedOnDualWindows = false;
    bool m_previewTurnedOffTopDock = false;
    bool m_previewTurnedOffBottomDock = false;
    bool m_previewTurnedOffLeftDock = false;
    bool m_previewTurnedOffRightDock = false;
    bool m_previewTookSecondaryWindow = false;
    QRect m_savedGeometry;
    Qt::WindowStates m_savedWindowState;
};
