/*
 * Creates, places and disposes of notices. The functions that make one build a Notification around
 * its content, register an identifier if it has one, and hand it to show(), which either drops it
 * or positions it and adds it to shown_. While the manager lives, a notice leaves through its
 * closed() signal, which brings it to onNotificationClosed(), or by being destroyed with its
 * window; both routes clear shown_ and identifiers_. An identifier must be registered before
 * show() runs, because switched-off kinds are looked up there.
 */
#include "NotificationManager.h"

#include "BusyNotification.h"
#include "Notification.h"
#include "NotificationPlacement.h"
#include "NotificationWindows.h"
#include "ProgressNotification.h"

#include <QApplication>
#include <QLabel>
#include <QMainWindow>
#include <QScreen>

NotificationManager::NotificationManager(NotificationWindows* windows, QObject* parent)
    : QObject(parent)
    , windows_(windows)
{
}

NotificationManager::~NotificationManager()
{
    // A notice without a window to go with would stay on the screen, over
    // whatever comes there, with nobody left to close it.
    const QSet<Notification*> shown = shown_;
    // Each deletion runs the destroyed handler set up in show(), which edits both containers, so
    // the deletions walk a separate copy.
    shown_.clear();
    identifiers_.clear();
    qDeleteAll(shown);
}

QWidget* NotificationManager::primaryWindow() const
{
    return windows_ ? windows_->notificationPrimaryWindow() : nullptr;
}

QWidget* NotificationManager::currentWindow() const
{
    if (windows_ && windows_->showsSecondaryDisplay() && windows_->notificationSecondaryWindow())
        return windows_->notificationSecondaryWindow();
    return primaryWindow();
}

// The map is keyed by notification, so keys() searches all values; it returns a list of its own,
// which the removals during the loop do not disturb.
void NotificationManager::closeRegistered(const QString& identifier)
{
    // Closing one takes it out of the map.
    for (Notification* notification : identifiers_.keys(identifier))
        notification->close();
}

void NotificationManager::showNotification(const QString& identifier, const QString& text, int durationMs)
{
    closeRegistered(identifier);
    auto* notification = new Notification(currentWindow());
    notification->setAutoClose(true, durationMs);
    auto* label = new QLabel(text, notification);
    // Markup in the text is shown literally.
    label->setTextFormat(Qt::PlainText);
    label->setProperty("identifier", identifier);
    notification->setWidget(label);
    identifiers_.insert(notification, identifier);
    show(notification);
}

void NotificationManager::showBusyNotification(const QString& identifier, const QString& text)
{
    // Returning before closeRegistered() leaves an older notice of this identifier open.
    if (QApplication::activeModalWidget())
        return;
    closeRegistered(identifier);
    auto* notification = new Notification(currentWindow());
    auto* busy = new BusyNotification(notification);
    busy->setMessage(text);
    notification->setWidget(busy);
    identifiers_.insert(notification, identifier);
    show(notification);
}

// Progress notices carry no identifier, so only setEnabled() can hold them back. In that case
// show() has already scheduled the deletion, and the returned widget lives only until the event
// loop carries it out.
ProgressNotification* NotificationManager::createProgressNotification()
{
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
        identifiers_.remove(notification);
        notification->deleteLater();
        return;
    }
    connect(notification, &Notification::closed, this, &NotificationManager::onNotificationClosed,
            Qt::UniqueConnection);
    // Gone with its window before it closed: no longer the manager's to delete.
    connect(notification, &QObject::destroyed, this, [this, notification] {
        // The Notification part is already destroyed here, so the pointer serves only as a key.
        shown_.remove(notification);
        identifiers_.remove(notification);
    });
    // The placement works with the notice's real size, so the size must be set first.
    notification->resize(notification->sizeHint());
    // A notice whose parent is not a main window is placed against the primary window.
    QWidget* anchor = qobject_cast<QMainWindow*>(notification->parentWidget());
    if (!anchor)
        anchor = primaryWindow();
    QList<QRect> shown;
    for (Notification* other : qAsConst(shown_)) {
        if (other->isVisible())
            shown.append(other->geometry());
    }
    QRect available;
    if (anchor) {
        QScreen* screen = anchor->screen();
        if (!screen)
            screen = QGuiApplication::primaryScreen();
        if (screen)
            available = screen->availableGeometry();
    }
    // For a window of 1000 x 800 at (100, 100) and a notice of 300 x 100 this gives (450, 660), or
    // (442, 652) if an equal notice already stands there, provided the screen has room.
    const QPoint candidate =
        anchor ? NotificationPlacement::position(anchor->pos(), anchor->size(), notification->size(), shown, available)
               : QPoint();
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
    // values() makes a copy; each close() removes its notice from shown_ during the loop.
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
    // A notice no longer in shown_ has been dealt with, so a repeated closed() does nothing.
    if (!notification || !shown_.remove(notification))
        return;
    identifiers_.remove(notification);
    notification->setParent(nullptr);
    // The signal comes from inside the notice's own hideEvent(), so the deletion has to wait for
    // the event loop.
    notification->deleteLater();
}
