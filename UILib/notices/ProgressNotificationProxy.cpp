/*
 * Links a file operation to a progress notice when either may disappear first. followOperation()
 * wires both directions: the cancel click goes straight to the operation, while its reports are
 * queued to the proxy, which forwards them as long as its QPointer is set. The forwarding slots
 * touch widgets, so they must run in the GUI thread.
 */
#include "ProgressNotificationProxy.h"

#include "FileOp.h"
#include "NotificationManager.h"
#include "ProgressNotification.h"

ProgressNotificationProxy::ProgressNotificationProxy(ProgressNotification* notification, QObject* parent)
    : QObject(parent)
    , notification_(notification)
{
}

bool ProgressNotificationProxy::isCancelRequested() const
{
    // A notice that is gone counts as a cancel request for whoever polls this.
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

bool ProgressNotificationProxy::followOperation(NotificationManager* manager, FileOp* operation)
{
    if (!manager || !operation)
        return false;
    ProgressNotification* notification = manager->createProgressNotification();
    if (!notification)
        return false;
    // Direct, so cancel() runs in the thread of the click and does not wait for the operation's
    // own event loop.
    connect(notification, &ProgressNotification::cancelRequested, operation, [operation] { operation->cancel(); },
            Qt::DirectConnection);
    // The proxy has no parent; the operation's destruction is what ends it.
    auto* proxy = new ProgressNotificationProxy(notification);
    // Asked for at once, from whichever thread deletes the operation: a
    // queued call would be dropped, and the proxy kept, when the operation
    // goes as the event loop ends.
    connect(operation, &QObject::destroyed, proxy, &QObject::deleteLater, Qt::DirectConnection);
    // Queued calls run in the proxy's thread, whichever thread the operation emits from.
    connect(operation, &FileOp::progress, proxy, &ProgressNotificationProxy::updateProgress, Qt::QueuedConnection);
    connect(operation, &FileOp::statusChanged, proxy, &ProgressNotificationProxy::updateStatusMessage,
            Qt::QueuedConnection);
    connect(operation, &FileOp::failed, proxy, &ProgressNotificationProxy::failed, Qt::QueuedConnection);
    connect(operation, &FileOp::canceled, proxy, &ProgressNotificationProxy::cancelled, Qt::QueuedConnection);
    return true;
}
