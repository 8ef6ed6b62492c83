#include "BusyWidget.h"

#include <QPainter>
#include <QTimer>

BusyWidget::BusyWidget(int delayMilliseconds, int iconHeight, QWidget* parent)
    : QWidget(parent), delay_(new QTimer(this)), spin_(new QTimer(this)), iconHeight_(iconHeight)
{
    delay_->setSingleShot(true);
    delay_->setInterval(delayMilliseconds);
    connect(delay_, &QTimer::timeout, this, [this] {
        show();
        spin_->start();
    });
    spin_->setInterval(80);
    connect(spin_, &QTimer::timeout, this, [this] {
        step_ = (step_ + 1) % 12;
        update();
    });
    setFixedSize(iconHeight, iconHeight);
    hide();
}

void BusyWidget::start()
{
    active_ = true;
    delay_->start();
}

void BusyWidget::stop()
{
    active_ = false;
    delay_->stop();
    spin_->stop();
    hide();
}

QSize BusyWidget::sizeHint() const
{
    return QSize(iconHeight_, iconHeight_);
}

void BusyWidget::paintEvent(QPaintEvent*)
{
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
