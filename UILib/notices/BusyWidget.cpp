#include "BusyWidget.h"

#include <QPainter>
#include <QTimer>

BusyWidget::BusyWidget(int delayMilliseconds, int iconHeight, QWidget* parent)
    : QWidget(parent), delay_(new QTimer(this)), spin_(new QTimer(this)), iconHeight_(iconHeight)
{
    delay_->setSingleShot(true);
    delay_->setInterval(delayMilliseconds);
    connect(delay_, &QTimer::timeout, this, [this] {
        spin_->start();
        update();
    });
    // A turn of twelve steps in about half a second.
    spin_->setInterval(40);
    connect(spin_, &QTimer::timeout, this, [this] {
        step_ = (step_ + 1) % 12;
        update();
    });
    setFixedSize(iconHeight, iconHeight);
}

bool BusyWidget::isActive() const
{
    return delay_->isActive() || spin_->isActive();
}

bool BusyWidget::isSpinning() const
{
    return spin_->isActive();
}

int BusyWidget::initialDelay() const
{
    return delay_->interval();
}

void BusyWidget::setInitialDelay(int milliseconds)
{
    delay_->setInterval(milliseconds);
}

void BusyWidget::start()
{
    // A caller may start it on every piece of work: the wait counts from
    // the first, and a running spin keeps its angle.
    if (isActive())
        return;
    delay_->start();
}

void BusyWidget::stop()
{
    delay_->stop();
    spin_->stop();
    step_ = 0;
    update();
}

QSize BusyWidget::sizeHint() const
{
    return QSize(iconHeight_, iconHeight_);
}

void BusyWidget::paintEvent(QPaintEvent*)
{
    if (!spin_->isActive())
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.translate(width() / 2.0, height() / 2.0);
    const double radius = iconHeight_ / 2.0 - 2.0;
    for (int i = 0; i < 12; ++i) {
        QColor colour(Qt::white);
        colour.setAlphaF(((i - step_ + 12) % 12 + 1) / 12.0);
        painter.setPen(QPen(colour, 2.0, Qt::SolidLine, Qt::RoundCap));
        painter.drawLine(QPointF(0, -radius / 2), QPointF(0, -radius));
        painter.rotate(30.0);
    }
}
