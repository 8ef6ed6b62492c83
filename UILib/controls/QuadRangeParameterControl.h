#pragma once

#include "QuadParameterControl.h"
#include "QuadRangeRules.h"

#include <QHash>
#include <QLocale>

class QDoubleValidator;
class QLineEdit;
class QuadSlider;
class QuadValueFields;

// A range with soft edges on a line (a luminance or saturation range): a
// label, the quad slider and a value field per handle. Bound to no key: it
// reports all four values through updateValues and undo points through
// AddUndoStep, and shows what its owner pushes back through setValues.
class QuadRangeParameterControl : public QuadParameterControl
{
    Q_OBJECT

public:
    QuadRangeParameterControl(const QString& panelName, const QString& name, const QString& label, int labelWidth,
                              bool labelOnRight, double featherMinimum, double rangeMinimum, double rangeMaximum,
                              double featherMaximum);

    void setValues(const QuadValues& values);
    QuadSlider* slider() const { return slider_; }
    QLineEdit* field(QuadValues::Handle handle) const;

public slots:
    void applyRange(double leftFeather, double left, double right, double rightFeather);
    void invertRange();

protected slots:
    void onValueChangeRequested(QuadValues::Handle handle, double value, Qt::KeyboardModifiers modifiers,
                                bool addUndoStep);
    void onDragFinished(QuadValues::Handle handle);
    void onDoubleClicked(QuadValues::Handle handle);

private:
    QuadRangeRules rules_;
    QuadSlider* slider_;
    QuadValueFields* fields_;
    QLocale locale_;
    QDoubleValidator* rangeValidator_;
    QDoubleValidator* featherValidator_;
};
