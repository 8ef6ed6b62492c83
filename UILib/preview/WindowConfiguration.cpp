/*
 * Manages a primary and a secondary window through checkable actions, whose check marks are the
 * state of the arrangement. Toggles lead to updateEnabled(), which works out the actions that can
 * be used. Full screen runs from a triggered action to its window, and an event filter carries
 * window changes back to the action. The full-screen preview borrows the secondary window and
 * flags each choice it switches, so that leaving undoes just those and saveState() can discount
 * them. Triggers reach the windows only after connectActions() has run.
 */
#include "WindowConfiguration.h"

#include "Analytics.h"
#include "LogToConsole.h"
#include "MainWidget.h"
#include "NativeSettings.h"
#include "ShortcutManager.h"

#include <QAction>
#include <QEvent>
#include <QGuiApplication>
#include <QMainWindow>
#include <QScreen>
#include <QSettings>
#include <QTimer>
#include <QWindow>

namespace {

const char kWasMaximized[] = "WindowStateWasMaximized";
// Wait between leaving full screen and maximizing the window again.
constexpr int kRemaximizeDelayMs = 800;
// Set when the full-screen preview hands the secondary window back, since entering may have set
// the margin to 0.
constexpr int kPreviewFitMargin = 50;

// Switches a choice through its toggled path. Not trigger(): the preview
// disables the very actions it must switch, and a disabled action ignores a
// trigger, so the preview could neither take nor give back its changes.
void flip(QAction* action)
{
    // setChecked() emits toggled but not triggered, so updateEnabled() runs while
    // toggleFullscreen() does not.
    action->setChecked(!action->isChecked());
}

} // namespace

WindowConfiguration::WindowConfiguration(QObject* parent)
    : QObject(parent)
    , m_topDockAction(makeAction(tr("Top Dock"), tr("Show/hide top dock on secondary display")))
    , m_bottomDockAction(makeAction(tr("Bottom Dock"), tr("Show/hide bottom dock on secondary display")))
    , m_leftDockAction(makeAction(tr("Left Dock"), tr("Place left dock on secondary display")))
    , m_rightDockAction(makeAction(tr("Right Dock"), tr("Place right dock on secondary display")))
{
    // The name doubles as the settings group, so it must be set before restoreState() reads from
    // it.
    setObjectName(QStringLiteral("WindowConfiguration"));
    m_dualWindowsAction = registerAction(QStringLiteral("dualWindows"), tr("Show Secondary Display"),
                                         QKeySequence(QStringLiteral("Ctrl+F11")),
                                         tr("Show/hide secondary display"));
    m_primaryFullScreenAction = registerAction(QStringLiteral("primaryFullscreen"), tr("Full Screen"),
                                               QKeySequence(QStringLiteral("Ctrl+F")),
                                               tr("Toggle full screen mode for primary display"));
    m_secondaryFullScreenAction = registerAction(QStringLiteral("secondaryFullscreen"),
                                                 tr("Full Screen Secondary Display"),
                                                 QKeySequence(QStringLiteral("Ctrl+Shift+F")),
                                                 tr("Toggle full screen mode for secondary display"));
    m_fullScreenPreviewAction = registerAction(QStringLiteral("fullScreenPreview"), tr("Full Screen Preview"),
                                               QKeySequence(Qt::Key_Apostrophe), QString());
    updateEnabled();
    for (QAction* action : {m_dualWindowsAction, m_primaryFullScreenAction, m_secondaryFullScreenAction,
                            m_topDockAction, m_bottomDockAction, m_leftDockAction, m_rightDockAction})
        connect(action, &QAction::toggled, this, &WindowConfiguration::updateEnabled);
    // Comes after the connections, so a restored choice that changes an action also updates what
    // is enabled.
    restoreState();
}

WindowConfiguration::~WindowConfiguration()
{
    // The actions are child objects, deleted later by the QObject destructor, so their check marks
    // can still be read here.
    saveState();
}

QAction* WindowConfiguration::makeAction(const QString& text, const QString& toolTip)
{
    auto* action = new QAction(text, this);
    action->setCheckable(true);
    action->setToolTip(toolTip);
    return action;
}

QAction* WindowConfiguration::registerAction(const QString& identifier, const QString& text, const QKeySequence& key,
                                             const QString& toolTip)
{
    auto* action = new QAction(text, this);
    action->setCheckable(true);
    // Keys work while either window has the focus.
    action->setShortcutContext(Qt::ApplicationShortcut);
    ShortcutManager* shortcuts = ShortcutManager::instance();
    // A refused shortcut is not fatal: the caller still gets a working checkable action, with its
    // tool tip set directly instead of through the manager.
    if (!shortcuts->addWindowAction(identifier, text, { key }, action)) {
        LogToConsole(QStringLiteral("WindowConfiguration: the shortcut %1 is taken; the action has no key")
                         .arg(identifier));
        action->setToolTip(toolTip);
        return action;
    }
    shortcuts->setDefaultCategory(identifier, {tr("Navigating"), tr("Window")});
    if (!toolTip.isEmpty())
        shortcuts->setToolTip(identifier, toolTip);
    return action;
}

void WindowConfiguration::restoreState()
{
    QSettings settings;
    settings.beginGroup(objectName());
    // Only these five choices are restored; full screen and the preview start from the windows and
    // the actions themselves. A key that is not stored leaves its action as it is.
    const struct
    {
        QAction* action;
        const char* key;
    } stored[] = {{m_dualWindowsAction, "dualWindows"},
                  {m_topDockAction, "secondaryTopDock"},
                  {m_bottomDockAction, "secondaryBottomDock"},
                  {m_leftDockAction, "secondaryLeftDock"},
                  {m_rightDockAction, "secondaryRightDock"}};
    for (const auto& entry : stored)
        entry.action->setChecked(settings.value(QLatin1String(entry.key), entry.action->isChecked()).toBool());
}

void WindowConfiguration::saveState() const
{
    NativeSettings settings;
    settings.beginGroup(objectName());
    // The preview's own changes are not the user's choices.
    settings.setValue(QStringLiteral("dualWindows"), m_dualWindowsAction->isChecked() != m_previewTurnedOnDualWindows);
    // The flags correct in opposite directions. The secondary display, checked with its flag set,
    // was stored as false above; a dock that is unchecked with its flag set is stored as true.
    settings.setValue(QStringLiteral("secondaryTopDock"), m_topDockAction->isChecked() || m_previewTurnedOffTopDock);
    settings.setValue(QStringLiteral("secondaryBottomDock"),
                      m_bottomDockAction->isChecked() || m_previewTurnedOffBottomDock);
    settings.setValue(QStringLiteral("secondaryLeftDock"), m_leftDockAction->isChecked() || m_previewTurnedOffLeftDock);
    settings.setValue(QStringLiteral("secondaryRightDock"),
                      m_rightDockAction->isChecked() || m_previewTurnedOffRightDock);
}

QMainWindow* WindowConfiguration::primaryWindow() const
{
    return m_primaryWindow;
}

void WindowConfiguration::setPrimaryWindow(QMainWindow* window)
{
    m_primaryWindow = window;
    bindFullScreenAction(m_primaryFullScreenAction, window);
}

QMainWindow* WindowConfiguration::secondaryWindow() const
{
    return m_secondaryWindow;
}

void WindowConfiguration::setSecondaryWindow(QMainWindow* window)
{
    m_secondaryWindow = window;
    bindFullScreenAction(m_secondaryFullScreenAction, window);
}

void WindowConfiguration::bindFullScreenAction(QAction* action, QMainWindow* window)
{
    // The map runs from window to action, so the action's earlier window is found by value. Its
    // event filter must go too, or the old window would keep reporting here.
    for (auto it = m_fullScreenActions.begin(); it != m_fullScreenActions.end();) {
        if (it.value() == action) {
            if (it.key())
                it.key()->removeEventFilter(this);
            it = m_fullScreenActions.erase(it);
        } else {
            ++it;
        }
    }
    // toggleFullscreen() finds its window in this data. It is stored as a QObject pointer because
    // that is the type read back.
    action->setData(QVariant::fromValue(static_cast<QObject*>(window)));
    if (!window)
        return;
    // Brings the check mark in line with the window without changing the window, as full screen is
    // driven by triggered and not by toggled.
    action->setChecked(window->isFullScreen());
    m_fullScreenActions.insert(window, action);
    window->installEventFilter(this);
    // A window that goes leaves its action with nothing to act on.
    connect(window, &QObject::destroyed, this, [this, window, action] {
        // The window is being destroyed, so its pointer serves only as a key and for comparison.
        // An action that has since been bound to another window keeps its data.
        m_fullScreenActions.remove(window);
        if (action->data().value<QObject*>() == window)
            action->setData(QVariant());
    });
}

MainWidget* WindowConfiguration::mainWidget() const
{
    return qobject_cast<MainWidget*>(m_mainWidget.data());
}

void WindowConfiguration::setMainWidget(MainWidget* widget)
{
    m_mainWidget = widget;
    // The preview's menu offers this arrangement's full-screen entries.
    if (widget)
        widget->setWindowConfiguration(this);
}

void WindowConfiguration::connectActions()
{
    // A second round of connections would run each slot twice per trigger.
    if (m_connected)
        return;
    m_connected = true;
    // Connected to triggered because eventFilter() and bindFullScreenAction() set the check mark
    // merely to mirror the window; with toggled, that would drive the window again.
    connect(m_primaryFullScreenAction, &QAction::triggered, this, &WindowConfiguration::toggleFullscreen);
    connect(m_secondaryFullScreenAction, &QAction::triggered, this, &WindowConfiguration::toggleFullscreen);
    connect(m_fullScreenPreviewAction, &QAction::triggered, this, &WindowConfiguration::setFullScreenPreview);
}

bool WindowConfiguration::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::WindowStateChange) {
        auto* window = qobject_cast<QMainWindow*>(watched);
        // The window manager's own full-screen toggle reaches the action.
        if (QAction* action = window ? m_fullScreenActions.value(window) : nullptr)
            if (action->isChecked() != window->isFullScreen())
                action->setChecked(window->isFullScreen());
    }
    // The event is only observed, so it still reaches the window.
    return QObject::eventFilter(watched, event);
}

void WindowConfiguration::toggleFullscreen()
{
    // The sending action tells which window is meant, so this works only as a slot of an action's
    // signal; after a direct call there is no sender and nothing happens.
    auto* action = qobject_cast<QAction*>(sender());
    auto* window = action ? qobject_cast<QMainWindow*>(action->data().value<QObject*>()) : nullptr;
    if (!window) {
        if (action)
            LogToConsole(QStringLiteral("WindowConfiguration: \"%1\" has no window").arg(action->text()));
        return;
    }
    // A checkable action has already changed its mark when triggered arrives, so the mark is the
    // wanted state. A window already in that state needs nothing.
    if (action->isChecked() == window->isFullScreen())
        return;
    Analytics::track(QStringLiteral("Windows"),
                     action->isChecked() ? QStringLiteral("Enter Full Screen") : QStringLiteral("Exit Full Screen"));
    if (action->isChecked()) {
        // Kept on the window itself, because showNormal() on the way back does not bring the
        // maximized state with it.
        window->setProperty(kWasMaximized, window->isMaximized());
        window->showFullScreen();
        return;
    }
    const bool wasMaximized = window->property(kWasMaximized).toBool();
    window->showNormal();
    if (wasMaximized) {
        QPointer<QMainWindow> later(window);
        // With the window as context, the timer is dropped if the window goes first. A window that
        // has re-entered full screen during the wait is left there.
        QTimer::singleShot(kRemaximizeDelayMs, window, [later] {
            if (later && !later->isFullScreen())
                later->showMaximized();
        });
    }
    // Setting an invalid value removes the dynamic property; the timer above no longer needs it.
    window->setProperty(kWasMaximized, QVariant());
}

void WindowConfiguration::updateEnabled()
{
    const bool dual = m_dualWindowsAction->isChecked();
    const bool primaryFull = m_primaryFullScreenAction->isChecked();
    const bool secondaryFull = m_secondaryFullScreenAction->isChecked();
    const bool anyDock = m_topDockAction->isChecked() || m_bottomDockAction->isChecked() ||
                         m_leftDockAction->isChecked() || m_rightDockAction->isChecked();
    const bool preview = m_fullScreenPreviewAction->isChecked();
    m_dualWindowsAction->setEnabled(!preview);
    m_primaryFullScreenAction->setEnabled(!preview);
    // These act on the secondary window, so they also need the secondary display to be on.
    for (QAction* action : {m_secondaryFullScreenAction, m_topDockAction, m_bottomDockAction, m_leftDockAction,
                            m_rightDockAction})
        action->setEnabled(!preview && dual);
    // Two cases refuse the preview: a secondary display already in full screen without docks, and
    // a full-screen primary window without a secondary display. While the preview runs its docks
    // are off, so with the secondary window in full screen the first bracket would fail without
    // `preview`, and the user could not leave.
    m_fullScreenPreviewAction->setEnabled((!dual || !secondaryFull || anyDock || preview) && (!primaryFull || dual));
}

void WindowConfiguration::setFitMargin(int margin)
{
    if (MainWidget* area = mainWidget())
        area->setFitMargin(margin);
    else
        LogToConsole(QStringLiteral("WindowConfiguration: no preview to set the fit margin of to %1").arg(margin));
}

void WindowConfiguration::setFullScreenPreview(bool on)
{
    if (on) {
        Analytics::track(QStringLiteral("Windows"), QStringLiteral("Full Screen Preview"));
        // Read before the flips below change the state. A secondary window that was already in
        // full screen needs only its docks removed and is not taken over.
        const bool secondaryWasFull = m_dualWindowsAction->isChecked() && m_secondaryFullScreenAction->isChecked();
        const struct
        {
            QAction* action;
            bool* flag;
        } docks[] = {{m_topDockAction, &m_previewTurnedOffTopDock},
                     {m_bottomDockAction, &m_previewTurnedOffBottomDock},
                     {m_leftDockAction, &m_previewTurnedOffLeftDock},
                     {m_rightDockAction, &m_previewTurnedOffRightDock}};
        // A flag goes up only where the preview itself changed a choice. A dock that was already
        // off keeps its flag down and stays off afterwards.
        for (const auto& dock : docks)
            if (dock.action->isChecked()) {
                flip(dock.action);
                *dock.flag = true;
            }
        if (!m_dualWindowsAction->isChecked()) {
            m_previewTurnedOnDualWindows = true;
            flip(m_dualWindowsAction);
        }
        if (!secondaryWasFull) {
            // Without a window the flags set above still stand, so leaving flips those choices
            // back, while m_previewTookSecondaryWindow stays false and the window part is skipped.
            QMainWindow* secondary = m_secondaryWindow;
            if (!secondary) {
                LogToConsole(QStringLiteral("WindowConfiguration: no secondary window to spread the preview over"));
            } else {
                // Compare layouts keep their margin between the views.
                const MainWidget* area = mainWidget();
                if (!area || area->layout() == MainWidget::Single)
                    setFitMargin(0);
                // Saved before the move and showFullScreen() below replace both.
                m_savedGeometry = secondary->geometry();
                m_savedWindowState = secondary->windowState();
                // On the secondary window's own screen when the user had it
                // open; else over the main window.
                QWidget* placed = m_previewTurnedOnDualWindows || !m_primaryWindow ? m_primaryWindow.data() : secondary;
                if (!placed)
                    placed = secondary;
                QScreen* screen = placed->screen();
                if (!screen)
                    screen = QGuiApplication::primaryScreen();
                if (screen) {
                    // There is no window handle until the native window exists; the geometry set
                    // next then places the window by itself.
                    if (secondary->windowHandle())
                        secondary->windowHandle()->setScreen(screen);
                    secondary->setGeometry(screen->geometry());
                }
                // The window manager keeps a full-screen window above its
                // panels, which a frameless one with screen geometry is not.
                secondary->showFullScreen();
                m_previewTookSecondaryWindow = true;
            }
        }
        // The preview action's own toggle is not connected to updateEnabled(), so the other
        // actions are disabled here, and enabled again by the same call on leaving.
        updateEnabled();
        return;
    }

    if (m_previewTookSecondaryWindow) {
        setFitMargin(kPreviewFitMargin);
        if (QMainWindow* secondary = m_secondaryWindow) {
            // Full screen is left first, because the saved geometry belongs to the window in its
            // earlier state.
            secondary->setWindowState(m_savedWindowState);
            secondary->setGeometry(m_savedGeometry);
            // Shown only if the user had the secondary display on; otherwise the first entry of
            // the undo list switches that choice off again.
            if (!m_previewTurnedOnDualWindows && m_dualWindowsAction->isChecked())
                secondary->show();
        }
        m_savedGeometry = QRect();
        m_savedWindowState = Qt::WindowNoState;
        m_previewTookSecondaryWindow = false;
    }
    const struct
    {
        QAction* action;
        bool* flag;
    } undo[] = {{m_dualWindowsAction, &m_previewTurnedOnDualWindows},
                {m_bottomDockAction, &m_previewTurnedOffBottomDock},
                {m_topDockAction, &m_previewTurnedOffTopDock},
                {m_leftDockAction, &m_previewTurnedOffLeftDock},
                {m_rightDockAction, &m_previewTurnedOffRightDock}};
    // For a left dock that was on, entering cleared its mark and raised its flag; here the flag
    // goes down and the mark returns. Flags are cleared before the flip, so listeners to toggled
    // already see the choice as the user's own.
    for (const auto& entry : undo)
        if (*entry.flag) {
            *entry.flag = false;
            flip(entry.action);
        }
    updateEnabled();
}

void WindowConfiguration::reset()
{
    // Full screen is left by its own path; the rest follow their toggles.
    // The full-screen preview disables the action, and a disabled action
    // ignores a trigger.
    if (m_primaryFullScreenAction->isChecked()) {
        m_primaryFullScreenAction->setEnabled(true);
        // Clears the check mark and, through triggered, lets toggleFullscreen() take the window
        // out of full screen, with its return to maximized.
        m_primaryFullScreenAction->trigger();
        // Takes back the forced enabling where the current state still calls for a disabled
        // action.
        updateEnabled();
    }
    for (QAction* action : {m_topDockAction, m_bottomDockAction, m_leftDockAction, m_rightDockAction,
                            m_dualWindowsAction})
        if (action->isChecked())
            flip(action);
    // Sent last, so listeners find the flips already made.
    emit wasReset();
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
    // Reports the choice, not the window: it can be true while no secondary window has been set.
    return m_dualWindowsAction->isChecked();
}
