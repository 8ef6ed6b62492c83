// The values of the preview that the Preview page of the preferences edits.
#include "MainWidget.h"

#include "LogToConsole.h"
#include "MainScene.h"
#include "MediaItemsModel.h"
#include "MultipleEditWarning.h"
#include "SharedSettings.h"

#include <QAction>
#include <QTimer>

namespace {

const QString kWarnKey = QStringLiteral("MainWidget/multipleSelectionWarn");
// Values from 0 up to one below this are the accepted WarnMode numbers; both the read and the
// write of the setting check against it.
constexpr uint kWarnChoices = 4;
enum WarnMode { EveryTime = 0, OncePerSession = 1, Briefly = 2, Never = 3 };
constexpr int kBriefWarningMs = 5000;

} // namespace

// An equal brush returns early, so the scenes are touched only on a real change.
void MainWidget::setBackgroundBrush(const QBrush& brush)
{
    if (brush == m_backgroundBrush)
        return;
    m_backgroundBrush = brush;
    for (MainView* view : m_views)
        view->scene()->setBackgroundBrush(brush);
}

int MainWidget::storedMultipleSelectionWarn()
{
    bool ok = false;
    // A missing key reads as 0. Text that is no number clears ok, and a stored 7 fails the range
    // test, so both also end as EveryTime.
    const int stored = SharedSettings().value(kWarnKey, 0).toInt(&ok);
    // Unsigned: negatives are out of range too.
    return ok && uint(stored) < kWarnChoices ? stored : 0;
}

void MainWidget::setMultipleSelectionWarn(int warn)
{
    // A bad value keeps the current mode instead of falling back to 0: -1 becomes a huge unsigned
    // number and is refused. An unchanged value is not written again.
    if (uint(warn) >= kWarnChoices || warn == m_multipleSelectionWarn)
        return;
    m_multipleSelectionWarn = warn;
    SharedSettings().setValue(kWarnKey, warn);
}

QList<int> MainWidget::availableSummaryFields() const
{
    // The cast gives null for no model as well as for a model of another type, and both get the
    // default fields.
    if (auto* items = qobject_cast<MediaItemsModel*>(m_model))
        return items->summaryFieldRoles();
    return defaultSummaryFields();
}

MainWidget::MainWidget(PreferencesManager* preferences, NotificationManager* notifications, bool hasInfoOverlay,
                       QWidget* parent, RequestServer* server)
    : MainWidget(parent, server, hasInfoOverlay)
{
    // The delegated constructor has run to its end before these are set, so the action and the
    // warning read them only when they fire.
    m_preferences = preferences;
    m_notifications = notifications;
}

void MainWidget::createPreferenceParts()
{
    m_customizeAction = new QAction(tr("Customize Preview..."), this);
    connect(m_customizeAction, &QAction::triggered, this, [this] {
        if (m_preferences) {
            m_preferences->showPreferences(QStringLiteral("Preview"));
            return;
        }
        static bool said = false;
        if (!std::exchange(said, true))
            LogToConsole(QStringLiteral("[Warning] - MainWidget: no preferences were handed to the preview; "
                                        "\"Customize Preview...\" opens nothing"));
    });
    // On the next turn, once the selection change that asked is done.
    m_warningTimer = new QTimer(this);
    // Starting the timer again while it waits only restarts it, so several requests in one turn
    // give one warning.
    m_warningTimer->setSingleShot(true);
    m_warningTimer->setInterval(0);
    connect(m_warningTimer, &QTimer::timeout, this, &MainWidget::showMultipleSelectionWarning);
}

void MainWidget::showMultipleSelectionWarning()
{
    const int mode = m_multipleSelectionWarn;
    // Read before the flag is set; the other way round, OncePerSession would never show.
    const bool firstThisRun = !m_warnedThisRun;
    m_warnedThisRun = true;
    if (mode == Never || m_warningInProgress || (mode == OncePerSession && !firstThisRun))
        return;
    if (!m_notifications) {
        static bool said = false;
        if (!std::exchange(said, true))
            LogToConsole(QStringLiteral("[Warning] - MainWidget: no notices were handed to the preview; the "
                                        "warning about editing several images does not show"));
        return;
    }
    auto* notification = new Notification(m_notifications->notificationParent());
    m_warningNotification = notification;
    auto* warning = new MultipleEditWarning(mode, [this](int chosen) { setMultipleSelectionWarn(chosen); });
    notification->setWidget(warning);
    connect(warning, &MultipleEditWarning::close, notification, &Notification::close);
    // Tied to destruction rather than to a close button, so the state is cleared however the
    // notification ends, and a new warning can show.
    connect(notification, &QObject::destroyed, this, [this] {
        m_warningNotification = nullptr;
        m_warningInProgress = false;
        emit multipleSelectionWarningInProgressChanged(false);
    });
    if (mode == Briefly)
        notification->setAutoClose(true, kBriefWarningMs);
    m_warningInProgress = true;
    emit multipleSelectionWarningInProgressChanged(true);
    m_notifications->show(notification);
}

void MainWidget::closeMultipleSelectionWarning()
{
    // Stopping the timer cancels a warning that is still waiting; one already on screen is closed,
    // and m_warningInProgress falls when it is destroyed.
    m_warningTimer->stop();
    if (m_warningInProgress && m_warningNotification)
        m_warningNotification->close();
}
