#pragma once

#include <QHash>
#include <QObject>
#include <QSet>
#include <QString>

class Notification;
class ProgressNotification;
class QWidget;
class NotificationWindows;

// Shows short messages and progress over the main window: places each
// notification, cascading it away from those already shown, replaces an
// older message of the same kind, holds back kinds that are switched off,
// and deletes notifications once they are closed.
class NotificationManager : public QObject
{
    Q_OBJECT

public:
    // The windows (usually the window configuration) outlive the manager.
    NotificationManager(NotificationWindows* windows, QObject* parent = nullptr);
    // Takes the notifications it still shows with it.
    ~NotificationManager() override;

    void showNotification(const QString& identifier, const QString& text, int durationMs);
    // Nothing while a modal dialog is open; no auto-close.
    void showBusyNotification(const QString& identifier, const QString& text);
    ProgressNotification* createProgressNotification();
    void show(Notification* notification);
    QWidget* primaryWindow() const;
    // The window new notifications go over: the secondary one while both show.
    QWidget* notificationParent() const { return currentWindow(); }
    void close(const QString& identifier);
    void closeAll();
    void setIdentifierEnabled(const QString& identifier, bool enabled);
    bool isIdentifierEnabled(const QString& identifier) const { return !suppressed_.contains(identifier); }
    void setEnabled(bool enabled);
    bool isEnabled() const { return enabled_; }

    QSet<Notification*> shownNotifications() const { return shown_; }

private slots:
    void onNotificationClosed();

private:
    QWidget* currentWindow() const;
    void closeRegistered(const QString& identifier);

    NotificationWindows* windows_;
    bool enabled_ = true;
    QSet<QString> suppressed_;
    QSet<Notification*> shown_;
    QHash<Notification*, QString> identifiers_;
};
