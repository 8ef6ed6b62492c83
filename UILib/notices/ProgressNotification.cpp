/*
 * Shows an operation's state and turns it into signals for the notification around it. Reports
 * come in through the update slots, and completion, cancellation and failure all end in finish(),
 * which takes effect once. The Cancel button only records and announces the wish; the widget
 * counts as running until the operation reports an end. Closing and auto-close are requested by
 * the signals close() and toggleAutoClose(), which the creator connects to the Notification.
 */
#include "ProgressNotification.h"

#include "Notification.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QTextEdit>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

ProgressNotification::ProgressNotification(QWidget* parent)
    : QWidget(parent)
{
    if (objectName().isEmpty())
        setObjectName(QStringLiteral("ProgressNotification"));
    resize(397, 65);
    auto* verticalLayout = new QVBoxLayout(this);
    verticalLayout->setSpacing(0);
    verticalLayout->setContentsMargins(0, 0, 0, 0);
    auto* holder = new QWidget(this);
    holder->setObjectName(QStringLiteral("holder"));
    holder->setProperty("ProgressNotification", true);
    auto* horizontalLayout = new QHBoxLayout(holder);
    horizontalLayout->setSpacing(12);
    horizontalLayout->setContentsMargins(0, 0, 0, 0);
    auto* progressPane = new QWidget(holder);
    progressPane->setObjectName(QStringLiteral("progressPane"));
    progressPane->setMinimumSize(300, 65);
    auto* verticalLayout2 = new QVBoxLayout(progressPane);
    verticalLayout2->setSpacing(0);
    verticalLayout2->setContentsMargins(0, 0, 0, 0);
    statusMessage_ = new QLabel(progressPane);
    statusMessage_->setObjectName(QStringLiteral("statusMessage"));
    statusMessage_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    statusMessage_->setWordWrap(true);
    verticalLayout2->addWidget(statusMessage_);
    detailTextEdit_ = new QTextEdit(progressPane);
    detailTextEdit_->setObjectName(QStringLiteral("detailTextEdit"));
    detailTextEdit_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    detailTextEdit_->setReadOnly(true);
    verticalLayout2->addWidget(detailTextEdit_);
    progressBar_ = new QProgressBar(progressPane);
    progressBar_->setObjectName(QStringLiteral("progressBar"));
    progressBar_->setValue(0);
    verticalLayout2->addWidget(progressBar_);
    horizontalLayout->addWidget(progressPane);
    auto* line = new QFrame(holder);
    line->setObjectName(QStringLiteral("line"));
    line->setFrameShape(QFrame::VLine);
    line->setFrameShadow(QFrame::Sunken);
    line->setProperty("VerticalDivider", true);
    horizontalLayout->addWidget(line);
    cancelButton_ = new QToolButton(holder);
    cancelButton_->setObjectName(QStringLiteral("cancelButton"));
    // Equal minimum and maximum widths keep the layout still when the text changes from Cancel to
    // Close.
    cancelButton_->setMinimumSize(70, 0);
    cancelButton_->setMaximumSize(70, 16777215);
    cancelButton_->setText(tr("Cancel"));
    horizontalLayout->addWidget(cancelButton_);
    verticalLayout->addWidget(holder);

    detailTextEdit_->hide();
    connect(cancelButton_, &QToolButton::clicked, this, &ProgressNotification::cancelClicked);
}

double ProgressNotification::progress() const
{
    // Comparing first also covers a maximum of 0, which would otherwise be a division by zero.
    if (progressBar_->value() == progressBar_->maximum())
        return 1.0;
    return double(progressBar_->value()) / double(progressBar_->maximum());
}

void ProgressNotification::updateStatusMessage(QString statusMessage)
{
    statusMessage_->setText(statusMessage);
    statusMessage_->setVisible(!statusMessage.isEmpty());
    // The frame was sized for the first text; a longer one (a failure with
    // its cause) is shown whole.
    QWidget* frame = parentWidget();
    // The notification is not the direct parent, so the search climbs; outside of one it ends at
    // null and nothing is resized.
    while (frame && !qobject_cast<Notification*>(frame))
        frame = frame->parentWidget();
    // If the wrapped text needs 40 px and the label has 25, 15 are missing and the frame's top
    // edge rises by 15 while its bottom stays. A shorter text gives a negative number and leaves
    // the size alone.
    const int missing = statusMessage_->heightForWidth(statusMessage_->width()) - statusMessage_->height();
    // Upwards: notices are placed from the window's foot.
    if (frame && missing > 0)
        frame->setGeometry(frame->geometry().adjusted(0, -missing, 0, 0));
}

void ProgressNotification::updateExtendedStatusMessage(QString statusMessage)
{
    detailTextEdit_->setPlainText(statusMessage);
    detailTextEdit_->setVisible(!statusMessage.isEmpty());
}

void ProgressNotification::setAutoClose(bool)
{
    emit toggleAutoClose();
}

void ProgressNotification::updateProgress(double progress, bool autoClose)
{
    // NaN passes through clamp() unchanged, and converting it to int is undefined.
    if (!std::isfinite(progress))
        return;
    // The conversion cuts off the fraction: with a maximum of 100, 0.456 becomes 45 and 0.999
    // becomes 99.
    const int value = int(progressBar_->maximum() * std::clamp(progress, 0.0, 1.0));
    if (value != progressBar_->value())
        progressBar_->setValue(value);
    // Sums of fractions seldom reach 1.0 exactly: the last part counts.
    if (progress >= 1.0 - 1e-9)
        finish(autoClose);
}

void ProgressNotification::cancelClicked()
{
    // The flag is set before the signal, so a receiver that asks isCancelRequested() already gets
    // true. Being atomic, it can also be polled from a working thread.
    cancelRequested_.exchange(1);
    emit cancelRequested();
}

void ProgressNotification::cancelled()
{
    // finish() fills the bar, which would look like success, so it is hidden first.
    progressBar_->hide();
    finish(true);
}

void ProgressNotification::failed()
{
    progressBar_->hide();
    // Without auto-close the failure message stays until the user closes it.
    finish(false);
}

void ProgressNotification::finish(bool autoClose)
{
    // toggleAutoClose() flips the state, so a second pass, say after progress 1.0 is reported
    // twice, would switch the fade off again.
    if (!running_)
        return;
    running_ = false;
    disconnect(cancelButton_, &QToolButton::clicked, this, &ProgressNotification::cancelClicked);
    cancelButton_->setText(tr("Close"));
    // The same button now emits close(), so it must no longer reach cancelClicked().
    connect(cancelButton_, &QToolButton::clicked, this, &ProgressNotification::close);
    progressBar_->setValue(progressBar_->maximum());
    if (autoClose)
        emit toggleAutoClose();
    // After the end isCancelRequested() answers false again, even for a cancelled operation.
    cancelRequested_.exchange(0);
}
