#pragma once

#include <QObject>
#include <QPointer>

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

public slots:
    void updateStatusMessage(QString statusMessage);
    void updateProgress(double progress);
    void cancelled();
    void failed();

private:
    QPointer<ProgressNotification> notification_;
};
