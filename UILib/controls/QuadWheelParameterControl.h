#pragma once

#include "ParameterControl.h"
#include "QuadWheelRules.h"

class QuadWheel;

// A range with soft edges on a circle (a hue range): a label and the quad
// wheel on the CIELAB colours. Bound to no key: it reports all four values
// through updateValues and undo points through AddUndoStep, and shows what
// its owner pushes back through setValues.
class QuadWheelParameterControl : public ParameterControl
{
    Q_OBJECT

public:
    QuadWheelParameterControl(const QString& panelName, const QString& name, const QString& label, int labelWidth,
                              bool labelOnRight, double period);

    QVector<int> GetParameterKeys() const override { return {}; }
    void setValues(const QuadValues& values);
    QuadWheel* wheel() const { return wheel_; }

signals:
    void updateValues(QuadValues values);
    void AddUndoStep(QVariant description);

public slots:
    void SetValueWithKey(int, QVariant) override {}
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
    void recordChange(QuadValues::Handle handle, const QString& change, bool tracked);

    QString panelName_;
    QString name_;
    QString label_;
    QuadWheelRules rules_;
    QuadWheel* wheel_;
};
