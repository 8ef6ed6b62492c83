#pragma once

#include "QuadParameterControl.h"
#include "QuadWheelRules.h"

class QuadWheel;

// A range with soft edges on a circle (a hue range): a label and the quad
// wheel on the CIELAB colours. Bound to no key: it reports all four values
// through updateValues and undo points through AddUndoStep, and shows what
// its owner pushes back through setValues.
class QuadWheelParameterControl : public QuadParameterControl
{
    Q_OBJECT

public:
    QuadWheelParameterControl(const QString& panelName, const QString& name, const QString& label, int labelWidth,
                              bool labelOnRight, double period);

    void setValues(const QuadValues& values);
    QuadWheel* wheel() const { return wheel_; }

public slots:
    void applyValueChange(QuadValues::Handle handle, double value, Qt::KeyboardModifiers modifiers);
    void applyRange(double featherFrom, double from, double to, double featherTo);
    void invertRange();

protected slots:
    void onDragStarted(QuadValues::Handle handle, Qt::KeyboardModifiers modifiers);
    void onValueChangeRequested(QuadValues::Handle handle, double value, Qt::KeyboardModifiers modifiers,
                                bool addUndoStep);
    void onDragFinished(QuadValues::Handle handle);
    void onDoubleClicked(QuadValues::Handle handle);

private:
    QuadWheelRules rules_;
    QuadWheel* wheel_;
};
