#include "AutoScrollDetector.h"

#include <QTimer>

namespace {
constexpr int kEdge = 20;
constexpr int kWaitMs = 1000;
constexpr int kRepeatMs = 250;
} // namespace

AutoScrollDetector::AutoScrollDetector(QObject* parent)
    : QObject(parent), waitTimer_(new QTimer(this)), repeatTimer_(new QTimer(this))
{
    waitTimer_->setSingleShot(true);
    waitTimer_->setInterval(kWaitMs);
    repeatTimer_->setInterval(kRepeatMs);
    connect(repeatTimer_, &QTimer::timeout, this, &AutoScrollDetector::tick);
}

void AutoScrollDetector::onDragMove(const QRect& viewport, const QPoint& position)
{
    const bool nearTop = position.y() - viewport.top() < kEdge;
    const bool nearBottom = viewport.bottom() - position.y() < kEdge;
    if (!nearTop && !nearBottom) {
        stop();
        return;
    }
    up_ = nearTop;
    if (scrolling_)
        return;
    scrolling_ = true;
    waitTimer_->start();
    repeatTimer_->start();
}

void AutoScrollDetector::stop()
{
    if (!scrolling_)
        return;
    scrolling_ = false;
    waitTimer_->stop();
    repeatTimer_->stop();
}

void AutoScrollDetector::tick()
{
    if (waitTimer_->isActive())
        return;
    if (up_)
        emit scrollUp();
    else
        emit scrollDown();
}
