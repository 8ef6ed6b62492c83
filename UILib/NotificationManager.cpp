/*
 * Places notifications over a main window, keeps them from covering one another and disposes of
 * them. New ones pass through show(), which either refuses and deletes them or positions them and
 * adds them to shown_. An identifier has to be registered before show(), since suppression is
 * looked up there. When a notification closes, its closed signal leads to onNotificationClosed(),
 * which drops it from both containers and deletes it.
 */
#include "NotificationManager.h"

#include "LogToConsole.h"
#include "Notification.h"
#include "ProgressNotification.h"
#include "WindowConfiguration.h"

#include <QAction>
#include <QLabel>
#include <QMainWindow>

NotificationManager::NotificationManager(WindowConfiguration* windows, QObject* parent)
    : QObject(parent)
    , windows_(windows)
{
}

QWidget* NotificationManager::primaryWindow() const
{
    return windows_ ? windows_->primaryWindow() : nullptr;
}

QWidget* NotificationManager::currentWindow() const
{
    if (windows_ && windows_->dualWindowsAction()->isChecked() && windows_->secondaryWindow())
        return windows_->secondaryWindow();
    return primaryWindow();
}

void NotificationManager::closeRegistered(const QString& identifier)
{
    // Closing one takes it out of the map.
    for (Notification* notification : identifiers_.keys(identifier))
        notification->close();
}

void NotificationManager::showNotification(const QString& identifier, const QString& text, int durationMs)
{
    // The earlier one is closed first, so that a repeated message replaces it instead of piling
    // up.
    closeRegistered(identifier);
    auto* notification = new Notification(currentWindow());
    notification->setAutoClose(true, durationMs);
    auto* label = new QLabel(text, notification);
    label->setProperty("identifier", identifier);
    notification->setWidget(label);
    identifiers_.insert(notification, identifier);
    show(notification);
}

void NotificationManager::showBusyNotification(const QString& identifier, const QString& text)
{
    LogToConsole(QStringLiteral("Notifications: no busy indicator for \"%1\" (%2)").arg(text, identifier));
}

ProgressNotification* NotificationManager::createProgressNotification()
{
    // No identifier is registered here, so setIdentifierEnabled() has no hold on progress
    // notifications; setEnabled() does.
    auto* notification = new Notification(currentWindow());
    auto* progress = new ProgressNotification(notification);
    notification->setWidget(progress);
    connect(progress, &ProgressNotification::close, notification, &Notification::close);
    connect(progress, &ProgressNotification::toggleAutoClose, notification, &Notification::toggleAutoClose);
    show(notification);
    return progress;
}

void NotificationManager::show(Notification* notification)
{
    if (!notification || shown_.contains(notification))
        return;
    const auto registered = identifiers_.constFind(notification);
    if (!enabled_ || (registered != identifiers_.constEnd() && suppressed_.contains(registered.value()))) {
        // The closed signal is not connected yet, so the registration has to be removed here.
        identifiers_.remove(notification);
        notification->deleteLater();
        return;
    }
    connect(notification, &Notification::closed, this, &NotificationManager::onNotificationClosed,
            Qt::UniqueConnection);
    notification->resize(notification->sizeHint());
    QWidget* anchor = qobject_cast<QMainWindow*>(notification->parentWidget());
    if (!anchor)
        anchor = primaryWindow();
    QPoint candidate;
    // Centred across and four fifths down the spare height: a 200 x 100 notification over a 1000 x
    // 800 window at (100, 50) goes to (500, 610).
    if (anchor)
        candidate = QPoint(anchor->pos().x() + int((anchor->width() - notification->width()) * 0.5),
                           anchor->pos().y() + int((anchor->height() - notification->height()) * 0.8));
    // Step up and to the left until no shown notification is in the way.
    for (bool moved = true; moved;) {
        moved = false;
        const QRect rect(candidate, notification->size());
        for (Notification* other : qAsConst(shown_)) {
            if (!other->isVisible())
                continue;
            const QRect geometry = other->geometry();
            // In the way means that one nearly contains the other, within 7 pixels; partial
            // overlap is allowed. A step of 8 clears one of equal size, so a second at (500, 610)
            // lands at (492, 602). After a step the scan starts again, as the new spot may hit
            // another.
            if (geometry.adjusted(-7, -7, 7, 7).contains(rect) || rect.adjusted(-7, -7, 7, 7).contains(geometry)) {
                candidate -= QPoint(8, 8);
                moved = true;
                break;
            }
        }
    }
    notification->move(candidate);
    notification->show();
    shown_.insert(notification);
}

void NotificationManager::close(const QString& identifier)
{
    closeRegistered(identifier);
}

void NotificationManager::closeAll()
{
    // values() copies the set, because closing removes entries from shown_.
    for (Notification* notification : shown_.values())
        notification->close();
}

void NotificationManager::setIdentifierEnabled(const QString& identifier, bool enabled)
{
    if (enabled == isIdentifierEnabled(identifier))
        return;
    if (enabled) {
        suppressed_.remove(identifier);
    } else {
        // Suppressed before closing, so anything shown under this identifier in the meantime is
        // refused.
        suppressed_.insert(identifier);
        closeRegistered(identifier);
    }
}

void NotificationManager::setEnabled(bool enabled)
{
    enabled_ = enabled;
    if (!enabled)
        closeAll();
}

void NotificationManager::onNotificationClosed()
{
    auto* notification = qobject_cast<Notification*>(sender());
    // A repeated closed signal finds nothing in shown_ and stops, so deletion is scheduled once.
    // It is deferred because the notification is still emitting.
    if (!notification || !shown_.remove(notification))
        return;
    identifiers_.remove(notification);
    notification->setParent(nullptr);
    notification->deleteLater();
}
