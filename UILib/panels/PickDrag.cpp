/*
 * Turns pointer movement into band values for the length of one drag. begin stores the start
 * values and installs an event filter on the whole application, which feeds moveTo until a
 * release, a loss of focus or Escape ends the drag. Both finish and cancel go through stop, which
 * undoes the filter and the cursor.
 */
#include "PickDrag.h"

#include "TargetedAdjustment.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>

PickDrag::PickDrag(QObject* parent)
    : QObject(parent)
{
}

PickDrag::~PickDrag()
{
    // Only the filter and the cursor are undone: no value is restored and no signal is sent.
    if (dragging_)
        stop();
}

void PickDrag::begin(const QPoint& globalStart, const QHash<int, double>& weights,
                     const QHash<int, int>& startValues, int minimum, int maximum, Setter setter)
{
    // Override cursors stack, so an unfinished drag must pop its own before a new one is pushed.
    // The old drag ends without a signal.
    if (dragging_)
        stop();
    start_ = globalStart;
    weights_ = weights;
    // Give every weighted band a start value: a missing one counts as 0, and cancel restores only
    // the bands listed here.
    startValues_ = startValues;
    values_ = startValues;
    minimum_ = minimum;
    maximum_ = maximum;
    setter_ = std::move(setter);
    dragging_ = true;
    qApp->installEventFilter(this);
    // Up and down is all the drag hears.
    QApplication::setOverrideCursor(Qt::SizeVerCursor);
}

void PickDrag::moveTo(const QPoint& global)
{
    if (!dragging_)
        return;
    // Screen y grows downwards, so the difference is taken this way round: from 300 up to 280
    // gives +20.
    const int delta = start_.y() - global.y();
    for (auto it = weights_.cbegin(); it != weights_.cend(); ++it) {
        // Reckoned from the start value, not the last one, so rounding does not build up over many
        // small moves.
        const int value
            = TargetedAdjustment::dragValue(it.value(), delta, startValues_.value(it.key()), minimum_, maximum_);
        if (value == values_.value(it.key()))
            continue;
        values_.insert(it.key(), value);
        if (setter_)
            setter_(it.key(), value);
    }
}

void PickDrag::stop()
{
    dragging_ = false;
    qApp->removeEventFilter(this);
    QApplication::restoreOverrideCursor();
}

void PickDrag::finish()
{
    if (!dragging_)
        return;
    // The drag is over before the signal goes out, so a receiver may begin a new one.
    stop();
    // Compares end with start, so a drag out and back again reports false.
    emit finished(values_ != startValues_);
}

void PickDrag::cancel()
{
    if (!dragging_)
        return;
    stop();
    for (auto it = startValues_.cbegin(); it != startValues_.cend(); ++it) {
        if (values_.value(it.key()) != it.value() && setter_)
            setter_(it.key(), it.value());
    }
    values_ = startValues_;
    emit cancelled();
}

bool PickDrag::eventFilter(QObject* watched, QEvent* event)
{
    if (!dragging_)
        return QObject::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::MouseMove:
        moveTo(static_cast<QMouseEvent*>(event)->globalPos());
        break;
    case QEvent::MouseButtonRelease:
    // After a switch to another program the release may never arrive here, so this ends the drag
    // as well.
    case QEvent::ApplicationDeactivate:
        finish();
        break;
    case QEvent::KeyPress:
        if (static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
            cancel();
            // Escape ends the drag, not also the window's back-out.
            return true;
        }
        break;
    default:
        break;
    }
    // Moves and releases are only watched; they still go on to the widget they were meant for.
    return QObject::eventFilter(watched, event);
}
