#pragma once

#include <QObject>
#include <QPointer>

class FileOp;
class NotificationManager;
class ProgressNotification;

// Stands between an operation's queued signals and a progress notification
// that the user may close, and so delete, at any moment: once the
// notification is gone every call is dropped.
class ProgressNotificationProxy : public QObject
{
    Q_OBJECT

public:
    explicit ProgressNotificationProxy(ProgressNotification* notification, QObject* parent = nullptr);

    // True once the notification is gone.
    bool isCancelRequested() const;

    // Shows the operation's progress in a new notification of the manager:
    // its cancel button cancels the operation, and the operation's queued
    // reports reach the notification through a proxy that goes with the
    // operation. False when no notification could be made.
    static bool followOperation(NotificationManager* manager, FileOp* operation);

public slots:
    void updateStatusMessage(QString statusMessage);
    void updateProgress(double progress);
    void cancelled();
    void failed();

private:
    QPointer<ProgressNotification> notification_;
};
