/*
 * Forwards progress reports to a notification held in a QPointer, which turns null when the
 * notification is deleted; hence the test before each call.
 */
#include "ProgressNotificationProxy.h"

#include "ProgressNotification.h"

ProgressNotificationProxy::ProgressNotificationProxy(ProgressNotification* notification, QObject* parent)
    : QObject(parent)
    , notification_(notification)
{
}

bool ProgressNotificationProxy::isCancelRequested() const
{
    // A deleted notification reads as a cancel, so an operation polling this can stop.
    return !notification_ || notification_->isCancelRequested();
}

void ProgressNotificationProxy::updateStatusMessage(QString statusMessage)
{
    if (notification_)
        notification_->updateStatusMessage(statusMessage);
}

void ProgressNotificationProxy::updateProgress(double progress)
{
    if (notification_)
        notification_->updateProgress(progress, true);
}

void ProgressNotificationProxy::cancelled()
{
    if (notification_)
        notification_->cancelled();
}

void ProgressNotificationProxy::failed()
{
    if (notification_)
        notification_->failed();
}
