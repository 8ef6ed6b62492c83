#include "BusyNotification.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QTimer>
#include <QVariant>

#include <cmath>

namespace {
constexpr int kFrames = 12;
constexpr int kIndicatorSize = 16;
constexpr int kStepMs = 40;
} // namespace

BusyNotification::BusyNotification(QWidget* parent)
    : QWidget(parent), indicator_(new QLabel(this)), label_(new QLabel(this)), timer_(new QTimer(this))
{
    setObjectName(QStringLiteral("BusyNotification"));
    setProperty("BusyNotification", true);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    indicator_->setObjectName(QStringLiteral("busyIndicator"));
    indicator_->setFixedSize(kIndicatorSize, kIndicatorSize);
    label_->setObjectName(QStringLiteral("busyText"));
    label_->setTextFormat(Qt::PlainText);
    layout->addWidget(indicator_);
    layout->addWidget(label_);
    timer_->setInterval(kStepMs);
    connect(timer_, &QTimer::timeout, this, &BusyNotification::step);
    timer_->start();
    step();
}

void BusyNotification::setText(const QString& text)
{
    label_->setText(text);
}

QString BusyNotification::text() const
{
    return label_->text();
}

void BusyNotification::step()
{
    // Twelve spokes, the brightest one turning.
    QPixmap pixmap(kIndicatorSize, kIndicatorSize);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.translate(kIndicatorSize / 2.0, kIndicatorSize / 2.0);
    for (int spoke = 0; spoke < kFrames; ++spoke) {
        const int age = (frame_ - spoke + kFrames) % kFrames;
        painter.setPen(QPen(QColor(216, 216, 216, 255 - age * 18), 1.6, Qt::SolidLine, Qt::RoundCap));
        const double angle = spoke * 2.0 * M_PI / kFrames;
        painter.drawLine(QPointF(3.5 * std::cos(angle), 3.5 * std::sin(angle)),
                         QPointF(7.0 * std::cos(angle), 7.0 * std::sin(angle)));
    }
    painter.end();
    indicator_->setPixmap(pixmap);
    frame_ = (frame_ + 1) % kFrames;
}
