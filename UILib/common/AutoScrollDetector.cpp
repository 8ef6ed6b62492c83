/*
 * Turns drag positions into timed scroll signals. onDragMove starts or stops a sequence by the
 * distance from the edges; a single-shot wait timer then hands over to a repeating one, whose
 * timeouts emit scrollUp or scrollDown by the latest direction.
 */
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
    connect(waitTimer_, &QTimer::timeout, this, &AutoScrollDetector::onWaitingPeriodElapsed);
    connect(repeatTimer_, &QTimer::timeout, this, &AutoScrollDetector::onRepeaterTimeout);
}

void AutoScrollDetector::onDragMove(const QRect& area, const QPoint& position)
{
    const int y = position.y();
    // With rows 0 to 99, y up to 20 scrolls up and y from 79 scrolls down; where the bands overlap
    // in a low area, up wins.
    if (y <= area.top() + kEdge)
        startScrolling(Up);
    else if (y >= area.bottom() - kEdge)
        startScrolling(Down);
    else
        stopScrolling();
}

void AutoScrollDetector::startScrolling(Direction direction)
{
    // A sequence under way keeps its pace and takes the new direction.
    direction_ = direction;
    if (active_)
        return;
    if (!waitTimer_->isActive() && !repeatTimer_->isActive())
        waitTimer_->start();
    active_ = true;
}

void AutoScrollDetector::stopScrolling()
{
    if (!active_)
        return;
    active_ = false;
    repeatTimer_->stop();
    waitTimer_->stop();
}

void AutoScrollDetector::onWaitingPeriodElapsed()
{
    // The repeat timer runs its own interval first, so the first signal comes about 1250 ms after
    // the start.
    repeatTimer_->start();
}

void AutoScrollDetector::onRepeaterTimeout()
{
    if (direction_ == Up)
        emit scrollUp();
    else
        emit scrollDown();
}
