/*
 * Paints a captioned slider and turns mouse input into values. A press moves the handle to the
 * pointer before the base class starts its drag; during the drag fineDrag has first say on each
 * move, then the snap to 0, then the base class.
 */
#include "CustomSlider.h"

#include <QMouseEvent>
#include <QPainter>
#include <QStyleOptionSlider>

namespace amplon {

CustomSlider::CustomSlider(Qt::Orientation orientation, QWidget* parent) : QSlider(orientation, parent) {}

QSize CustomSlider::sizeHint() const
{
    QSize size = QSlider::sizeHint();
    // Room for the caption line above the groove.
    size.setHeight(size.height() + fontMetrics().height() + 9);
    return size;
}

void CustomSlider::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.drawText(rect(), Qt::AlignLeft | Qt::AlignTop, caption);
    QStyleOptionSlider option;
    initStyleOption(&option);
    // Groove, centre line and handle are drawn in this order so that the handle covers the line.
    option.subControls = QStyle::SC_SliderGroove;
    style()->drawComplexControl(QStyle::CC_Slider, &option, &painter, this);
    if (symmetric())
    {
        painter.save();
        painter.setPen(Qt::black);
        painter.drawLine(width() / 2, 12, width() / 2, (height() - 10) / 4 + 9);
        painter.restore();
    }
    option.subControls = QStyle::SC_SliderHandle;
    style()->drawComplexControl(QStyle::CC_Slider, &option, &painter, this);
}

void CustomSlider::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
    {
        QStyleOptionSlider option;
        initStyleOption(&option);
        QRect const groove = style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderGroove, this);
        QRect const handle = style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderHandle, this);
        bool const horizontal = orientation() == Qt::Horizontal;
        int const half = (horizontal ? handle.width() : handle.height()) / 2;
        // The handle's centre travels between half a handle from either end. With a groove from 0
        // to 199 and a handle 10 wide, start is 5 and span 189; on a range of 0 to 100, a click at
        // 99 gives 50.
        int const start = (horizontal ? groove.left() : groove.top()) + half;
        int const span = ((horizontal ? groove.right() : groove.bottom()) - half) - start;
        int const at = horizontal ? event->pos().x() : event->pos().y();
        setValue(QStyle::sliderValueFromPosition(minimum(), maximum(), at - start, span, option.upsideDown));
        event->accept();
    }
    // The handle is now under the pointer, so the base class takes the press as a grab and not as
    // a page step.
    QSlider::mousePressEvent(event);
    if (event->button() == Qt::LeftButton)
        fineDrag.press(event);
}

void CustomSlider::mouseMoveEvent(QMouseEvent* event)
{
    if (fineDrag.move(event))
    {
        event->accept();
        return;
    }
    if (symmetric() && (event->buttons() & Qt::LeftButton))
    {
        QStyleOptionSlider option;
        initStyleOption(&option);
        QRect const groove = style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderGroove, this);
        int const centre = (groove.left() + groove.right()) / 2;
        // With a groove from 0 to 199 the centre is 99, and x from 95 to 103 gives 0.
        if (std::abs(event->pos().x() - centre) <= 4)
        {
            setValue(0);
            event->accept();
            return;
        }
    }
    QSlider::mouseMoveEvent(event);
}

void CustomSlider::mouseReleaseEvent(QMouseEvent* event)
{
    // On a release, buttons() holds the buttons still down, without the one let go.
    if (!(event->buttons() & Qt::LeftButton))
    {
        fineDrag.release();
        emit AddUndoStep();
    }
    QSlider::mouseReleaseEvent(event);
}

void CustomSlider::mouseDoubleClickEvent(QMouseEvent*)
{
    // setValue() keeps to the range: a slider from 10 to 100 goes to 10.
    setValue(0);
}

void CustomSlider::wheelEvent(QWheelEvent* event)
{
    event->ignore();
}

} // namespace amplon
