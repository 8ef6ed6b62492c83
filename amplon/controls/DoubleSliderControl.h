#pragma once

#include "SliderControl.h"

namespace amplon {

class DoubleSpinBox;

// A slider row of one decimal parameter: the slider's 0 .. 1000 steps
// span the range, and the slider follows the digits while they are typed.
class DoubleSliderControl : public SliderControl
{
    Q_OBJECT

public:
    DoubleSliderControl(int key, QString const& label, QString const& toolTip, double minimum, double maximum);

    double value() const;
    // The value at a slider position of 0 .. 1000.
    double valueAt(int position) const;

    DoubleSpinBox* spinBox;

public slots:
    void OnSliderValueChanged(int val) override;
    void OnSpinBoxValueChanged(double value);
    void partialChange(QString const& text);
    void SetValueWithKey(int in_key, QVariant value) override;

private:
    // The position of a pushed or typed value, cut toward zero.
    int truncatedPosition(double value) const;

    double minimum;
    double maximum;
};

} // namespace amplon
