/*
 * Shows a spinning icon only for work that outlasts a delay. start() runs the single-shot delay_,
 * whose timeout puts up the still icon and starts spin_, which then steps the angle; stop() ends
 * either stage and blanks the label.
 */
#include "BusyWidget.h"

#include "BusySpinnerFrame.h"
#include "HiDpiPixmap.h"

#include <QTimer>

namespace {
const QString kIcon = QStringLiteral("res:activity.png");
}

BusyWidget::BusyWidget(QWidget* parent)
    : QLabel(parent), source_(loadHiDpiPixmap(kIcon)), delay_(new QTimer(this)), spin_(new QTimer(this))
{
    setFixedSize(busySpinnerLogicalSize(source_));
    // A smaller icon turns in the middle of the space.
    setAlignment(Qt::AlignCenter);
    delay_->setSingleShot(true);
    delay_->setInterval(1000);
    connect(delay_, &QTimer::timeout, this, [this] {
        setPixmap(source_);
        spin_->start();
    });
    spin_->setInterval(40);
    connect(spin_, &QTimer::timeout, this, &BusyWidget::stepAnimation);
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
    // Both timers stop, so work that ends within the delay never shows the icon.
    spin_->stop();
    delay_->stop();
    clear();
    angle_ = 0;
    frames_.clear();
}

void BusyWidget::setActive(bool active)
{
    if (active)
        start();
    else if (isActive())
        stop();
}

void BusyWidget::setIconHeight(int height)
{
    // Scales a freshly loaded icon, so repeated calls do not blur it; the cached frames are of the
    // old size and must go.
    source_ = loadHiDpiPixmap(kIcon).scaledToHeight(height, Qt::SmoothTransformation);
    frames_.clear();
}

void BusyWidget::stepAnimation()
{
    angle_ = nextBusySpinnerAngle(angle_);
    // At most twelve frames gather here, one for each 30-degree step.
    auto frame = frames_.constFind(angle_);
    if (frame == frames_.constEnd())
        frame = frames_.insert(angle_, rotatedBusySpinnerFrame(source_, angle_));
    setPixmap(*frame);
}
