/*
 * Runs the notice's life from one property animation: autoCloseStep climbs from 0 to 100,
 * setAutoCloseStep() turns it into window opacity, and the animation's finished signal leads
 * through close() and hide() to hideEvent(), which emits closed(). The show, enter and leave
 * handlers start, hold or restart that animation. autoClose_ and animation_ belong together, so
 * setAutoClose() changes both.
 */
#include "Notification.h"

#include "WindowFading.h"

#include <QCursor>
#include <QMouseEvent>
#include <QPropertyAnimation>
#include <QVBoxLayout>

Notification::Notification(QWidget* parent)
    : QWidget(parent, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowDoesNotAcceptFocus)
{
    setAttribute(Qt::WA_MacAlwaysShowToolWindow);
    auto* outer = new QVBoxLayout(this);
    outer->setSpacing(0);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* frame = new QWidget(this);
    frame->setProperty("Notification", true);
    frame->setMinimumSize(16, 16);
    innerLayout_ = new QVBoxLayout(frame);
    innerLayout_->setSpacing(0);
    innerLayout_->setContentsMargins(8, 8, 8, 8);
    outer->addWidget(frame);
}

Notification::~Notification()
{
    if (animation_)
        animation_->disconnect(this);
    delete animation_;
}

// The layout reparents the widget to the inner frame, so the Notification becomes its grandparent,
// not its parent.
void Notification::setWidget(QWidget* widget)
{
    content_ = widget;
    if (widget)
        innerLayout_->addWidget(widget);
}

void Notification::setAutoClose(bool on, int durationMs)
{
    // Asking for the current state changes nothing: a running animation keeps the duration it was
    // given.
    if (on == autoClose_)
        return;
    autoClose_ = on;
    if (on) {
        fades_ = WindowFading::isAvailable();
        animation_ = new QPropertyAnimation(this, "autoCloseStep", this);
        connect(animation_, &QPropertyAnimation::finished, this, &Notification::close);
        animation_->setDuration(durationMs);
        animation_->setStartValue(0);
        animation_->setEndValue(100);
        // A notice that is still hidden gets its start from showEvent(), one under the cursor from
        // leaveEvent().
        if (isVisible() && !cursorInside())
            animation_->start();
    } else {
        autoCloseStep_ = 0;
        setWindowOpacity(1.0);
        delete animation_;
        animation_ = nullptr;
    }
}

void Notification::close()
{
    hide();
}

void Notification::toggleAutoClose()
{
    setAutoClose(!autoClose_, 2000);
}

void Notification::setAutoCloseStep(int autoCloseStep)
{
    // Step 80 is still opaque, 81 gives 19 / 20 = 0.95, 90 gives 0.5 and 100 gives 0.
    autoCloseStep_ = autoCloseStep;
    // Without a compositing manager the window stays opaque and disappears
    // when the step reaches 100.
    if (fades_)
        setWindowOpacity(autoCloseStep < 81 ? 1.0 : (100 - autoCloseStep) / 20.0);
}

bool Notification::cursorInside() const
{
    return rect().contains(mapFromGlobal(QCursor::pos()));
}

void Notification::restartFade()
{
    if (autoClose_ && animation_) {
        // start() does nothing on a running animation, so stop() comes first; the new run begins
        // at step 0, opaque again.
        animation_->stop();
        animation_->start();
    }
}

void Notification::holdFade()
{
    if (autoClose_ && animation_) {
        // Stopping before the end emits no finished signal, so the notice stays open.
        animation_->stop();
        setAutoCloseStep(0);
    }
}

void Notification::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (autoClose_ && animation_ && !cursorInside())
        animation_->start();
}

void Notification::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    emit closed();
}

void Notification::enterEvent(QEvent* event)
{
    QWidget::enterEvent(event);
    holdFade();
}

void Notification::leaveEvent(QEvent* event)
{
    QWidget::leaveEvent(event);
    restartFade();
}

void Notification::mousePressEvent(QMouseEvent* event)
{
    raise();
    if (event->button() == Qt::LeftButton) {
        // With the frame at (100, 50) and a press at (130, 60) the offset is (30, 10); a cursor at
        // (150, 90) then moves the frame to (120, 80).
        dragOffset_ = event->globalPos() - frameGeometry().topLeft();
        event->accept();
    }
}

void Notification::mouseMoveEvent(QMouseEvent* event)
{
    if ((event->buttons() & Qt::LeftButton) && !dragOffset_.isNull()) {
        move(event->globalPos() - dragOffset_);
        event->accept();
    }
}

void Notification::mouseReleaseEvent(QMouseEvent* event)
{
    QWidget::mouseReleaseEvent(event);
    dragOffset_ = QPoint();
}
