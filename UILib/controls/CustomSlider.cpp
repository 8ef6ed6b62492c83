#include "CustomSlider.h"

#include "ProxyStyle.h"

#include <QMouseEvent>
#include <QPainter>
#include <QStyleOptionSlider>

#include <cmath>

CustomSlider::CustomSlider(QWidget* parent) : QSlider(parent)
{
    init();
}

CustomSlider::CustomSlider(Qt::Orientation orientation, QWidget* parent) : QSlider(orientation, parent)
{
    init();
}

void CustomSlider::init()
{
    setStyle(ProxyStyle::shared());
    setFocusPolicy(Qt::NoFocus);
    // Moves without a button tell the control that the pointer is not at rest.
    setMouseTracking(true);
    setTickPosition(QSlider::TicksAbove);
    setSizePolicy(QSizePolicy::MinimumExpanding, QSizePolicy::Maximum);
}

void CustomSlider::setCentred(bool centred)
{
    if (centred_ == centred)
        return;
    centred_ = centred;
    update();
}

QSize CustomSlider::sizeHint() const
{
    QSize size = QSlider::sizeHint();
    size.setWidth(40);
    return size;
}

void CustomSlider::enterEvent(QEvent* event)
{
    QSlider::enterEvent(event);
    emit entered();
}

void CustomSlider::leaveEvent(QEvent* event)
{
    QSlider::leaveEvent(event);
    emit left();
}

void CustomSlider::mousePressEvent(QMouseEvent* event)
{
    QStyleOptionSlider option;
    initStyleOption(&option);
    const QRect groove = style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderGroove, this);
    const QRect handle = style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderHandle, this);
    const bool horizontal = orientation() == Qt::Horizontal;
    const double along = horizontal ? event->localPos().x() : event->localPos().y();
    const int handleStart = horizontal ? handle.left() : handle.top();
    const int handleLength = horizontal ? handle.width() : handle.height();
    // Pointer positions are fractions of a pixel on a scaled screen.
    const bool onHandle = along >= handleStart && along < handleStart + handleLength;
    if (event->button() != Qt::LeftButton) {
        // The style moves the handle to a click of any button; one on the
        // handle itself leaves it where it is.
        if (onHandle)
            event->accept();
        else
            QSlider::mousePressEvent(event);
        return;
    }
    emit mouseWentDown(event);
    if (!onHandle) {
        const int half = (handleLength + 1) / 2;
        const int start = (horizontal ? groove.left() : groove.top()) + half;
        const int end = (horizontal ? groove.right() : groove.bottom()) - half;
        setValue(QStyle::sliderValueFromPosition(minimum(), maximum(), int(std::lround(along)) - start, end - start,
                                                 option.upsideDown));
    }
    event->accept();
    // QSlider's own press would move the handle again, under its own idea
    // of where the pointer is on it: the drag is the slider's own, by the
    // pointer's travel from where the handle stands.
    setSliderDown(true);
    fineDrag_.press(event, true);
}

void CustomSlider::mouseReleaseEvent(QMouseEvent* event)
{
    if (!(event->buttons() & Qt::LeftButton)) {
        fineDrag_.release();
        if (event->button() == Qt::LeftButton && isSliderDown())
            setSliderDown(false);
        emit mouseWasReleased(event);
        emit AddUndoStep(QVariant());
    }
    QSlider::mouseReleaseEvent(event);
}

void CustomSlider::mouseMoveEvent(QMouseEvent* event)
{
    if (event->buttons() == Qt::NoButton) {
        emit pointerMoved();
        QSlider::mouseMoveEvent(event);
        return;
    }
    const bool fine = event->modifiers() & Qt::ShiftModifier;
    if (!fine && zeroCatch_ && maximum() == -minimum() && (event->buttons() & Qt::LeftButton)) {
        QStyleOptionSlider option;
        initStyleOption(&option);
        const QRect groove = style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderGroove, this);
        // The handle stands off the pointer by where on it the press was:
        // the catch is for the handle's centre where this move takes it.
        option.sliderPosition = int(std::lround(fineDrag_.positionFor(event)));
        const QRect handle = style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderHandle, this);
        const int middle = (groove.left() + groove.right()) / 2;
        if (std::abs(handle.center().x() - middle) <= 4) {
            // The drag's own position follows the pointer meanwhile, so
            // that the handle leaves the catch as far on either side.
            fineDrag_.follow(event);
            setValue(0);
            event->accept();
            return;
        }
    }
    if (fineDrag_.move(event)) {
        event->accept();
        return;
    }
    QSlider::mouseMoveEvent(event);
}

void CustomSlider::mouseDoubleClickEvent(QMouseEvent*)
{
    emit doubleClicked();
}

void CustomSlider::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    QStyleOptionSlider option;
    initStyleOption(&option);
    option.subControls = QStyle::SC_SliderGroove;
    style()->drawComplexControl(QStyle::CC_Slider, &option, &painter, this);
    if (centred_) {
        const double x = width() / 2 + (width() % 2 == 0 ? 0.5 : 0.0);
        painter.setPen(QPen(Qt::black, 1.0));
        painter.drawLine(QPointF(x, 3), QPointF(x, height() / 2 - 5));
    }
    option.subControls = QStyle::SC_SliderHandle;
    style()->drawComplexControl(QStyle::CC_Slider, &option, &painter, this);
}

void CustomSlider::wheelEvent(QWheelEvent* event)
{
    event->ignore();
}
