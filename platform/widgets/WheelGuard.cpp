#include "WheelGuard.h"

#include <QAbstractSlider>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QPointer>
#include <QScrollBar>
#include <QWheelEvent>

namespace {

QPointer<WheelGuard>& theGuard()
{
    static QPointer<WheelGuard> guard;
    return guard;
}

} // namespace

WheelGuard::WheelGuard(QObject* parent) : QObject(parent) {}

WheelGuard* WheelGuard::install()
{
    auto* application = qobject_cast<QApplication*>(QCoreApplication::instance());
    if (!application)
        return nullptr;
    if (theGuard() && theGuard()->parent() == application)
        return theGuard();
    theGuard() = new WheelGuard(application);
    application->installEventFilter(theGuard());
    return theGuard();
}

WheelGuard* WheelGuard::instance()
{
    return theGuard();
}

bool WheelGuard::isGuarded(const QObject* object)
{
    if (qobject_cast<const QComboBox*>(object) || qobject_cast<const QAbstractSpinBox*>(object))
        return true;
    return qobject_cast<const QAbstractSlider*>(object) && !qobject_cast<const QScrollBar*>(object);
}

bool WheelGuard::hasFocusWithin(const QWidget* widget)
{
    if (!widget)
        return false;
    const QWidget* focus = QApplication::focusWidget();
    return widget->hasFocus() || (focus && widget->isAncestorOf(focus));
}

bool WheelGuard::continuesScroll()
{
    return theGuard() && theGuard()->inTurn_ && theGuard()->continuesScroll_;
}

bool WheelGuard::mayTake(const QWidget* control)
{
    return !continuesScroll() && hasFocusWithin(control);
}

void WheelGuard::noteTaken()
{
    WheelGuard* guard = theGuard();
    if (guard && guard->inTurn_) {
        guard->takenByControl_ = true;
        guard->controlAllowed_ = false;
    }
}

quint64 WheelGuard::turnCount()
{
    return theGuard() ? theGuard()->turns_ : 0;
}

bool WheelGuard::scrolledBefore(quint64 turn)
{
    return theGuard() && theGuard()->lastScrollTurn_ > turn;
}

bool WheelGuard::scrolledSince(quint64 turn)
{
    WheelGuard* guard = theGuard();
    if (!guard)
        return false;
    return guard->lastScrollTurn_ > turn || (guard->turns_ > turn && !guard->takenByControl_);
}

void WheelGuard::beginTurn(const QWheelEvent* event)
{
    const bool previousScrolled = turns_ > 0 && !takenByControl_;
    if (previousScrolled)
        lastScrollTurn_ = turns_;
    const QPointF at = event->globalPosition();
    const bool soon = sinceLastTurn_.isValid() && sinceLastTurn_.elapsed() < RestMilliseconds;
    const bool still = (at - lastTurnPosition_).manhattanLength() <= PointerSlack;
    continuesScroll_ = previousScrolled && soon && still;
    ++turns_;
    sinceLastTurn_.restart();
    lastTurnPosition_ = at;
    turnTimestamp_ = event->timestamp();
    takenByControl_ = false;
    controlAllowed_ = false;
}

bool WheelGuard::isStepOfTurn(const QWheelEvent* event) const
{
    return turns_ > 0 && event->timestamp() == turnTimestamp_ && event->globalPosition() == lastTurnPosition_;
}

bool WheelGuard::filterWheel(QObject* watched, QWheelEvent* event)
{
    // The window system hands a turn to the window, which hands it to the
    // widget under the pointer, which passes it on to its parents while
    // they ignore it: the first two steps are the spontaneous ones, and the
    // copies passed on keep the turn's time and place.
    if (watched->isWindowType()) {
        if (event->spontaneous()) {
            beginTurn(event);
            windowTurnPending_ = true;
        }
        return false;
    }
    if (!watched->isWidgetType())
        return false;
    if (event->spontaneous()) {
        if (!windowTurnPending_)
            beginTurn(event);
        windowTurnPending_ = false;
        inTurn_ = true;
    } else {
        // Otherwise a wheel event the program made itself.
        inTurn_ = isStepOfTurn(event);
        if (inTurn_ && controlAllowed_) {
            // The control let the turn go on to its parent.
            takenByControl_ = false;
            controlAllowed_ = false;
        }
    }
    if (!isGuarded(watched))
        return false;
    if (!mayTake(static_cast<QWidget*>(watched))) {
        // Consumed here and left ignored: Qt hands it to the parent.
        event->ignore();
        return true;
    }
    if (inTurn_) {
        takenByControl_ = true;
        controlAllowed_ = true;
    }
    return false;
}

bool WheelGuard::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::Wheel:
        return filterWheel(watched, static_cast<QWheelEvent*>(event));
    case QEvent::Polish:
        // A turn would otherwise give the control the focus before anyone
        // could look at the turn.
        if (isGuarded(watched)) {
            auto* control = static_cast<QWidget*>(watched);
            if (control->focusPolicy() == Qt::WheelFocus)
                control->setFocusPolicy(Qt::StrongFocus);
        }
        return false;
    default:
        return false;
    }
}
