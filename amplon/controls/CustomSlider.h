#pragma once

#include <QSlider>

#include "FineSliderDrag.h"

namespace amplon {

// A slider that carries its caption above the groove, jumps to a click,
// snaps to 0 near the centre of a range symmetric about 0 (where it draws
// a centre line), goes to 0 on a double click, leaves the wheel to the
// pane around it, and asks for an undo step when released. Dragged with
// Shift held, the handle moves at a tenth of the pointer's speed.
class CustomSlider : public QSlider
{
    Q_OBJECT

public:
    explicit CustomSlider(Qt::Orientation orientation, QWidget* parent = nullptr);

    QSize sizeHint() const override;
    QString caption;

signals:
    void AddUndoStep();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

private:
    bool symmetric() const { return minimum() == -maximum(); }

    FineSliderDrag fineDrag{this};
};

} // namespace amplon
