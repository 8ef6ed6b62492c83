/*
 * Joins a QuadWheel to the QuadWheelRules that decide what a request does to the four values. A
 * request is worked out from the values the wheel shows, and the result leaves through
 * updateValues without touching the wheel. Only setValues changes what is shown, so the owner has
 * to push a result back before the next request can build on it. Where an undo point is recorded,
 * it follows updateValues, so the new values are out first.
 */
#include "QuadWheelParameterControl.h"

#include "QuadWheel.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

QuadWheelParameterControl::QuadWheelParameterControl(const QString& panelName, const QString& name,
                                                     const QString& label, int labelWidth, bool labelOnRight,
                                                     double period)
    : QuadParameterControl(panelName, name, label), rules_(period)
{
    auto* wheelColumn = new QVBoxLayout;
    wheelColumn->setContentsMargins(0, 0, 0, 0);
    wheelColumn->setSpacing(0);
    auto* row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    auto* container = new QWidget(this);
    auto* containerLayout = new QVBoxLayout(container);
    containerLayout->setContentsMargins(0, 0, 0, 0);
    containerLayout->setSpacing(4);
    wheel_ = new QuadWheel(container);
    // The wheel and rules_ need the same period, or values would wrap at a different place than
    // the one shown.
    wheel_->setPeriod(period);
    wheel_->setBackgroundMode(1);
    wheel_->setMinimumSize(100, 100);
    wheel_->setToolTip(tr("Move the outer handles to specify a range of hue values to include (shown fully "
                          "saturated);\nmove the inner handles to create a gradual falloff for values at the "
                          "edges;\ndrag elsewhere in the circle to move all values together"));
    containerLayout->addWidget(wheel_);
    row->addWidget(container);
    wheelColumn->addLayout(row);
    connect(wheel_, &QuadWheel::valueChangeRequested, this, &QuadWheelParameterControl::onValueChangeRequested);
    connect(wheel_, &QuadWheel::dragStarted, this, &QuadWheelParameterControl::onDragStarted);
    connect(wheel_, &QuadWheel::dragFinished, this, &QuadWheelParameterControl::onDragFinished);
    connect(wheel_, &QuadWheel::doubleClicked, this, &QuadWheelParameterControl::onDoubleClicked);
    placeBesideLabel(wheelColumn, labelWidth, labelOnRight);
}

void QuadWheelParameterControl::setValues(const QuadValues& values)
{
    for (QuadValues::Handle handle :
         { QuadValues::LeftFeather, QuadValues::Left, QuadValues::Right, QuadValues::RightFeather })
        wheel_->setValue(handle, values[handle]);
}

// A change from outside the wheel is complete in itself, so it records its undo point at once.
void QuadWheelParameterControl::applyValueChange(QuadValues::Handle handle, double value,
                                                 Qt::KeyboardModifiers modifiers)
{
    onValueChangeRequested(handle, value, modifiers, true);
}

void QuadWheelParameterControl::onDragStarted(QuadValues::Handle handle, Qt::KeyboardModifiers modifiers)
{
    // Any modifier turns the spring-back off here, while requestChange looks at Shift alone: a
    // Ctrl drag still moves a single range end, but a squeezed fall-off stays squeezed.
    rules_.startDrag(wheel_->quadValues(), handle, modifiers != Qt::NoModifier);
}

void QuadWheelParameterControl::onValueChangeRequested(QuadValues::Handle handle, double value,
                                                       Qt::KeyboardModifiers modifiers, bool addUndoStep)
{
    // The handle goes in by reference: a WholeRange request comes back as Left, and recordChange
    // below then gets Left.
    const std::optional<QuadValues> next
        = rules_.requestChange(wheel_->quadValues(), handle, value, modifiers & Qt::ShiftModifier);
    if (!next)
        return;
    emit updateValues(*next);
    if (addUndoStep)
        recordChange(handle, tr("Changed"), true);
}

void QuadWheelParameterControl::onDragFinished(QuadValues::Handle handle)
{
    rules_.endDrag();
    recordChange(handle, tr("Changed"), true);
}

void QuadWheelParameterControl::onDoubleClicked(QuadValues::Handle)
{
    emit updateValues(rules_.defaults());
    recordChange(QuadValues::NoHandle, tr("Reset"), false);
}

// The values are wrapped one by one but not put in order: with a period of 360, (-20, 10, 40, 60)
// becomes (340, 10, 40, 60). The corrections of requestChange do not run.
void QuadWheelParameterControl::applyRange(double featherFrom, double from, double to, double featherTo)
{
    emit updateValues(rules_.normalizedRange({ featherFrom, from, to, featherTo }));
    recordChange(QuadValues::NoHandle, tr("Changed"), true);
}

void QuadWheelParameterControl::invertRange()
{
    const QuadValues current = wheel_->quadValues();
    const QuadValues inverted = rules_.inverted(current);
    // The whole circle is its own inverse: 0, 0, 360, 360 swaps to 360, 360, 0, 0 and wraps back
    // to 0, 0, 360, 360. Returning here avoids an empty undo step.
    if (inverted == current)
        return;
    emit updateValues(inverted);
    recordChange(QuadValues::NoHandle, tr("Inverted"), true);
}
