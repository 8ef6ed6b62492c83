/*
 * Shows a message beside a busy icon that starts turning on construction. A repeating timer drives
 * stepBusyAnimation(), which moves the angle on one step and draws a new frame from the unturned
 * source icon.
 */
#include "BusyNotification.h"

#include "BusySpinnerFrame.h"
#include "HiDpiPixmap.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QTimer>
#include <QVBoxLayout>
#include <QVariant>

BusyNotification::BusyNotification(QWidget* parent) : QWidget(parent), timer_(new QTimer(this))
{
    if (objectName().isEmpty())
        setObjectName(QStringLiteral("BusyNotification"));
    resize(200, 100);
    auto* verticalLayout = new QVBoxLayout(this);
    verticalLayout->setObjectName(QStringLiteral("verticalLayout"));
    verticalLayout->setSpacing(0);
    verticalLayout->setContentsMargins(0, 0, 0, 0);
    auto* holder = new QWidget(this);
    holder->setObjectName(QStringLiteral("holder"));
    // Style sheets give the notice its look through this property.
    holder->setProperty("BusyNotification", true);
    auto* horizontalLayout = new QHBoxLayout(holder);
    horizontalLayout->setObjectName(QStringLiteral("horizontalLayout"));
    horizontalLayout->setSpacing(0);
    horizontalLayout->setContentsMargins(0, 0, 0, 0);
    spinner_ = new QLabel(holder);
    spinner_->setObjectName(QStringLiteral("spinner"));
    message_ = new QLabel(holder);
    message_->setObjectName(QStringLiteral("message"));
    // Text with markup characters, such as a name containing "<", is shown as it stands.
    message_->setTextFormat(Qt::PlainText);
    horizontalLayout->addWidget(spinner_);
    horizontalLayout->addWidget(message_);
    verticalLayout->addWidget(holder);

    source_ = loadHiDpiPixmap(QStringLiteral("res:activity.png"));
    // Fixed to the icon's logical size, so the message does not shift as the frames change.
    spinner_->setFixedSize(busySpinnerLogicalSize(source_));
    spinner_->setPixmap(source_);
    // Twelve steps of 40 ms make a full turn in about half a second.
    timer_->setInterval(40);
    connect(timer_, &QTimer::timeout, this, &BusyNotification::stepBusyAnimation);
    timer_->start();
}

void BusyNotification::setMessage(const QString& message)
{
    message_->setText(message);
}

QString BusyNotification::message() const
{
    return message_->text();
}

void BusyNotification::stepBusyAnimation()
{
    // Turning source_ each time, not the last frame, keeps smoothing losses from adding up.
    angle_ = nextBusySpinnerAngle(angle_);
    spinner_->setPixmap(rotatedBusySpinnerFrame(source_, angle_));
}
