#pragma once

#include <QObject>
#include <QRect>

class QTimer;

// Scrolls a view while a drag hovers near its top or bottom edge: after a
// second of waiting, then every 250 ms, scrollUp() or scrollDown().
class AutoScrollDetector : public QObject
{
    Q_OBJECT

public:
    enum Direction { Up = 0, Down = 2 };

    explicit AutoScrollDetector(QObject* parent = nullptr);

    // Within 20 px of the area's first or last row sets the direction and
    // starts the wait unless a sequence is under way; anywhere else stops.
    void onDragMove(const QRect& area, const QPoint& position);
    void startScrolling(Direction direction);
    void stopScrolling();
    void stop() { stopScrolling(); }
    bool isScrolling() const { return active_; }
    Direction direction() const { return direction_; }

signals:
    void scrollUp();
    void scrollDown();

private:
    void onWaitingPeriodElapsed();
    void onRepeaterTimeout();

    QTimer* waitTimer_;
    QTimer* repeatTimer_;
    bool active_ = false;
    Direction direction_ = Down;
};
