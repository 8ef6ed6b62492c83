#pragma once

#include "IngestRunProgress.h"
#include "ProgressNotification.h"

#include <QFileInfo>
#include <QObject>
#include <QPointer>
#include <QString>

class IngestProgressAbortDelegate;
class NotificationManager;

// Shows a card copy's progress in a notification of the main window and
// carries the user's cancel back to the copy. The workers report to the
// delegate from their threads; everything reaches this object queued, on
// the main thread. The bar never moves back; progress 1 ends the
// notification's part in the copy and readies the delegate for the next.
class IngestProgress : public QObject, public IngestRunProgress
{
    Q_OBJECT

public:
    IngestProgress(NotificationManager* manager, QObject* parent = nullptr);

    IngestProgressAbortDelegate* abortDelegate() const override { return delegate_; }
    void setDestination(const QFileInfo& destination) override;
    void showStatus(const QString& status) override;
    ProgressNotification* notification() const { return notification_; }

signals:
    void DestinationWasSet(QFileInfo destination_info);
    void ingestBegan();
    void ingestEnded();

public slots:
    void fatalError(QString msg);
    void statusChanged(QString status);
    void setAutoClose(bool autoClose);
    void update(double d);
    void on_cancelButton_clicked();

private:
    void createNotification();
    void resetAbort();

    NotificationManager* manager_;
    QPointer<ProgressNotification> notification_;
    IngestProgressAbortDelegate* delegate_;
};
