#pragma once

#include "FineSliderDrag.h"

#include <QSlider>
#include <QVariant>

// The slider of the slider controls, also used bare by panels: a press on
// the track moves the handle straight to the pointer, one on the handle
// leaves it where it is, and a drag moves it by the pointer's travel from
// where it stood. The wheel goes to the widget around it, a double-click is
// reported, and with `centred` a mark shows the middle. With `zeroCatch` on a range symmetric about 0, dragging close
// to the middle snaps to 0. Dragged with Shift held, the handle moves at a
// tenth of the pointer's speed.
class CustomSlider : public QSlider
{
    Q_OBJECT

public:
    explicit CustomSlider(QWidget* parent = nullptr);
    CustomSlider(Qt::Orientation orientation, QWidget* parent = nullptr);

    bool zeroCatch() const { return zeroCatch_; }
    void setZeroCatch(bool zeroCatch) { zeroCatch_ = zeroCatch; }
    bool centred() const { return centred_; }
    void setCentred(bool centred);

    QSize sizeHint() const override;

signals:
    void AddUndoStep(QVariant description);
    void mouseWasReleased(QMouseEvent* event);
    void mouseWentDown(QMouseEvent* event);
    void doubleClicked();
    void entered();
    void left();
    // The pointer moved over the slider with no button held.
    void pointerMoved();

protected:
    void enterEvent(QEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

private:
    void init();

    bool zeroCatch_ = false;
    bool centred_ = false;
    FineSliderDrag fineDrag_ { this };
};
