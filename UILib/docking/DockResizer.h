#pragma once

#include "DockTypes.h"

#include <QLabel>
#include <QPoint>

// The grip on a dock's inner edge: a drag reports its distance from the
// press (positive to the right or downwards).
class DockResizer : public QLabel
{
    Q_OBJECT

public:
    static constexpr int kThickness = 9;

    DockResizer(DockSide side, QWidget* parent = nullptr);

    DockSide dockSide() const { return side_; }

signals:
    void beginResize();
    void deltaChanged(int delta);
    void endResize();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;

private:
    DockSide side_;
    // (0, 0): no drag.
    QPoint pressPosition_;
    int lastDelta_ = 0;
};
