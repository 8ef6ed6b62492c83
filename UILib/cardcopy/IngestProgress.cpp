/*
 * Turns progress reports into the state of one notification, created on demand by showStatus or by
 * progress below 1. update drives the life cycle: smaller values are dropped, values below 1 move
 * the bar, and 1 or more finishes the notification, lets go of it and resets the abort flag.
 * Without a manager or a notification the calls show nothing.
 */
#include "IngestProgress.h"

#include "IngestProgressAbortDelegate.h"
#include "NotificationManager.h"
#include "ProgressNotification.h"

IngestProgress::IngestProgress(NotificationManager* manager, QObject* parent)
    : QObject(parent)
    , manager_(manager)
    , delegate_(new IngestProgressAbortDelegate(this))
{
    connect(delegate_, &IngestProgressAbortDelegate::updateRequested, this, &IngestProgress::update,
            Qt::QueuedConnection);
    connect(delegate_, &IngestProgressAbortDelegate::fatalErrorRequested, this, &IngestProgress::fatalError,
            Qt::QueuedConnection);
    connect(delegate_, &IngestProgressAbortDelegate::statusChangedRequested, this, &IngestProgress::statusChanged,
            Qt::QueuedConnection);
    connect(delegate_, &IngestProgressAbortDelegate::setAutoCloseRequested, this, &IngestProgress::setAutoClose,
            Qt::QueuedConnection);
    resetAbort();
}

void IngestProgress::resetAbort()
{
    delegate_->SetAbortRequested(false);
}

void IngestProgress::setDestination(const QFileInfo& destination)
{
    emit DestinationWasSet(destination);
}

void IngestProgress::createNotification()
{
    if (!manager_)
        return;
    notification_ = manager_->createProgressNotification();
    if (!notification_)
        return;
    connect(notification_, &ProgressNotification::cancelRequested, this, &IngestProgress::on_cancelButton_clicked);
    emit ingestBegan();
}

void IngestProgress::showStatus(const QString& status)
{
    if (!notification_)
        createNotification();
    if (notification_)
        notification_->updateStatusMessage(status);
}

void IngestProgress::update(double d)
{
    // Equal values pass: after 0.4, a late 0.3 is dropped and another 0.4 is accepted.
    if (notification_ && notification_->progress() > d)
        return;
    if (d < 1.0) {
        if (!notification_)
            createNotification();
        if (notification_)
            notification_->updateProgress(d, true);
        return;
    }
    if (notification_) {
        // Read before resetAbort below clears it, or a cancelled copy would end without its
        // message.
        if (delegate_->AbortRequested())
            notification_->updateStatusMessage(tr("Cancelled"));
        notification_->updateProgress(1.0, true);
        // It stays on screen and closes by itself.
        notification_ = nullptr;
        emit ingestEnded();
    }
    // A flag left set would still stand when the next copy begins.
    resetAbort();
}

void IngestProgress::fatalError(QString msg)
{
    if (!notification_)
        return;
    notification_->failed();
    notification_->updateStatusMessage(msg);
}

void IngestProgress::statusChanged(QString status)
{
    if (notification_)
        notification_->updateStatusMessage(status);
}

void IngestProgress::setAutoClose(bool autoClose)
{
    if (notification_)
        notification_->setAutoClose(autoClose);
}

void IngestProgress::on_cancelButton_clicked()
{
    // Only raises the flag; the notification stays up until a progress of 1 reaches update.
    delegate_->SetAbortRequested(true);
}
