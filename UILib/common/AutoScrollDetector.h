#pragma once

#include <QObject>
#include <QRect>

class QTimer;

// Scrolls a view while a drag hovers near its top or bottom edge: after a
// second of waiting, scrollUp() or scrollDown() every 250 ms.
class AutoScrollDetector : public QObject
{
    Q_OBJECT

public:
    explicit AutoScrollDetector(QObject* parent = nullptr);

    // Within 20 px of the viewport's top or bottom edge sets the direction and
    // starts the wait unless scrolling is on; anywhere else stops.
    void onDragMove(const QRect& viewport, const QPoint& position);
    void stop();
    bool isScrolling() const { return scrolling_; }

signals:
    void scrollUp();
    void scrollDown();

private:
    void tick();

    QTimer* waitTimer_;
    QTimer* repeatTimer_;
    bool scrolling_ = false;
    bool up_ = false;
};
